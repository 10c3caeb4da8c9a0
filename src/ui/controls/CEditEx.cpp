/*
 * Implements CEditEx, a QWidget holding either a QLineEdit or a QPlainTextEdit that screens each
 * key press before the editor sees it. The event filter on the inner editor hands key presses to
 * HandleKey, which asks Judge for a verdict. A validator, when set, decides printable characters;
 * otherwise the first bit of m_mode found in kModeOrder picks the rule in CharAllowed. Accepted
 * keys reach the editor through Dispatch, whose m_forwarding flag stops the filter and event()
 * from catching the same event a second time. SetMultiLine swaps the editor, carrying over the
 * text, the read-only state and the length limit.
 */
#include "ui/controls/CEditEx.h"

#include "ui/controls/ControlStyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace brivex {

namespace {

// The mode bits in the order the key filter checks them.
constexpr std::array<int, 6> kModeOrder = {CEditEx::kModeNotify,   CEditEx::kModeDigitsP,
                                           CEditEx::kModeDial,     CEditEx::kModeDigits,
                                           CEditEx::kModeTwoLimit, CEditEx::kModeEnterCommand};

// Backspace and Return are modelled as their control characters so the mode rules can compare them
// with ordinary typed characters.
constexpr QChar kBackspace(0x08);
constexpr QChar kReturn(0x0D);

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// What one key press types, if anything.
struct Typed {
    bool isChar = false;  // false: a key that types nothing (arrows, Delete, Tab, ...)
    QChar ch;
    bool ctrl = false;
    bool copy = false;   // Ctrl+C
    bool paste = false;  // Ctrl+V
    bool enter = false;
};

// With Ctrl held, '#', '*' and '+' keep their own symbol so the dial modes can still allow them.
QChar CtrlKeyChar(int key) {
    switch (key) {
    case Qt::Key_NumberSign:
        return QLatin1Char('#');
    case Qt::Key_Asterisk:
        return QLatin1Char('*');
    case Qt::Key_Plus:
        return QLatin1Char('+');
    default:
        break;
    }
    // For example, Ctrl+A gives 0x01 and Ctrl+C gives 0x03.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // The control character the letter types with Ctrl held.
        return QChar(static_cast<char16_t>(key - Qt::Key_A + 1));
    }
    // Other keys below 0x7F map to their own code, and anything else gives a null QChar.
    return key > 0 && key < 0x7F ? QChar(static_cast<char16_t>(key)) : QChar();
}

// Backspace and Enter are checked first, so they count as typed characters even with Ctrl held.
Typed Classify(const QKeyEvent& key) {
    Typed t;
    t.ctrl = (key.modifiers() & Qt::ControlModifier) != 0;
    const int k = key.key();
    if (k == Qt::Key_Backspace) {
        t.isChar = true;
        t.ch = kBackspace;
        return t;
    }
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        t.isChar = true;
        t.enter = true;
        t.ch = kReturn;
        return t;
    }
    if (t.ctrl) {
        // Qt numbers its non-character keys from Qt::Key_Escape upwards, so this catches arrows,
        // function keys and the like.
        if (k >= Qt::Key_Escape || k == 0) {
            return t;  // Ctrl with a navigation key or a bare modifier
        }
        t.isChar = true;
        t.ch = CtrlKeyChar(k);
        t.copy = k == Qt::Key_C;
        t.paste = k == Qt::Key_V;
        return t;
    }
    const QString text = key.text();
    if (text.isEmpty() || text.at(0).isNull() || (text.at(0).unicode() < 0x20 && text.at(0) != kReturn) ||
        text.at(0).unicode() == 0x7F) {
        return t;  // types nothing the field would take: Tab, Escape, Delete, arrows
    }
    t.isChar = true;
    t.ch = text.at(0);
    return t;
}

}  // namespace

// Every field starts single-line.
CEditEx::CEditEx(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* line = new QLineEdit(this);
    m_line = line;
    connect(line, &QLineEdit::textChanged, this, &CEditEx::TextChanged);
    InstallEditor(line);
}

// Runs for each new editor: it joins the layout, is screened by this widget's filter, takes focus
// for the field, inherits the field's caption, and gets any colours already set.
void CEditEx::InstallEditor(QWidget* editor) {
    layout()->addWidget(editor);
    editor->installEventFilter(this);
    setFocusProxy(editor);
    editor->setAccessibleName(accessibleName());
    ApplyPalette();
}

