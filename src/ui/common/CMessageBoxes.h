#pragma once

#include <functional>
#include <string>

class QDialog;
class QWidget;

namespace brivex {

// The program's message boxes: caption "Brivex", the error, warning or
// information icon and an OK button. Every text is also recorded in the debug
// log as "MessageBox: <text>" (LEVEL_ST), so a run with BRIVEX_LOG shows what
// the user was told; with BRIVEX_DIALOG_TIMEOUT_MS the box closes itself.
class CMessageBoxes {
public:
    enum class Icon { Error, Warning, Information, Exclamation };
    static constexpr const char* kCaption = "Brivex";

    // Modal; returns when the user (or the automation time-out) closed it.
    // `owner` may be null (start-up messages have no owner window).
    // `opened` sees the box right before it runs, so its caller can close it
    // from outside; the box is destroyed when Show returns.
    static void Show(QWidget* owner, const std::string& text, Icon icon,
                     const std::function<void(QDialog*)>& opened = {});

    // A Yes/No question; true for Yes. The automation answers No.
    static bool Ask(QWidget* owner, const std::string& text, Icon icon = Icon::Exclamation);
};

}  // namespace brivex
