#pragma once

#include "modem/CWindowSeam.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <QPointer>

class QDialog;

namespace brivex {

class CConfigView;
class CDialdeckDlg;
class CPhoneBookView;

// The modal dialogs the main window opens for itself and for the engine:
// the PIN dialog, the message notice, message boxes, the recharge dialog and
// the new-message pop-up, and closing an open one from outside. UI thread
// only, except Closing. Once the exit path has begun, no dialog opens any
// more: each request returns at once with its cancel answer, so no thread the
// exit path waits for is left waiting for a dialog.
class CMainDialogs {
public:
    explicit CMainDialogs(CDialdeckDlg& dlg);

    void BeginClosing() { m_closing = true; }
    // Asked from engine threads before they queue a dialog request.
    bool Closing() const { return m_closing.load(); }
    // True (and logged) when the window is closing and the dialog is not shown.
    bool Refused(const char* what, const std::string& text = {}) const;

    bool RunPin(CWindowSeam::PinMode mode);
    void CancelPin();
    // Closes the dialog named by the open-dialog window as cancelled.
    void CancelOpen();
    // Closes the message boxes engine threads wait on as if OK was pressed.
    void CloseEngineBoxes();
    int RunUserMsg(const CWindowSeam::UserMsg& msg);
    // The window's information notice: OK only, 3-second countdown, left-aligned.
    void Notice(const std::string& text);
    // A message box an engine thread asked for (through the seam).
    void ShowBox(const std::string& text, CWindowSeam::Icon icon);
    void RunRecharge();
    // The settings window on a page (0: its first page; 9: the traffic page).
    void RunSettings(int page);
    // The phonebook window on a tab (1: the phonebook, 3: the call history,
    // 4: the kept messages); the tab it closes on is remembered.
    void RunPhonebook(int tab);
    // The tab the phonebook window showed when it last closed (the phonebook at first).
    int LastPhonebookTab() const { return m_lastPhonebookTab; }
    // A new message was kept: the Messages tab (and the phonebook button) is
    // marked until the user looks at that tab.
    void NoteNewMessage();
    bool MessagesMarked() const { return m_messagesMarked; }
    CPhoneBookView* OpenPhonebook() const { return m_phonebook; }
    // The settings window while it is open (notification 1527 goes there), or null.
    // Asked from the worker and the connection thread too.
    CConfigView* OpenSettings() const { return m_settings.load(); }
    // Shows the kept pop-up text until the user closes it.
    void RunSmsPopup();

private:
    // Clears the open-dialog state a closed dialog of that kind left behind.
    void ForgetClosed(std::uint8_t kind);

    CDialdeckDlg& m_dlg;
    void SetMessagesMarked(bool marked);

    // The engine's message boxes open now, innermost last.
    std::vector<QPointer<QDialog>> m_boxes;
    std::atomic<CConfigView*> m_settings{nullptr};
    CPhoneBookView* m_phonebook = nullptr;
    int m_lastPhonebookTab = 1;
    bool m_messagesMarked = false;
    std::atomic<bool> m_closing{false};
};

}  // namespace brivex
