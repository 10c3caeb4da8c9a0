// The seam's ordering rules (written in CWindowSeam.h), checked against both
// windows the engine talks to: the recording fake the engine tests use and
// the Qt main window. Each test body runs on the window's UI thread; "a
// worker" is a thread of the test's own, as the engine's threads are.

#include "CMainWindowFixture.h"

#include "modem/WorkerCommands.h"
#include "support/CFakeWindow.h"
#include "support/EnvGuard.h"
#include "ui/main/CTimerTable.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>
#include <thread>

namespace brivex::test {
namespace {

using namespace std::chrono_literals;
using Target = CWindowSeam::Target;

// Timer ids no part of the window uses.
constexpr int kTimerA = 990;
constexpr int kTimerB = 991;

// The Qt main window against the simulated modem, its worker stopped.
class QtWindowSide {
public:
    void KnowName(const std::string& number, const std::string& name)
    {
        const CDaoPbookDb::Entry entry{CDaoPbookDb::kMemory, 4, name, number};
        CDaoPbookDb& pbook = m_fixture.Harness().Pbook();
        pbook.Open();
        pbook.AddEntries(std::span(&entry, 1));
        pbook.Close();
    }
    void Run(const std::function<void()>& body)
    {
        m_fixture.Run([&](CDialdeckDlg&) {
            m_fixture.StopWorker();
            body();
        });
    }
    CWindowSeam& Seam() { return m_fixture.Dlg().Seam(); }
    void OnTimer(int id, std::function<void()> handler) { m_fixture.Dlg().Timers().SetHandler(id, std::move(handler)); }
    bool TimerRunning(int id) { return m_fixture.Dlg().Timers().Running(id); }
    bool OnUiThread() const { return QThread::currentThread() == QCoreApplication::instance()->thread(); }
    // Message boxes stay open until something closes them.
    void HoldBoxes() { m_hold.emplace("BRIVEX_DIALOG_TIMEOUT_MS", "60000"); }

private:
    CMainWindowFixture m_fixture;
    std::optional<EnvGuard> m_hold;
};

// The recording fake, its timers expiring by themselves as the window's do.
class FakeWindowSide {
public:
    void KnowName(const std::string& number, const std::string& name)
    {
        m_window.SetHandler(Target::MainWindow, WM_LOOKUP_NAME, [number, name](std::uintptr_t, std::intptr_t lParam) {
            auto* text = reinterpret_cast<std::string*>(lParam);
            *text = *text == number ? name : std::string();
            return std::intptr_t{0};
        });
    }
    void Run(const std::function<void()>& body) { m_window.RunOnUiThread(body); }
    CWindowSeam& Seam() { return m_window; }
    void OnTimer(int id, std::function<void()> handler)
    {
        m_window.SetTimerHandler(id, std::move(handler));
        m_window.SetTimerAutoFire(id, true);
    }
    bool TimerRunning(int id) { return m_window.TimerRunning(id); }
    bool OnUiThread() const { return m_window.OnUiThread(); }
    void HoldBoxes() { m_window.HoldMessageBoxes(true); }

private:
    CFakeWindow m_window;
};

template <typename Side>
class WindowSeamContract : public ::testing::Test {
protected:
    // Runs fn on a thread of its own and returns once it has returned.
    static void OnWorker(const std::function<void()>& fn)
    {
        std::thread worker(fn);
        worker.join();
    }
    // Lets the UI thread handle its queue for a while.
    void Pump(std::chrono::milliseconds time)
    {
        side.Seam().PumpUntil([] { return false; }, time);
    }

