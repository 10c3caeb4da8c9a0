#pragma once

#include <QObject>

#include <functional>

class QDialog;

namespace brivex {

// Automation of modal dialogs: with BRIVEX_DIALOG_TIMEOUT_MS set, every modal
// dialog of the program closes itself after that many milliseconds as if its
// default button was pressed (OK where it is the only choice, otherwise No,
// Cancel or Exit). Without the variable nothing happens. Every dialog arms it
// right before it runs its modal loop.
class CDialogAutoClose {
public:
    // The automation time-out in milliseconds, or -1 when unset or not a number.
    static int TimeoutMs();
    // Arms the time-out on the dialog: after it, `pressDefault` runs on the
    // dialog's thread (it should do what the default button does). The timer
    // dies with the dialog.
    static void Arm(QDialog* dialog, std::function<void()> pressDefault);
    // Arms it with reject() (Cancel, No, Exit) as the default action.
    static void ArmReject(QDialog* dialog);
    // Arms it with accept() (OK as the only choice).
    static void ArmAccept(QDialog* dialog);
};

}  // namespace brivex
