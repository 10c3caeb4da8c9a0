/*
 * Exercises the dial-up connection thread end to end against a simulated setup. CDialupWorld
 * supplies the fake pppd options, the modem simulator and the traffic and run directories,
 * CFakeWindow records each window call the thread makes as an event, and CEngineState holds the
 * connection state the thread publishes. Each test starts the thread with Initialise, drives it
 * with OnConnect, OnDisconnect, ConnectQuietly, Halt, Restart or Stop, then pumps the fake window
 * until an expected event or state appears. Results are checked in the recorded events, the
 * traffic record files and the debug log. TearDown calls Stop after every fixture test.
 */
#include "CDialupWorld.h"
#include "dialup/CConnectionThread.h"
#include "dialup/CDialupEntry.h"
#include "dialup/CPppdSession.h"
#include "dialup/CRasClient.h"
#include "dialup/CTrafficFiles.h"
#include "modem/CEngineState.h"
#include "support/CFakeWindow.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace brivex::test {
namespace {

using namespace std::chrono_literals;
using Event = CFakeWindow::Event;
using Events = std::vector<Event>;
using Q = CConnectionQueue;

// Has and HasText scan the whole list, so the order of events and any repeats do not matter.
bool Has(const Events& events, const std::string& kind, int id, std::int64_t a)
{
    for (const auto& e : events)
        if (e.kind == kind && e.id == id && e.a == a)
            return true;
    return false;
}

bool HasText(const Events& events, const std::string& kind, int id, const std::string& text)
{
    for (const auto& e : events)
        if (e.kind == kind && e.id == id && e.text == text)
            return true;
    return false;
}

class ConnectionThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This runs before every fixture test: the settings view is marked open and the account is
        // loaded, so tests that dial start from a filled account.
        window.SetOpen(CWindowSeam::Target::SettingsView, true);
        thread.LoadAccount();
    }
    void TearDown() override { thread.Stop(); }

    bool WaitState(std::uint8_t s, std::chrono::milliseconds timeout = 20s)
    {
        // The state is polled while window events are pumped. The 20 s is only a ceiling, and a
        // passing wait returns as soon as the state matches.
        return window.PumpUntil([&] { return state.connectionState == s; }, timeout);
    }
    bool WaitEvent(const std::function<bool(const Events&)>& pred, int ms = 20000) { return window.WaitFor(pred, ms); }
    bool Connected()
    {
        // A connect counts as complete only when both the post 1527 with argument 4 and the
        // start-page URL event have been seen.
        return WaitEvent([](const Events& e) { return Has(e, "post", 1527, 4) && HasText(e, "url", 0, CConnectionThread::kStartPage); });
    }
    std::vector<SessionRecord> Records(const char* file = "PktFF.dat") const
    {
        // PktFF.dat is the default; FullSession checks every file in CTrafficFiles::kFiles.
        return CTrafficFiles::ReadAll(world.TrafficDir() + file);
    }
    std::string Log() const
    {
        // Reads the whole debug.log from the world's directory; the tests search it for fixed
        // phrases.
        std::ifstream in(world.Dir().path() / "debug.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    CDialupWorld world;
    CFakeWindow window;
    CEngineState state;
    // Declared after window and state, so the thread is built after the objects it refers to and
    // destroyed before them.
    CConnectionThread thread{window, state};
};

TEST_F(ConnectionThread, FullSession)
{
    world.FakeOptions("fake-delay 300\n");
    ASSERT_TRUE(thread.Initialise());
    EXPECT_EQ(state.connectionState, Q::kWatch);
    thread.OnConnect();
    // Right after OnConnect, before the dial completes, the connect and settings buttons have
    // already been sent argument 0.
    EXPECT_TRUE(Has(window.Events(), "enable", CConnectionThread::kConnectButton, 0));
    EXPECT_TRUE(Has(window.Events(), "enable", CConnectionThread::kSettingsButton, 0));
    ASSERT_TRUE(Connected());
    EXPECT_TRUE(WaitState(Q::kMonitor));

    // The progress texts came on status line 1 in order, then the session was monitored.
    std::vector<std::string> texts;
    // Consecutive repeats are dropped, then the expected texts are matched as a subsequence: other
    // texts may sit between them, but each must follow the previous one. For example, texts A, X,
    // B against the order A, B reach at == 2.
    for (const auto& e : window.EventsOf("status"))
        if (e.id == 1 && (texts.empty() || texts.back() != e.text))
            texts.push_back(e.text);
    const std::vector<std::string> order{"Port opened\nsuccessfully", "Connecting \nto the device",
                                         "Device connected\nsuccessfully", "Verifying..Username\nand password",
                                         "Connection\nSuccess\nPlease wait..."};
    std::size_t at = 0;
    for (const auto& t : texts)
        if (at < order.size() && t == order[at])
            ++at;
    EXPECT_EQ(at, order.size()) << "status texts out of order";
    EXPECT_TRUE(Has(window.Events(), "timer", 101, 5000));
    EXPECT_TRUE(Has(window.Events(), "indicator", 1044, 128));
    EXPECT_TRUE(Has(window.Events(), "indicator", 1046, 0));
    ASSERT_TRUE(WaitEvent([](const Events& e) {
        // The connection time counts as shown once its text has eight characters, the width of
        // 00:00:00.
        for (const auto& ev : e)
            if (ev.kind == "text" && ev.id == CConnectionThread::kConnectionTime && ev.text.size() == 8)
                return true;
        return false;
    }));
    // Waiting for received bytes first makes sure the records written at disconnect carry nonzero
    // counts.
    ASSERT_TRUE(window.PumpUntil([&] { return thread.Counters().bytesReceived > 0; }, 10s));
    EXPECT_GT(thread.Counters().bytesSent.load(), 0u);

    // Taken just before the disconnect, so each record's time can be checked to within 5 s of it.
    const std::time_t before = std::time(nullptr);
    thread.OnDisconnect();
    ASSERT_TRUE(WaitEvent([](const Events& e) { return Has(e, "post", 1527, 44); }));
    ASSERT_TRUE(WaitState(Q::kWatch));
    EXPECT_TRUE(world.RecordHas("exit 5"));
    EXPECT_TRUE(HasText(window.Events(), "status", 1, CConnectionThread::kDisconnecting));
    EXPECT_TRUE(Has(window.Events(), "timer", 101, 2000));
    EXPECT_TRUE(Has(window.Events(), "indicator", 1044, 129));
    EXPECT_TRUE(Has(window.Events(), "indicator", 5, 128));
    // The disconnect clears the time text and zeroes the live counters, so the session's totals
    // remain only in the files.
    EXPECT_EQ(window.ControlText(CConnectionThread::kConnectionTime), "");
    EXPECT_EQ(thread.Counters().bytesReceived.load(), 0u);

    // Each traffic file must hold exactly one 24-byte record of this session.
    for (const char* file : CTrafficFiles::kFiles) {
        const auto records = Records(file);
        ASSERT_EQ(records.size(), 1u) << file;
        EXPECT_EQ(std::filesystem::file_size(world.TrafficDir() + file), 24u);
        EXPECT_NEAR(static_cast<double>(records[0].time), static_cast<double>(before), 5);
        EXPECT_EQ(records[0].reserved, 0u);
        EXPECT_GT(records[0].durationMs, 0u);
        EXPECT_GT(records[0].bytesReceived, 0u);
        EXPECT_GT(records[0].bytesSent, 0u);
    }
    EXPECT_NE(Log().find("ras close "), std::string::npos);
}

TEST_F(ConnectionThread, DialErrorsShowTheirTextAndEndInWatch)
{
    ASSERT_TRUE(thread.Initialise());
    // status is the code that CRasClient::ErrorText turns into the box text, so the test compares
    // against the same text the thread shows.
    const struct {
        const char* options;
        int status;
        const char* modem;  // simulator command for the case, and the one that undoes it
        const char* undo;
    } cases[] = {{"fake-fail chat 8\n", 8, nullptr, nullptr},
                 {"fake-fail auth 19\n", 19, nullptr, nullptr},
                 {"fake-fail lcp 16\n", 16, nullptr, nullptr},
                 {"", 8, "nocarrier on", "nocarrier off"}};  // the modem's own refusal ends chat
    for (const auto& c : cases) {
        world.FakeOptions(c.options);
        if (c.modem) {
            // The simulator's reply must start with ok; rfind with position 0 checks only that
            // prefix.
            ASSERT_EQ(world.Modem().Command(c.modem).rfind("ok", 0), 0u);
        }
        // Clearing events at the start of each case keeps one case's box or timer from satisfying
        // the next case's waits.
        window.ClearEvents();
        thread.OnConnect();
        std::string expected;
        CRasClient::ErrorText(c.status, 0, expected);
        ASSERT_TRUE(WaitEvent([&](const Events& e) { return HasText(e, "box", static_cast<int>(CWindowSeam::Icon::Information), expected); }))
            << c.options;
        ASSERT_TRUE(WaitEvent([](const Events& e) { return Has(e, "timer", 101, 2000); }));
        EXPECT_TRUE(WaitState(Q::kWatch));
        EXPECT_TRUE(Has(window.Events(), "enable", CConnectionThread::kConnectButton, 1));
        EXPECT_FALSE(HasText(window.Events(), "url", 0, CConnectionThread::kStartPage));
        // Only the last case changed the modem, and it is put back so later dials reach an
        // answering modem.
        if (c.undo)
            world.Modem().Command(c.undo);
    }
    // Nothing was received, so no session was recorded; the view still heard of the reset.
    EXPECT_FALSE(std::filesystem::exists(world.TrafficDir() + "PktFF.dat"));
    // Events were cleared at the start of each case, so these two checks see only the last case's
    // events.
    EXPECT_TRUE(Has(window.Events(), "post", 1527, 4));
    EXPECT_FALSE(Has(window.Events(), "post", 1527, 44));
}

// A dial that cannot even start (no pppd, no modem device) is a dial error, not an endless wait.
TEST_F(ConnectionThread, DialThatCannotStartIsADialError)
{
    ASSERT_TRUE(thread.Initialise());
    {
        // The first half runs in its own block, so missing goes out of scope before the
        // unplugged-modem half.
        EnvGuard missing("BRIVEX_PPPD", world.Dir().str() + "/no-such-pppd");
        thread.OnConnect();
        std::string expected;
        CRasClient::ErrorText(1, 0, expected);
        EXPECT_TRUE(WaitEvent([&](const Events& e) { return HasText(e, "box", static_cast<int>(CWindowSeam::Icon::Information), expected); }));
        EXPECT_TRUE(WaitState(Q::kWatch));
    }
    window.ClearEvents();
    world.Modem().Unplug();
    thread.OnConnect();
    std::string expected;
    // With the modem unplugged, the expected box text is the one CRasClient::ErrorText gives for
    // code 7.
    CRasClient::ErrorText(7, 0, expected);
    EXPECT_TRUE(WaitEvent([&](const Events& e) { return HasText(e, "box", static_cast<int>(CWindowSeam::Icon::Information), expected); }));
    EXPECT_TRUE(WaitState(Q::kWatch));
}

TEST_F(ConnectionThread, DisconnectWhileDiallingHangsUpTheHalfMadeConnection)
{
    world.FakeOptions("fake-delay 1500\n");
    ASSERT_TRUE(thread.Initialise());
    thread.OnConnect();
    ASSERT_TRUE(WaitEvent([](const Events& e) { return HasText(e, "status", 1, "Verifying..Username\nand password"); })) << Log();
    // The disconnect is sent only after the username-and-password status appears, so it arrives
    // while the dial is still in progress.
    thread.OnDisconnect();
    ASSERT_TRUE(WaitEvent([](const Events& e) { return Has(e, "timer", 101, 2000); }));
    EXPECT_TRUE(WaitState(Q::kWatch));
    EXPECT_TRUE(world.RecordHas("exit 5"));
    // A cancelled dial opens no box, and the entry's pid file is gone.
    EXPECT_TRUE(window.EventsOf("box").empty());
    EXPECT_FALSE(std::filesystem::exists(world.RunDir() + "/ppp-Corvana NetWork.pid"));
}

TEST_F(ConnectionThread, ConnectionMadeOutsideIsAdoptedAndHaltWritesTheSession)
{
    ASSERT_TRUE(thread.Initialise());
    // Another program dials the entry, with no connect script.
    int ext = 0;
    // The session is started directly through CPppdSession with no connect script, so the thread
    // never requested it and has to find it while watching.
    auto outside = CPppdSession::Start({BRIVEX_FAKE_PPPD, world.AtTty(), "115200", "nodetach", "linkname",
                                        CDialupEntry::kEntryName},
                                       {}, ext);
    ASSERT_TRUE(outside);
    const auto up = std::chrono::steady_clock::now();
    ASSERT_TRUE(Connected());
    // Found by the watch within a cycle or two (generous here; about half a second normally).
    EXPECT_LT(std::chrono::steady_clock::now() - up, 10s);
    EXPECT_NE(Log().find("extern connecting"), std::string::npos);
    ASSERT_TRUE(WaitState(Q::kMonitor));
    ASSERT_TRUE(window.PumpUntil([&] { return thread.Counters().bytesReceived > 0; }, 10s));

    // The exit path halts the thread: it hangs up, records the session and ends with state 0.
    thread.Stop();
    EXPECT_EQ(state.connectionState, 0);
    EXPECT_FALSE(thread.ThreadRunning());
    EXPECT_TRUE(outside->WaitEnded(10s));
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_TRUE(Has(window.Events(), "enable", CConnectionThread::kDisconnectButton, 0));
    EXPECT_NE(Log().find("ras thread closed 1"), std::string::npos);
}

TEST_F(ConnectionThread, LinkVanishingWhileMonitoredDisconnectsAfterElevenCycles)
{
    world.FakeOptions("fake-delay 20\nfake-fail connected 16\nfake-after 1200\n");
    ASSERT_TRUE(thread.Initialise());
    thread.OnConnect();
    ASSERT_TRUE(Connected());
    const std::string pidFile = world.RunDir() + "/ppp-Corvana NetWork.pid";
    // The pid file's removal marks when the link went away, and the elapsed time is measured from
    // that moment.
    ASSERT_TRUE(window.PumpUntil([&] { return !std::filesystem::exists(pidFile); }, 20s));
    const auto gone = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitEvent([](const Events& e) { return HasText(e, "text", CConnectionThread::kConnectionTime, "00:00:00:00"); }, 30000));
    // Ten cycles of 500 ms count the missing link before the eleventh disconnects.
    EXPECT_GE(std::chrono::steady_clock::now() - gone, 4500ms);
    ASSERT_TRUE(WaitState(Q::kWatch));
    EXPECT_TRUE(Has(window.Events(), "enable", CConnectionThread::kSettingsButton, 1));
    EXPECT_TRUE(window.EventsOf("box").empty()) << "the dial was over; no dial error";
    EXPECT_EQ(Records().size(), 1u);
    // The recorded exit code matches the one given in fake-fail.
    EXPECT_TRUE(world.RecordHas("exit 16"));
}

