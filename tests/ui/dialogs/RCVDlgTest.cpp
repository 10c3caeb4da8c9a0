/*
 * Tests the recharge dialog, which takes a 16-digit voucher and hands a text and a destination to
 * an injected sender. The fixture's sender records each call, so the tests check exactly what
 * would have been sent. Active is enabled only while the field holds a full voucher. The first
 * press sends and switches the dialog to a sent state, and the second press closes it. The shared
 * engine state records the dialog while it is shown.
 */
#include "modem/CEngineState.h"
#include "ScreenshotDir.h"
#include "support/EnvGuard.h"
#include "ui/controls/CEditEx.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/CTextStatic.h"
#include "ui/dialogs/CRCVDlg.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brivex {
namespace {

using test::EnvGuard;
using Sent = std::vector<std::pair<std::string, std::string>>;

class RCVDlgTest : public ::testing::Test {
protected:
    // The lambda captures this, so the sender must not outlive the fixture.
    CRCVDlg::Sender Recorder() {
        return [this](const std::string& text, const std::string& destination) { m_sent.emplace_back(text, destination); };
    }

    // Unset, so no automation time-out closes a dialog under test.
    EnvGuard m_timeout{"BRIVEX_DIALOG_TIMEOUT_MS", std::nullopt};
    Sent m_sent;
};

TEST_F(RCVDlgTest, OnlySixteenDigitsMakeAVoucher) {
    // Exactly 16 digits 0 to 9: 15 or 17 fail, as do a letter, a space, or 16 digits of another
    // script.
    const std::pair<QString, bool> cases[] = {
        {"", false},
        {"123456789012345", false},
        {"1234567890123456", true},
        {"12345678901234567", false},
        {"123456789012345a", false},
        {"1234567 90123456", false},
        {QString(16, QChar(0x0663)), false},  // digits of another script
    };
    for (const auto& [text, voucher] : cases) {
        EXPECT_EQ(CRCVDlg::IsVoucher(text), voucher) << text.toStdString();
    }
}

TEST_F(RCVDlgTest, ActiveEnablesAtSixteenTypedDigits) {
    CRCVDlg dialog(Recorder());
    dialog.show();
    QLineEdit* line = dialog.VoucherField()->LineEdit();
    // Non-digits are dropped, which leaves 15 digits, so Active stays off.
    QTest::keyClicks(line, "12345abc67890-12345");
    EXPECT_EQ(dialog.VoucherField()->Text(), "123456789012345");
    EXPECT_FALSE(dialog.ActiveButton()->isEnabled());
    QTest::keyClicks(line, "67");
    EXPECT_EQ(dialog.VoucherField()->Text(), "1234567890123456");
    EXPECT_TRUE(dialog.ActiveButton()->isEnabled());
    // Back to 15 digits, so Active is disabled again.
    QTest::keyClick(line, Qt::Key_Backspace);
    EXPECT_FALSE(dialog.ActiveButton()->isEnabled());
}

TEST_F(RCVDlgTest, FirstActiveSendsOnceSecondCloses) {
    CEngineState state;
    CRCVDlg dialog(Recorder(), &state);
    dialog.show();
    // Kind 1 is stored while this dialog is shown.
    EXPECT_EQ(state.openDialogKind.load(), 1);
    QTest::keyClicks(dialog.VoucherField()->LineEdit(), "0987654321098765");
    QTest::mouseClick(dialog.ActiveButton(), Qt::LeftButton);

    // The sender gets PIN, a space and the voucher, with destination 51230.
    EXPECT_EQ(m_sent, (Sent{{"PIN 0987654321098765", "51230"}}));
    EXPECT_TRUE(dialog.Sent());
    // After sending, the dialog stays open, shows the sent label, hides Exit and makes the field
    // read-only.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Label()->Text(), "Recharge Request Sent");
    EXPECT_FALSE(dialog.ExitButton()->isVisible());
    EXPECT_TRUE(dialog.VoucherField()->IsReadOnly());

    // The second press closes without sending again and puts the state back to 0.
    QTest::mouseClick(dialog.ActiveButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(state.openDialogKind.load(), 0);
    EXPECT_EQ(state.openDialogWindow.load(), 0u);
}

TEST_F(RCVDlgTest, EnterSendsOnlyAFullVoucher) {
    CRCVDlg dialog(Recorder());
    dialog.show();
    QLineEdit* line = dialog.VoucherField()->LineEdit();
    QTest::keyClicks(line, "1234");
    // Return with only 4 digits sends nothing; with 16 digits it sends as Active does.
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_TRUE(m_sent.empty());
    QTest::keyClicks(line, "567890123456");
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(m_sent, (Sent{{"PIN 1234567890123456", "51230"}}));
}

TEST_F(RCVDlgTest, RefusesAFieldThatIsNotAVoucher) {
    CRCVDlg dialog(Recorder());
    dialog.show();
    // Set directly with a letter in it; OnActive refuses the text and Active stays disabled.
    dialog.VoucherField()->SetText("12345678901234x6");
    dialog.OnActive();
    EXPECT_TRUE(m_sent.empty());
    EXPECT_FALSE(dialog.Sent());
    EXPECT_FALSE(dialog.ActiveButton()->isEnabled());
}

TEST_F(RCVDlgTest, ExitSendsNothing) {
    CRCVDlg dialog(Recorder());
    dialog.show();
    QTest::keyClicks(dialog.VoucherField()->LineEdit(), "1234567890123456");
    QTest::mouseClick(dialog.ExitButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(m_sent.empty());
}

TEST_F(RCVDlgTest, LayoutAndAutomation) {
    {
        CRCVDlg dialog(Recorder());
        dialog.show();
        EXPECT_EQ(dialog.size(), QSize(240, 177));
        EXPECT_EQ(dialog.windowTitle(), "Enter PIN");
        EXPECT_EQ(dialog.Label()->Text(), "Enter the 16 digit recharge PIN:");
        EXPECT_EQ(dialog.ActiveButton()->TooltipText(), "Active");
        EXPECT_EQ(dialog.ExitButton()->TooltipText(), "Exit !");
        EXPECT_EQ(dialog.focusWidget(), dialog.VoucherField()->Editor());
    }
    // A 20 ms time-out lets Run return by itself.
    EnvGuard timeout("BRIVEX_DIALOG_TIMEOUT_MS", "20");
    CRCVDlg::Run(nullptr, Recorder(), nullptr);  // returns: Exit is the default answer
    EXPECT_TRUE(m_sent.empty());
}

TEST_F(RCVDlgTest, Screenshot) {
    const QString dir = test::ScreenshotDir();
    if (dir.isEmpty()) {
        GTEST_SKIP() << "no screenshot directory";
    }
    CRCVDlg dialog(Recorder());
    dialog.show();
    QTest::keyClicks(dialog.VoucherField()->LineEdit(), "1234567890123456");
    EXPECT_TRUE(dialog.grab().save(dir + "/dialog-recharge.png"));
}

}  // namespace
}  // namespace brivex
