#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brivex {

// One change the main window makes to an indicator control.
struct IndicatorChange {
    int control;   // dialog id of the control
    int bitmap;    // bitmap id to show; -1: keep the image
    bool visible;
    bool operator==(const IndicatorChange&) const = default;
};

// What decides whether a status-line code may be shown on status line 1.
struct StatusContext {
    std::uint16_t callStateWord = 0xFFF0;  // 3: an outgoing call owns the line
    bool missedCallShown = false;          // a "Missed call" notice is on the line
    bool voiceViewHoldsNumber = false;
    std::uint8_t lastCallState = 0;        // above 130: a call is being set up or up
    bool lineEmpty = false;
};

// The main window's indicator rules as plain logic: an indicator id and its
// value byte in, the image and visibility changes of the controls out. It
// remembers what each indicator last showed, so an unchanged value costs
// nothing, and keeps the little state machines behind the roaming blink, the
// battery blink and the signal averaging. Not thread-safe: the main window
// calls it under its own lock.
class CIndicatorBoard {
public:
    // Indicator ids (the value's meaning depends on the id).
    static constexpr int kStatusCode = 1;
    static constexpr int kEvdoSignal = 3;
    static constexpr int kVolume = 4;
    static constexpr int kDataRateEvdo = 5;
    static constexpr int kDataRate1x = 6;
    static constexpr int kBattery = 1040;
    static constexpr int kSignal = 1041;
    static constexpr int kService = 1042;
    static constexpr int kSms = 1043;
    static constexpr int kCall = 1044;
    static constexpr int kConnectLamp = 1045;
    static constexpr int kNetworkLamp = 1046;
    static constexpr int kRoaming = 1117;
    static constexpr int kDiversity = 1121;
    static constexpr int kCharge = 1128;
    // The control both data-rate scales draw into.
    static constexpr int kDataRateBar = 1123;

    static constexpr std::uint8_t kRedraw = 255;
    static constexpr std::uint8_t kNoSignalValue = 99;
    static constexpr std::uint8_t kBeepServiceBit = 0x20;

    CIndicatorBoard();

    // SetIndicator: the changes one value makes.
    std::vector<IndicatorChange> Set(int id, std::uint8_t value);
    // The long status layout's signal (id 1041 or 3) in dBm.
    std::vector<IndicatorChange> SetLongSignal(int id, std::int32_t dbm);

    // The value an indicator was last given (0 when none), and forgetting it
    // so the next value redraws.
    std::uint8_t Last(int id) const;
    void Forget(int id);

    // Status line 1 for a status-line code: the text to show, or nothing
    // when the code is ignored.
    std::optional<std::string> StatusLineText(std::uint8_t code, const StatusContext& ctx);

    // True once after a battery blink asked for a beep.
    bool TakeBeep();
    // Where the beep rule reads the worker's service-mode byte (bit 5 allows
    // the beep); without a source no beep is asked for.
    void SetServiceModeSource(std::function<std::uint8_t()> source);
    // The service bitmap variant (0, 1 or 2); the program always uses 0.
    void SetServiceVariant(std::uint8_t variant);

    // The battery state byte: level (high nibble), hidden phase (bit 3),
    // blink count (low 3 bits).
    std::uint8_t BatteryState() const;

    // The tooltip of the data-rate bar for the connection state byte and the
    // data-rate kind; empty when no connection is monitored.
    static std::string DataRateTooltip(std::uint8_t connectionState, std::uint8_t dataRateKind);

private:
    struct ControlState {
        int bitmap = -1;
        bool visible = false;
        bool known = true;  // false after a forget: the next change is drawn
    };
    struct SignalHistory {
        std::array<std::uint8_t, 10> samples{};
        bool filled = false;
        int level = 0;  // 0 none, 1..5
    };
    using Changes = std::vector<IndicatorChange>;

    // Records the control's new look; a change only when it differs (or is forced).
    void Draw(Changes& out, int control, int bitmap, bool visible, bool force = false);
    void Show(Changes& out, int control, bool visible);
    void Image(Changes& out, int control, int bitmap);
    bool Unchanged(int id, std::uint8_t value) const;

    // A value of an indicator and the picture it shows (kKeep: only show or hide).
    struct Picture {
        std::uint8_t value;
        int bitmap;
        bool visible;
    };
    Changes SetPicture(int id, std::uint8_t value, std::span<const Picture> pictures);
    Changes SetService(std::uint8_t value);
    Changes SetSms(std::uint8_t value);
    Changes SetCall(std::uint8_t value);
    Changes SetLamp(int id, std::uint8_t value);
    Changes SetRoaming(std::uint8_t value);
    Changes SetDiversity(std::uint8_t value);
    Changes SetCharge(std::uint8_t value);
    Changes SetDataRate(int id, std::uint8_t value);
    Changes SetBattery(std::uint8_t value);
    Changes RepeatBattery();
    Changes SetSignal(int id, std::uint8_t value);
    Changes DrawSignalLevel(int id, int level, bool force);

    bool BatteryMayShow() const;
    SignalHistory& History(int id);

    std::map<int, std::uint8_t> m_last;
    std::map<int, ControlState> m_controls;
    SignalHistory m_history1x;
    SignalHistory m_historyEvdo;
    std::uint8_t m_battery;
    std::uint8_t m_serviceVariant = 0;
    bool m_beep = false;
    std::function<std::uint8_t()> m_serviceMode;
    std::optional<std::uint8_t> m_statusCode;
};

}  // namespace brivex
