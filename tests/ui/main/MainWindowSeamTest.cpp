// The main window's side of the engine seam: indicators and status lines set
// from another thread reach the controls, sent messages wait for their
// handler, and the UI thread's pumping lets a worker's sends through.

#include "CMainWindowFixture.h"

#include "modem/CEngine.h"
#include "modem/WorkerCommands.h"
#include "ui/controls/CTextStatic.h"
#include "ui/main/CMainControls.h"
#include "ui/main/CUiInvoker.h"
#include "ui/skin/CSkin.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace brivex::test {
namespace {

// Opens the book, adds exactly one entry through a one-element span, and closes it again.
void AddEntry(CDaoPbookDb& pbook, const CDaoPbookDb::Entry& entry)
{
    pbook.Open();
    pbook.AddEntries(std::span(&entry, 1));
    pbook.Close();
}

using namespace std::chrono_literals;

// Compares pixel data rather than pixmap identity, so a label counts as matching when it shows a
// copy of the skin bitmap.
bool SameImage(const QLabel& label, int bitmap)
{
    return label.pixmap().toImage() == CSkin::Bitmap(bitmap).toImage();
}

// Runs fn on a thread of its own, as the engine's threads call the seam.
void FromEngineThread(const std::function<void()>& fn)
{
    // Joining means the call returns only after fn has finished. Anything fn queued for the UI
    // thread is still pending until the test pumps, for example through qWaitFor.
    std::thread thread(fn);
    thread.join();
}

// The id is what the seam is given and the control is the label that shows it, and the two can
// differ. For example, ids 5 and 6 both land on control 1123, and id 3 lands on 1041.
struct IndicatorCase {
    const char* name;
    int id;
    std::uint8_t value;
    int control;
    int bitmap;  // -1: only the visibility is checked
    bool visible;
};

// Every case runs in order against one window, so each case sees the state the earlier ones left.
// For example, "call shown" (128) follows "call active keeps it hidden" (1).
const IndicatorCase kIndicatorCases[] = {
    {"sms unread", 1043, 1, 1043, 139, true},
    {"sms none", 1043, 0, 1043, -1, false},
    {"service 1x", 1042, 2, 1042, 171, true},
    {"service none hides", 1042, 3, 1042, -1, false},
    {"service evdo only", 1042, 4, 1042, 172, true},
    {"call active keeps it hidden", 1044, 1, 1044, 140, false},
    {"call shown", 1044, 128, 1044, 140, true},
    {"call cleared", 1044, 129, 1044, 138, false},
    {"connect lamp off", 1045, 0, 1045, 141, true},
    {"network lamp on", 1046, 1, 1046, 143, true},
    {"data rate evdo", 5, 3, 1123, 234, true},
    {"data rate 1x scale", 6, 4, 1123, 244, true},
    {"diversity evdo", 1121, 130, 1121, 312, true},
    {"charge", 1128, 1, 1128, 246, true},
    {"1x signal none", 1041, 200, 1041, 136, true},
    {"evdo signal strong", 3, 31, 1041, 219, true},
};

TEST(MainWindowSeam, IndicatorValuesReachTheirControls)
{
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        f.StopWorker();
        CWindowSeam& seam = dlg.Seam();
        for (const IndicatorCase& c : kIndicatorCases) {
            SCOPED_TRACE(c.name);
            FromEngineThread([&] {
                // Forgetting first makes the seam apply the value even when it equals the last one
                // recorded.
                seam.ForgetIndicator(c.id);
                seam.SetIndicator(c.id, c.value);
            });
            QLabel* label = dlg.Controls().Indicator(c.control);
            ASSERT_NE(label, nullptr);
            // The label changes only after the UI thread handles the queued update, hence the wait
            // of up to 2 s.
            EXPECT_TRUE(QTest::qWaitFor([&] {
                return label->isVisible() == c.visible && (c.bitmap < 0 || SameImage(*label, c.bitmap));
            }, 2000));
            EXPECT_EQ(seam.LastIndicator(c.id), c.value);
        }
        // Showing the charge state hides the battery.
        EXPECT_FALSE(dlg.Controls().Indicator(1040)->isVisible());
    });
}

TEST(MainWindowSeam, LongSignalDrawsIntoTheAntenna)
{
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        f.StopWorker();
        // A long signal value reaches the same antenna control (1041) that indicator ids 1041 and
        // 3 use.
        FromEngineThread([&] { dlg.Seam().SetLongSignal(1041, -80); });
        QLabel* antenna = dlg.Controls().Indicator(1041);
        EXPECT_TRUE(QTest::qWaitFor([&] { return SameImage(*antenna, 182); }, 2000));
    });
}

// Counts the calls queued onto the UI thread's invoker as they are handled.
class CHandOffCounter : public QObject {
public:
    // Installed on the application object, the filter sees events for every object. The destructor
    // removes it so the filter never points at a destroyed counter.
    CHandOffCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~CHandOffCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        // Only the call-queue event type aimed at a CUiInvoker is counted; every other event is
        // ignored.
        if (event->type() == CCallQueue::CallEventType() && qobject_cast<CUiInvoker*>(target) != nullptr)
            ++m_count;
        // Returning false lets every event through, so the counter only observes.
        return false;
    }

private:
    int m_count = 0;
};

