/*
 * Tests the pop-up that shows a received message in a read-only multi-line field with an OK
 * button. The dialog takes raw bytes: it stops at the first NUL, decodes UTF-8 and keeps at most
 * kMaxTextBytes. OK, pressed by hand or by the automation time-out, ends it as Accepted.
 */
#include "ScreenshotDir.h"
#include "support/EnvGuard.h"
#include "ui/controls/CEditEx.h"
#include "ui/controls/CHoverButton.h"
#include "ui/dialogs/SmsPopDlg.h"

#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace brivex {
namespace {

using test::EnvGuard;

class SmsPopDlgTest : public ::testing::Test {
protected:
    EnvGuard m_timeout{"BRIVEX_DIALOG_TIMEOUT_MS", std::nullopt};
};

TEST_F(SmsPopDlgTest, ShowsTheTextUpToItsEnd) {
    const std::string twoLines = "Your balance is Rp 12.500\nValid until 31-12";
    // The 11-byte string holds a NUL after abc, so only abc shows; 229 bytes pass whole, while
    // 5000 are cut to kMaxTextBytes. The UTF-8 bytes come back as one decoded character.
    const std::pair<std::string, QString> cases[] = {
        {"Hello", "Hello"},
        {std::string("abc\0garbage", 11), "abc"},
        {twoLines, QString::fromStdString(twoLines)},
        {"Selamat pagi \xE2\x98\xBA", QString::fromUtf8("Selamat pagi \xE2\x98\xBA")},
        {std::string(229, 'x'), QString(229, 'x')},
        {std::string(5000, 'y'), QString(static_cast<qsizetype>(SmsPopDlg::kMaxTextBytes), 'y')},
        {"", ""},
    };
    for (const auto& [text, shown] : cases) {
        SmsPopDlg dialog(text);
        dialog.show();
        EXPECT_EQ(dialog.TextField()->Text(), shown) << text.substr(0, 40);
    }
}

TEST_F(SmsPopDlgTest, ReadOnlyMultiLineOnItsBackgroundAndOkEnds) {
    SmsPopDlg dialog("Hello");
    dialog.show();
    CEditEx* field = dialog.TextField();
    ASSERT_NE(field->PlainTextEdit(), nullptr);
    EXPECT_TRUE(field->IsReadOnly());
    // The editor's base colour is the light grey F4F4F5.
    EXPECT_EQ(field->PlainTextEdit()->palette().color(QPalette::Base), QColor(0xF4, 0xF4, 0xF5));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(SmsPopDlgTest, AutomationPressesOk) {
    EnvGuard timeout("BRIVEX_DIALOG_TIMEOUT_MS", "20");
    SmsPopDlg dialog("Hello");
    // With a 20 ms time-out, exec returns by itself as accepted.
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

TEST_F(SmsPopDlgTest, Screenshot) {
    const QString dir = test::ScreenshotDir();
    if (dir.isEmpty()) {
        GTEST_SKIP() << "no screenshot directory";
    }
    SmsPopDlg dialog("Your balance is Rp 12.500, valid until 31-12-2026. Thank you for using Corvana.");
    dialog.show();
    EXPECT_TRUE(dialog.grab().save(dir + "/dialog-popup.png"));
}

}  // namespace
}  // namespace brivex
