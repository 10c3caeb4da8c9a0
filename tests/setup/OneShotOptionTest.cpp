/*
 * Tests the one-shot options of CUlvoApp and the helpers they use: scheduling through at, driver
 * choice in the key store, driver binding through sysfs, CD eject by volume label and termination
 * by executable name. Fixtures point BRIVEX_SYSDIR, BRIVEX_SYSFS, BRIVEX_DEVDIR and PATH at
 * scratch copies through EnvGuard. Killing and tray opening are replaced by hooks that only record
 * the pid or drive. Binding tests route sysfs writes to a CFakeKernel, which keeps each
 * interface's driver and the moves made. One test ends a real copy of sleep.
 */
#include "CFakeKernel.h"
#include "CFakeUsbTree.h"
#include "support/EnvGuard.h"

#include "platform/CChildProcess.h"
#include "platform/CKeyStore.h"
#include "setup/CCdEject.h"
#include "setup/CDriverChoice.h"
#include "setup/CProcessKiller.h"
#include "setup/CScheduler.h"
#include "setup/CUlvoApp.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/wait.h>

namespace brivex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::CFakeUsbTree;
using test::EnvGuard;
using test::SFakeDevice;
using test::TempDir;

// The key-store path of the fake modem's instance, built from the vendor, product and serial that
// SFakeDevice uses by default.
constexpr const char* Instance = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\USB\\Vid_9e3c&Pid_6502\\055505200000";

// A CD image: an ISO 9660 primary volume descriptor with the given label.
std::string IsoImage(const std::string& label, bool valid = true)
{
    // In 2048-byte sectors, sector 16 holds the ISO 9660 primary volume descriptor: type byte 1,
    // then "CD001", with the 32-byte space-padded volume identifier at offset 40. The image ends
    // right after that sector.
    std::string image(16 * 2048 + 2048, '\0');
    image[16 * 2048] = 1;
    // An invalid image differs only in this identifier.
    image.replace(16 * 2048 + 1, 5, valid ? "CD001" : "CDXXX");
    std::string padded = label;
    padded.resize(32, ' ');
    image.replace(16 * 2048 + 40, 32, padded);
    return image;
}