TEST(MainWindowSeam, APassOfUpdatesIsOneHandOffAndARepeatedPassNone)
{
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        f.StopWorker();
        // Draining start-up work before the counter exists keeps it at zero until the pass.
        QTest::qWait(200);  // whatever start-up queued has been handled
        CWindowSeam& seam = dlg.Seam();
        const auto pass = [&] {
            seam.SetIndicator(1043, 1);
            seam.SetIndicator(1042, 2);
            seam.SetIndicator(1045, 0);
            seam.SetLongSignal(1041, -80);
            seam.SetStatusText(3, "third");
            seam.SetStatusText(1, "first");
        };
        CHandOffCounter counter;
        FromEngineThread(pass);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.Controls().StatusLine(1)->Text() == "first"; }, 2000));
        EXPECT_TRUE(SameImage(*dlg.Controls().Indicator(1043), 139));
        EXPECT_TRUE(SameImage(*dlg.Controls().Indicator(1042), 171));
        EXPECT_TRUE(SameImage(*dlg.Controls().Indicator(1041), 182));
        EXPECT_EQ(dlg.Controls().StatusLine(3)->Text(), "third");
        // Six updates, one call event.
        EXPECT_EQ(counter.Count(), 1);

        // Nothing changed: the UI thread is not woken at all.
        FromEngineThread(pass);
        // Gives any stray hand-off time to be counted before the count is checked.
        QTest::qWait(200);
        EXPECT_EQ(counter.Count(), 1);
    });
}

struct StatusCodeCase {
    const char* name;
    std::uint16_t callStateWord;
    std::uint8_t code;
    const char* expected;  // status line 1 afterwards
};

TEST(MainWindowSeam, StatusLineCodes)
{
    // The last case keeps "\nNVO" from the case before it: with callStateWord 3, code 4 does not
    // replace the line with the reset text.
    const StatusCodeCase cases[] = {
        {"reset", 0xFFF0, 4, "Modem \nReset"},
        {"initialise", 0xFFF0, 5, "Initialize"},
        {"no service", 0xFFF0, 1, "\nNVO"},
        {"outgoing call owns the line", 3, 4, "\nNVO"},
    };
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        f.StopWorker();
        CEngineState& state = dlg.Engine().State();
        CWindowSeam& seam = dlg.Seam();
        for (const StatusCodeCase& c : cases) {
            SCOPED_TRACE(c.name);
            // Written from the UI thread without the mutex while the worker is stopped.
            state.callStateWord = c.callStateWord;
            FromEngineThread([&] { seam.SetIndicator(1, c.code); });
            // Read right after the engine thread returns, so the seam's own text is already set;
            // only the control catches up later through the queue.
            EXPECT_EQ(seam.StatusText(1), c.expected);
            CTextStatic* line = dlg.Controls().StatusLine(1);
            EXPECT_TRUE(QTest::qWaitFor([&] { return line->Text() == QString(c.expected); }, 2000))
                << line->Text().toStdString();
        }
        // Puts the call-state word back to the value the first three cases use.
        state.callStateWord = 0xFFF0;
    });
}

TEST(MainWindowSeam, SendFromAnotherThreadWaitsForTheHandler)
{
    CMainWindowFixture f;
    // Added before Run, so the phonebook already holds the entry when the window starts.
    AddEntry(f.Harness().Pbook(), {CDaoPbookDb::kMemory, 4, "Ada", "5551234"});
    f.Run([&](CDialdeckDlg& dlg) {
        f.StopWorker();
        std::string known = "5551234";
        std::string unknown = "999";
        std::atomic<bool> done{false};
        std::thread sender([&] {
            // Send passes a pointer to a std::string that the handler rewrites in place: the name
            // on a match, empty otherwise. Send blocks until the handler returns, so the strings
            // on this stack stay valid.
            dlg.Seam().Send(CWindowSeam::Target::MainWindow, WM_LOOKUP_NAME, 0, reinterpret_cast<std::intptr_t>(&known));
            dlg.Seam().Send(CWindowSeam::Target::MainWindow, WM_LOOKUP_NAME, 0,
                            reinterpret_cast<std::intptr_t>(&unknown));
            done = true;
        });
        // The UI thread must pump here for the sends to be served; joining at once would block
        // both threads.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
        sender.join();
        EXPECT_EQ(known, "Ada");
        EXPECT_EQ(unknown, "");
    });
}

TEST(MainWindowSeam, PumpingLetsAWorkersSendThrough)
{
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        f.StopWorker();
        std::atomic<bool> sent{false};
        std::thread worker([&] {
            dlg.Seam().Send(CWindowSeam::Target::MainWindow, WM_MODEM_EVENT, 6, 0);
            sent = true;
        });
        // The UI thread waits for the worker the way the exit path does.
        const bool held = dlg.Seam().PumpUntil([&] { return sent.load(); }, 10s);
        worker.join();
        EXPECT_TRUE(held);
    });
}

TEST(MainWindowSeam, TimersStartedFromAnotherThreadRunOnTheUiThread)
{
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        f.StopWorker();
        CEngineState& state = dlg.Engine().State();
        {
            std::lock_guard lock(state.mutex);
            state.pendingStatusText = "Outgoing call";
            state.pendingStatusDue = true;
        }
        FromEngineThread([&] { dlg.Seam().StartTimer(101, 20); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.Seam().StatusText(1) == "Outgoing call"; }, 3000));
        // The lock is taken because the timer handler writes pendingStatusDue under the same
        // mutex.
        std::lock_guard lock(state.mutex);
        EXPECT_FALSE(state.pendingStatusDue);
    });
}

}  // namespace
}  // namespace brivex::test
