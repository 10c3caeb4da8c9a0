/*
 * Shows the program's modal message boxes and Yes/No questions as stack objects. Each one logs its
 * text first and arms the automation time-out before its modal loop runs.
 */
#include "ui/common/CMessageBoxes.h"

#include "app/CDebugViews.h"
#include "app/LogLevel.h"
#include "ui/common/CDialogAutoClose.h"

#include <QMessageBox>
#include <QString>

namespace brivex {

namespace {

// Both Warning and Exclamation map to Qt's warning icon; a value outside the enum gets no icon.
QMessageBox::Icon ToQt(CMessageBoxes::Icon icon) {
    switch (icon) {
    case CMessageBoxes::Icon::Error:
        return QMessageBox::Critical;
    case CMessageBoxes::Icon::Warning:
    case CMessageBoxes::Icon::Exclamation:
        return QMessageBox::Warning;
    case CMessageBoxes::Icon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void CMessageBoxes::Show(QWidget* owner, const std::string& text, Icon icon,
                         const std::function<void(QDialog*)>& opened) {
    BX_LOG(LEVEL_ST, "MessageBox: %s", text.c_str());
    QMessageBox box(ToQt(icon), QString::fromLatin1(kCaption), QString::fromStdString(text), QMessageBox::Ok, owner);
    // Armed before `opened` and exec(), so the automation accepts the box as if OK was pressed
    // while exec() blocks this call.
    CDialogAutoClose::ArmAccept(&box);
    if (opened)
        opened(&box);
    box.exec();
}

bool CMessageBoxes::Ask(QWidget* owner, const std::string& text, Icon icon) {
    BX_LOG(LEVEL_ST, "MessageBox: %s", text.c_str());
    QMessageBox box(ToQt(icon), QString::fromLatin1(kCaption), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setDefaultButton(QMessageBox::No);
    // done(No) is used rather than reject(), so exec() returns No and an automated run answers
    // false.
    CDialogAutoClose::Arm(&box, [&box] { box.done(QMessageBox::No); });
    return box.exec() == QMessageBox::Yes;
}

}  // namespace brivex
