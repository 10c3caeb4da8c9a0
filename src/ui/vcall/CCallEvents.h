#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace brivex {

class CWindowSeam;
class CDaoPbookDb;
class CDaoVcallDb;
struct CEngineState;

// The main window's call events the keypad view handles: message 1529 with
// wParam 4 (the in-call display, or the call-history row when a call ended)
// and 13 (the missed caller's name), and the call timers 104 (one second
// more) and 1000 (the call started). Runs on the UI thread while the worker
// waits for the message.
class CCallEvents {
public:
    static constexpr std::uintptr_t kCallDisplay = 4;
    static constexpr std::uintptr_t kMissedName = 13;
    static constexpr std::intptr_t kDisplayOnly = 0xFFFF;
    // Calls to this service number are neither shown nor logged.
    static constexpr const char* kHiddenPrefix = "*228";

    // `weekdayName` gives the user's weekday name (0 = Monday) for the row's time.
    using WeekdayName = std::function<std::string(int weekday)>;

    CCallEvents(CWindowSeam& window, CEngineState& state, CDaoPbookDb& pbook, CDaoVcallDb& vcall,
                WeekdayName weekdayName = {});

    // Message 1529; other wParam values are not the keypad's and do nothing.
    void OnCallEvent(std::uintptr_t wParam, std::intptr_t lParam);
    void OnCallTimer();   // timer 104
    void OnCallStart();   // timer 1000

private:
    void Display();
    void LogCall(const std::string& name, int type);
    void ShowMissedName();
    // The phonebook name of the number (16 characters), else the network's caller text.
    std::string NameOf(const std::string& number);

    CWindowSeam& m_window;
    CEngineState& m_state;
    CDaoPbookDb& m_pbook;
    CDaoVcallDb& m_vcall;
    WeekdayName m_weekdayName;
};

}  // namespace brivex