    Side side;
};

using Sides = ::testing::Types<FakeWindowSide, QtWindowSide>;
TYPED_TEST_SUITE(WindowSeamContract, Sides);

struct TimerOrderCase {
    const char* name;
    bool startOnWorker;
    bool killOnWorker;
    bool killFirst;  // the kill comes first: the start wins and the timer fires
};

TYPED_TEST(WindowSeamContract, TimerCallsTakeEffectInTheOrderTheyWereMade)
{
    const TimerOrderCase cases[] = {
        {"start then kill, both on the UI thread", false, false, false},
        {"start on a worker, kill on the UI thread", true, false, false},
        {"start on the UI thread, kill on a worker", false, true, false},
        {"start then kill, both on a worker", true, true, false},
        {"kill on a worker, then start on the UI thread", false, true, true},
        {"kill on the UI thread, then start on a worker", true, false, true},
        {"kill then start, both on a worker", true, true, true},
    };
    this->side.Run([&] {
        std::atomic<int> fired{0};
        this->side.OnTimer(kTimerA, [&] { ++fired; });
        CWindowSeam& seam = this->side.Seam();
        for (const TimerOrderCase& c : cases) {
            SCOPED_TRACE(c.name);
            fired = 0;
            const auto start = [&] { seam.StartTimer(kTimerA, 30); };
            const auto kill = [&] { seam.KillTimer(kTimerA); };
            const auto call = [&](bool onWorker, const std::function<void()>& fn) {
                if (onWorker)
                    this->OnWorker(fn);
                else
                    fn();
            };
            if (c.killFirst) {
                call(c.killOnWorker, kill);
                call(c.startOnWorker, start);
                EXPECT_TRUE(seam.PumpUntil([&] { return fired.load() == 1; }, 3s));
            } else {
                call(c.startOnWorker, start);
                call(c.killOnWorker, kill);
                this->Pump(300ms);
                EXPECT_EQ(fired.load(), 0);
            }
            this->Pump(100ms);
            EXPECT_EQ(fired.load(), c.killFirst ? 1 : 0) << "a one-shot timer fires once";
            EXPECT_FALSE(this->side.TimerRunning(kTimerA));
        }
    });
}

TYPED_TEST(WindowSeamContract, ATimerStartedOnAWorkerFiresOnTheUiThread)
{
    this->side.Run([&] {
        std::atomic<bool> fired{false};
        std::atomic<bool> onUi{false};
        this->side.OnTimer(kTimerB, [&] {
            onUi = this->side.OnUiThread();
            fired = true;
        });
        this->OnWorker([&] { this->side.Seam().StartTimer(kTimerB, 20); });
        EXPECT_TRUE(this->side.Seam().PumpUntil([&] { return fired.load(); }, 3s));
        EXPECT_TRUE(onUi.load());
        // Started again before it fires, it fires once, after the second period.
        fired = false;
        this->side.Seam().StartTimer(kTimerB, 5000);
        this->side.Seam().StartTimer(kTimerB, 20);
        EXPECT_TRUE(this->side.Seam().PumpUntil([&] { return fired.load(); }, 3s));
        EXPECT_FALSE(this->side.TimerRunning(kTimerB));
    });
}

TYPED_TEST(WindowSeamContract, AWorkersSendComesAfterItsPostsAndReturnsTheResult)
{
    this->side.KnowName("5551234", "Ada");
    this->side.Run([&] {
        CWindowSeam& seam = this->side.Seam();
        std::string posted = "5551234";
        std::string sent = "5551234";
        std::string postedWhenSent;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            seam.Post(Target::MainWindow, WM_LOOKUP_NAME, 0, reinterpret_cast<std::intptr_t>(&posted));
            seam.Send(Target::MainWindow, WM_LOOKUP_NAME, 0, reinterpret_cast<std::intptr_t>(&sent));
            postedWhenSent = posted;
            done = true;
        });
        // The UI thread waits for the worker the way the exit path does.
        EXPECT_TRUE(seam.PumpUntil([&] { return done.load(); }, 10s));
        worker.join();
        EXPECT_EQ(sent, "Ada");
        EXPECT_EQ(postedWhenSent, "Ada");
    });
}

