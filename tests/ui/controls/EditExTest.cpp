/*
 * Tests CEditEx, the edit field whose input modes filter keys before they reach its inner line or
 * plain-text editor. Some tests ask only for the decision, through Accepts on a synthetic key
 * event, which leaves the text untouched. Others type real keys, with QTest, into Editor() or into
 * the field itself. They then check the resulting text and the CharacterRefused, MessageSent and
 * CommandSent signals. Further tests cover the mode bits, a caller-supplied validator that
 * replaces the mode check, and switching between one-line and multi-line editors while keeping
 * text, limit and caption.
 */
#include "ui/controls/CEditEx.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace brivex {
namespace {

// A key press as the field would see it.
struct KeyPress {
    int key;
    QString text;
    Qt::KeyboardModifiers mods;
    bool AcceptedBy(const CEditEx& edit) const {
        // The event is only built and passed to Accepts, so the field's text stays as the case set
        // it.
        const QKeyEvent event(QEvent::KeyPress, key, mods, text);
        return edit.Accepts(event);
    }
};

KeyPress Key(int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    return {key, text, mods};
}

// Qt key codes for letters are the upper-case ASCII values, so 'p' maps to Qt::Key_P. Digits, '*',
// '#', '+' and space already share their code with their ASCII value.
KeyPress Char(char c) {
    const int key = (c >= 'a' && c <= 'z') ? Qt::Key_A + (c - 'a') : static_cast<int>(c);
    return Key(key, QString(QChar(c)));
}

TEST(EditEx, PlusInDialModeDependsOnWhatIsBeforeIt) {
    struct Case {
        QString text;
        int caret;
        bool ctrl;
        bool accepted;
    };
    // The rows show three rules. A '+' already at the front refuses another one. Otherwise a caret
    // at 0 allows it. Elsewhere the text's last character decides, not the one before the caret:
    // "0123" with the caret at 2 is refused.
    const Case cases[] = {
        {"", 0, false, true},          // empty field
        {"0123", 4, false, false},     // caret after the digits of a number
        {"0123", 0, false, true},      // caret at the start
        {"0123", 2, false, false},     // in the middle, last character a digit
        {"+62", 0, false, false},      // a number already starting with '+'
        {"*31#", 4, false, true},      // last character not a digit
        {"12p", 3, false, true},
        {"", 0, true, true},           // Ctrl held: the same rule
        {"0123", 4, true, false},
    };
    for (const auto& c : cases) {
        CEditEx edit;
        edit.SetInputMode(CEditEx::kModeDial);
        edit.SetText(c.text);
        edit.SetCursorPosition(c.caret);
        const KeyPress plus = Key(Qt::Key_Plus, "+", c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(plus.AcceptedBy(edit), c.accepted) << c.text.toStdString() << " caret " << c.caret << " ctrl " << c.ctrl;
    }
}

TEST(EditEx, TypingPlusChangesTheFieldOnlyWhenAllowed) {
    CEditEx edit;
    edit.SetInputMode(CEditEx::kModeDial);
    QSignalSpy refused(&edit, &CEditEx::CharacterRefused);
    // The first '+' goes into an empty field and is allowed. The second is refused because the
    // text now starts with '+'. That refusal is the single CharacterRefused counted below.
    QTest::keyClicks(edit.Editor(), "+62");
    QTest::keyClicks(edit.Editor(), "+");
    EXPECT_EQ(edit.Text(), "+62");
    EXPECT_EQ(refused.count(), 1);
}

TEST(EditEx, InputModesLetThroughTheirCharacters) {
    struct Case {
        int mode;
        QString text;
        KeyPress key;
        bool accepted;
        const char* what;
    };
    // Each row starts from a fresh field holding the given text. Ctrl+V passes only in
    // kModeDigitsP, and Ctrl+X passes in no mode tested here. In kModeTwoLimit, 36 characters stop
    // digits but still let '*' through. There, Ctrl+'+' is allowed with one character in the field
    // and refused with two.
    const Case cases[] = {
        {CEditEx::kModeDigitsP, "", Char('5'), true, "digit"},
        {CEditEx::kModeDigitsP, "", Char('p'), true, "pause"},
        {CEditEx::kModeDigitsP, "", Char('a'), false, "letter"},
        {CEditEx::kModeDigitsP, "", Char('*'), false, "star"},
        {CEditEx::kModeDigitsP, "1", Key(Qt::Key_Backspace, "\b"), true, "backspace"},
        {CEditEx::kModeDigitsP, "", Key(Qt::Key_C, "", Qt::ControlModifier), true, "ctrl+c"},
        {CEditEx::kModeDigitsP, "", Key(Qt::Key_V, "", Qt::ControlModifier), true, "ctrl+v"},
        {CEditEx::kModeDigitsP, "", Key(Qt::Key_X, "", Qt::ControlModifier), false, "ctrl+x"},
        {CEditEx::kModeDial, "", Char('#'), true, "hash"},
        {CEditEx::kModeDial, "", Char('*'), true, "star"},
        {CEditEx::kModeDial, "", Char('p'), true, "pause"},
        {CEditEx::kModeDial, "", Char('a'), false, "letter"},
        {CEditEx::kModeDial, "", Char(' '), false, "blank"},
        {CEditEx::kModeDial, "", Key(Qt::Key_C, "", Qt::ControlModifier), true, "ctrl+c"},
        {CEditEx::kModeDial, "", Key(Qt::Key_V, "", Qt::ControlModifier), false, "ctrl+v"},
        {CEditEx::kModeDial, "", Key(Qt::Key_NumberSign, "#", Qt::ControlModifier), true, "ctrl+#"},
        {CEditEx::kModeDigits, "", Char('7'), true, "digit"},
        {CEditEx::kModeDigits, "", Char('p'), false, "pause"},
        {CEditEx::kModeDigits, "12", Key(Qt::Key_Backspace, "\b"), true, "backspace"},
        {CEditEx::kModeDigits, "", Key(Qt::Key_C, "", Qt::ControlModifier), true, "ctrl+c"},
        {CEditEx::kModeDigits, "", Key(Qt::Key_V, "", Qt::ControlModifier), false, "ctrl+v"},
        {CEditEx::kModeTwoLimit, QString(35, '1'), Char('2'), true, "36th digit"},
        {CEditEx::kModeTwoLimit, QString(36, '1'), Char('2'), false, "37th digit"},
        {CEditEx::kModeTwoLimit, QString(36, '1'), Char('*'), true, "star past the limit"},
        {CEditEx::kModeTwoLimit, "", Char('a'), false, "letter"},
        {CEditEx::kModeTwoLimit, "", Char('+'), true, "plus in an empty field"},
        {CEditEx::kModeTwoLimit, "1", Key(Qt::Key_Plus, "+", Qt::ControlModifier), true, "ctrl plus, 1 char"},
        {CEditEx::kModeTwoLimit, "12", Key(Qt::Key_Plus, "+", Qt::ControlModifier), false, "ctrl plus, 2 chars"},
        {CEditEx::kModeTwoLimit, "", Key(Qt::Key_V, "", Qt::ControlModifier), false, "ctrl+v"},
        {CEditEx::kModeEnterCommand, "", Char('a'), true, "letter"},
        {0, "", Char('a'), true, "no mode"},
        // The first mode bit in the checking order decides.
        {CEditEx::kModeDigitsP | CEditEx::kModeDigits, "", Char('p'), true, "0x02 before 0x10"},
        {CEditEx::kModeDial | CEditEx::kModeTwoLimit, QString(36, '1'), Char('2'), true, "0x08 before 0x20"},
        // Keys that type nothing always pass.
        {CEditEx::kModeDigits, "12", Key(Qt::Key_Left, ""), true, "arrow"},
        {CEditEx::kModeDigits, "12", Key(Qt::Key_Delete, ""), true, "delete"},
    };
    for (const auto& c : cases) {
        CEditEx edit;
        edit.SetInputMode(c.mode);
        edit.SetText(c.text);
        EXPECT_EQ(c.key.AcceptedBy(edit), c.accepted) << "mode " << c.mode << ": " << c.what;
    }
}

TEST(EditEx, RefusedCharactersAreDroppedWhereverTheKeysAreSent) {
    CEditEx edit;
    edit.SetInputMode(CEditEx::kModeDigits);
    QSignalSpy refused(&edit, &CEditEx::CharacterRefused);
    // Keys clicked on the outer widget go through the same filter as keys typed into the inner
    // editor. The refused character arrives as the signal's first argument.
    QTest::keyClicks(&edit, "12a3");  // sent to the field itself
    EXPECT_EQ(edit.Text(), "123");
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.at(0).at(0).toString(), "a");
    // Backspace types "\b", which the digit filter lets through, so it edits the text normally.
    QTest::keyClick(edit.Editor(), Qt::Key_Backspace);
    EXPECT_EQ(edit.Text(), "12");
}

TEST(EditEx, NotifyModeReportsAfterTheKeyIsIn) {
    CEditEx edit;
    edit.SetInputMode(CEditEx::kModeNotify);
    QStringList seen;
    // The slot reads Text() while the signal is delivered, which shows the message is sent after
    // the character has gone in: "a", then "ab".
    QObject::connect(&edit, &CEditEx::MessageSent, [&](int message) {
        EXPECT_EQ(message, CEditEx::kInputMessage);
        seen << edit.Text();
    });
    QTest::keyClicks(edit.Editor(), "ab");
    EXPECT_EQ(seen, QStringList({"a", "ab"}));
}

TEST(EditEx, EnterSendsTheCommandInsteadOfATypedLine) {
    // Both editor kinds are tried, because in the plain-text editor Return would otherwise insert
    // a line break.
    for (bool multiLine : {false, true}) {
        CEditEx edit;
        edit.SetMultiLine(multiLine);
        edit.SetInputMode(CEditEx::kModeEnterCommand);
        QSignalSpy commands(&edit, &CEditEx::CommandSent);
        QTest::keyClicks(edit.Editor(), "Ann");
        QTest::keyClick(edit.Editor(), Qt::Key_Return);
        ASSERT_EQ(commands.count(), 1) << "multi-line " << multiLine;
        EXPECT_EQ(commands.at(0).at(0).toInt(), CEditEx::kEnterCommand);
        // The text stays "Ann", with no newline, because Return sends kEnterCommand instead of
        // being typed.
        EXPECT_EQ(edit.Text(), "Ann");
    }
}

TEST(EditEx, EnterInAOneLineFieldReachesTheDialogOnce) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new CEditEx(&dialog);
    edit->SetInputMode(CEditEx::kModeDigits);
    auto* ok = new QPushButton("OK", &dialog);
    ok->setDefault(true);
    layout->addWidget(edit);
    layout->addWidget(ok);
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    dialog.show();
    // The key goes to the field, not to its inner editor. One click proves Return reaches the
    // dialog's default button and is neither swallowed nor handled twice on its way out.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
}

