/*
 * Tests the notice dialog. It shows a message with an icon, OK and Cancel buttons that depend on
 * the mode, and an optional countdown in the title that closes it. It covers a default or set
 * width, placement beside the owner window, and the shared engine state that records the open
 * dialog. The countdown is stepped by calling the tick handler directly. Run is checked with the
 * automation time-out answering, and the mapping from the seam's icon kinds to numeric ids is
 * pinned.
 */
#include "modem/CEngineState.h"
#include "ScreenshotDir.h"
#include "support/EnvGuard.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/CTextStatic.h"
#include "ui/dialogs/CUserMsgDlg.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brivex {
namespace {

using test::EnvGuard;

class UserMsgDlgTest : public ::testing::Test {
protected:
    // Unset, so no automation time-out closes a dialog under test.
    EnvGuard m_timeout{"BRIVEX_DIALOG_TIMEOUT_MS", std::nullopt};
};

// The countdown shows " 3 " ... " 0 " one per tick and closes on the tick that
// shows " 0 ", with OK or Cancel as the close action says.
TEST_F(UserMsgDlgTest, CountdownTitlesAndCloseAction) {
    struct Case {
        int mode;
        int closeAction;
        int result;
    };
    // With close action 1 the countdown ends with OK, giving the mode's preset: 1 for modes 0 and
    // 2, 3 for mode 1. With close action 0 it ends with Cancel, 2.
    const Case cases[] = {{2, 1, 1}, {0, 1, 1}, {1, 1, 3}, {0, 0, 2}, {2, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " close action " + std::to_string(c.closeAction));
        CUserMsgDlg dialog;
        dialog.SetMode(c.mode);
        dialog.SetCountdown(3);
        dialog.SetCloseAction(c.closeAction);
        dialog.SetMessage("Sending messages have successful.", CUserMsgDlg::kIconInformation);
        dialog.show();
        EXPECT_TRUE(dialog.IsCountdownRunning());
        std::vector<QString> titles;
        // A count of 3 takes four ticks: the titles show 3, 2 and 1, then 0, on which the dialog
        // closes.
        for (int tick = 0; tick < 4; ++tick) {
            ASSERT_TRUE(dialog.isVisible()) << "closed before tick " << tick;
            dialog.OnCountdownTick();
            titles.push_back(dialog.windowTitle());
        }
        EXPECT_EQ(titles, (std::vector<QString>{" 3 ", " 2 ", " 1 ", " 0 "}));
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(dialog.IsCountdownRunning());
        EXPECT_EQ(dialog.Result(), c.result);
    }
}

TEST_F(UserMsgDlgTest, NoCountdownWithoutPositiveCount) {
    // Zero and negative counts start no countdown.
    for (int count : {0, -2}) {
        CUserMsgDlg dialog;
        dialog.SetCountdown(count);
        dialog.show();
        EXPECT_FALSE(dialog.IsCountdownRunning()) << count;
    }
}

// Buttons and results by mode: the preset result is what OK returns, Cancel
// (button or Escape) returns 2, and mode 2 has no Cancel.
TEST_F(UserMsgDlgTest, ModesPresetResultAndButtons) {
    struct Case {
        int mode;
        bool cancelShown;
        int okResult;
    };
    // Mode 2 has no Cancel button, so its cancel case uses Escape.
    const Case cases[] = {{0, true, 1}, {1, true, 3}, {2, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        {
            CUserMsgDlg dialog;
            dialog.SetMode(c.mode);
            dialog.show();
            EXPECT_EQ(dialog.CancelButton()->isVisible(), c.cancelShown);
            QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.Result(), c.okResult);
        }
        {
            CUserMsgDlg dialog;
            dialog.SetMode(c.mode);
            dialog.show();
            if (c.cancelShown) {
                QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
            } else {
                QTest::keyClick(&dialog, Qt::Key_Escape);
            }
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.Result(), CUserMsgDlg::kResultCancel);
        }
    }
}

