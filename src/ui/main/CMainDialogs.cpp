/*
 * Runs the main window's modal dialogs and tracks which one is open. Each Run method first asks
 * Refused, which turns the request down once BeginClosing has set the atomic flag. Otherwise the
 * dialog runs modally, and ForgetClosed then clears the engine's open-dialog record if that record
 * still names this kind. Engine message boxes are kept as guarded pointers in m_boxes so
 * CloseEngineBoxes can answer them. The settings and phonebook windows are published through
 * m_settings and m_phonebook only while their exec runs.
 */
#include "ui/main/CMainDialogs.h"

#include "app/CDebugViews.h"
#include "modem/CEngine.h"
#include "ui/common/CMessageBoxes.h"
#include "ui/config/CConfigView.h"
#include "ui/dialogs/CPinDlg.h"
#include "ui/dialogs/CRCVDlg.h"
#include "ui/dialogs/CUserMsgDlg.h"
#include "ui/dialogs/SmsPopDlg.h"
#include "ui/main/CDialdeckDlg.h"
#include "ui/main/CMainControls.h"
#include "ui/phonebook/CPhoneBookView.h"
#include "ui/views/CSmsView.h"

#include <QApplication>
#include <QDialog>

namespace brivex {

namespace {

// Compared with the engine's openDialogKind by ForgetClosed; recharge and settings share the value
// 1, so closing either one clears a kind-1 record.
constexpr std::uint8_t kRechargeKind = 1;
constexpr std::uint8_t kSettingsKind = 1;
constexpr std::uint8_t kPhonebookKind = 5;
constexpr int kCancelResult = 2;

CMessageBoxes::Icon BoxIcon(CWindowSeam::Icon icon)
{
    switch (icon) {
    case CWindowSeam::Icon::Error: return CMessageBoxes::Icon::Error;
    case CWindowSeam::Icon::Warning: return CMessageBoxes::Icon::Warning;
    case CWindowSeam::Icon::Information: return CMessageBoxes::Icon::Information;
    case CWindowSeam::Icon::Exclamation: break;
    }
    return CMessageBoxes::Icon::Exclamation;
}

}  // namespace

CMainDialogs::CMainDialogs(CDialdeckDlg& dlg) : m_dlg(dlg) {}

bool CMainDialogs::Refused(const char* what, const std::string& text) const
{
    if (!m_closing.load())
        return false;
    BX_LOG(LEVEL_ST, "exit: the %s is not shown %s", what, text.c_str());
    return true;
}

bool CMainDialogs::RunPin(CWindowSeam::PinMode mode)
{
    if (Refused("PIN dialog"))
        return false;
    return CPinDlg::Run(&m_dlg, static_cast<std::uint8_t>(mode), &m_dlg.Engine().State());
}

void CMainDialogs::CancelPin()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* pin = qobject_cast<CPinDlg*>(widget); pin != nullptr && pin->isVisible())
            pin->CancelDialog();
}

// Loops over a copy of m_boxes so the list can change while boxes close without breaking the loop;
// boxes already destroyed show as null and are skipped.
void CMainDialogs::CloseEngineBoxes()
{
    // A worker or the connection thread waits on each of these boxes; OK is
    // their only answer.
    for (const QPointer<QDialog>& box : std::vector<QPointer<QDialog>>(m_boxes))
        if (!box.isNull())
            box->accept();
}

void CMainDialogs::CancelOpen()
{
    // Zero means no dialog has claimed the open-dialog window; any other handle is cancelled
    // through the skinned dialog.
    const std::uintptr_t window = m_dlg.Engine().State().openDialogWindow.load();
    if (window != 0)
        CSkinnedDialog::CancelWindow(window);
    // A PIN dialog may be open before it claimed the open-dialog state.
    CancelPin();
}

int CMainDialogs::RunUserMsg(const CWindowSeam::UserMsg& msg)
{
    if (Refused("notice", msg.text))
        return kCancelResult;
    return CUserMsgDlg::Run(&m_dlg, msg, &m_dlg.Engine().State());
}