TEST(EditEx, ValidatorDecidesInsteadOfTheMode) {
    CEditEx edit;
    edit.SetInputMode(CEditEx::kModeDigits);
    edit.SetValidator([](const QString& after, QChar typed) { return typed.isUpper() && after.size() <= 3; });
    // The validator replaces the digit mode. 'A', 'B' and 'C' pass, '1' is not upper-case, and 'D'
    // would leave four characters, so the text ends as "ABC".
    QTest::keyClicks(edit.Editor(), "A1BCD");
    EXPECT_EQ(edit.Text(), "ABC");
    // An empty function removes the validator and restores the mode check. After that, 'E' is
    // refused and '4' is accepted, giving "ABC4".
    edit.SetValidator({});
    QTest::keyClicks(edit.Editor(), "E4");
    EXPECT_EQ(edit.Text(), "ABC4");
}

// A full field still edits: the validator judges the text the key leaves,
// so Backspace and typing over a selection go through.
TEST(EditEx, AFullFieldStillTakesBackspaceAndTypingOverASelection) {
    CEditEx edit;
    edit.SetValidator([](const QString& after, QChar) { return after.size() <= 3; });
    edit.SetText("ABC");
    auto* line = qobject_cast<QLineEdit*>(edit.Editor());
    ASSERT_NE(line, nullptr);
    // end(false) moves the caret to the end without selecting, so "D" is tried as a fourth
    // character.
    line->end(false);
    QTest::keyClicks(line, "D");
    EXPECT_EQ(edit.Text(), "ABC") << "a fourth character is refused";
    QTest::keyClick(line, Qt::Key_Backspace);
    EXPECT_EQ(edit.Text(), "AB");
    QTest::keyClicks(line, "D");
    EXPECT_EQ(edit.Text(), "ABD");
    line->setSelection(1, 2);  // "BD"
    // Typing over "BD" leaves "AX", only two characters, so the validator allows it even though
    // the field was full.
    QTest::keyClicks(line, "X");
    EXPECT_EQ(edit.Text(), "AX");
    line->setSelection(0, 1);  // "A", typed over in the middle of the text
    QTest::keyClicks(line, "Y");
    EXPECT_EQ(edit.Text(), "YX");
}

