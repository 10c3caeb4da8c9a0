#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;

namespace brivex {

// The program's edit field. Single-line by default; SetMultiLine(true) makes
// it a multi-line field (the SMS pop-up shows a read-only one with a coloured
// background). Typed characters go through the input mode, or through the
// validator when one is set; a refused character beeps and is dropped. Keys
// that type nothing (arrows, Delete, Home, Tab) always pass.
class CEditEx : public QWidget {
    Q_OBJECT
public:
    // Input modes, checked in this order: the first bit present decides.
    static constexpr int kModeNotify = 0x01;     // accept all, then message 1528
    static constexpr int kModeDigitsP = 0x02;    // digits, Backspace, 'p', Ctrl+C/V
    static constexpr int kModeDial = 0x08;       // dial string
    static constexpr int kModeDigits = 0x10;     // digits, Backspace, Ctrl+C
    static constexpr int kModeTwoLimit = 0x20;   // dial characters, at most 36 digits
    static constexpr int kModeEnterCommand = 0x04;  // Enter sends command 1138
    static constexpr int kInputMessage = 1528;
    static constexpr int kEnterCommand = 1138;
    static constexpr int kTwoLimitDigits = 36;

    // A validator sees the text as the typed character would leave it (typed
    // over the selection, or at the cursor) and the character; true lets it
    // in. Backspace, Enter and the Ctrl keys do not go through it.
    using Validator = std::function<bool(const QString& text, QChar typed)>;

    explicit CEditEx(QWidget* parent = nullptr);

    // The caption the field is known by (the label beside it).
    void SetCaption(const QString& caption);
    void SetInputMode(int mode);
    int InputMode() const { return m_mode; }
    // An empty function removes the validator.
    void SetValidator(Validator validator);

    void SetMultiLine(bool on);
    bool IsMultiLine() const { return m_plain != nullptr; }
    void SetReadOnly(bool on);
    bool IsReadOnly() const;
    // Single-line fields only: '*' for every character.
    void SetPasswordMode(bool on);
    // At most this many characters can be typed (0: no limit).
    void SetMaxLength(int length);
    void SetBackgroundColor(std::uint32_t colorref);
    void SetTextColor(std::uint32_t colorref);
    void SetTextFont(int height, int weight, const QString& face);

    QString Text() const;
    void SetText(const QString& text);
    void Clear();
    void SelectAll();
    // Caret position and the end of the selection (the caret when nothing is
    // selected), in characters.
    int CursorPosition() const;
    void SetCursorPosition(int position);
    int SelectionEnd() const;
    QString TextAfterTyping(QChar typed) const;

    // The inner editor: exactly one of them is non-null.
    QLineEdit* LineEdit() const { return m_line; }
    QPlainTextEdit* PlainTextEdit() const { return m_plain; }
    QWidget* Editor() const;

    // The decision for one key press: true when it may reach the editor. Pure
    // apart from reading the field; used by the key filter.
    bool Accepts(const QKeyEvent& key) const;

signals:
    void MessageSent(int message);     // kInputMessage after a typed key in mode 0x01
    void CommandSent(int command);     // kEnterCommand on Enter in mode 0x04
    void CharacterRefused(QString typed);
    void TextChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class KeyVerdict { Pass, Refuse, Command };
    KeyVerdict Judge(const QKeyEvent& key) const;
    bool CharAllowed(int mode, QChar c, bool ctrl, bool ctrlCopy, bool ctrlPaste) const;
    bool PlusAllowed() const;
    bool HandleKey(QKeyEvent* key);
    void Dispatch(QEvent* event);
    void Refuse(QKeyEvent* key);
    void InstallEditor(QWidget* editor);
    void ApplyPalette();

    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_plain = nullptr;
    int m_mode = 0;
    int m_maxLength = 0;
    Validator m_validator;
    std::uint32_t m_background = 0xFFFFFF;
    std::uint32_t m_textColor = 0;
    bool m_colourSet = false;
    bool m_forwarding = false;
};

}  // namespace brivex
