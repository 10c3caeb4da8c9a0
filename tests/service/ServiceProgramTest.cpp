/*
 * Runs the built MODEVORTEX program as a child process against a scratch key store, unit directory
 * and sysfs tree. These are selected through environment variables that the fixture sets for the
 * test's lifetime. Start launches the program with the given arguments and sends its output to a
 * file. Finish waits up to 20 seconds and returns the exit status, or -1 if the child has not
 * ended by then. Children still running at teardown are killed and reaped. The tests poll the
 * output file and the tree with WaitUntil while the child runs.
 */
#include "support/EnvGuard.h"
#include "support/TempDir.h"

#include "platform/CChildProcess.h"
#include "platform/CKeyStore.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>

namespace brivex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::EnvGuard;
using test::TempDir;

// The modem's instance key, which the program deletes while running.
constexpr const char* Instance = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\USB\\Vid_9e3c&Pid_6502\\055505200000";

// BRIVEX_BUILD_DIR wins when it is set and non-empty. Otherwise the path climbs three levels from
// the test binary: for /build/tests/service/ServiceTests this gives /build/bin/MODEVORTEX.
fs::path BuiltService()
{
    if (const char* build = std::getenv("BRIVEX_BUILD_DIR"); build && *build)
        return fs::path(build) / "bin/MODEVORTEX";
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path() / "bin/MODEVORTEX";
}

// Polls every 20 ms. The condition is checked before the deadline, so a condition that already
// holds passes even with a zero timeout.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The real program against a scratch store, unit directory and device tree.
class ServiceProgram : public ::testing::Test {
protected:
    // Members are initialised in declaration order, and m_dir is declared before the guards that
    // build paths from it; swapping those declarations would make the guards read an unconstructed
    // TempDir.
    ServiceProgram()
        : m_sysdir("BRIVEX_SYSDIR", (m_dir / "sysdir").string()),
          m_sysfs("BRIVEX_SYSFS", (m_dir / "sys").string()),
          m_unitdir("BRIVEX_UNITDIR", (m_dir / "units").string()),
          m_invocation("INVOCATION_ID", std::nullopt)
    {
    }

    void SetUp() override
    {
        // The test is skipped, not failed, when the program has not been built.
        if (!fs::exists(BuiltService()))
            GTEST_SKIP() << "no MODEVORTEX at " << BuiltService();
        fs::create_directories(m_dir / "units");
        const std::string device = "sys/devices/usb1/1-2";
        m_dir.write(device + "/serial", "055505200000\n");
        m_dir.write(device + "/idVendor", "9e3c\n");
        m_dir.write(device + "/idProduct", "6502\n");
        m_dir.write(device + "/authorized", "1\n");
        fs::create_directories(m_dir / "sys/bus/usb/devices");
        fs::create_symlink("../../../devices/usb1/1-2", m_dir / "sys/bus/usb/devices/1-2");
    }

    void TearDown() override
    {
        // SIGKILL followed by waitpid ends and reaps any child a failed assertion left behind, so
        // no process outlives the scratch directory.
        for (const pid_t pid : m_children) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    pid_t Start(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv{BuiltService().string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        CChildProcess::SOptions options;
        options.outputFile = (m_dir / "output").string();
        const pid_t pid = CChildProcess::Start(argv, options);
        if (pid > 0)
            m_children.push_back(pid);
        return pid;
    }

    // A child that does not end in time is left in m_children, so TearDown still kills it.
    int Finish(pid_t pid)
    {
        const auto status = CChildProcess::Wait(pid, 20s);
        if (status)
            std::erase(m_children, pid);
        return status.value_or(-1);
    }

    std::string Output() const { return m_dir.read("output"); }
    bool OutputHas(const std::string& text) const
    {
        // The file is read again on each poll, because the child appends to it while running.
        return WaitUntil([&] { return Output().find(text) != std::string::npos; }, 20s);
    }

    TempDir m_dir;
    EnvGuard m_sysdir, m_sysfs, m_unitdir, m_invocation;
    std::vector<pid_t> m_children;
};

TEST_F(ServiceProgram, MissingRecordEndsAtOnce)
{
    // Without a device record the program exits with status 2 and writes nothing.
    EXPECT_EQ(Finish(Start({})), 2);
    EXPECT_EQ(Output(), "");
}

TEST_F(ServiceProgram, ProcessModeResetsTheInstanceAndStopsOnTerminate)
{
    // /REGSERVER first creates the record; without it the program ends with 2, as in the previous
    // test.
    ASSERT_EQ(Finish(Start({"/REGSERVER"})), 0);
    const CKeyStore store = CKeyStore::FromEnvironment();
    ASSERT_TRUE(store.WriteValue(std::string(Instance) + "\\Device Parameters", "PortName", "COM3"));
    // The device starts deauthorised, so reading "1" later shows the program wrote it.
    m_dir.write("sys/devices/usb1/1-2/authorized", "0\n");

    const pid_t service = Start({});
    ASSERT_TRUE(OutputHas("Service started\n"));
    // The reset follows the start line; as root the device is re-authorised.
    EXPECT_TRUE(WaitUntil([&] { return !store.KeyExists(Instance); }, 20s));
    EXPECT_TRUE(WaitUntil([&] { return m_dir.read("sys/devices/usb1/1-2/authorized") == "1"; }, 20s));

    ::kill(service, SIGHUP);
    ::kill(service, SIGUSR1);
    // Two odd signals are sent, but the final output holds a single "Bad service request" line.
    ASSERT_TRUE(OutputHas("Bad service request\n"));
    ::kill(service, SIGTERM);
    EXPECT_EQ(Finish(service), 0);
    EXPECT_EQ(Output(), "Service started\nBad service request\nService stopped\n");
}

TEST_F(ServiceProgram, InstallAndUninstallTheUnit)
{
    ASSERT_EQ(Finish(Start({"-service"})), 0);
    const std::string unit = m_dir.read("units/MODEVORTEX.service");
    // The unit names the program by its canonical path.
    EXPECT_NE(unit.find("ExecStart=\"" + fs::canonical(BuiltService()).string() + "\""), std::string::npos);

    // Installed but started by hand, not by systemd: it runs as a plain process.
    const pid_t service = Start({});
    ASSERT_TRUE(OutputHas("Service started\n"));
    ::kill(service, SIGTERM);
    EXPECT_EQ(Finish(service), 0);

    ASSERT_EQ(Finish(Start({"-UnregServer"})), 0);
    EXPECT_FALSE(fs::exists(m_dir / "units/MODEVORTEX.service"));
    // After UnregServer, a plain start ends with 2 again, just as it does with no record.
    EXPECT_EQ(Finish(Start({})), 2);
}

TEST_F(ServiceProgram, MissingUnitDirectoryIsReported)
{
    fs::remove_all(m_dir / "units");
    // Exit status 1 goes with the error message, while a missing record gives 2.
    EXPECT_EQ(Finish(Start({"-Service"})), 1);
    EXPECT_EQ(Output(), "MODEVORTEX: Couldn't open service manager\n");
}

}  // namespace
}  // namespace brivex
