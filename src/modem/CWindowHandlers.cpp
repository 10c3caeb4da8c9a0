/*
 * Runs the main window's handlers for the engine's phonebook, name-lookup, SMS pop-up and timer
 * events, reaching modem operations, shared engine state and the stores through the CEngine
 * reference. The phonebook handler asks the modem for a read only until one succeeds; after that
 * it only ORs a storage mark into the shared message flags. The pop-up handler puts each shown
 * message in the kept-message store before its modem slot is deleted. It holds messages the store
 * refused in m_unkept, so a later pop-up retries them first. The timer handlers kill their
 * one-shot timer, then reset state for a restart or mark the worker halted.
 */
#include "modem/CWindowHandlers.h"

#include "modem/CEngine.h"
#include "modem/CWindowSeam.h"
#include "modem/DiagCommands.h"
#include "modem/WorkerCommands.h"
#include "app/CDebugViews.h"
#include "store/CDaoPbookDb.h"
#include "store/CKeptMessages.h"

#include <mutex>

namespace brivex {

namespace {

constexpr std::intptr_t kCardStorageWord = 0xFF01;
constexpr std::uint8_t kMarkMemoryReady = 0x04;
constexpr std::uint8_t kMarkCardReady = 0x08;

}  // namespace

CWindowHandlers::CWindowHandlers(CEngine& engine) : m_engine(engine) {}

std::intptr_t CWindowHandlers::OnPhonebookEvent(std::intptr_t lParam)
{
    CEngineState& state = m_engine.State();
    // The card's word sets bit 2, any other word bit 3; the phonebook view
    // opens once both marks are set.
    const std::uint8_t mark = lParam == kCardStorageWord ? kMarkMemoryReady : kMarkCardReady;
    // Once the phonebook is loaded, later events skip the modem and return 0.
    if (state.phonebookLoaded.load()) {
        state.messageFlags.fetch_or(mark);
        return 0;
    }
    const std::uint16_t result = m_engine.Ops().DmSub(DM_PBOOK_READ, static_cast<std::uintptr_t>(lParam), true);
    // Only a result equal to the command code counts as a loaded phonebook. Any other value goes
    // back to the sender unchanged and leaves phonebookLoaded false, so the next event reads
    // again.
    if (result == DM_PBOOK_READ) {
        state.phonebookLoaded = true;
        state.messageFlags.fetch_or(mark);
    }
    return result;
}

void CWindowHandlers::LookUpName(std::string& number)
{
    CDaoPbookDb* store = m_engine.PhonebookStore();
    std::optional<std::string> name;
    if (store != nullptr)
        name = store->LookUpName(number);
    // A missing store and an unknown number both leave the string empty, which is how the sender
    // of 1535 sees that there is no name.
    number = name.value_or(std::string());
}

CWindowHandlers::PopupOutcome CWindowHandlers::OnSmsPopup(std::uint32_t slot, const std::function<void()>& show)
{
    // exchange returns the previous flag, so a call made while a pop-up is up returns Ignored
    // without touching m_unkept or the slot.
    if (m_popupOpen.exchange(true))
        return PopupOutcome::Ignored;
    // Older failures are retried before this slot is kept, so a store that has recovered takes
    // them too.
    RetryUnkept();
    // Kept before it shows, so a crash while the pop-up is up loses nothing.
    const PopupOutcome outcome = KeepPopupMessage(slot);
    if (show)
        show();
    // The delete goes through the port hand-over like every other operation of this thread.
    if (outcome != PopupOutcome::Unkept)
        m_engine.Ops().DeletePopupSlot(slot);
    else
        m_engine.State().popupRaised = false;  // the delete would have allowed the next pop-up
    m_popupOpen = false;
    return outcome;
}

CWindowHandlers::PopupOutcome CWindowHandlers::KeepPopupMessage(std::uint32_t slot)
{
    CKeptMessages* kept = m_engine.KeptMessages();
    if (kept == nullptr) {
        BX_LOG(LEVEL_SMS, "pop-up slot %u: no store for kept messages, the slot stays", static_cast<unsigned>(slot));
        return PopupOutcome::Unkept;
    }
    KeptMessage message;
    message.storage = SMS_STORAGE_MEMORY;
    message.slot = slot;
    {
        CEngineState& state = m_engine.State();
        // The number, time and text are copied together under the state mutex, so the kept message
        // holds one consistent set.
        std::lock_guard lock(state.mutex);
        message.number = state.popupNumber;
        message.modemTime = state.popupTime;
        message.text = state.popupText;
    }
    switch (kept->Keep(message)) {
    case CKeptMessages::KeepResult::Stored:
        return PopupOutcome::Kept;
    case CKeptMessages::KeepResult::AlreadyKept:
        return PopupOutcome::KeptAgain;
    case CKeptMessages::KeepResult::Failed:
        break;
    }
    BX_LOG(LEVEL_ERR, "pop-up slot %u: the message was not kept, it stays on the modem", static_cast<unsigned>(slot));
    // At most one waiting message per slot: the modem does not reuse a slot it still holds.
    std::erase_if(m_unkept, [slot](const KeptMessage& m) { return m.slot == slot; });
    m_unkept.push_back(message);
    return PopupOutcome::Unkept;
}

void CWindowHandlers::RetryUnkept()
{
    CKeptMessages* kept = m_engine.KeptMessages();
    if (kept == nullptr || m_unkept.empty())
        return;
    // Swapping empties m_unkept first, so messages that fail again are pushed back while the loop
    // walks the copy. For example, with three waiting and one failing, m_unkept ends holding that
    // one and two slots are deleted.
    std::vector<KeptMessage> waiting;
    waiting.swap(m_unkept);
    for (const KeptMessage& message : waiting) {
        // AlreadyKept counts as success here, since the message is in the store either way.
        if (kept->Keep(message) == CKeptMessages::KeepResult::Failed) {
            m_unkept.push_back(message);
            continue;
        }
        BX_LOG(LEVEL_SMS, "pop-up slot %u: kept at last, the slot is deleted", static_cast<unsigned>(message.slot));
        m_engine.Ops().DeletePopupSlot(message.slot);
    }
}

void CWindowHandlers::OnRetryTimer()
{
    CWindowSeam& window = m_engine.Window();
    window.KillTimer(kRetryTimer);
    window.SetStatusText(1, kRetryText);
    m_engine.State().retryCount.fetch_add(1);
    // Clearing the flag makes the first phonebook event after the restart read from the modem
    // again.
    m_engine.State().phonebookLoaded = false;
    m_engine.Control().UserDmRestart();
}

void CWindowHandlers::OnExitTimer()
{
    m_engine.Window().KillTimer(kExitTimer);
    // Marking the worker halted is all this handler does before the window's exit path runs.
    m_engine.State().currentCommand = DM_HALTED;
}

}  // namespace brivex
