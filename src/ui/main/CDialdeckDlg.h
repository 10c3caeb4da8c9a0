#pragma once

#include "modem/CWindowSeam.h"
#include "store/CKeptMessages.h"
#include "ui/main/CUiInvoker.h"

#include <QPixmap>
#include <QPoint>
#include <QRegion>
#include <QWidget>

#include <atomic>
#include <memory>

class QEventLoop;

namespace brivex {

class CConnectionThread;
class CDaoPbookDb;
class CDaoSmsDb;
class CDaoVcallDb;
class CDebugViewsWnd;
class CDeviceWatch;
class CEngine;
class CMainButtons;
class CMainControls;
class CMainDialogs;
class CMainMessages;
class CMainTimers;
class CMainWindowSeam;
class CMessageSound;
class CPcVoiceControl;
class CPcVoiceFactory;
class CQtAudioBackend;
class CSmsView;
class CVcallView;
class CSystemTray;
class CTimerTable;
class CViewSwitch;

// The program's only top-level window: a frameless skinned window with the
// modem's indicators, three status lines and the buttons. It owns the
// long-lived objects (the engine with its worker and ports, the hidden SMS
// view, the connection thread, the device watch) and implements the engine's
// seam through CMainWindowSeam. It is run modally by the application object.
class CDialdeckDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Brivex USB Modem";
    static constexpr int kWidth = 187;
    static constexpr int kHeight = 324;
    static constexpr int kSkinBitmap = 129;
    // RunModal's results.
    static constexpr int kResultHalted = 1;  // the modem was removed for good
    static constexpr int kResultExit = 2;    // the exit path

    CDialdeckDlg(CDaoSmsDb& sms, CDaoPbookDb& pbook, CDaoVcallDb& vcall, QWidget* parent = nullptr);
    ~CDialdeckDlg() override;

    // Shows the window, runs its initialisation and returns when it ended.
    int RunModal();
    // Message 1536: to the foreground and out of the tray.
    void BringToFront();
    // The exit path, for the application object (session end, signals).
    void RequestExit() { TakeExitPath(); }
    CEngine& Engine() { return *m_engine; }

    // --- the window's parts, for each other (UI thread) ---
    CWindowSeam& Seam();
    CMainControls& Controls() { return *m_controls; }
    CTimerTable& Timers() { return *m_timers; }
    CMainMessages& Messages() { return *m_messages; }
    CMainDialogs& Dialogs() { return *m_dialogs; }
    CSmsView* SmsView() { return m_smsView.get(); }
    // The keypad view of voice calls (view 1), or null before initialisation.
    CVcallView* VoiceView() { return m_voiceView; }
    CConnectionThread* Connection() { return m_connection.get(); }
    CDeviceWatch* Watch() { return m_watch.get(); }
    CDaoPbookDb& Pbook() { return m_pbook; }
    CDaoVcallDb& Vcall() { return m_vcall; }
    // The received messages kept in the store file.
    CKeptMessages& Kept() { return m_kept; }

    bool ActivateView(int view, int argument);
    bool VoiceViewHoldsNumber();
    // The keypad's empty SEND; false when the call history cannot open yet.
    bool RequestHistory();
    // The phonebook button and the tray's "Phonebook": the phonebook window
    // on the tab last used; false when the phonebooks are not read yet.
    bool OpenPhonebook();
    void TakeExitPath();
    // Timer 112: the modem did not come back.
    void EndAfterRemoval();
    void MinimiseToTray();
    void RestoreFromTray();
    bool MinimisedToTray() const { return m_minimisedToTray.load(); }
    bool Ended() const { return m_ended; }
    // A command of the tray icon's menu (Restore, Phonebook, Exit).
    void OnTrayCommand(int command);
    // The exit path has begun (or the window has ended).
    bool Exiting() const { return m_exiting || m_ended; }
    // The debug log window (Ctrl+Shift+D).
    void ShowDebugLog();

    // Called on engine threads.
    void PlayMessageSound();
    void PcVoice(bool start);
    bool PcVoiceRunning();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildSkin();
    void Initialise();
    void StartThreads();
    // Steps 2 to 4 of the exit path; they do nothing once done.
    void StopThreads();
    void End(int result);
    void CloseModalDialogs();
    // True while a dialog's own loop runs above the window's loop.
    bool InsideNestedLoop() const;
    // Closes the dialogs and asks for the exit again; false when it went on too long.
    bool DeferExit();
    void AddTrayIcon();
    void RemoveTrayIcon();
    QPixmap LoadPicture(const char* file) const;

    CDaoSmsDb& m_sms;
    CDaoPbookDb& m_pbook;
    CDaoVcallDb& m_vcall;
    CKeptMessages m_kept;

    CUiInvoker m_invoker;
    std::unique_ptr<CMainWindowSeam> m_seam;
    std::unique_ptr<CEngine> m_engine;
    std::unique_ptr<CQtAudioBackend> m_audio;
    std::unique_ptr<CPcVoiceFactory> m_voiceFactory;
    std::unique_ptr<CPcVoiceControl> m_pcVoice;
    std::unique_ptr<CMessageSound> m_messageSound;
    CMainControls* m_controls = nullptr;
    CTimerTable* m_timers = nullptr;
    CMainButtons* m_buttons = nullptr;
    std::unique_ptr<CMainTimers> m_timerHandlers;
    std::unique_ptr<CMainMessages> m_messages;
    std::unique_ptr<CMainDialogs> m_dialogs;
    std::unique_ptr<CViewSwitch> m_views;
    std::unique_ptr<CSmsView> m_smsView;
    CVcallView* m_voiceView = nullptr;  // a child of the view area
    std::unique_ptr<CConnectionThread> m_connection;
    std::unique_ptr<CConnectionThread> m_idleConnection;  // failed to start; the watch still points at it
    std::unique_ptr<CDeviceWatch> m_watch;
    CSystemTray* m_tray = nullptr;
    CDebugViewsWnd* m_debugWindow = nullptr;

    QPixmap m_skin;
    QPixmap m_logo;
    QPixmap m_picture;
    bool m_dragging = false;
    QPoint m_dragOffset;
    std::atomic<bool> m_minimisedToTray{false};
    bool m_threadsStopped = false;
    bool m_exiting = false;
    bool m_ended = false;
    int m_result = 0;
    int m_loopLevel = 1;
    int m_exitDeferrals = 0;
    QEventLoop* m_loop = nullptr;
};

}  // namespace brivex
