/*
 * Reads an automation time-out from the environment and, when it is set, starts a single-shot
 * timer on a dialog that runs a default-button action when it expires. ArmReject and ArmAccept
 * only supply reject() or accept() as that action.
 */
#include "ui/common/CDialogAutoClose.h"

#include <QDialog>
#include <QTimer>

#include <cstdlib>
#include <string>

namespace brivex {

int CDialogAutoClose::TimeoutMs() {
    const char* value = std::getenv("BRIVEX_DIALOG_TIMEOUT_MS");
    if (value == nullptr || *value == '\0') {
        return -1;
    }
    char* end = nullptr;
    const long ms = std::strtol(value, &end, 10);
    // Trailing text, negative numbers and anything above one hour count as unset: "1500" gives
    // 1500, while "15s" or "-5" give -1.
    if (end == value || *end != '\0' || ms < 0 || ms > 3600 * 1000) {
        return -1;
    }
    return static_cast<int>(ms);
}

void CDialogAutoClose::Arm(QDialog* dialog, std::function<void()> pressDefault) {
    const int ms = TimeoutMs();
    if (dialog == nullptr || ms < 0) {
        return;
    }
    // The timer is a child of the dialog and uses it as context, so it cannot fire once the dialog
    // is gone.
    auto* timer = new QTimer(dialog);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, dialog, [press = std::move(pressDefault)] { press(); });
    timer->start(ms);
}

void CDialogAutoClose::ArmReject(QDialog* dialog) {
    Arm(dialog, [dialog] { dialog->reject(); });
}

void CDialogAutoClose::ArmAccept(QDialog* dialog) {
    Arm(dialog, [dialog] { dialog->accept(); });
}

}  // namespace brivex