TEST_F(ConnectionThread, HaltFromDeviceRemovalAndRestart)
{
    ASSERT_TRUE(thread.Initialise());
    // Manual reset, so the event stays signalled once set. It is detached again at the end because
    // removal is a local that ends with the test.
    CEvent removal(CEvent::Reset::Manual);
    thread.SetRemovalEvent(&removal);
    thread.OnConnect();
    ASSERT_TRUE(Connected());
    ASSERT_TRUE(window.PumpUntil([&] { return thread.Counters().bytesReceived > 0; }, 10s));
    // Halt ends in state 0 with the thread stopped, and the session is written just as on a normal
    // disconnect.
    thread.Halt();
    ASSERT_TRUE(WaitState(0));
    EXPECT_TRUE(window.PumpUntil([&] { return !thread.ThreadRunning(); }, 5s));
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_TRUE(world.RecordHas("exit 5"));

    // Timer 114 after the modem came back.
    thread.Restart();
    EXPECT_EQ(state.connectionState, Q::kWatch);
    EXPECT_TRUE(thread.ThreadRunning());
    EXPECT_TRUE(thread.Queue().Empty());
    thread.SetRemovalEvent(nullptr);
}

TEST_F(ConnectionThread, ConnectRefusals)
{
    ASSERT_TRUE(thread.Initialise());
    // The empty first account field is refused with kNeedAccount. The second attempt has an
    // account but service state 2 and call state 131, which is refused with kDuringCall in a
    // warning box.
    thread.SetAccount({"", "u", "p"});
    thread.OnConnect();
    state.serviceState = 2;
    state.lastCallState = 131;
    thread.SetAccount({"#777", "u", "p"});
    thread.OnConnect();
    const auto boxes = window.EventsOf("box");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, CConnectionThread::kNeedAccount);
    EXPECT_EQ(boxes[1].text, CConnectionThread::kDuringCall);
    EXPECT_EQ(boxes[1].id, static_cast<int>(CWindowSeam::Icon::Warning));
    // Neither refusal queues a connect.
    EXPECT_FALSE(thread.Queue().Contains(Q::kConnect));
}