TEST_F(UserMsgDlgTest, WidthAndPlacementBesideTheOwner) {
    QWidget owner;
    // Offsets below are measured from this owner's frame top-left corner.
    owner.setGeometry(500, 300, 187, 324);
    owner.show();
    const QPoint ownerTopLeft = owner.frameGeometry().topLeft();
    struct Case {
        int width;
        QSize size;
        int labelWidth;
        QPoint offset;
    };
    // The default width (-1) gives 344 wide with a 280 label, placed 80 left of and 10 below the
    // owner's corner; width 300 gives a 242 label and 130 to the left. The height is 145 in both.
    const Case cases[] = {{-1, {344, 145}, 280, {-80, 10}}, {300, {300, 145}, 242, {-130, 10}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        CUserMsgDlg dialog(&owner);
        dialog.SetWidth(c.width);
        // Icon id 0 comes back as kIconExclamation.
        dialog.SetMessage("This feature cannot work in 'Broadband' mode.", 0);
        dialog.show();
        EXPECT_EQ(dialog.size(), c.size);
        EXPECT_EQ(dialog.TextLabel()->width(), c.labelWidth);
        EXPECT_EQ(dialog.frameGeometry().topLeft(), ownerTopLeft + c.offset);
        EXPECT_EQ(dialog.TextLabel()->Text(), "This feature cannot work in 'Broadband' mode.");
        EXPECT_EQ(dialog.IconId(), CUserMsgDlg::kIconExclamation);
    }
}

TEST_F(UserMsgDlgTest, RunTakesTheSeamParameters) {
    EnvGuard timeout("BRIVEX_DIALOG_TIMEOUT_MS", "20");
    struct Case {
        CWindowSeam::Icon icon;
        int mode;
        int result;  // the automation presses OK only where it is the only choice
    };
    // Mode 2 has only OK, so the automation gives 1; modes 0 and 1 get Cancel, 2.
    const Case cases[] = {{CWindowSeam::Icon::Information, 2, 1},
                          {CWindowSeam::Icon::Error, 0, 2},
                          {CWindowSeam::Icon::Warning, 1, 2}};
    for (const auto& c : cases) {
        CWindowSeam::UserMsg msg;
        msg.text = "Your request is sent.";
        msg.icon = c.icon;
        msg.mode = c.mode;
        EXPECT_EQ(CUserMsgDlg::Run(nullptr, msg, nullptr), c.result) << c.mode;
    }
    // IconIdFor maps each seam icon kind to a fixed numeric id.
    EXPECT_EQ(CUserMsgDlg::IconIdFor(CWindowSeam::Icon::Error), 32513);
    EXPECT_EQ(CUserMsgDlg::IconIdFor(CWindowSeam::Icon::Information), 32516);
    EXPECT_EQ(CUserMsgDlg::IconIdFor(CWindowSeam::Icon::Exclamation), 32515);
}

// A notice over the PIN dialog gives the main window back the PIN dialog's
// kind and window; a notice over nothing clears them.
TEST_F(UserMsgDlgTest, NestedNoticeRestoresTheOpenDialog) {
    struct Case {
        std::uint8_t kind;
        std::uintptr_t window;
    };
    // Kind 6 with a window value, as the PIN dialog leaves them, and 0 with none.
    const Case cases[] = {{6, 0xBEEF}, {0, 0}};
    for (const auto& c : cases) {
        CEngineState state;
        state.openDialogKind = c.kind;
        state.openDialogWindow = c.window;
        CUserMsgDlg dialog(nullptr, &state);
        dialog.show();
        // While shown, the notice puts its own kind 4 and window value in the state; OnOk puts the
        // earlier pair back.
        EXPECT_EQ(state.openDialogKind.load(), 4);
        EXPECT_EQ(state.openDialogWindow.load(), dialog.WindowValue());
        dialog.OnOk();
        EXPECT_EQ(state.openDialogKind.load(), c.kind);
        EXPECT_EQ(state.openDialogWindow.load(), c.window);
    }
}

TEST_F(UserMsgDlgTest, Screenshot) {
    const QString dir = test::ScreenshotDir();
    if (dir.isEmpty()) {
        GTEST_SKIP() << "no screenshot directory";
    }
    CUserMsgDlg dialog;
    dialog.SetMode(0);
    dialog.SetCountdown(3);
    dialog.SetAlignment(1);
    dialog.SetMessage("Sending messages have 2 failed of 5 total.", CUserMsgDlg::kIconError);
    dialog.show();
    // One tick, so the title shows the running count.
    dialog.OnCountdownTick();
    EXPECT_TRUE(dialog.grab().save(dir + "/dialog-notice.png"));
}

}  // namespace
}  // namespace brivex
