// Everything the programs make in the data directory every user of the
// modem's group shares: group read-write whatever the maker's umask, and no
// link in a file's place is followed.
#include "support/EnvGuard.h"
#include "support/TempDir.h"

#include "app/CConfig.h"
#include "dialup/CRasPhonebook.h"
#include "dialup/CTrafficFiles.h"
#include "platform/CKeyStore.h"
#include "platform/CSharedFiles.h"
#include "store/CStoreFiles.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace brivex {
namespace {

using test::EnvGuard;
using test::TempDir;

// Gives the path's permission bits, set-id and sticky bits included, without following a link in
// the last component. A failed lstat gives 0, so a missing file never matches an expected mode.
unsigned ModeOf(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0u;
}

// Sets the process umask for the lifetime of the object.
class UmaskGuard {
public:
    // umask returns the previous mask, which the destructor restores, so each case's mask applies
    // only inside the block that holds the guard.
    explicit UmaskGuard(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskGuard() { ::umask(m_old); }

private:
    mode_t m_old;
};

struct SMakerCase {
    const char* name;
    std::function<void(const std::string& sysdir)> make;
    // Modes are compared exactly: directories expect 02770 (set-group-id with group rwx), files
    // 0660.
    std::vector<std::pair<const char*, unsigned>> made;  // path below the directory, mode
};

void PrintTo(const SMakerCase& c, std::ostream* os) { *os << c.name; }

class SharedMakers : public ::testing::TestWithParam<std::tuple<SMakerCase, mode_t>> {};

TEST_P(SharedMakers, GroupReadWriteWhateverTheUmask)
{
    const auto& [c, mask] = GetParam();
    TempDir dir;
    EnvGuard sysdir("BRIVEX_SYSDIR", dir.str());
    {
        // The guard's block closes before the checks, so only the maker runs under the test's
        // mask.
        UmaskGuard umask(mask);
        c.make(dir.str());
    }
    for (const auto& [path, mode] : c.made)
        EXPECT_EQ(ModeOf(dir.str() + "/" + path), mode) << path << " under umask 0" << std::oct << mask;
}

// Each case names a maker, runs it in the directory that BRIVEX_SYSDIR points to, and lists every
// path it must leave behind with its exact mode.
const SMakerCase kMakers[] = {
    {"TrafficFiles",
     [](const std::string& d) { CTrafficFiles::AppendSession(d + "/", 1000, 10, 20); },
     {{"PktFF.dat", 0660}, {"PktMF.dat", 0660}, {"PktLF.dat", 0660}}},
    {"DialupEntry",
     [](const std::string&) {
         const CRasPhonebook book("VOZUDI");
         RasEntry entry;
         entry.phoneNumber = "#777";
         ASSERT_TRUE(book.WriteEntry("Corvana NetWork", entry));
         ASSERT_TRUE(book.WriteDialParams("Corvana NetWork", RasDialParams{"Corvana NetWork", "", "u", "p", ""}));
     },
     {{"VOZUDI", 02770}, {"VOZUDI/Corvana NetWork.entry", 0660}, {"VOZUDI/Corvana NetWork.dialparams", 0660}}},
    {"Profile",
     [](const std::string&) { ASSERT_TRUE(CConfig::WriteInt(keys::ComPort, 3)); },
     {{"fer_dialer.ini", 0660}, {".fer_dialer.ini.lock", 0660}}},
    {"KeyStore",
     [](const std::string& d) { ASSERT_TRUE(CKeyStore(d).WriteValue("HKEY_LOCAL_MACHINE\\SYSTEM", "Service", "x")); },
     {{"HKEY_LOCAL_MACHINE", 02770}, {"HKEY_LOCAL_MACHINE/SYSTEM", 02770}, {"HKEY_LOCAL_MACHINE/SYSTEM/Service", 0660}}},
    {"WorkingCopy",
     [](const std::string& d) {
         { const int fd = ::open((d + "/OVL.MDB").c_str(), O_WRONLY | O_CREAT, 0600); ::close(fd); }
         // The source OVL.MDB is created 0600, so the working copy's expected 0660 cannot come
         // from copying the source's mode.
         ASSERT_TRUE(CStoreFiles::PrepareWorkingCopy(d));
     },
     {{"@OVL.MDB", 0660}}},
};

// Each maker runs under umask 022 and under 077; 077 strips every group bit from a mode that is
// left to the creation mask.
INSTANTIATE_TEST_SUITE_P(Makers, SharedMakers,
                         ::testing::Combine(::testing::ValuesIn(kMakers), ::testing::Values(mode_t{022}, mode_t{077})),
                         [](const auto& info) {
                             // to_string prints the mask in decimal, so the names end in _umask18
                             // (022) and _umask63 (077).
                             return std::string(std::get<0>(info.param).name) + "_umask" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(SharedFiles, ALinkInAFilesPlaceIsNeitherFollowedNorChanged)
{
    TempDir dir;
    // The target is set to 0600, and links named PktFF.dat and VOZUDI point at it.
    dir.write("outside", "not ours");
    ::chmod((dir.str() + "/outside").c_str(), 0600);
    ::symlink((dir.str() + "/outside").c_str(), (dir.str() + "/PktFF.dat").c_str());
    ::symlink((dir.str() + "/outside").c_str(), (dir.str() + "/VOZUDI").c_str());

    EXPECT_LT(CSharedFiles::Open(dir.str() + "/PktFF.dat", O_RDWR), 0);
    // ELOOP is the errno open reports when O_NOFOLLOW meets a link in the last component.
    EXPECT_EQ(errno, ELOOP);
    EXPECT_FALSE(CSharedFiles::MakeFolder(dir.str() + "/VOZUDI"));
    EXPECT_FALSE(CTrafficFiles::Append(dir.str() + "/PktFF.dat", SessionRecord{}));
    // Content and mode are checked last, so neither a write through a link nor a chmod through one
    // goes unnoticed.
    EXPECT_EQ(dir.read("outside"), "not ours");
    EXPECT_EQ(ModeOf(dir.str() + "/outside"), 0600u);
}

TEST(SharedFiles, AnExistingFileKeepsItsModeAndContent)
{
    TempDir dir;
    dir.write("PktFF.dat", "x");
    ::chmod((dir.str() + "/PktFF.dat").c_str(), 0640);
    // Opening an existing 0640 file must neither widen its mode to 0660 nor truncate it.
    const int fd = CSharedFiles::Open(dir.str() + "/PktFF.dat", O_RDWR);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(ModeOf(dir.str() + "/PktFF.dat"), 0640u);
    EXPECT_EQ(dir.read("PktFF.dat"), "x");
}

}  // namespace
}  // namespace brivex