// A connect asked for over the session bus: the button's checks, but every
// outcome goes to the caller and no box opens; the button's own attempts
// still show theirs.
TEST_F(ConnectionThread, QuietConnectTellsItsCallerAndOpensNoBox)
{
    ASSERT_TRUE(thread.Initialise());
    // The observer is called from the thread's side, so outcomes is guarded by a mutex and heard
    // reads its size under the same lock.
    std::mutex mutex;
    std::vector<std::pair<bool, std::string>> outcomes;
    const auto observer = [&](bool connected, const std::string& failure) {
        std::lock_guard lock(mutex);
        outcomes.emplace_back(connected, failure);
    };
    const auto heard = [&](std::size_t n) {
        return window.PumpUntil([&] { std::lock_guard lock(mutex); return outcomes.size() >= n; }, 20s);
    };

    thread.SetAccount({"", "u", "p"});
    // A refusal comes back at once as the returned text and never reaches the observer, as
    // outcomes[0] below is the dial error.
    EXPECT_EQ(thread.ConnectQuietly(observer), CConnectionThread::kNeedAccount);
    EXPECT_FALSE(thread.Queue().Contains(Q::kConnect));
    thread.SetAccount({"#777", "u", "p"});

    world.FakeOptions("fake-fail chat 8\n");
    // An empty return means the attempt was queued, and its result arrives later through the
    // observer.
    EXPECT_EQ(thread.ConnectQuietly(observer), "");
    ASSERT_TRUE(heard(1));
    std::string dialError;
    CRasClient::ErrorText(8, 0, dialError);
    EXPECT_EQ(outcomes[0], std::make_pair(false, dialError));
    EXPECT_TRUE(WaitState(Q::kWatch));
    EXPECT_TRUE(window.EventsOf("box").empty());
    // The button's attempt after it shows the box as before, and the observer hears nothing of it.
    thread.OnConnect();
    EXPECT_TRUE(WaitEvent([&](const Events& e) { return HasText(e, "box", static_cast<int>(CWindowSeam::Icon::Information), dialError); }));
    EXPECT_TRUE(WaitState(Q::kWatch));

    world.FakeOptions("");
    EXPECT_EQ(thread.ConnectQuietly(observer), "");
    ASSERT_TRUE(heard(2));
    EXPECT_EQ(outcomes[1], std::make_pair(true, std::string()));
    EXPECT_TRUE(Connected());
    thread.OnDisconnect();
    EXPECT_TRUE(WaitState(Q::kWatch));

    // The program ends while the attempt is still queued or dialling: the caller still hears.
    world.FakeOptions("fake-delay 1500\n");
    EXPECT_EQ(thread.ConnectQuietly(observer), "");
    // Stopping while the attempt is pending still calls the observer, with false; the size check
    // shows it was called only once.
    thread.Stop();
    ASSERT_TRUE(heard(3));
    EXPECT_FALSE(outcomes[2].first);
    EXPECT_EQ(outcomes.size(), 3u);
}

