#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/KeptMessage.h"

namespace brivex {

class CEngine;

// The main window's handlers of the engine's messages and timers, kept in
// the engine so the Qt main window and the test fake run the same code. Each
// runs on the user-interface thread:
//   1529 wParam 10   OnPhonebookEvent(lParam)
//   1535             LookUpName(number)
//   1537             OnSmsPopup(slot, show)
//   timer 105        OnRetryTimer()
//   timer 113        OnExitTimer()   (then the window takes its exit path)
class CWindowHandlers {
public:
    static constexpr int kRetryTimer = 105;
    static constexpr int kExitTimer = 113;
    static constexpr const char* kRetryText = "Retry Open !!";

    explicit CWindowHandlers(CEngine& engine);

    // The phonebook read the worker asks for: lParam is the storage word
    // (0xFF01 card, any other value memory). Reads the phonebook into the
    // store once per run, then only sets the storage's ready mark.
    std::intptr_t OnPhonebookEvent(std::intptr_t lParam);

    // Replaces the number by the name the phonebook store holds for it, or
    // empties it when there is none.
    void LookUpName(std::string& number);

    // What became of a message the pop-up showed.
    enum class PopupOutcome {
        Ignored,   // a pop-up was open already
        Kept,      // newly stored; the slot was deleted
        KeptAgain, // stored before (shown again); the slot was deleted
        Unkept,    // nowhere to keep it or the store failed: the slot stays on the modem
    };

    // Keeps the message of a modem-memory slot (when the engine has a store
    // for kept messages), shows its pop-up (show blocks until the user
    // closed it), then, when the message is kept, deletes the slot from the
    // modem through the port hand-over; in any case it allows the next
    // pop-up. A message that could not be kept stays on the modem (the modem
    // has marked it read, so it does not pop up again) and is kept in memory
    // until a later pop-up of the run stores it and deletes its slot.
    // Does nothing while a pop-up is open.
    PopupOutcome OnSmsPopup(std::uint32_t slot, const std::function<void()>& show);

    // The automatic restart after a communication loss.
    void OnRetryTimer();
    // The end the user chose in the PIN dialog: the worker counts as halted.
    void OnExitTimer();

private:
    PopupOutcome KeepPopupMessage(std::uint32_t slot);
    // Stores the messages an earlier failure left behind and deletes their slots.
    void RetryUnkept();

    CEngine& m_engine;
    std::atomic<bool> m_popupOpen{false};
    std::vector<KeptMessage> m_unkept;  // UI thread only
};

}  // namespace brivex