void CEditEx::SetCaption(const QString& caption) {
    // The field and its inner editor both carry the caption: screen readers
    // land on the editor, which has no label of its own.
    setAccessibleName(caption);
    Editor()->setAccessibleName(caption);
}

void CEditEx::SetInputMode(int mode) {
    m_mode = mode;
}

void CEditEx::SetValidator(Validator validator) {
    m_validator = std::move(validator);
}

void CEditEx::SetMultiLine(bool on) {
    if (on == IsMultiLine()) {
        return;
    }
    // The text and read-only state are captured before the old editor goes.
    const QString text = Text();
    const bool readOnly = IsReadOnly();
    QWidget* old = Editor();
    old->removeEventFilter(this);
    // deleteLater defers destruction to the event loop, while hide and removeWidget take the old
    // editor off screen and out of the layout at once.
    old->deleteLater();
    old->hide();
    layout()->removeWidget(old);
    if (on) {
        m_line = nullptr;
        m_plain = new QPlainTextEdit(this);
        // Lines wrap at the field's width, so only the vertical bar is needed.
        m_plain->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        m_plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_plain->setPlainText(text);
        m_plain->moveCursor(QTextCursor::End);
        m_plain->setReadOnly(readOnly);
        // QPlainTextEdit::textChanged carries no text, so the lambda reads it through Text().
        connect(m_plain, &QPlainTextEdit::textChanged, this, [this] { emit TextChanged(Text()); });
        InstallEditor(m_plain);
    } else {
        m_plain = nullptr;
        m_line = new QLineEdit(text, this);
        m_line->setReadOnly(readOnly);
        // The limit is reapplied to the new line edit. The multi-line editor is limited in
        // HandleKey instead.
        if (m_maxLength > 0) {
            m_line->setMaxLength(m_maxLength);
        }
        connect(m_line, &QLineEdit::textChanged, this, &CEditEx::TextChanged);
        InstallEditor(m_line);
    }
}

void CEditEx::SetReadOnly(bool on) {
    // Exactly one editor exists at a time, so the else branch always has m_plain.
    if (m_line != nullptr) {
        m_line->setReadOnly(on);
    } else {
        m_plain->setReadOnly(on);
    }
}

bool CEditEx::IsReadOnly() const {
    return m_line != nullptr ? m_line->isReadOnly() : m_plain->isReadOnly();
}

void CEditEx::SetPasswordMode(bool on) {
    // This is a no-op for a multi-line field.
    if (m_line == nullptr) {
        return;
    }
    m_line->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    // A '*' for every character, as the settings' password field shows.
    m_line->setStyleSheet(on ? QStringLiteral("lineedit-password-character: 42") : QString());
}

void CEditEx::SetMaxLength(int length) {
    m_maxLength = length > 0 ? length : 0;
    if (m_line != nullptr) {
        // A limit of 0 restores QLineEdit's default of 32767.
        m_line->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
    }
}

void CEditEx::SetBackgroundColor(std::uint32_t colorref) {
    m_background = colorref & 0xFFFFFFu;
    m_colourSet = true;
    ApplyPalette();
}

void CEditEx::SetTextColor(std::uint32_t colorref) {
    m_textColor = colorref & 0xFFFFFFu;
    m_colourSet = true;
    ApplyPalette();
}

void CEditEx::ApplyPalette() {
    // Until a colour is set, the editor keeps its default palette. Setting only one colour also
    // applies the other's default: white background or text colour 0.
    if (!m_colourSet) {
        return;
    }
    QWidget* editor = Editor();
    QPalette pal = editor->palette();
    // All three groups are set so the colours hold when the field is unfocused or disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, FromColorRef(m_background));
        pal.setColor(group, QPalette::Window, FromColorRef(m_background));
        pal.setColor(group, QPalette::Text, FromColorRef(m_textColor));
    }
    editor->setPalette(pal);
    // The background is filled so the Window colour actually shows.
    editor->setAutoFillBackground(true);
}

void CEditEx::SetTextFont(int height, int weight, const QString& face) {
    setFont(MakeControlFont(height, weight, face));
}

