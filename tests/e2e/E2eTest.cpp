// The real program against the simulated modem, from the user's side: what
// it shows (message boxes recorded in the debug log), what it writes (the
// profile, the working copy) and what goes over the diagnostic port.
#include "CE2eWorld.h"

#include "app/CConfig.h"
#include "store/CKeptMessages.h"
#include "support/EnvGuard.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <chrono>

namespace brivex::test {
namespace {

constexpr const char* kNotAttached = "MessageBox: Your Modem is not Attached. This Program cannot be executed   ";
constexpr const char* kNoDbFile = "MessageBox: There is no Db File. this program is executed";
constexpr const char* kHalted = "MessageBox: Modem device has been removed !!. The Program has been halted. ";
// The start-up exchange has run once the worker has read the service record.
constexpr const char* kWorkerStarted = "DM_GET_SERVICE Start";

class E2eTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_world.HaveProgram())
            GTEST_SKIP() << "no Brivex in the build";
    }

    void Plug()
    {
        std::string error;
        ASSERT_TRUE(m_world.PlugModem(error)) << error;
    }

    // Starts the program and waits until its worker talks to the modem.
    void StartRunning(CBrivexProcess& process)
    {
        ASSERT_TRUE(m_world.Start(process));
        ASSERT_TRUE(m_world.WaitForLog(kWorkerStarted)) << m_world.Log();
    }

    // A normal end: exit status 0, no signal, no core dump.
    static void ExpectCleanExit(const std::optional<int>& status)
    {
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
        if (WIFEXITED(*status)) {
            EXPECT_EQ(WEXITSTATUS(*status), 0);
        }
    }

    std::string Profile(const ProfileKey& key)
    {
        EnvGuard env("BRIVEX_SYSDIR", m_world.SysDir().string());
        return CConfig::Text(key);
    }

    CE2eWorld m_world;
};

TEST_F(E2eTest, WithoutTheModemOnlyTheMessageIsShown)
{
    CBrivexProcess brivex;
    ASSERT_TRUE(m_world.Start(brivex));
    const auto status = brivex.WaitExit(CE2eWorld::kWaitMs);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_NE(m_world.Log().find(kNotAttached), std::string::npos) << m_world.Log();
    EXPECT_FALSE(std::filesystem::exists(m_world.SysDir() / "fer_dialer.ini"));
    EXPECT_FALSE(std::filesystem::exists(m_world.WorkDir() / "@OVL.MDB"));
}

TEST_F(E2eTest, MissingStoreFileIsReportedAfterThePortIsRecorded)
{
    Plug();
    std::filesystem::remove(m_world.WorkDir() / "OVL.MDB");
    CBrivexProcess brivex;
    ASSERT_TRUE(m_world.Start(brivex));
    ASSERT_TRUE(brivex.WaitExit(CE2eWorld::kWaitMs).has_value());
    const std::string log = m_world.Log();
    const auto port = log.find("Select ComPort=COM3");
    const auto message = log.find(kNoDbFile);
    ASSERT_NE(port, std::string::npos) << log;
    ASSERT_NE(message, std::string::npos) << log;
    EXPECT_LT(port, message);
    EXPECT_EQ(Profile(keys::ComPort), "3");
    // No start-up exchange: the program never opened the port.
    EXPECT_EQ(m_world.HexLog().find("diag rx"), std::string::npos);
}

TEST_F(E2eTest, NormalStartRunsTheStartUpExchangeAndRecordsWhatItLearns)
{
    Plug();
    m_world.Modem().Command("mdn 5551234567");
    CBrivexProcess brivex;
    StartRunning(brivex);
    // The worker read the preferred mode and the service record from the
    // modem and polls its status; the identity lands in the profile.
    EXPECT_TRUE(m_world.WaitForLog("===> PrfMode = "));
    EXPECT_TRUE(m_world.WaitForHex("diag rx"));
    EXPECT_TRUE(CE2eWorld::WaitFor([&] { return Profile(keys::ModemSwVer) != " "; })) << m_world.Log();
    EXPECT_EQ(Profile(keys::ComPort), "3");
    EXPECT_EQ(Profile(keys::ChgUsb), "0");
    EXPECT_EQ(Profile(keys::HistoryNum), "0");
    EXPECT_TRUE(std::filesystem::exists(m_world.WorkDir() / "@OVL.MDB"));
    EXPECT_EQ(m_world.Log().find("MessageBox: "), std::string::npos) << m_world.Log();
    brivex.Signal(SIGTERM);
    ExpectCleanExit(brivex.WaitExit(CE2eWorld::kWaitMs));
}

