/*
 * Tests the PIN dialog in its two modes: plain PIN entry, and unblock, which adds an unblock-code
 * field and a confirm field. Each test gets its own profile directory through an environment
 * variable, so the dialog reads its attempt counters from a private ini file and stores the
 * entered codes there, and the tests read the file back. A message box catcher answers error boxes
 * so the OK checks run without blocking. Other tests cover leaving without storing, the shared
 * engine state that records the open dialog, cancelling a modal run from another thread, and the
 * automation time-out answering a run.
 */
#include "MessageBoxCatcher.h"
#include "modem/CEngineState.h"
#include "platform/CProfileFile.h"
#include "ScreenshotDir.h"
#include "support/EnvGuard.h"
#include "support/TempDir.h"
#include "ui/controls/CEditEx.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/CTextStatic.h"
#include "ui/dialogs/CPinDlg.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace brivex {
namespace {

using test::EnvGuard;
using test::MessageBoxCatcher;
using test::TempDir;

// Default for ReadString, so a key that was never written reads back as this marker instead of an
// empty string.
constexpr const char* kMissing = "<missing>";

// A profile directory of its own, holding the attempt counters the worker keeps.
class PinDlgTest : public ::testing::Test {
protected:
    // BRIVEX_SYSDIR points the dialog at the temporary directory, and the time-out variable is
    // unset so no automatic answer closes a dialog under test. The counters start at 3 PIN tries
    // and 10 unblock tries.
    PinDlgTest() : m_sysdir("BRIVEX_SYSDIR", m_dir.str()), m_timeout("BRIVEX_DIALOG_TIMEOUT_MS", std::nullopt) {
        m_dir.write("fer_dialer.ini", "[chv1_cnt]\nnum=3\n[chv1_pukcnt]\nnum=10\n");
    }

    std::string Ini() const { return m_dir.read("fer_dialer.ini"); }
    // Reads the num key of a section straight from the file, as the dialog left it.
    std::string Key(const char* section) const {
        return CProfileFile((m_dir / "fer_dialer.ini").string()).ReadString(section, "num", kMissing, 64);
    }

    // Types into the inner line edit, so the field's input filtering sees real key events.
    static void Type(CEditEx* field, const char* text) { QTest::keyClicks(field->LineEdit(), text); }

