#include "ui/main/CMainWindowSeam.h"

#include "app/CDebugViews.h"
#include "modem/CEngine.h"
#include "ui/board/CIndicatorBoard.h"
#include "ui/main/CDialdeckDlg.h"
#include "ui/main/CIndicatorBatch.h"
#include "ui/vcall/CVcallView.h"
#include "ui/main/CMainControls.h"
#include "ui/main/CMainDialogs.h"
#include "ui/main/CMainMessages.h"
#include "ui/main/CTimerTable.h"
#include "ui/views/CSmsView.h"
#include "ui/main/CUiInvoker.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QUrl>

namespace brivex {

namespace {

constexpr int kStatusCodeId = 1;
constexpr const char* kMissedCall = "Missed call";

}  // namespace

CMainWindowSeam::CMainWindowSeam(CDialdeckDlg& dlg, CUiInvoker& invoker)
    : m_dlg(dlg), m_invoker(invoker), m_board(std::make_unique<CIndicatorBoard>()),
      m_batch(std::make_unique<CIndicatorBatch>())
{
}

void CMainWindowSeam::SetServiceModeSource(std::function<std::uint8_t()> source)
{
    std::lock_guard lock(m_mutex);
    m_board->SetServiceModeSource(std::move(source));
}

CMainWindowSeam::~CMainWindowSeam() = default;

// --- indicators and status lines ------------------------------------------------

void CMainWindowSeam::SetIndicator(int id, std::uint8_t value)
{
    if (id == kStatusCodeId) {
        ApplyStatusCode(value);
        return;
    }
    std::lock_guard lock(m_mutex);
    const auto result = m_board->Set(id, value);
    const bool beep = m_board->TakeBeep();
    HandOff(m_batch->AddChanges(result, beep));
}

void CMainWindowSeam::SetLongSignal(int id, std::int32_t dbm)
{
    std::lock_guard lock(m_mutex);
    HandOff(m_batch->AddChanges(m_board->SetLongSignal(id, dbm), false));
}

void CMainWindowSeam::HandOff(bool needed)
{
    if (needed)
        m_invoker.Post([this] { DrawBatch(); });
}

void CMainWindowSeam::DrawBatch()
{
    const CIndicatorBatch::SContent batch = m_batch->Take();
    if (batch.beep)
        QApplication::beep();
    if (!batch.changes.empty())
        m_dlg.Controls().Apply(batch.changes);
    for (int line = 1; line <= 3; ++line)
        if (const auto& text = batch.status[static_cast<std::size_t>(line)])
            m_dlg.Controls().SetStatusLine(line, *text);
}

std::uint8_t CMainWindowSeam::LastIndicator(int id)
{
    std::lock_guard lock(m_mutex);
    return m_board->Last(id);
}

void CMainWindowSeam::ForgetIndicator(int id)
{
    std::lock_guard lock(m_mutex);
    m_board->Forget(id);
}

bool CMainWindowSeam::MissedCallShown()
{
    std::lock_guard lock(m_mutex);
    return m_status[1].find(kMissedCall) != std::string::npos;
}

// The status-line code turns into a text unless a call or a notice owns line 1.
void CMainWindowSeam::ApplyStatusCode(std::uint8_t code)
{
    CEngineState& state = m_dlg.Engine().State();
    StatusContext context;
    context.callStateWord = state.callStateWord.load();
    context.lastCallState = state.lastCallState.load();
    // The keypad keeps this as an atomic flag, so the worker never reads the number.
    context.voiceViewHoldsNumber = m_dlg.VoiceViewHoldsNumber();
    std::lock_guard lock(m_mutex);
    context.missedCallShown = m_status[1].find(kMissedCall) != std::string::npos;
    context.lineEmpty = m_status[1].empty();
    const auto text = m_board->StatusLineText(code, context);
    if (text)
        SetStatusLocked(1, *text);
}

void CMainWindowSeam::SetStatusLocked(int line, const std::string& text)
{
    std::string& shown = m_status[static_cast<std::size_t>(line)];
    // The same text again changes nothing on lines 1 and 3; on line 2 it
    // starts the notice anew.
    if (line != 2 && shown == text)
        return;
    shown = text;
    HandOff(m_batch->SetStatus(line, text));
}

void CMainWindowSeam::SetStatusText(int line, const std::string& text)
{
    if (line < 1 || line > 3)
        return;
    std::lock_guard lock(m_mutex);
    SetStatusLocked(line, text);
}

std::string CMainWindowSeam::StatusText(int line)
{
    if (line < 1 || line > 3)
        return {};
    std::lock_guard lock(m_mutex);
    return m_status[static_cast<std::size_t>(line)];
}

void CMainWindowSeam::NoteStatusCleared(int line)
{
    if (line < 1 || line > 3)
        return;
    std::lock_guard lock(m_mutex);
    m_status[static_cast<std::size_t>(line)].clear();
}

// --- buttons and controls ----------------------------------------------------------

void CMainWindowSeam::EnableButtons(Buttons group, bool enable)
{
    m_invoker.Post([this, group, enable] { m_dlg.Controls().EnableGroup(group, enable); });
}

void CMainWindowSeam::ShowControl(int id, bool show)
{
    m_invoker.Post([this, id, show] { m_dlg.Controls().Show(id, show); });
}

void CMainWindowSeam::EnableControl(int id, bool enable)
{
    m_invoker.Post([this, id, enable] { m_dlg.Controls().Enable(id, enable); });
}

void CMainWindowSeam::DisableAllButtons()
{
    m_invoker.Post([this] { m_dlg.Controls().DisableAllButtons(); });
}

void CMainWindowSeam::SetControlText(int id, const std::string& text)
{
    m_invoker.Post([this, id, text] { m_dlg.Controls().SetText(id, text); });
}

void CMainWindowSeam::OpenUrl(const std::string& url)
{
    m_invoker.Post([url] {
        if (!QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(url))))
            BX_LOG(LEVEL_ERR, "cannot open %s", url.c_str());
    });
}