TEST(EditEx, ReadOnlyMultiLineDisplayWithBackground) {
    CEditEx edit;
    edit.SetMultiLine(true);
    edit.SetReadOnly(true);
    edit.SetBackgroundColor(0xDAFEEF);  // 0x00BBGGRR
    edit.SetText("Balance: 1000\nValid until 31/12");
    edit.resize(160, 80);
    edit.show();
    // In multi-line mode only the plain-text editor exists, and LineEdit() returns null.
    ASSERT_NE(edit.PlainTextEdit(), nullptr);
    EXPECT_EQ(edit.LineEdit(), nullptr);
    QTest::keyClicks(edit.Editor(), "xyz");
    EXPECT_EQ(edit.Text(), "Balance: 1000\nValid until 31/12");
    // The pixel at (80, 65) is taken from the lower part of the widget. It shows the 0x00BBGGRR
    // value read back as RGB(0xEF, 0xFE, 0xDA).
    EXPECT_EQ(edit.grab().toImage().pixelColor(80, 65), QColor(0xEF, 0xFE, 0xDA));
}

TEST(EditEx, SwitchingLinesKeepsTextAndLimitHolds) {
    CEditEx edit;
    edit.SetText("12345");
    edit.SetMaxLength(6);
    // The limit is set before the switch, and the typing after it shows the limit carried over:
    // "678" only adds the '6'.
    edit.SetMultiLine(true);
    EXPECT_EQ(edit.Text(), "12345");
    QTest::keyClicks(edit.Editor(), "678");
    EXPECT_EQ(edit.Text(), "123456");
    // Switching back keeps all six characters, and the limit still refuses "9" in the one-line
    // editor.
    edit.SetMultiLine(false);
    EXPECT_EQ(edit.Text(), "123456");
    QTest::keyClicks(edit.Editor(), "9");
    EXPECT_EQ(edit.Text(), "123456");
}

TEST(EditEx, CaptionNamesTheFieldAndEachOfItsEditors) {
    CEditEx edit;
    edit.SetCaption("Number");
    EXPECT_EQ(edit.accessibleName(), "Number");
    EXPECT_EQ(edit.Editor()->accessibleName(), "Number");
    // After the switch, Editor() is the multi-line editor, so the caption must also be applied to
    // the editor created by that switch.
    edit.SetMultiLine(true);
    EXPECT_EQ(edit.Editor()->accessibleName(), "Number");
}

}  // namespace
}  // namespace brivex
