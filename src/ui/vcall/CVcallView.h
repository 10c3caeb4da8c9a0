#pragma once

#include "ui/vcall/CCallEvents.h"
#include "ui/vcall/CKeypadController.h"

#include <QSize>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>

namespace brivex {

class CEngine;
class CDaoPbookDb;
class CDaoVcallDb;
class CHoverButton;

// The voice-call keypad (dialog 131): a child of the main window's view area
// that exists for the whole run, shown when a call is announced. It paints
// no background of its own; the window's skin shows between its buttons.
// The main window routes to it: message 1529 wParam 4 and 13, timers 104,
// 108 and 1000, and the keys the worker hands back (KeypadKey).
class CVcallView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kSize{160, 105};
    // Control ids.
    static constexpr int kSendButton = 1019, kClearButton = 1036, kEndButton = 1032;

    // `openHistory` posts message 1534 to the main window (the call history);
    // it answers false when the window cannot open it yet.
    CVcallView(CEngine& engine, CDaoPbookDb& pbook, CDaoVcallDb& vcall, std::function<bool()> openHistory,
               QWidget* parent = nullptr);

    void OnCallEvent(std::uintptr_t wParam, std::intptr_t lParam);
    void OnTimer104();
    void OnTimer108();
    void OnTimer1000();
    // A key the worker hands back (the modem took it, or the call was gone),
    // applied to the number when the keypad left it to the modem.
    void ApplyKey(std::uint8_t key);
    // Shown with the focus, hidden; the number survives both.
    void Activate();
    void Deactivate();
    // Read by the worker's status poll, so it never touches the number itself.
    bool HoldsNumber() const { return m_keypad.HoldsNumber(); }

    CHoverButton* Button(int id) const;
    CKeypadController& Keypad() { return m_keypad; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateButtons();
    void AddButton(int id, int bitmap, const char* tooltip, int x, int y, std::uint8_t key, bool toneKey);
    bool HandleKey(QKeyEvent* event);

    CEngine& m_engine;
    CKeypadController m_keypad;
    CCallEvents m_events;
    std::map<int, CHoverButton*> m_buttons;
};

}  // namespace brivex