void CMainWindowSeam::SetVolumeLabels(const std::string& plus, const std::string& minus)
{
    m_invoker.Post([this, plus, minus] { m_dlg.Controls().SetVolumeLabels(plus, minus); });
}

void CMainWindowSeam::ShowProgress(bool show)
{
    m_invoker.Post([this, show] { m_dlg.Controls().ShowProgress(show); });
}

void CMainWindowSeam::SetWaitCursor(bool wait)
{
    m_invoker.Post([wait] {
        if (wait)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (QApplication::overrideCursor() != nullptr)
            QApplication::restoreOverrideCursor();
    });
}

// --- timers and messages ---------------------------------------------------------------

// Timer calls keep their order whatever thread makes them: each call takes
// the next number for its id; a call on the UI thread acts at once, one from
// another thread is queued and acts only if no later call for that id has
// come first. So a start queued by a worker never revives a timer the UI
// thread killed after it, and a kill on the UI thread never runs ahead of a
// start it made itself.
void CMainWindowSeam::StartTimer(int id, int milliseconds)
{
    const std::uint64_t call = NextTimerCall(id);
    if (m_invoker.OnUiThread()) {
        m_dlg.Timers().Start(id, milliseconds);
        return;
    }
    m_invoker.Post([this, id, milliseconds, call] {
        if (LatestTimerCall(id, call))
            m_dlg.Timers().Start(id, milliseconds);
    });
}

void CMainWindowSeam::KillTimer(int id)
{
    const std::uint64_t call = NextTimerCall(id);
    if (m_invoker.OnUiThread()) {
        m_dlg.Timers().Kill(id);
        return;
    }
    m_invoker.Post([this, id, call] {
        if (LatestTimerCall(id, call))
            m_dlg.Timers().Kill(id);
    });
}

