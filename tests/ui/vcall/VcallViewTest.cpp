// The keypad view as the user meets it: its buttons where they belong with
// their bitmaps and tooltips, clicks and typing that edit the number, the
// tone stop of continuous tones, and how it looks in a call.
#include "modem/WorkerCommands.h"
#include "support/CEngineHarness.h"
#include "ui/controls/CHoverButton.h"
#include "ui/vcall/CVcallView.h"

#include <QDir>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace brivex::test {
namespace {

// Builds the view inside a host widget of the view's size, with a history callback that counts
// requests, then shows the host before activating the view.
class VcallViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(CVcallView::kSize);
        view = new CVcallView(h.Engine(), h.Pbook(), h.Vcall(), [this] {
                                 ++historyRequests;
                                 return historyOpens;
                             }, host.get());
        host->show();
        view->Activate();
    }
    std::deque<std::string> Keys()
    {
        // keyList is shared with the worker, so it is read under the state mutex.
        std::lock_guard lock(h.State().mutex);
        return h.State().keyList;
    }

    // The worker is not started: its posts succeed and leave the keys queued.
    CEngineHarness h;
    std::unique_ptr<QWidget> host;
    CVcallView* view = nullptr;
    int historyRequests = 0;
    bool historyOpens = true;
};

// Each row gives a button id, its position, its tooltip and its accessible name. The digit and
// symbol keys have no tooltip and are named by their symbol. Every button must lie inside the 160
// by 105 view.
TEST_F(VcallViewTest, TheButtonsSitWhereTheKeypadHasThem)
{
    struct Case {
        int id;
        int x, y;
        const char* tooltip;
        const char* name;  // what a screen reader calls it
    } cases[] = {
        {1019, 20, 2, "Send", "Send"}, {1036, 63, 2, "Clear", "Clear"}, {1032, 97, 2, "End", "End"},
        {1020, 20, 27, "", "1"},       {1022, 105, 27, "", "3"},        {1024, 63, 46, "", "5"},
        {1028, 105, 65, "", "9"},      {1030, 20, 84, "", "*"},         {1029, 63, 84, "", "0"},
        {1031, 105, 84, "", "#"},
    };
    EXPECT_EQ(view->size(), QSize(160, 105));
    for (const auto& c : cases) {
        CHoverButton* button = view->Button(c.id);
        ASSERT_NE(button, nullptr) << c.id;
        EXPECT_EQ(button->pos(), QPoint(c.x, c.y)) << c.id;
        EXPECT_EQ(button->TooltipText(), QString(c.tooltip)) << c.id;
        EXPECT_EQ(button->accessibleName(), QString(c.name)) << c.id;
        EXPECT_FALSE(button->FrameSize().isEmpty()) << c.id;  // its bitmap was loaded
        EXPECT_TRUE(view->rect().contains(button->geometry())) << c.id;
    }
}

// Ids 1020, 1021, 1031 and 1029 type "12#0". Clear takes off the last character and End empties
// the number. The queue ends with Clear's code 82 and End's code 81.
TEST_F(VcallViewTest, ClickingTheKeypadEditsTheNumber)
{
    for (int id : {1020, 1021, 1031, 1029})
        QTest::mouseClick(view->Button(id), Qt::LeftButton);
    EXPECT_EQ(view->Keypad().Number(), "12#0");
    EXPECT_EQ(h.Fake().StatusText(1), "12#0");
    EXPECT_TRUE(view->HoldsNumber());

    QTest::mouseClick(view->Button(CVcallView::kClearButton), Qt::LeftButton);
    EXPECT_EQ(view->Keypad().Number(), "12#");
    QTest::mouseClick(view->Button(CVcallView::kEndButton), Qt::LeftButton);
    EXPECT_EQ(view->Keypad().Number(), "");
    EXPECT_EQ(Keys(), (std::deque<std::string>{"49", "50", "35", "48", "82", "81"}));
}

TEST_F(VcallViewTest, ReleasingAKeySendsToneStopOnlyInContinuousMode)
{
    // Button 1025 queues '6' as 54. In dtmfMode 1 the release adds the tone stop 255; in mode 0
    // only the key goes out.
    for (int mode : {0, 1}) {
        {
            std::lock_guard lock(h.State().mutex);
            // Emptied under the mutex each round so each mode is checked on its own keys.
            h.State().keyList.clear();
        }
        h.State().dtmfMode = mode;
        QTest::mouseClick(view->Button(1025), Qt::LeftButton);
        const auto expected = mode == 1 ? std::deque<std::string>{"54", "255"} : std::deque<std::string>{"54"};
        EXPECT_EQ(Keys(), expected) << mode;
    }
}

TEST_F(VcallViewTest, TypingGoesThroughTheKeyboardRules)
{
    // The '+' is swallowed because it is not first, P becomes the pause shown as 'p', and the
    // shifted '#' is kept, giving "123p#". The backspace sent to the view itself removes the '#'.
    QTest::keyClicks(view->Button(CVcallView::kClearButton), "12+3");
    QTest::keyClick(view->Button(CVcallView::kClearButton), Qt::Key_P);
    QTest::keyClick(view->Button(CVcallView::kClearButton), Qt::Key_NumberSign, Qt::ShiftModifier);
    EXPECT_EQ(view->Keypad().Number(), "123p#");
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(view->Keypad().Number(), "123p");
}

TEST_F(VcallViewTest, EmptySendAsksForTheHistory)
{
    // Two SEND clicks on an empty number ask for the history only once.
    QTest::mouseClick(view->Button(CVcallView::kSendButton), Qt::LeftButton);
    QTest::mouseClick(view->Button(CVcallView::kSendButton), Qt::LeftButton);
    EXPECT_EQ(historyRequests, 1);
}

TEST_F(VcallViewTest, ScreenshotInACall)
{
    // The view paints no background: the host stands in for the window's skin.
    host->setAutoFillBackground(true);
    QPalette palette = host->palette();
    palette.setColor(QPalette::Window, QColor(0xCC, 0xDD, 0xEE));
    host->setPalette(palette);
    // With callStateWord 3 the clicked '5' waits for the modem, and ApplyKey edits it as a
    // hand-back would. The mouse is left over the button so its hover look is captured.
    h.State().callStateWord = 3;
    h.State().callFlags = 0x01;
    QTest::mouseClick(view->Button(1024), Qt::LeftButton);  // '5' goes to the modem
    view->ApplyKey('5');                                     // and comes back
    QTest::mouseMove(view->Button(1024));

    // The test needs BRIVEX_SCREENSHOT_DIR set; the last check only shows that button 1020 is
    // painted over the host's fill colour.
    const QString dir = QString::fromLocal8Bit(qgetenv("BRIVEX_SCREENSHOT_DIR"));
    ASSERT_FALSE(dir.isEmpty());
    QDir().mkpath(dir);
    const QImage shot = host->grab().toImage();
    EXPECT_TRUE(shot.save(dir + "/vcall-in-call.png"));
    EXPECT_NE(shot.pixelColor(5, 5), shot.pixelColor(view->Button(1020)->geometry().center()));
}

}  // namespace
}  // namespace brivex::test
