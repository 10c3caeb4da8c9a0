/*
 * Tests a launch watcher that polls a fake sysfs tree and starts the main program in its own
 * directory's OVL folder when the modem appears. Each test builds a scratch tree with CFakeUsbTree
 * and writes a shell script that appends its working directory to a record file. Starts are
 * counted from that file or from the watcher's pass and launch counters. The lock tests check that
 * one lock file per own name, in the lock directory, keeps a second watcher of that name out.
 */
#include "CFakeUsbTree.h"
#include "support/EnvGuard.h"

#include "setup/CLaunchWatcher.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace brivex {
namespace {

using namespace std::chrono_literals;
using test::CFakeUsbTree;
using test::EnvGuard;
using test::SFakeDevice;
using test::WaitUntil;

// A missing file gives an empty list, so Starts() is 0 until the first launch writes the record
// file.
std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A watcher on a fake tree with a stand-in main program that records each start.
class LaunchWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each launch adds one line, "start " plus the directory the script ran in.
        m_tree.Dir().write("app/OVL/Brivex", "#!/bin/sh\necho \"start $PWD\" >> '" + Record() + "'\n");
        std::filesystem::permissions(m_tree.Dir() / "app/OVL/Brivex", std::filesystem::perms(0755));
        std::filesystem::create_directories(m_tree.Dir() / "run");
    }

    CLaunchWatcher::SConfig Config()
    {
        CLaunchWatcher::SConfig config;
        config.ownName = "VEKU";
        config.ownDirectory = (m_tree.Dir() / "app").string();
        config.sysfsRoot = m_tree.Root();
        config.lockDirectory = (m_tree.Dir() / "run").string();
        // 100 ms between passes keeps the waits in the tests short.
        config.cycle = 100ms;
        config.out = &m_out;
        return config;
    }

    std::string Record() const { return (m_tree.Dir() / "starts.txt").string(); }
    std::size_t Starts() const { return Lines(Record()).size(); }

    // Counts from the passes done so far: with 4 passes done and more = 3 it waits for 7, giving
    // up after 20 s.
    static bool WaitPasses(const CLaunchWatcher& watcher, int more)
    {
        const int target = watcher.Passes() + more;
        return WaitUntil([&] { return watcher.Passes() >= target; }, 20s);
    }

    CFakeUsbTree m_tree;
    std::ostringstream m_out;
};

TEST_F(LaunchWatcherTest, AttachRemoveAttachStartsTheMainProgramOncePerAttachment)
{
    m_tree.Add(SFakeDevice{});
    CLaunchWatcher watcher(Config());
    ASSERT_TRUE(watcher.AcquireLock());
    watcher.Start();

    ASSERT_TRUE(WaitUntil([&] { return Starts() == 1; }, 20s));
    EXPECT_EQ(Lines(Record())[0], "start " + (m_tree.Dir() / "app/OVL").string());
    // Three further passes with the modem still attached must not start the program again.
    ASSERT_TRUE(WaitPasses(watcher, 3));
    EXPECT_EQ(Starts(), 1u);

    // Removal starts nothing; adding the device again is a new attachment, which gives the second
    // start.
    m_tree.Remove("1-2");
    ASSERT_TRUE(WaitPasses(watcher, 3));
    EXPECT_EQ(Starts(), 1u);

    m_tree.Add(SFakeDevice{});
    ASSERT_TRUE(WaitUntil([&] { return Starts() == 2; }, 20s));
    ASSERT_TRUE(WaitPasses(watcher, 4));
    watcher.Stop();
    EXPECT_EQ(Starts(), 2u);
    EXPECT_EQ(watcher.Launches(), 2);
}

TEST_F(LaunchWatcherTest, DisabledInterfaceStartsNothing)
{
    SFakeDevice modem;
    // With interface 2 deauthorized and left without a driver, the modem is not counted as running
    // and the record file is never created.
    modem.interfaces[2].authorized = "0";
    modem.interfaces[2].bound = false;
    m_tree.Add(modem);
    CLaunchWatcher watcher(Config());
    watcher.Start();
    ASSERT_TRUE(WaitPasses(watcher, 5));
    watcher.Stop();
    EXPECT_EQ(watcher.Launches(), 0);
    EXPECT_EQ(watcher.State().deviceRunning, 0);
    EXPECT_FALSE(std::filesystem::exists(Record()));
}