// Builds a local time on one fixed day; tm_isdst -1 lets mktime decide whether daylight saving
// applies.
std::time_t LocalTime(int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = 126;
    tm.tm_mon = 5;
    tm.tm_mday = 10;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

struct STimeCase {
    int hour, minute, second;
    const char* atTime;
};

void PrintTo(const STimeCase& c, std::ostream* os) { *os << c.hour << ':' << c.minute << ':' << c.second; }

class ScheduleTimes : public ::testing::TestWithParam<STimeCase> {};

// At 12:34:50 ten seconds are left, so the job goes to 12:36; at 23:59:55 it wraps to "0:01", with
// no leading zero on the hour.
TEST_P(ScheduleTimes, NextMinuteOrTheOneAfterWhenFewerThanTenSecondsAreLeft)
{
    const auto& c = GetParam();
    EXPECT_EQ(CScheduler::AtTimeArgument(CScheduler::ScheduledTime(LocalTime(c.hour, c.minute, c.second))), c.atTime);
}

INSTANTIATE_TEST_SUITE_P(Clock, ScheduleTimes,
                         ::testing::Values(STimeCase{12, 34, 0, "12:35"}, STimeCase{12, 34, 49, "12:35"},
                                           STimeCase{12, 34, 50, "12:36"}, STimeCase{12, 34, 55, "12:36"},
                                           STimeCase{12, 59, 30, "13:00"}, STimeCase{12, 58, 55, "13:00"},
                                           STimeCase{23, 59, 55, "0:01"}, STimeCase{9, 3, 5, "9:04"}));

// Everything the one-shot options touch, pointed at scratch copies.
class OneShotOptions : public ::testing::Test {
protected:
    // The guards read m_tree in this initializer list, and m_tree is declared before them, so it
    // is built first; the environment is also restored before the tree is deleted.
    OneShotOptions()
        : m_sysdir("BRIVEX_SYSDIR", (m_tree.Dir() / "sysdir").string()),
          m_sysfs("BRIVEX_SYSFS", m_tree.Root()),
          m_devdir("BRIVEX_DEVDIR", (m_tree.Dir() / "dev").string()),
          m_path("PATH", (m_tree.Dir() / "bin").string() + ":" + std::getenv("PATH"))
    {
        m_tree.Add(SFakeDevice{});
        // The fake at writes its arguments to at.args and the job it reads on stdin to at.job.
        m_tree.Dir().write("bin/at", "#!/bin/sh\necho \"$@\" > '" + AtFile("args") + "'\ncat > '" + AtFile("job") + "'\n");
        fs::permissions(m_tree.Dir() / "bin/at", fs::perms(0755));
        // The labels are OTHER, Corvana and CORVANA; "-e corvana" expects sr1 and sr10, so labels
        // match without regard to case.
        m_tree.Dir().write("dev/sr0", IsoImage("OTHER"));
        m_tree.Dir().write("dev/sr1", IsoImage("Corvana"));
        m_tree.Dir().write("dev/sr10", IsoImage("CORVANA"));
        // Writing and then removing the file leaves the proc/7 folder in place; the symlink then
        // makes pid 7 look like a running /opt/brivex/veku.
        m_tree.Dir().write("proc/7/exe", "");
        fs::remove(m_tree.Dir() / "proc/7/exe");
        fs::create_symlink("/opt/brivex/veku", m_tree.Dir() / "proc/7/exe");
    }

    std::string AtFile(const std::string& what) const { return (m_tree.Dir() / ("at." + what)).string(); }

    CUlvoApp App()
    {
        CUlvoApp::SHooks hooks;
        hooks.procRoot = (m_tree.Dir() / "proc").string();
        // The hooks only record, so no process is signalled and no tray opens.
        hooks.terminate = [this](pid_t pid) { m_killed.push_back(pid); return true; };
        hooks.openDoor = [this](const std::string& drive) { m_doors.push_back(fs::path(drive).filename().string()); return true; };
        return CUlvoApp(CUlvoApp::FromExecutable("/opt/brivex/veku"), hooks);
    }

    CFakeUsbTree m_tree;
    EnvGuard m_sysdir, m_sysfs, m_devdir, m_path;
    std::vector<pid_t> m_killed;
    std::vector<std::string> m_doors;
};

struct SOptionCase {
    const char* name;
    const char* option;
    const char* service;  // the instance's "Service" value afterwards, "" for none
    bool scheduled;
    bool killed;
    std::vector<std::string> doors;
};

void PrintTo(const SOptionCase& c, std::ostream* os) { *os << c.name; }

class OptionTable : public OneShotOptions, public ::testing::WithParamInterface<SOptionCase> {};

TEST_P(OptionTable, DoesOnlyItsOwnAction)
{
    const auto& c = GetParam();
    // The option is upper-cased before Run, and 10:20:55 is the fixed clock the schedule case
    // sees; every option must return 0.
    EXPECT_EQ(App().Run(CUlvoApp::UpperCase(c.option), LocalTime(10, 20, 55)), 0);
    // A missing Service value compares as "".
    EXPECT_EQ(CKeyStore::FromEnvironment().ReadValue(Instance, "Service").value_or(""), c.service);
    EXPECT_EQ(fs::exists(AtFile("args")), c.scheduled);
    EXPECT_EQ(m_killed, c.killed ? std::vector<pid_t>{7} : std::vector<pid_t>{});
    EXPECT_EQ(m_doors, c.doors);
}

// A bare "-e", a label glued to the option, an unknown label, trailing words after "-t" and an
// unknown option all leave everything untouched.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionTable,
    ::testing::Values(SOptionCase{"Composite", "-r", "usbccgp", false, false, {}},
                      SOptionCase{"MassStorage", "-t", "USBSTOR", false, false, {}},
                      SOptionCase{"Schedule", "-d", "", true, false, {}},
                      SOptionCase{"Terminate", "-k", "", false, true, {}},
                      SOptionCase{"EjectByLabel", "-e corvana", "", false, false, {"sr1", "sr10"}},
                      SOptionCase{"EjectWithoutBlank", "-e", "", false, false, {}},
                      SOptionCase{"EjectLabelGlued", "-ecorvana", "", false, false, {}},
                      SOptionCase{"EjectUnknownLabel", "-e nothing", "", false, false, {}},
                      SOptionCase{"TrailingWords", "-t now", "", false, false, {}},
                      SOptionCase{"Unknown", "-x", "", false, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OneShotOptions, ScheduleHandsAtTheTimeAndTheJob)
{
    // 14:07:55 leaves five seconds, so at gets 14:09; the apostrophe in the path is closed,
    // escaped and reopened in shell quoting.
    ASSERT_TRUE(CScheduler::Schedule(LocalTime(14, 7, 55), "/opt/it's here/veku"));
    EXPECT_EQ(m_tree.Dir().read("at.args"), "14:09\n");
    EXPECT_EQ(m_tree.Dir().read("at.job"), "'/opt/it'\\''s here/veku' -T\n");
}

TEST_F(OneShotOptions, DriverChoiceCoversEveryInstance)
{
    const auto store = CKeyStore::FromEnvironment();
    // A second instance under the device key, with no device in the tree behind it.
    const std::string other = std::string(CDriverChoice::DeviceKey) + "\\5&1f&0&2";
    ASSERT_TRUE(store.CreateKey(other));
    // Set must write USBSTOR to every instance under the device key, not only the one present in
    // the tree.
    CDriverChoice(store, CSysfs(m_tree.Root()), false).Set(CDriverChoice::MassStorage);

    EXPECT_EQ(store.SubKeys(CDriverChoice::DeviceKey), (std::vector<std::string>{"055505200000", "5&1f&0&2"}));
    EXPECT_EQ(store.ReadValue(other, "Service"), "USBSTOR");
    EXPECT_EQ(store.ReadValue(Instance, "Service"), "USBSTOR");
}

// The modem as a machine finds it: three vendor-specific interfaces and a
// mass-storage one, each on the driver named in `before` ("" for none).
struct SBindingCase {
    const char* name;
    const char* option;
    bool asRoot;
    // before and after hold one driver name for each of interfaces 0 to 3, with "" for an unbound
    // interface.
    std::vector<std::string> before;
    std::vector<std::string> after;
};

void PrintTo(const SBindingCase& c, std::ostream* os) { *os << c.name; }

class KernelBinding : public ::testing::TestWithParam<SBindingCase> {};

TEST_P(KernelBinding, EachInterfaceEndsOnItsDriver)
{
    const auto& c = GetParam();
    CFakeUsbTree tree;
    EnvGuard sysdir("BRIVEX_SYSDIR", (tree.Dir() / "sysdir").string());
    EnvGuard sysfs("BRIVEX_SYSFS", tree.Root());
    SFakeDevice modem;
    // Interface 3 gets USB class 08, subclass 06 and protocol 50: mass storage, SCSI command set,
    // bulk-only transport.
    modem.interfaces.resize(4);
    modem.interfaces[3].cls = "08";
    modem.interfaces[3].subClass = "06";
    modem.interfaces[3].protocol = "50";
    // An empty driver name in before leaves that interface unbound.
    for (std::size_t i = 0; i < c.before.size(); ++i) {
        modem.interfaces[i].bound = !c.before[i].empty();
        modem.interfaces[i].driver = c.before[i];
    }
    tree.Add(modem);
    // CFakeKernel serves the driver writes that the app makes through writeSysfs, and records each
    // move.
    test::CFakeKernel kernel(tree.Root());
    CUlvoApp::SHooks hooks;
    // With asRoot false, the kernel must be left untouched.
    hooks.asRoot = c.asRoot;
    hooks.writeSysfs = [&kernel](const std::string& path, const std::string& value) { return kernel.Write(path, value); };

    EXPECT_EQ(CUlvoApp(CUlvoApp::FromExecutable("/usr/lib/brivex/veku"), hooks).Run(c.option), 0);

    std::vector<std::string> drivers;
    for (int i = 0; i < 4; ++i)
        drivers.push_back(kernel.DriverOf("1-2:1." + std::to_string(i)));
    EXPECT_EQ(drivers, c.after);
    // The mass-storage interface is never taken from its driver by "-R".
    if (std::string(c.option) == "-R") {
        // Any move that names 1-2:1.3 fails the test, and the move is shown in the message.
        for (const auto& move : kernel.Moves())
            EXPECT_EQ(move.find("1-2:1.3"), std::string::npos) << move;
    }
}

// Serial mode takes a storage-bound interface 0 back to option and leaves a missing storage
// interface unbound; "-T" unbinds 0 to 2 and binds interface 3 to usb-storage.
INSTANTIATE_TEST_SUITE_P(
    Options, KernelBinding,
    ::testing::Values(
        SBindingCase{"SerialAtPlugIn", "-R", true, {"", "", "", "usb-storage"}, {"option", "option", "option", "usb-storage"}},
        SBindingCase{"SerialTakesBackAStorageInterface", "-R", true, {"usb-storage", "", "option", "usb-storage"},
                     {"option", "option", "option", "usb-storage"}},
        SBindingCase{"SerialWithNoStorageInterface", "-R", true, {"", "", "", ""}, {"option", "option", "option", ""}},
        SBindingCase{"MassStorage", "-T", true, {"option", "option", "option", ""}, {"", "", "", "usb-storage"}},
        SBindingCase{"NotRootLeavesTheKernelAlone", "-R", false, {"", "", "", "usb-storage"}, {"", "", "", "usb-storage"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KernelBinding, SerialThenStorageThenSerialAgain)
{
    CFakeUsbTree tree;
    EnvGuard sysdir("BRIVEX_SYSDIR", (tree.Dir() / "sysdir").string());
    EnvGuard sysfs("BRIVEX_SYSFS", tree.Root());
    SFakeDevice modem;
    // All three interfaces start with no driver.
    for (auto& itf : modem.interfaces)
        itf.bound = false;
    tree.Add(modem);
    test::CFakeKernel kernel(tree.Root());
    CUlvoApp::SHooks hooks;
    hooks.asRoot = true;
    hooks.writeSysfs = [&kernel](const std::string& path, const std::string& value) { return kernel.Write(path, value); };
    const CUlvoApp veku(CUlvoApp::FromExecutable("/usr/lib/brivex/veku"), hooks);
    const auto drivers = [&kernel] {
        return kernel.DriverOf("1-2:1.0") + "," + kernel.DriverOf("1-2:1.1") + "," + kernel.DriverOf("1-2:1.2");
    };

    veku.Run("-R");
    EXPECT_EQ(drivers(), "option,option,option");
    // "-T" leaves interfaces 0 to 2 with no driver, so the string is just two commas.
    veku.Run("-T");
    EXPECT_EQ(drivers(), ",,");
    veku.Run("-R");
    EXPECT_EQ(drivers(), "option,option,option");
    // A repeated "-R", as at every plug-in, changes nothing.
    const auto moves = kernel.Moves().size();
    veku.Run("-R");
    EXPECT_EQ(kernel.Moves().size(), moves);
}

TEST_F(OneShotOptions, DriverChoiceWithNoDeviceAndNoKeyDoesNothing)
{
    m_tree.Remove("1-2");
    const auto store = CKeyStore::FromEnvironment();
    // With neither the device nor the device key present, Set must not create the key.
    CDriverChoice(store, CSysfs(m_tree.Root()), false).Set(CDriverChoice::Composite);
    EXPECT_FALSE(store.KeyExists(CDriverChoice::DeviceKey));
}

TEST(CdEject, VolumeLabels)
{
    TempDir dir;
    dir.write("plain", IsoImage("CORVANA"));
    dir.write("blank", IsoImage(""));
    dir.write("noiso", IsoImage("CORVANA", false));
    // The file is cut 50 bytes into the descriptor, inside the label field, so no label is read.
    dir.write("short", IsoImage("CORVANA").substr(0, 16 * 2048 + 50));
    EXPECT_EQ(CCdEject::VolumeLabel(dir.str() + "/plain"), "CORVANA");
    // A label of spaces alone reads as "", and the padding after "CORVANA" is dropped.
    EXPECT_EQ(CCdEject::VolumeLabel(dir.str() + "/blank"), "");
    EXPECT_EQ(CCdEject::VolumeLabel(dir.str() + "/noiso"), std::nullopt);
    EXPECT_EQ(CCdEject::VolumeLabel(dir.str() + "/short"), std::nullopt);
    EXPECT_EQ(CCdEject::VolumeLabel(dir.str() + "/missing"), std::nullopt);
}

TEST(CdEject, OnlyDrivesNamedSrInNumericOrder)
{
    TempDir dir;
    // Only "sr" followed by digits counts; numeric order puts sr2 before sr10, where string order
    // would not.
    for (const char* name : {"sr10", "sr2", "sr", "sra", "scd0", "sr0x"})
        dir.write(name, "");
    std::vector<std::string> names;
    for (const auto& drive : CCdEject(dir.str()).Drives())
        names.push_back(fs::path(drive).filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"sr2", "sr10"}));
}

TEST(ProcessKiller, FirstMatchInPidOrderWithTheDeletedMarkIgnored)
{
    TempDir proc;
    const auto exe = [&](const std::string& pid, const std::string& target) {
        fs::create_directories(proc / pid);
        fs::create_symlink(target, proc / pid / "exe");
    };
    // Pids 100 and 20 both match VEKU without regard to case, with the " (deleted)" mark ignored.
    // Pids are taken in numeric order, so 20 is ended and 100 is not; bash does not match, and
    // entries 2 and self are passed over.
    exe("100", "/opt/brivex/veku");
    exe("20", "/opt/old/Veku (deleted)");
    exe("3", "/usr/bin/bash");
    fs::create_directories(proc / "2");  // a kernel thread: no exe link
    fs::create_directories(proc / "self");
    std::vector<pid_t> killed;
    const CProcessKiller killer(proc.str(), [&](pid_t pid) { killed.push_back(pid); return true; });
    EXPECT_EQ(killer.TerminateFirst("VEKU"), 20);
    EXPECT_EQ(killed, std::vector<pid_t>{20});
    // A name with no match gives nullopt.
    EXPECT_EQ(killer.TerminateFirst("NOBODY"), std::nullopt);
}

TEST(ProcessKiller, TerminatesARealProcessOfThatName)
{
    // A copy of sleep under a name no other process on this machine carries.
    TempDir dir;
    // The pid in the name keeps it apart from other processes.
    const std::string name = "vekutest" + std::to_string(::getpid());
    fs::copy_file("/bin/sleep", dir / name);
    fs::permissions(dir / name, fs::perms(0755));
    const pid_t child = CChildProcess::Start({(dir / name).string(), "30"}, {});
    ASSERT_GT(child, 0);
    // Polls until the child's executable name in /proc is the copy's, so the kill does not race
    // the child's start.
    ASSERT_TRUE(test::WaitUntil([&] { return CProcessKiller().ExecutableName(child) == name; }, 10s));

    // The name is upper-cased before matching, and the pid returned must be the child's.
    EXPECT_EQ(CProcessKiller().TerminateFirst(CUlvoApp::UpperCase(name)), child);
    int status = 0;
    // Reaping the child shows that it ended by SIGTERM.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

}  // namespace
}  // namespace brivex