QString CEditEx::Text() const {
    return m_line != nullptr ? m_line->text() : m_plain->toPlainText();
}

void CEditEx::SetText(const QString& text) {
    if (m_line != nullptr) {
        m_line->setText(text);
        return;
    }
    // Typing goes on after the text, in both kinds of field.
    m_plain->setPlainText(text);
    m_plain->moveCursor(QTextCursor::End);
}

void CEditEx::Clear() {
    SetText(QString());
}

void CEditEx::SelectAll() {
    if (m_line != nullptr) {
        m_line->selectAll();
    } else {
        m_plain->selectAll();
    }
}

int CEditEx::CursorPosition() const {
    return m_line != nullptr ? m_line->cursorPosition() : m_plain->textCursor().position();
}

void CEditEx::SetCursorPosition(int position) {
    if (m_line != nullptr) {
        m_line->setCursorPosition(position);
        return;
    }
    QTextCursor cursor = m_plain->textCursor();
    const int end = static_cast<int>(m_plain->toPlainText().size());
    // The position is clamped for the plain editor. With 10 characters, -3 becomes 0 and 50
    // becomes 10.
    cursor.setPosition(position < 0 ? 0 : (position > end ? end : position));
    m_plain->setTextCursor(cursor);
}

int CEditEx::SelectionEnd() const {
    if (m_line != nullptr) {
        // Without a selection, the caret is used as the selection end.
        return m_line->hasSelectedText() ? m_line->selectionEnd() : m_line->cursorPosition();
    }
    return m_plain->textCursor().selectionEnd();
}

// The text as the typed character would leave it: over the selection, or at the cursor.
QString CEditEx::TextAfterTyping(QChar typed) const {
    QString text = Text();
    qsizetype start = 0;
    qsizetype end = 0;
    if (m_line != nullptr) {
        start = m_line->hasSelectedText() ? m_line->selectionStart() : m_line->cursorPosition();
        end = m_line->hasSelectedText() ? m_line->selectionEnd() : start;
    } else {
        const QTextCursor cursor = m_plain->textCursor();
        start = cursor.selectionStart();
        end = cursor.selectionEnd();
    }
    // For example, text "12345" with 1..3 selected and '9' typed gives "1945". Without a
    // selection, start and end are the caret, so the character is inserted there.
    start = std::clamp<qsizetype>(start, 0, text.size());
    end = std::clamp<qsizetype>(end, start, text.size());
    return text.replace(start, end - start, QString(typed));
}

QWidget* CEditEx::Editor() const {
    return m_line != nullptr ? static_cast<QWidget*>(m_line) : static_cast<QWidget*>(m_plain);
}

// '+' is refused when the text already starts with one. Otherwise it is allowed when the selection
// ends at 0, the text is empty, or the text's last character, not the one before the caret, is not
// a digit. "12" with the caret at 2 refuses it; "" allows it.
bool CEditEx::PlusAllowed() const {
    const QString text = Text();
    if (text.startsWith(QLatin1Char('+'))) {
        return false;
    }
    return SelectionEnd() == 0 || text.isEmpty() || !IsDigit(text.back());
}

// mode is the single deciding bit Judge chose.
bool CEditEx::CharAllowed(int mode, QChar c, bool ctrl, bool ctrlCopy, bool ctrlPaste) const {
    const bool plus = c == QLatin1Char('+');
    const bool star = c == QLatin1Char('*');
    const bool hash = c == QLatin1Char('#');
    switch (mode) {
    case kModeDigitsP:
        if (ctrl) {
            return ctrlCopy || ctrlPaste;
        }
        return IsDigit(c) || c == kBackspace || c == QLatin1Char('p');
    case kModeDial:
        if (ctrl) {
            return ctrlCopy || hash || star || (plus && PlusAllowed());
        }
        return IsDigit(c) || star || hash || c == kBackspace || c == QLatin1Char('p') || (plus && PlusAllowed());
    case kModeDigits:
        if (ctrl) {
            return ctrlCopy;
        }
        return IsDigit(c) || c == kBackspace;
    case kModeTwoLimit: {
        const auto length = Text().size();
        if (ctrl) {
            return ctrlCopy || hash || star || (plus && length < 2);
        }
        // The whole text length is compared, not the digit count. Once the text holds 36
        // characters of any kind, digits are refused, but '*', '#' and Backspace still pass.
        return (IsDigit(c) && length < kTwoLimitDigits) || star || hash || c == kBackspace ||
               (plus && PlusAllowed());
    }
    default:
        return true;
    }
}