TEST_F(E2eTest, SecondStartBringsTheFirstForwardAndEnds)
{
    Plug();
    CBrivexProcess first;
    StartRunning(first);
    struct stat before {};
    ASSERT_EQ(stat((m_world.WorkDir() / "@OVL.MDB").c_str(), &before), 0);

    CBrivexProcess second;
    ASSERT_TRUE(m_world.Start(second));
    ExpectCleanExit(second.WaitExit(CE2eWorld::kWaitMs));
    EXPECT_TRUE(first.Running());
    const std::string log = m_world.Log();
    EXPECT_NE(log.find("Second instance: message 1536, bring the window to the front"), std::string::npos) << log;
    EXPECT_NE(log.find("another instance runs: message 1536 handled"), std::string::npos) << log;
    EXPECT_EQ(log.find("MessageBox: "), std::string::npos) << log;
    // The running instance's working copy is the same file, unchanged.
    struct stat after {};
    ASSERT_EQ(stat((m_world.WorkDir() / "@OVL.MDB").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(m_world.CountInLog("OnInitDialog() Start"), 1u);

    first.Signal(SIGTERM);
    ExpectCleanExit(first.WaitExit(CE2eWorld::kWaitMs));
}

// The message is kept in the store file before its slot goes, and the next
// start (which re-creates the working copy) still finds it there.
TEST_F(E2eTest, NewMessagePopsUpIsKeptAndIsThenDeletedFromTheModem)
{
    Plug();
    CBrivexProcess brivex;
    StartRunning(brivex);
    m_world.Modem().Command("sms 3 from=5550123 Meet at noon");
    // The pop-up closes with its OK; then the slot is deleted on the wire.
    EXPECT_TRUE(m_world.WaitForLog("pop-up slot 3 deleted")) << m_world.Log();
    EXPECT_TRUE(m_world.WaitForHex("D0 02 00 03 00 00 00 06 00 00 00")) << m_world.HexLog();
    EXPECT_TRUE(CE2eWorld::WaitFor([&] {
        return m_world.Modem().WithState([](sim::CSimModemState& s) { return s.FindSms(6, 3) == nullptr; });
    }));
    EXPECT_TRUE(brivex.Running());
    EXPECT_LT(m_world.Log().find("message of slot 3 kept"), m_world.Log().find("pop-up slot 3 deleted"));
    brivex.Signal(SIGTERM);
    ExpectCleanExit(brivex.WaitExit(CE2eWorld::kWaitMs));

    // The log holds the first run too: the second start is its second worker start.
    CBrivexProcess again;
    ASSERT_TRUE(m_world.Start(again));
    ASSERT_TRUE(CE2eWorld::WaitFor([&] { return m_world.CountInLog(kWorkerStarted) >= 2; })) << m_world.Log();
    const auto kept = CKeptMessages(m_world.WorkDir() / "OVL.MDB").ListNewest();
    ASSERT_EQ(kept.rows.size(), 1u);
    EXPECT_EQ(kept.rows[0].number, "5550123");
    EXPECT_EQ(kept.rows[0].text, "Meet at noon");
    again.Signal(SIGTERM);
    ExpectCleanExit(again.WaitExit(CE2eWorld::kWaitMs));
}

TEST_F(E2eTest, PinRequiredAsksForItAndLeavingTheDialogEndsTheProgram)
{
    Plug();
    m_world.Modem().Command("lock 2");
    CBrivexProcess brivex;
    ASSERT_TRUE(m_world.Start(brivex));
    EXPECT_TRUE(m_world.WaitForLog("CARD_PIN_ENABLED")) << m_world.Log();
    // The automation leaves the PIN dialog with its Exit answer: nothing is
    // verified and the program ends through its exit path.
    ExpectCleanExit(brivex.WaitExit(CE2eWorld::kWaitMs));
    EXPECT_EQ(Profile(keys::ChvEnable), "1");
}

TEST_F(E2eTest, UnplugAndReplugWithinTheWatchCycleRestartsTheWorker)
{
    Plug();
    CBrivexProcess brivex;
    StartRunning(brivex);
    m_world.Modem().Command("unplug");
    ASSERT_TRUE(m_world.WaitForLog("REG_NOTIFY_ING: 05 ")) << m_world.Log();
    std::string error;
    ASSERT_TRUE(m_world.Modem().Replug(error)) << error;
    ASSERT_TRUE(m_world.WaitForLog("REG_NOTIFY_RELOAD: 01 ")) << m_world.Log();
    // The worker starts again on the replugged port and talks to the modem.
    EXPECT_TRUE(CE2eWorld::WaitFor([&] { return m_world.CountInLog(kWorkerStarted) >= 2; })) << m_world.Log();
    // Timer 114 starts the connection thread again in its watch state.
    EXPECT_TRUE(m_world.WaitForLog("ras thread restarted")) << m_world.Log();
    EXPECT_TRUE(CE2eWorld::WaitFor([&] {
        const std::string hex = m_world.HexLog();
        const auto replugged = hex.find("replugged");
        return replugged != std::string::npos && hex.find("diag rx", replugged) != std::string::npos;
    }));
    EXPECT_EQ(m_world.Log().find(kHalted), std::string::npos);
    EXPECT_TRUE(brivex.Running());
    brivex.Signal(SIGTERM);
    ExpectCleanExit(brivex.WaitExit(CE2eWorld::kWaitMs));
}

TEST_F(E2eTest, UnplugForGoodHaltsTheProgram)
{
    Plug();
    CBrivexProcess brivex;
    StartRunning(brivex);
    m_world.Modem().Command("unplug");
    EXPECT_TRUE(m_world.WaitForLog(kHalted, 60000)) << m_world.Log();
    ExpectCleanExit(brivex.WaitExit(CE2eWorld::kWaitMs));
}

TEST_F(E2eTest, StopSignalsTakeTheExitPath)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        CE2eWorld world;
        std::string error;
        ASSERT_TRUE(world.PlugModem(error)) << error;
        CBrivexProcess brivex;
        ASSERT_TRUE(world.Start(brivex));
        ASSERT_TRUE(world.WaitForLog(kWorkerStarted)) << world.Log();
        brivex.Signal(signal);
        ExpectCleanExit(brivex.WaitExit(CE2eWorld::kWaitMs));
        // The exit path ran in order: device watch, connection thread, worker.
        const std::string log = world.Log();
        const auto taken = log.find("taking the exit path");
        const auto watch = log.find("RegDestroy: 01 ", taken == std::string::npos ? 0 : taken);
        ASSERT_NE(taken, std::string::npos) << log;
        EXPECT_NE(watch, std::string::npos) << log;
        EXPECT_EQ(log.find("did not end within"), std::string::npos) << log;
        // Nothing is sent to the modem once the program has gone.
        const std::size_t requests = world.Modem().GetCounters().requests;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(world.Modem().GetCounters().requests, requests);
    }
}

}  // namespace
}  // namespace brivex::test