    TempDir m_dir;
    EnvGuard m_sysdir;
    EnvGuard m_timeout;
};

TEST_F(PinDlgTest, ModesShowTheirRowsTitlesAndTooltips) {
    struct Case {
        std::uint8_t mode;
        const char* ini;  // null: keep the fixture's counters
        QString title;
        QSize size;
        bool unblockRows;
        QString pinCaption;
        QString okTooltip;
    };
    // The title shows the remaining count, 3 from chv1_cnt for PIN and 10 from chv1_pukcnt for
    // unblock; an empty file or a non-numeric value shows 0.
    const Case cases[] = {
        {CPinDlg::kModePin, nullptr, "PIN Number : (3)", {230, 110}, false, "PIN Number :", "Verify"},
        {CPinDlg::kModeUnblock, nullptr, "UnBlock : (10)", {230, 170}, true, "NEW PIN Number:", "UnBlock"},
        {CPinDlg::kModePin, "", "PIN Number : (0)", {230, 110}, false, "PIN Number :", "Verify"},
        {CPinDlg::kModeUnblock, "[chv1_pukcnt]\nnum=x\n", "UnBlock : (0)", {230, 170}, true, "NEW PIN Number:",
         "UnBlock"},
    };
    for (const auto& c : cases) {
        if (c.ini != nullptr) {
            m_dir.write("fer_dialer.ini", c.ini);
        }
        // Each case builds a new dialog, which reads the counters from the file as it stands at
        // that moment.
        CPinDlg dialog(c.mode);
        dialog.show();
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(dialog.windowTitle(), c.title);
        EXPECT_EQ(dialog.size(), c.size);
        EXPECT_EQ(dialog.UnblockField()->isVisible(), c.unblockRows);
        EXPECT_EQ(dialog.ConfirmField()->isVisible(), c.unblockRows);
        EXPECT_EQ(dialog.PinCaption()->Text(), c.pinCaption);
        EXPECT_EQ(dialog.OkButton()->TooltipText(), c.okTooltip);
        EXPECT_EQ(dialog.ExitButton()->TooltipText(), "Exit !");
        // In both modes the focus starts in the PIN field.
        EXPECT_EQ(dialog.focusWidget(), dialog.PinField()->Editor());
    }
}

TEST_F(PinDlgTest, FieldsTakeEightMaskedDigits) {
    CPinDlg dialog(CPinDlg::kModeUnblock);
    dialog.show();
    for (CEditEx* field : {dialog.PinField(), dialog.ConfirmField(), dialog.UnblockField()}) {
        // Letters, the dash and the space are dropped, and input stops at eight digits, 12345678.
        Type(field, "12ab34-5678 9012");
        EXPECT_EQ(field->Text(), "12345678");
        EXPECT_EQ(field->LineEdit()->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(field->LineEdit()->alignment() & Qt::AlignHCenter);
    }
}

// Every check of OK in the order the dialog makes them: which message, which
// field gets the focus, what is stored by then, and whether it closes.
TEST_F(PinDlgTest, OkChecksStoreAndClose) {
    enum Field { None, Pin, Confirm, Unblock };
    struct Case {
        const char* name;
        std::uint8_t mode;
        const char* unblock;
        const char* pin;
        const char* confirm;
        const char* message;  // empty: none shown
        Field focus;
        bool confirmed;
        const char* chv1;
        const char* chv1Temp;
    };
    // Empty PIN gives a message. In unblock mode a new PIN of three digits, or an empty or short
    // confirm, only moves the focus, a mismatch gives a message, and a three-digit unblock code
    // fails. A plain PIN of one digit passes. chv1 is written once the PIN passes its checks, even
    // when a later check fails; chv1_temp is written only when every check passes.
    const Case cases[] = {
        {"pin empty", CPinDlg::kModePin, "", "", "", "You must input Pin Code", Pin, false, kMissing, kMissing},
        {"one digit pin", CPinDlg::kModePin, "", "1", "", "", None, true, "1", kMissing},
        {"eight digit pin", CPinDlg::kModePin, "", "12345678", "", "", None, true, "12345678", kMissing},
        {"unblock, pin empty", CPinDlg::kModeUnblock, "87654321", "", "", "You must input Pin Code", Pin, false,
         kMissing, kMissing},
        {"new pin too short", CPinDlg::kModeUnblock, "87654321", "123", "123", "", Pin, false, "123", kMissing},
        {"confirm empty", CPinDlg::kModeUnblock, "87654321", "1234", "", "", Confirm, false, "1234", kMissing},
        {"confirm too short", CPinDlg::kModeUnblock, "87654321", "1234", "123", "", Confirm, false, "1234",
         kMissing},
        {"mismatch", CPinDlg::kModeUnblock, "87654321", "1234", "1235", "New Pin Number is not matched.", None,
         false, "1234", kMissing},
        {"unblock empty", CPinDlg::kModeUnblock, "", "1234", "1234", "You must input Unblock Code", Unblock, false,
         "1234", kMissing},
        {"unblock too short", CPinDlg::kModeUnblock, "876", "1234", "1234", "You must input Unblock Code",
         Unblock, false, "1234", kMissing},
        {"unblock complete", CPinDlg::kModeUnblock, "87654321", "4321", "4321", "", None, true, "4321",
         "87654321"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewritten for each case so chv1 and chv1_temp from an earlier case are gone.
        m_dir.write("fer_dialer.ini", "[chv1_cnt]\nnum=3\n");
        MessageBoxCatcher catcher;
        CPinDlg dialog(c.mode);
        dialog.show();
        Type(dialog.UnblockField(), c.unblock);
        Type(dialog.PinField(), c.pin);
        Type(dialog.ConfirmField(), c.confirm);
        // Something else has the focus, so a focus change is the dialog's doing.
        dialog.ExitButton()->setFocus();
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);

        // One OK press shows at most one message.
        ASSERT_LE(catcher.Boxes().size(), 1u);
        EXPECT_EQ(catcher.LastText(), c.message);
        if (!catcher.Boxes().empty()) {
            EXPECT_EQ(catcher.Boxes()[0].icon, QMessageBox::Critical);
            EXPECT_EQ(catcher.Boxes()[0].caption, "Brivex");
        }
        // Confirmed becomes 1 only when every check passes, and only then does the dialog close.
        EXPECT_EQ(dialog.Confirmed(), c.confirmed ? 1 : 0);
        EXPECT_EQ(dialog.isVisible(), !c.confirmed);
        const CEditEx* focused[] = {nullptr, dialog.PinField(), dialog.ConfirmField(), dialog.UnblockField()};
        if (c.focus != None) {
            EXPECT_EQ(dialog.focusWidget(), focused[c.focus]->Editor());
        }
        EXPECT_EQ(Key("chv1"), c.chv1);
        EXPECT_EQ(Key("chv1_temp"), c.chv1Temp);
    }
}

TEST_F(PinDlgTest, UnblockStoresPinBeforeUnblockCode) {
    // Starting from an empty file, the order of the sections in it shows the order of the writes.
    m_dir.write("fer_dialer.ini", "");
    CPinDlg dialog(CPinDlg::kModeUnblock);
    dialog.show();
    Type(dialog.UnblockField(), "11112222");
    Type(dialog.PinField(), "3333");
    Type(dialog.ConfirmField(), "3333");
    dialog.OnOk();
    const std::string ini = Ini();
    const auto pin = ini.find("[chv1]");
    const auto temp = ini.find("[chv1_temp]");
    ASSERT_NE(pin, std::string::npos);
    ASSERT_NE(temp, std::string::npos);
    EXPECT_LT(pin, temp) << ini;
}

TEST_F(PinDlgTest, EnterInAFieldActsAsOk) {
    CPinDlg dialog(CPinDlg::kModePin);
    dialog.show();
    Type(dialog.PinField(), "2468");
    // Return in a field runs the same checks and stores as OK.
    QTest::keyClick(dialog.PinField()->LineEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.Confirmed(), 1);
    EXPECT_EQ(Key("chv1"), "2468");
}

TEST_F(PinDlgTest, LeavingStoresNothing) {
    struct Case {
        const char* name;
        void (*leave)(CPinDlg&);
    };
    const Case cases[] = {
        {"Exit", [](CPinDlg& d) { QTest::mouseClick(d.ExitButton(), Qt::LeftButton); }},
        {"Escape", [](CPinDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"cancel from outside", [](CPinDlg& d) { d.CancelDialog(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Snapshot of the file; no way of leaving may change it, even with every field valid.
        const std::string before = Ini();
        CPinDlg dialog(CPinDlg::kModeUnblock);
        dialog.show();
        Type(dialog.UnblockField(), "87654321");
        Type(dialog.PinField(), "1234");
        Type(dialog.ConfirmField(), "1234");
        c.leave(dialog);
        // Only CancelDialog marks the dialog as cancelled from outside.
        EXPECT_EQ(dialog.CancelledFromOutside(), std::string(c.name) == "cancel from outside");
        EXPECT_EQ(dialog.Confirmed(), 0);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(Ini(), before);
    }
}

TEST_F(PinDlgTest, OpenDialogStateWhileRunning) {
    CEngineState state;
    CPinDlg dialog(CPinDlg::kModePin, &state);
    dialog.show();
    // While the dialog is shown the state holds kind 6 and the dialog's address as an integer;
    // OnExit puts both back to 0.
    EXPECT_EQ(state.openDialogKind.load(), 6);
    EXPECT_EQ(state.openDialogWindow.load(), reinterpret_cast<std::uintptr_t>(static_cast<QWidget*>(&dialog)));
    dialog.OnExit();
    EXPECT_EQ(state.openDialogKind.load(), 0);
    EXPECT_EQ(state.openDialogWindow.load(), 0u);
}

// The stop operation and the device watch reach the open PIN dialog from an
// engine thread through the stored window value.
TEST_F(PinDlgTest, ModalRunCancelledThroughItsWindowValue) {
    // A safety net only: should the cancel miss, the automation ends the run.
    EnvGuard timeout("BRIVEX_DIALOG_TIMEOUT_MS", "5000");
    CEngineState state;
    bool found = false;
    // Queued for the event loop, so it runs once Run's modal loop is going; the join keeps the UI
    // thread waiting until the cancel from the other thread has returned.
    QTimer::singleShot(0, [&] {
        std::thread engine([&] { found = CSkinnedDialog::CancelWindow(state.openDialogWindow.load()); });
        engine.join();
    });
    // A cancelled run returns false and leaves the open-dialog state cleared.
    EXPECT_FALSE(CPinDlg::Run(nullptr, CPinDlg::kModePin, &state));
    EXPECT_TRUE(found);
    EXPECT_EQ(state.openDialogKind.load(), 0);
    EXPECT_EQ(state.openDialogWindow.load(), 0u);
    // A value that belongs to no open dialog is not found.
    EXPECT_FALSE(CSkinnedDialog::CancelWindow(0x1234));
}

TEST_F(PinDlgTest, AutomationAnswersExit) {
    // With a 20 ms time-out the automation answers Exit, so Run returns false.
    EnvGuard timeout("BRIVEX_DIALOG_TIMEOUT_MS", "20");
    EXPECT_FALSE(CPinDlg::Run(nullptr, CPinDlg::kModeUnblock, nullptr));
}

TEST_F(PinDlgTest, Screenshots) {
    // Screenshots are written only when a directory is configured.
    const QString dir = test::ScreenshotDir();
    if (dir.isEmpty()) {
        GTEST_SKIP() << "no screenshot directory";
    }
    for (const auto& [mode, name] : {std::pair{CPinDlg::kModePin, "dialog-pin.png"},
                                     std::pair{CPinDlg::kModeUnblock, "dialog-pin-unblock.png"}}) {
        CPinDlg dialog(mode);
        dialog.show();
        Type(dialog.PinField(), "1234");
        EXPECT_TRUE(dialog.grab().save(dir + "/" + name));
    }
}

}  // namespace
}  // namespace brivex
