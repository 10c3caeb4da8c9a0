/*
 * Gives a CWindowSeam with every member defined, so an engine can be built and run without a
 * display. Members returning void drop their arguments, and queries report nothing stored or open:
 * zero, empty text or false. PumpUntil is the one member with real work, blocking the caller until
 * a condition holds or its time runs out.
 */
#pragma once

#include "modem/CWindowSeam.h"

#include <chrono>
#include <thread>

namespace brivex {

// A main window for headless measurements: it shows nothing, answers every
// dialog with its default, and waits by polling. Benchmarks derive from it and
// override only what they observe.
class CSilentWindow : public CWindowSeam {
public:
    void SetIndicator(int, std::uint8_t) override {}
    void SetLongSignal(int, std::int32_t) override {}
    std::uint8_t LastIndicator(int) override { return 0; }
    void ForgetIndicator(int) override {}
    void SetStatusText(int, const std::string&) override {}
    std::string StatusText(int) override { return {}; }
    void EnableButtons(Buttons, bool) override {}
    void ShowControl(int, bool) override {}
    void EnableControl(int, bool) override {}
    void SetControlText(int, const std::string&) override {}
    void OpenUrl(const std::string&) override {}
    void SetVolumeLabels(const std::string&, const std::string&) override {}
    void ShowProgress(bool) override {}
    void SetWaitCursor(bool) override {}
    void StartTimer(int, int) override {}
    void KillTimer(int) override {}
    void Post(Target, unsigned, std::uintptr_t, std::intptr_t) override {}
    std::intptr_t Send(Target, unsigned, std::uintptr_t, std::intptr_t) override { return 0; }
    bool IsOpen(Target) override { return false; }
    bool ShowPinDialog(PinMode) override { return false; }
    void CancelPinDialog() override {}
    // Returns 1 for any message, whatever it asks; a derived benchmark overrides this when it
    // needs another answer.
    int ShowUserMsg(const UserMsg&) override { return 1; }
    void MessageBox(const std::string&, Icon) override {}
    int MessageBoxesOpen() override { return 0; }
    void PlayMessageSound() override {}
    void StartPcVoice() override {}
    void StopPcVoice() override {}
    bool PcVoiceRunning() override { return false; }
    void CloseActiveView() override {}
    void ResetSmsView() override {}
    bool MinimisedToTray() override { return false; }
    void CancelOpenDialog() override {}
    void DisableAllButtons() override {}
    void KeypadKey(std::uint8_t) override {}
    // The condition is tested before the first sleep, so one already true returns true at once and
    // a zero timeout gives a single check. Between checks it sleeps 2 ms and handles no events, so
    // only another thread or the passing of time can change the result; a failed check after the
    // deadline returns false.
    bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) override
    {
        // steady_clock keeps the deadline unaffected by changes to the wall clock.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

}  // namespace brivex
