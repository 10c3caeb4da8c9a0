/*
 * Routes each main-window button click to one handler that switches on the control id. That
 * handler covers exit, the tray, the manual, connect and disconnect, the operator requests sent as
 * short messages, and the views. Connect must run after the controls exist, because it looks the
 * buttons up by id.
 */
#include "ui/main/CMainButtons.h"

#include "app/CDebugViews.h"
#include "dialup/CConnectionThread.h"
#include "modem/CEngine.h"
#include "ui/controls/CHoverButton.h"
#include "ui/main/CDialdeckDlg.h"
#include "ui/main/CMainControls.h"
#include "ui/main/CMainDialogs.h"
#include "ui/main/CMainTimers.h"
#include "ui/main/CTimerTable.h"
#include "ui/views/CSmsView.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace brivex {

namespace {

constexpr std::uint8_t kEvdoOnlyService = 4;

}  // namespace

CMainButtons::CMainButtons(CDialdeckDlg& dlg) : QObject(&dlg), m_dlg(dlg) {}

void CMainButtons::Connect()
{
    CMainControls& controls = m_dlg.Controls();
    for (int id : {CMainControls::kExit, CMainControls::kMinimise, CMainControls::kHelp, CMainControls::kConnect,
                   CMainControls::kDisconnect, CMainControls::kRecharge, CMainControls::kOwnNumber,
                   CMainControls::kBalance, CMainControls::kSettings, CMainControls::kTraffic,
                   CMainControls::kPhonebook}) {
        // An id with no button is skipped, so the lambda is connected only for buttons that were
        // built.
        if (CHoverButton* button = controls.Button(id))
            connect(button, &QAbstractButton::clicked, this, [this, id] { OnClicked(id); });
    }
}

void CMainButtons::OnClicked(int id)
{
    switch (id) {
    case CMainControls::kExit:
        m_dlg.TakeExitPath();
        break;
    case CMainControls::kMinimise:
        m_dlg.MinimiseToTray();
        break;
    case CMainControls::kHelp:
        OnHelp();
        break;
    case CMainControls::kConnect:
        // Connection() is null when the connection thread failed to start and was moved to the
        // idle slot, so the button then does nothing.
        if (CConnectionThread* connection = m_dlg.Connection())
            connection->OnConnect();
        break;
    case CMainControls::kDisconnect:
        if (CConnectionThread* connection = m_dlg.Connection())
            connection->OnDisconnect();
        break;
    case CMainControls::kOwnNumber:
        OnOperatorRequest("num", CMainTimers::kOwnNumber, id);
        break;
    case CMainControls::kBalance:
        OnOperatorRequest("bal", CMainTimers::kBalance, id);
        break;
    case CMainControls::kSettings:
        OnView(4);
        break;
    case CMainControls::kTraffic:
        OnView(5);
        break;
    case CMainControls::kRecharge:
        OnView(6);
        break;
    case CMainControls::kPhonebook:
        m_dlg.OpenPhonebook();
        break;
    default:
        break;
    }
}

void CMainButtons::OnHelp()
{
    // The manual is looked for beside the executable, not in the working directory, and handed to
    // the desktop's viewer; a failure is only logged.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(kManual);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        BX_LOG(LEVEL_ERR, "cannot open %s", path.toUtf8().constData());
}

// The operator answers by a short message; the button rests until timer 1001 or 1002.
void CMainButtons::OnOperatorRequest(const char* text, int timerId, int buttonId)
{
    // In EVDO-only service the request is refused with a notice before anything is sent or
    // disabled.
    if (m_dlg.Engine().State().serviceState.load() == kEvdoOnlyService) {
        m_dlg.Dialogs().Notice(kBroadbandRefusal);
        return;
    }
    if (CSmsView* sms = m_dlg.SmsView())
        sms->SendFromOutside(text, kServiceNumber);
    // The disable and the timer happen whether or not an SMS view existed to send the text.
    m_dlg.Controls().Enable(buttonId, false);
    m_dlg.Timers().Start(timerId, kRequestDelayMs);
    m_dlg.Dialogs().Notice(kRequestSent);
}

void CMainButtons::OnView(int view)
{
    // View 0 is entered first so every target view is reached from the home view; Settings after
    // Traffic goes 5, then 0, then 4.
    m_dlg.ActivateView(0, 0);
    m_dlg.ActivateView(view, 0);
}

}  // namespace brivex