std::uint64_t CMainWindowSeam::NextTimerCall(int id)
{
    std::lock_guard lock(m_timerMutex);
    return ++m_timerCalls[id];
}

bool CMainWindowSeam::LatestTimerCall(int id, std::uint64_t call)
{
    std::lock_guard lock(m_timerMutex);
    return m_timerCalls[id] == call;
}

void CMainWindowSeam::Post(Target target, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    m_invoker.Post([this, target, message, wParam, lParam] {
        m_dlg.Messages().Handle(target, message, wParam, lParam);
    });
}

std::intptr_t CMainWindowSeam::Send(Target target, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    std::intptr_t result = 0;
    if (!m_invoker.Call([&] { result = m_dlg.Messages().Handle(target, message, wParam, lParam); }))
        BX_LOG(LEVEL_ERR, "message %u was not handled in time", message);
    return result;
}

bool CMainWindowSeam::IsOpen(Target target)
{
    return m_dlg.Messages().IsOpen(target);
}

// --- modal requests --------------------------------------------------------------------

bool CMainWindowSeam::ShowPinDialog(PinMode mode)
{
    bool confirmed = false;
    if (m_dlg.Dialogs().Refused("PIN dialog"))
        return false;
    // A PIN dialog waits for the user: no start bound beyond the default.
    m_invoker.Call([&] { confirmed = m_dlg.Dialogs().RunPin(mode); });
    return confirmed;
}

void CMainWindowSeam::CancelPinDialog()
{
    m_invoker.Post([this] { m_dlg.Dialogs().CancelPin(); });
}

void CMainWindowSeam::CancelOpenDialog()
{
    m_invoker.Post([this] {
        m_dlg.Dialogs().CloseEngineBoxes();
        m_dlg.Dialogs().CancelOpen();
    });
}

int CMainWindowSeam::ShowUserMsg(const UserMsg& msg)
{
    int result = 2;
    if (m_dlg.Dialogs().Refused("notice", msg.text))
        return result;
    m_invoker.Call([&] { result = m_dlg.Dialogs().RunUserMsg(msg); });
    return result;
}

void CMainWindowSeam::MessageBox(const std::string& text, Icon icon)
{
    if (m_dlg.Dialogs().Refused("message box", text))
        return;
    // Counted from the request on, so a cancel sent while the request still
    // waits for the UI thread is repeated by the device watch until it is gone.
    ++m_boxesOpen;
    m_invoker.Call([&] { m_dlg.Dialogs().ShowBox(text, icon); });
    --m_boxesOpen;
}

// --- sound and PC voice: they run on the calling thread ----------------------------------

void CMainWindowSeam::PlayMessageSound() { m_dlg.PlayMessageSound(); }
void CMainWindowSeam::StartPcVoice() { m_dlg.PcVoice(true); }
void CMainWindowSeam::StopPcVoice() { m_dlg.PcVoice(false); }
bool CMainWindowSeam::PcVoiceRunning() { return m_dlg.PcVoiceRunning(); }

// --- views ---------------------------------------------------------------------------------

void CMainWindowSeam::CloseActiveView()
{
    m_invoker.Post([this] { m_dlg.ActivateView(0, 0); });
}

void CMainWindowSeam::ResetSmsView()
{
    m_invoker.Post([this] {
        if (CSmsView* sms = m_dlg.SmsView())
            sms->Reset(CSmsView::kResetLinkRestart);
    });
}

bool CMainWindowSeam::MinimisedToTray() { return m_dlg.MinimisedToTray(); }

void CMainWindowSeam::KeypadKey(std::uint8_t key)
{
    m_invoker.Post([this, key] {
        if (CVcallView* view = m_dlg.VoiceView())
            view->ApplyKey(key);
    });
}

bool CMainWindowSeam::PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    return m_invoker.PumpUntil(condition, timeout);
}

}  // namespace brivex
