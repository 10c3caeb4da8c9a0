#include "ui/main/CMainMessages.h"

#include "app/CDebugViews.h"
#include "audio/CRingTone.h"
#include "modem/CEngine.h"
#include "modem/WorkerCommands.h"
#include "store/CDaoPbookDb.h"
#include "ui/main/CDialdeckDlg.h"
#include "ui/config/CConfigView.h"
#include "ui/main/CMainControls.h"
#include "ui/main/CMainDialogs.h"
#include "ui/vcall/CVcallView.h"
#include "ui/views/CSmsView.h"

#include <QCoreApplication>
#include <QDir>

#include <string>

namespace brivex {

namespace {

constexpr const char* kRingFile = "RingIn.mid";
constexpr int kHistoryTab = 3;
constexpr std::uint8_t kPhonebooksRead = 0x0C;  // the memory and the card phonebook's ready marks

}  // namespace

CMainMessages::CMainMessages(CDialdeckDlg& dlg) : m_dlg(dlg), m_ring(std::make_unique<CRingTone>()) {}

CMainMessages::~CMainMessages() = default;

std::intptr_t CMainMessages::Handle(CWindowSeam::Target target, unsigned message, std::uintptr_t wParam,
                                    std::intptr_t lParam)
{
    using Target = CWindowSeam::Target;
    switch (target) {
    case Target::MainWindow:
        return MainWindow(message, wParam, lParam);
    case Target::SmsView:
        if (message == WM_SMS_SEND_STEP) {
            if (CSmsView* sms = m_dlg.SmsView())
                sms->OnSendBatchStep(wParam, lParam);
        }
        return 0;
    case Target::SettingsView:
        if (message == WM_SETTINGS_NOTIFY) {
            if (CConfigView* settings = m_dlg.Dialogs().OpenSettings())
                settings->OnNotify(wParam, lParam);
        }
        return 0;
    }
    return 0;
}

bool CMainMessages::IsOpen(CWindowSeam::Target target)
{
    switch (target) {
    case CWindowSeam::Target::SmsView:
        return m_dlg.SmsView() != nullptr;
    case CWindowSeam::Target::SettingsView:
        return m_dlg.Dialogs().OpenSettings() != nullptr;
    case CWindowSeam::Target::MainWindow:
        return true;
    }
    return false;
}

std::intptr_t CMainMessages::MainWindow(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    CEngine& engine = m_dlg.Engine();
    switch (message) {
    case WM_MODEM_EVENT:
        return ModemEvent(wParam, lParam);
    case WM_RING_STOP:
        StopRing();
        return 0;
    case WM_RING_START:
        StartRing();
        return 0;
    case WM_BRING_FRONT:
        BringToFrontFor(wParam);
        return 0;
    case WM_OPEN_HISTORY:
        if (ExitHolds("the call history"))
            return 0;
        m_dlg.ActivateView(0, 0);
        // The window lists the phonebook mirror too: it opens once both
        // phonebooks have been read from the modem in this run.
        if (!PhonebooksRead()) {
            BX_LOG(LEVEL_PB, "call history not opened: the phonebooks are not read yet");
            return 0;
        }
        m_dlg.Dialogs().RunPhonebook(kHistoryTab);
        return 0;
    case WM_LOOKUP_NAME:
        if (lParam != 0)
            engine.Handlers().LookUpName(*reinterpret_cast<std::string*>(lParam));
        return 0;
    case WM_SECOND_INSTANCE:
        m_dlg.BringToFront();
        return 0;
    case WM_SMS_POPUP:
        // The message stays on the modem and pops up at the next start.
        if (ExitHolds("a new message's pop-up"))
            return 0;
        if (engine.Handlers().OnSmsPopup(static_cast<std::uint32_t>(wParam), [this] { m_dlg.Dialogs().RunSmsPopup(); })
            == CWindowHandlers::PopupOutcome::Kept)
            m_dlg.Dialogs().NoteNewMessage();
        return 0;
    default:
        BX_LOG(LEVEL_ERR, "main window: message %u not handled", message);
        return 0;
    }
}

std::intptr_t CMainMessages::ModemEvent(std::uintptr_t wParam, std::intptr_t lParam)
{
    const std::intptr_t result = ModemEventFor(wParam, lParam);
    // The phonebook button serves once both phonebooks are read.
    m_dlg.Controls().Enable(CMainControls::kPhonebook, PhonebooksRead());
    return result;
}

std::intptr_t CMainMessages::ModemEventFor(std::uintptr_t wParam, std::intptr_t lParam)
{
    switch (wParam) {
    case 6:
        // The modem went away: its phonebook entries go with it.
        m_dlg.Pbook().EmptyMirror();
        return 0;
    case 10:
        return m_dlg.Engine().Handlers().OnPhonebookEvent(lParam);
    case 4:
    case 13:
        // The in-call display, the end-of-call record and the missed caller's name.
        if (CVcallView* view = m_dlg.VoiceView())
            view->OnCallEvent(wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

void CMainMessages::StartRing()
{
    m_ring->Stop();
    m_dlg.Engine().State().ringing = true;
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(kRingFile);
    m_ring->Start(path.toStdString());
}

void CMainMessages::StopRing()
{
    m_dlg.Engine().State().ringing = false;
    m_ring->Stop();
}

bool CMainMessages::PhonebooksRead() const
{
    return (m_dlg.Engine().State().messageFlags.load() & kPhonebooksRead) == kPhonebooksRead;
}

// The exit path pumps events while it waits for the threads: a dialog opened
// from one of those events would hold the exit until somebody closed it.
bool CMainMessages::ExitHolds(const char* what) const
{
    if (!m_dlg.Exiting())
        return false;
    BX_LOG(LEVEL_ST, "exit: %s is not opened", what);
    return true;
}

bool CMainMessages::Ringing() const { return m_dlg.Engine().State().ringing.load(); }

// A new message or an incoming call brings the window up; a call also opens the keypad.
void CMainMessages::BringToFrontFor(std::uintptr_t wParam)
{
    m_dlg.BringToFront();
    if (wParam == 0)
        return;
    CEngineState& state = m_dlg.Engine().State();
    const std::uint8_t kind = state.openDialogKind.load();
    if (kind == 1 || kind == 5)
        m_dlg.Dialogs().CancelOpen();
    m_dlg.ActivateView(1, 0);
}

}  // namespace brivex
