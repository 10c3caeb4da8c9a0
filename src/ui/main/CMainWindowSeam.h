#pragma once

#include "modem/CWindowSeam.h"

#include <array>
#include <atomic>
#include <map>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace brivex {

class CDialdeckDlg;
class CIndicatorBatch;
class CIndicatorBoard;
class CUiInvoker;

// The main window's side of the engine seam. Calls from the engine's
// threads are carried to the UI thread: changes of controls are queued (they
// keep their order), timer calls keep their order from any thread, messages
// sent and modal requests wait for the UI thread. The indicator rules and the three status texts are kept here
// under one lock, so the worker reads what it last wrote without a round trip
// to the UI thread.
class CMainWindowSeam : public CWindowSeam {
public:
    CMainWindowSeam(CDialdeckDlg& dlg, CUiInvoker& invoker);
    ~CMainWindowSeam() override;

    void SetIndicator(int id, std::uint8_t value) override;
    void SetLongSignal(int id, std::int32_t dbm) override;
    std::uint8_t LastIndicator(int id) override;
    void ForgetIndicator(int id) override;
    void SetStatusText(int line, const std::string& text) override;
    std::string StatusText(int line) override;
    void EnableButtons(Buttons group, bool enable) override;
    void ShowControl(int id, bool show) override;
    void EnableControl(int id, bool enable) override;
    void SetControlText(int id, const std::string& text) override;
    void OpenUrl(const std::string& url) override;
    void SetVolumeLabels(const std::string& plus, const std::string& minus) override;
    void ShowProgress(bool show) override;
    void SetWaitCursor(bool wait) override;
    void StartTimer(int id, int milliseconds) override;
    void KillTimer(int id) override;
    void Post(Target target, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    std::intptr_t Send(Target target, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    bool IsOpen(Target target) override;
    bool ShowPinDialog(PinMode mode) override;
    void CancelPinDialog() override;
    int ShowUserMsg(const UserMsg& msg) override;
    void MessageBox(const std::string& text, Icon icon) override;
    int MessageBoxesOpen() override { return m_boxesOpen.load(); }
    void PlayMessageSound() override;
    void StartPcVoice() override;
    void StopPcVoice() override;
    bool PcVoiceRunning() override;
    void CloseActiveView() override;
    void ResetSmsView() override;
    bool MinimisedToTray() override;
    void CancelOpenDialog() override;
    void DisableAllButtons() override;
    void KeypadKey(std::uint8_t key) override;
    bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) override;

    // The status-line text as the control shows it now (the UI thread keeps
    // it current when a notification line clears itself).
    void NoteStatusCleared(int line);
    // Where the battery's beep rule reads the worker's service-mode byte.
    void SetServiceModeSource(std::function<std::uint8_t()> source);
    // Whether status line 1 shows a missed-call notice.
    bool MissedCallShown();

private:
    void ApplyStatusCode(std::uint8_t code);
    void SetStatusLocked(int line, const std::string& text);
    // Hands the gathered indicator and status-line changes to the UI thread
    // when `needed`, and draws them there.
    void HandOff(bool needed);
    void DrawBatch();
    // The number of a timer call, and whether no later call for its id came.
    std::uint64_t NextTimerCall(int id);
    bool LatestTimerCall(int id, std::uint64_t call);

    CDialdeckDlg& m_dlg;
    CUiInvoker& m_invoker;
    std::mutex m_mutex;  // the board and the texts; posts made under it keep their order
    std::unique_ptr<CIndicatorBoard> m_board;
    std::array<std::string, 4> m_status;  // [1..3]
    std::unique_ptr<CIndicatorBatch> m_batch;
    std::mutex m_timerMutex;
    std::map<int, std::uint64_t> m_timerCalls;  // the last call's number per timer id
    std::atomic<int> m_boxesOpen{0};
};

}  // namespace brivex