TYPED_TEST(WindowSeamContract, ASendOnTheUiThreadRunsAheadOfQueuedPosts)
{
    this->side.KnowName("5551234", "Ada");
    this->side.Run([&] {
        CWindowSeam& seam = this->side.Seam();
        std::string posted = "5551234";
        std::string sent = "5551234";
        this->OnWorker([&] {
            seam.Post(Target::MainWindow, WM_LOOKUP_NAME, 0, reinterpret_cast<std::intptr_t>(&posted));
        });
        seam.Send(Target::MainWindow, WM_LOOKUP_NAME, 0, reinterpret_cast<std::intptr_t>(&sent));
        EXPECT_EQ(sent, "Ada");
        EXPECT_EQ(posted, "5551234") << "the post waits until the UI thread handles its queue";
        EXPECT_TRUE(seam.PumpUntil([&] { return posted == "Ada"; }, 3s));
    });
}

TYPED_TEST(WindowSeamContract, AWorkersModalRequestWaitsForTheUiThreadAndPumpingServesIt)
{
    this->side.Run([&] {
        CWindowSeam& seam = this->side.Seam();
        std::atomic<bool> boxDone{false};
        std::atomic<int> noticeResult{0};
        std::thread worker([&] {
            seam.MessageBox("contract box", CWindowSeam::Icon::Information);
            boxDone = true;
            CWindowSeam::UserMsg msg;
            msg.text = "contract notice";
            noticeResult = seam.ShowUserMsg(msg);
        });
        // The UI thread is busy elsewhere: nothing serves the request yet.
        std::this_thread::sleep_for(200ms);
        EXPECT_FALSE(boxDone.load());
        EXPECT_TRUE(seam.PumpUntil([&] { return noticeResult.load() != 0; }, 10s));
        worker.join();
        EXPECT_TRUE(boxDone.load());
        EXPECT_TRUE(noticeResult.load() == 1 || noticeResult.load() == 3) << noticeResult.load();
    });
}

// The device watch closes the boxes workers wait on: they count from the
// request on, and a cancel repeated while any is open releases every worker.
TYPED_TEST(WindowSeamContract, CancelOpenDialogClosesTheBoxesWorkersWaitOn)
{
    this->side.HoldBoxes();
    this->side.Run([&] {
        CWindowSeam& seam = this->side.Seam();
        std::atomic<int> done{0};
        std::vector<std::thread> workers;
        for (const char* text : {"first box", "second box"})
            workers.emplace_back([&seam, &done, text] {
                seam.MessageBox(text, CWindowSeam::Icon::Information);
                ++done;
            });
        // Not served yet (the UI thread is here), but already counted.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (seam.MessageBoxesOpen() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        EXPECT_EQ(seam.MessageBoxesOpen(), 2);
        std::thread watch([&] {
            while (done.load() < 2 && seam.MessageBoxesOpen() > 0) {
                seam.CancelOpenDialog();
                std::this_thread::sleep_for(50ms);
            }
        });
        EXPECT_TRUE(seam.PumpUntil([&] { return done.load() == 2; }, 20s));
        for (std::thread& worker : workers)
            worker.join();
        watch.join();
        EXPECT_EQ(seam.MessageBoxesOpen(), 0);
    });
}

TYPED_TEST(WindowSeamContract, PumpUntilEndsWithItsConditionOrItsTimeOut)
{
    this->side.Run([&] {
        CWindowSeam& seam = this->side.Seam();
        EXPECT_TRUE(seam.PumpUntil([] { return true; }, 0ms));
        EXPECT_FALSE(seam.PumpUntil([] { return false; }, 50ms));
        std::atomic<bool> workerResult{true};
        this->OnWorker([&] { workerResult = seam.PumpUntil([] { return false; }, 50ms); });
        EXPECT_FALSE(workerResult.load());
    });
}

}  // namespace
}  // namespace brivex::test