CEditEx::KeyVerdict CEditEx::Judge(const QKeyEvent& key) const {
    const Typed t = Classify(key);
    if (!t.isChar) {
        return KeyVerdict::Pass;
    }
    if (m_validator) {
        // Deleting, Enter and the Ctrl keys type nothing the validator could refuse.
        if (t.ch == kBackspace || t.enter || t.ctrl) {
            return KeyVerdict::Pass;
        }
        return m_validator(TextAfterTyping(t.ch), t.ch) ? KeyVerdict::Pass : KeyVerdict::Refuse;
    }
    // The first bit in kModeOrder decides. Mode 0x0A is judged as kModeDigitsP, and mode 0x05 as
    // kModeNotify, so Enter sends no command.
    int decider = 0;
    for (int bit : kModeOrder) {
        if ((m_mode & bit) != 0) {
            decider = bit;
            break;
        }
    }
    if (decider == 0 || decider == kModeNotify) {
        return KeyVerdict::Pass;
    }
    if (decider == kModeEnterCommand) {
        return t.enter ? KeyVerdict::Command : KeyVerdict::Pass;
    }
    // In a one-line field Enter passes unchecked.
    if (t.enter && !IsMultiLine()) {
        return KeyVerdict::Pass;  // a one-line field hands Enter to its dialog
    }
    return CharAllowed(decider, t.ch, t.ctrl, t.copy, t.paste) ? KeyVerdict::Pass : KeyVerdict::Refuse;
}

bool CEditEx::Accepts(const QKeyEvent& key) const {
    return Judge(key) == KeyVerdict::Pass;
}

bool CEditEx::HandleKey(QKeyEvent* key) {
    // A read-only field forwards every key unjudged: no beep, refusal or message.
    if (IsReadOnly()) {
        Dispatch(key);
        return true;
    }
    const KeyVerdict verdict = Judge(*key);
    if (verdict == KeyVerdict::Refuse) {
        Refuse(key);
        return true;
    }
    if (verdict == KeyVerdict::Command) {
        key->accept();
        emit CommandSent(kEnterCommand);
        return true;
    }
    const Typed t = Classify(*key);
    // The multi-line editor has no length limit of its own.
    if (m_plain != nullptr && m_maxLength > 0 && t.isChar && !t.ctrl && t.ch != kBackspace &&
        !m_plain->textCursor().hasSelection() && m_plain->toPlainText().size() >= m_maxLength) {
        Refuse(key);
        return true;
    }
    Dispatch(key);
    // The notify message is sent only when no validator is set, and only after the editor has
    // taken the key.
    if (t.isChar && (m_mode & kModeNotify) != 0 && !m_validator) {
        // The editor has taken the key; now tell the listeners.
        emit MessageSent(kInputMessage);
    }
    return true;
}

void CEditEx::Refuse(QKeyEvent* key) {
    key->accept();
    // A refused key beeps and is reported with the key's text.
    QApplication::beep();
    emit CharacterRefused(key->text());
}

void CEditEx::Dispatch(QEvent* event) {
    // Every key reaches the editor through here, so a key the editor ignores
    // and hands up to this widget is recognised by the flag and goes on to
    // the dialog instead of coming back down.
    m_forwarding = true;
    QCoreApplication::sendEvent(Editor(), event);
    m_forwarding = false;
    event->accept();
}

bool CEditEx::eventFilter(QObject* watched, QEvent* event) {
    // Only the inner editor's events are screened, and not those this widget is forwarding itself.
    if (watched == Editor() && !m_forwarding) {
        if (event->type() == QEvent::KeyPress) {
            return HandleKey(static_cast<QKeyEvent*>(event));
        }
        if (event->type() == QEvent::KeyRelease) {
            // Key releases take the same forwarding path as presses and are always consumed here.
            Dispatch(event);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool CEditEx::event(QEvent* event) {
    // Keys sent to the field itself belong to its editor.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && !m_forwarding) {
        QCoreApplication::sendEvent(Editor(), event);
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

}  // namespace brivex