TEST_F(ConnectionThread, ClientThatCannotBeRecreatedEndsTheThreadWithoutHangingTheExit)
{
    int made = 0;
    // The factory gives a working client the first time and nullptr on every later call, so any
    // attempt to recreate the client fails.
    CConnectionThread failing(window, state, [&]() -> std::shared_ptr<CRasClient> {
        if (made++ > 0)
            return nullptr;
        auto c = std::make_shared<CRasClient>();
        c->LoadStatisticsFunctions();
        return c;
    });
    failing.LoadAccount();
    ASSERT_TRUE(failing.Initialise());
    failing.OnDisconnect();
    ASSERT_TRUE(WaitState(0));
    EXPECT_TRUE(window.PumpUntil([&] { return !failing.ThreadRunning(); }, 5s));
    // The log shows the thread closed down after failing to recreate the client.
    EXPECT_NE(Log().find("ras thread close 3"), std::string::npos);
    const auto start = std::chrono::steady_clock::now();
    failing.Stop();
    // Stop on a thread that has already ended must return within 5 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(ConnectionDuration, Format)
{
    // 3723000 ms is 1 h 2 min 3 s. 90061000 ms is one day plus 1:01:01, and the day count leads
    // with a ) separator. 86399999 ms drops its fraction and stays 23:59:59.
    EXPECT_EQ(CConnectionThread::FormatDuration(0, 0), "00:00:00");
    EXPECT_EQ(CConnectionThread::FormatDuration(3723000, 3723000), "01:02:03");
    EXPECT_EQ(CConnectionThread::FormatDuration(90061000, 90061000), "01)01:01:01");
    EXPECT_EQ(CConnectionThread::FormatDuration(86399999, 86399999), "23:59:59");
}

}  // namespace
}  // namespace brivex::test