TEST_F(LaunchWatcherTest, MissingMainProgramIsIgnoredAndPollingGoesOn)
{
    std::filesystem::remove(m_tree.Dir() / "app/OVL/Brivex");
    m_tree.Add(SFakeDevice{});
    CLaunchWatcher watcher(Config());
    watcher.Start();
    // A launch is counted even though the program file is gone, and passes go on after it.
    ASSERT_TRUE(WaitUntil([&] { return watcher.Launches() == 1; }, 20s));
    ASSERT_TRUE(WaitPasses(watcher, 2));
    watcher.Stop();
}

TEST_F(LaunchWatcherTest, OneWatcherPerOwnName)
{
    auto first = std::make_unique<CLaunchWatcher>(Config());
    ASSERT_TRUE(first->AcquireLock());
    // The lock file is the own name plus "_MUTEX" in the lock directory.
    EXPECT_EQ(first->LockPath(), (m_tree.Dir() / "run/VEKU_MUTEX").string());

    CLaunchWatcher second(Config());
    EXPECT_FALSE(second.AcquireLock());

    auto otherConfig = Config();
    otherConfig.ownName = "VEKU2";
    CLaunchWatcher other(otherConfig);
    EXPECT_TRUE(other.AcquireLock());

    // Destroying the first watcher frees its lock, so a third watcher of the same name gets it.
    first.reset();
    CLaunchWatcher third(Config());
    EXPECT_TRUE(third.AcquireLock());
}

TEST_F(LaunchWatcherTest, InstanceLinesOnlyWhenWhatThePassFoundChanges)
{
    // The expected line has the vendor and product in upper case, interface 02 and the interface's
    // sysfs name.
    const std::string line = "USB\\VID_9E3C&PID_6502&MI_02\\1-2:1.2\n";
    CLaunchWatcher watcher(Config());
    watcher.RunPass();
    // A pass on an empty tree prints nothing.
    EXPECT_EQ(m_out.str(), "");
    m_tree.Add(SFakeDevice{});
    for (int pass = 0; pass < 5; ++pass)
        watcher.RunPass();
    EXPECT_EQ(m_out.str(), line);
    // The interface loses its driver: a change, reported once.
    std::filesystem::remove(m_tree.InterfacePath("1-2", 2) + "/driver");
    watcher.RunPass();
    watcher.RunPass();
    EXPECT_EQ(m_out.str(), line + line);
    m_tree.Remove("1-2");
    // The pass after removal prints nothing; the pass after re-adding prints the line once more,
    // for three in all.
    watcher.RunPass();
    m_tree.Add(SFakeDevice{});
    watcher.RunPass();
    watcher.RunPass();
    EXPECT_EQ(m_out.str(), line + line + line);
}

TEST_F(LaunchWatcherTest, WithoutARuntimeDirectoryTheLockIsInAFolderOfTheUsersOwn)
{
    const std::string temp = (m_tree.Dir() / "tmp").string();
    std::filesystem::create_directories(temp);
    // With XDG_RUNTIME_DIR unset, the default lock directory falls to TMPDIR plus "veku-" and the
    // effective user id.
    EnvGuard runtime("XDG_RUNTIME_DIR", std::nullopt);
    EnvGuard tmpdir("TMPDIR", temp);
    const std::string own = temp + "/veku-" + std::to_string(::geteuid());

    EXPECT_EQ(CLaunchWatcher::DefaultLockDirectory(), own);
    // The folder is made with mode 0700.
    EXPECT_EQ(std::filesystem::status(own).permissions(), std::filesystem::perms::owner_all);
    auto config = Config();
    config.lockDirectory = CLaunchWatcher::DefaultLockDirectory();
    CLaunchWatcher watcher(config);
    EXPECT_TRUE(watcher.AcquireLock());
    EXPECT_EQ(watcher.LockPath(), own + "/VEKU_MUTEX");

    // A folder of that name that others may write is not the user's own.
    std::filesystem::remove_all(own);
    std::filesystem::create_directories(own);
    std::filesystem::permissions(own, std::filesystem::perms(0777));
    // An existing 0777 folder of that name gives an empty default, and an empty lock directory
    // makes AcquireLock fail.
    EXPECT_EQ(CLaunchWatcher::DefaultLockDirectory(), "");
    config.lockDirectory = "";
    EXPECT_FALSE(CLaunchWatcher(config).AcquireLock());
}

}  // namespace
}  // namespace brivex