void CMainDialogs::Notice(const std::string& text)
{
    CWindowSeam::UserMsg msg;
    msg.text = text;
    msg.icon = CWindowSeam::Icon::Information;
    msg.mode = 2;
    msg.countdown = 3;
    msg.alignment = 1;
    RunUserMsg(msg);
}

void CMainDialogs::ShowBox(const std::string& text, CWindowSeam::Icon icon)
{
    if (Refused("message box", text))
        return;
    // The callback records the box in m_boxes while it is shown, which lets CloseEngineBoxes
    // answer it; the QPointer turns null once the box is destroyed.
    CMessageBoxes::Show(&m_dlg, text, BoxIcon(icon), [this](QDialog* box) { m_boxes.emplace_back(box); });
    // The box is gone now, so its pointer has turned null.
    std::erase_if(m_boxes, [](const QPointer<QDialog>& box) { return box.isNull(); });
}

void CMainDialogs::RunRecharge()
{
    if (Refused("recharge dialog"))
        return;
    CEngineState& state = m_dlg.Engine().State();
    CRCVDlg::Run(
        &m_dlg,
        [this](const std::string& text, const std::string& destination) {
            if (CSmsView* sms = m_dlg.SmsView())
                sms->SendFromOutside(text, destination);
        },
        &state);
    ForgetClosed(kRechargeKind);
}

void CMainDialogs::RunSettings(int page)
{
    if (Refused("settings window"))
        return;
    CConfigView view(m_dlg.Engine(), m_dlg.Connection(), page, &m_dlg);
    // The window lives on this stack frame; the worker and the connection thread reach it through
    // the atomic pointer during exec, and the pointer is cleared before the frame ends.
    m_settings = &view;
    view.exec();
    m_settings = nullptr;
    ForgetClosed(kSettingsKind);
}

void CMainDialogs::RunPhonebook(int tab)
{
    if (Refused("phonebook window"))
        return;
    CPhoneBookView view(m_dlg.Engine(), m_dlg.Pbook(), m_dlg.Vcall(), tab, &m_dlg, &m_dlg.Kept());
    // A window that opens on the Messages tab has shown what was new.
    if (view.Tab() == CPhoneBookView::kTabMessages)
        SetMessagesMarked(false);
    else if (m_messagesMarked)
        view.NoteNewMessage();
    m_phonebook = &view;
    view.exec();
    m_phonebook = nullptr;
    // The tab and the mark are read back after exec, so the next call to LastPhonebookTab and the
    // phonebook button reflect where the user left the window.
    m_lastPhonebookTab = view.Tab();
    SetMessagesMarked(view.MessagesMarked());
    ForgetClosed(kPhonebookKind);
}

void CMainDialogs::NoteNewMessage()
{
    // While the window is open, its own MessagesMarked decides whether the mark stays, and the
    // button follows that answer.
    if (m_phonebook != nullptr) {
        m_phonebook->NoteNewMessage();
        SetMessagesMarked(m_phonebook->MessagesMarked());
        return;
    }
    SetMessagesMarked(true);
}

void CMainDialogs::SetMessagesMarked(bool marked)
{
    m_messagesMarked = marked;
    m_dlg.Controls().SetPhonebookMark(marked);
}

// The dialog has closed: nothing is open any more.
void CMainDialogs::ForgetClosed(std::uint8_t kind)
{
    CEngineState& state = m_dlg.Engine().State();
    // Clears the record only when the recorded kind matches, so a record claimed by a dialog of
    // another kind stays in place.
    if (state.openDialogKind.load() == kind) {
        state.openDialogKind = 0;
        state.openDialogWindow = 0;
    }
}

void CMainDialogs::RunSmsPopup()
{
    if (Refused("message pop-up"))
        return;
    CEngineState& state = m_dlg.Engine().State();
    std::string text;
    {
        // The text is copied under the engine mutex and the lock is released before the modal
        // pop-up runs, so other users of that mutex are not held for the dialog's life.
        std::lock_guard lock(state.mutex);
        text = state.popupText;
    }
    SmsPopDlg::Run(&m_dlg, text);
}

}  // namespace brivex
