/*
 * Turns indicator reports, each an id and a byte value, into a list of changes for the main
 * window's controls: an image number and a visibility. Set sends each id to its handler. Most
 * handlers skip a value equal to the one remembered in m_last and map the rest through tables to
 * bitmaps. They then call Draw, which compares with the per-control state in m_controls and emits
 * a change only when something differs. The battery packs its level, blink phase and beep count
 * into one byte, and both signal ids keep ten-sample histories drawn into one control. Forget and
 * the redraw value clear the memory so the next report is drawn again.
 */
#include "ui/board/CIndicatorBoard.h"

#include <algorithm>
#include <numeric>

namespace brivex {

namespace {

// As a bitmap, kKeep means leave the control's image as it is; as a lookup result, it means the
// value has no image.
constexpr int kKeep = -1;

// Battery state byte.
constexpr std::uint8_t kBatteryHiddenPhase = 0x08;
// m_battery holds the level in the high nibble, the blink phase in bit 3 and the beep count in
// bits 0..2.
constexpr std::uint8_t kBatteryCountMask = 0x07;
// Level 7 means the battery is hidden; the constructor starts m_battery at 7 << 4 = 0x70.
constexpr std::uint8_t kBatteryHiddenLevel = 7;

// Signal levels: 0 none, 1..5 bars, for the 1x image set and the EV-DO one.
constexpr int kSignalImages1x[6] = {136, 179, 183, 181, 182, 180};
constexpr int kSignalImagesEvdo[6] = {220, 215, 216, 217, 218, 219};
// The long layout's "no value" shows its own EV-DO image.
constexpr int kLongNoValueEvdo = 214;
// Samples above 31 count as no signal.
constexpr std::uint8_t kSignalScaleTop = 31;

constexpr std::uint8_t kCallUp = 130;           // last call-state code above this: a call is up
constexpr std::uint16_t kOutgoingCallWord = 3;
constexpr std::uint8_t kConnectionMonitored = 2;
constexpr std::uint8_t kOneXDataRate = 2;

// How a control looks before the board has drawn it: the main window's
// initial layout. The first change is drawn regardless (see Draw).
bool InitiallyVisible(int control)
{
    switch (control) {
    case CIndicatorBoard::kSignal:
    case CIndicatorBoard::kService:
    case CIndicatorBoard::kConnectLamp:
    case CIndicatorBoard::kNetworkLamp:
    case CIndicatorBoard::kDataRateBar:
        return true;
    default:
        return false;
    }
}

// The control an indicator id draws into.
int ControlOf(int id)
{
    // Forget uses this so that forgetting the EV-DO signal or a data-rate id resets the control
    // those ids draw into.
    switch (id) {
    case CIndicatorBoard::kEvdoSignal: return CIndicatorBoard::kSignal;
    case CIndicatorBoard::kDataRateEvdo:
    case CIndicatorBoard::kDataRate1x: return CIndicatorBoard::kDataRateBar;
    default: return id;
    }
}

int BatteryImage(std::uint8_t level)
{
    static constexpr int kImages[7] = {135, 135, 175, 176, 177, 178, 245};
    // Callers hide the control instead of drawing a level of 7 or more, so kKeep is never drawn
    // from here.
    return level < 7 ? kImages[level] : kKeep;
}

// The average of the ten samples picks the number of bars.
int SignalLevel(int average)
{
    // Integer average: ten samples summing to 143 average 14, giving 2 bars. Any in-range sample
    // gives at least 1 bar; only out-of-scale values show 0.
    if (average < 12)
        return 1;
    if (average <= 15)
        return 2;
    if (average <= 20)
        return 3;
    if (average <= 24)
        return 4;
    return 5;
}

int LongSignalLevel(std::int32_t dbm)
{
    // For example, -100 dBm gives 1 bar, -80 gives 4 and -70 gives 5.
    if (dbm <= -102)
        return 0;
    if (dbm <= -96)
        return 1;
    if (dbm <= -90)
        return 2;
    if (dbm <= -84)
        return 3;
    if (dbm <= -77)
        return 4;
    return 5;
}

int SignalImage(int id, int level)
{
    // Level must be 0..5, which both level functions and the no-signal path keep.
    return id == CIndicatorBoard::kEvdoSignal ? kSignalImagesEvdo[level] : kSignalImages1x[level];
}

// The EV-DO data-rate scale (indicator 5), 0..13; 15 is handled by the caller.
int EvdoRateImage(std::uint8_t value)
{
    static constexpr int kImages[14] = {236, 235, 233, 234, 232, 237, 238, 239, 240, 241, 242, 243, 244, 242};
    // 128 is handled apart from the table and shows the same image as 0.
    if (value == 128)
        return 236;
    return value < 14 ? kImages[value] : kKeep;
}

int OneXRateImage(std::uint8_t value)
{
    static constexpr int kImages[5] = {236, 234, 238, 241, 244};
    return value < 5 ? kImages[value] : kKeep;
}

}  // namespace

CIndicatorBoard::CIndicatorBoard() : m_battery(kBatteryHiddenLevel << 4) {}

// --- drawing ---------------------------------------------------------------------

void CIndicatorBoard::Draw(Changes& out, int control, int bitmap, bool visible, bool force)
{
    // A control touched for the first time starts with kKeep, its initial-layout visibility and
    // known false, so its first Draw always emits.
    auto [it, added] = m_controls.try_emplace(control, ControlState{kKeep, InitiallyVisible(control), false});
    ControlState& c = it->second;
    // kKeep leaves the recorded bitmap in place for comparison, while the emitted change still
    // carries kKeep so the window keeps its image.
    const int shownBitmap = bitmap == kKeep ? c.bitmap : bitmap;
    // A change is skipped only if the control was drawn before, this is not forced, and both
    // bitmap and visibility match.
    if (c.known && !force && shownBitmap == c.bitmap && visible == c.visible)
        return;
    c = {shownBitmap, visible, true};
    out.push_back({control, bitmap, visible});
}

void CIndicatorBoard::Show(Changes& out, int control, bool visible)
{
    Draw(out, control, kKeep, visible);
}

void CIndicatorBoard::Image(Changes& out, int control, int bitmap)
{
    auto it = m_controls.find(control);
    // Image keeps the control's current visibility, or its initial-layout one before it was ever
    // drawn.
    const bool visible = it != m_controls.end() ? it->second.visible : InitiallyVisible(control);
    Draw(out, control, bitmap, visible);
}

bool CIndicatorBoard::Unchanged(int id, std::uint8_t value) const
{
    auto it = m_last.find(id);
    return it != m_last.end() && it->second == value;
}

// --- the indicators ------------------------------------------------------------------

std::vector<IndicatorChange> CIndicatorBoard::Set(int id, std::uint8_t value)
{
    switch (id) {
    case kService: return SetService(value);
    case kSms: return SetSms(value);
    case kCall: return SetCall(value);
    case kConnectLamp:
    case kNetworkLamp: return SetLamp(id, value);
    case kRoaming: return SetRoaming(value);
    case kDiversity: return SetDiversity(value);
    case kCharge: return SetCharge(value);
    case kDataRateEvdo:
    case kDataRate1x: return SetDataRate(id, value);
    case kBattery: return SetBattery(value);
    case kSignal:
    case kEvdoSignal: return SetSignal(id, value);
    case kVolume:
        m_last[id] = value;  // kept only: its control stays hidden
        return {};
    default:
        // The status-line code goes through StatusLineText, which needs its context.
        return {};
    }
}

CIndicatorBoard::Changes CIndicatorBoard::SetService(std::uint8_t value)
{
    Changes out;
    // Redraw replays the last service value. Erasing it from m_last and clearing known make Draw
    // emit; with no value yet, nothing is drawn.
    if (value == kRedraw) {
        auto it = m_last.find(kService);
        if (it == m_last.end())
            return out;
        const std::uint8_t last = it->second;
        m_last.erase(it);
        m_controls[kService].known = false;
        return SetService(last);
    }
    if (Unchanged(kService, value))
        return out;
    // m_serviceVariant picks the column and is kept in 0..2 by SetServiceVariant.
    static constexpr int kCdmaHybrid[3] = {137, 304, 303};
    static constexpr int kEvdoOnly[3] = {172, 302, 305};
    switch (value) {
    case 1: Draw(out, kService, kCdmaHybrid[m_serviceVariant], true); break;
    case 2: Draw(out, kService, 171, true); break;
    case 3: Show(out, kService, false); break;
    case 4: Draw(out, kService, kEvdoOnly[m_serviceVariant], true); break;
    // Unknown values are not remembered, so they never block a later valid value.
    default: return out;
    }
    m_last[kService] = value;
    return out;
}

CIndicatorBoard::Changes CIndicatorBoard::SetSms(std::uint8_t value)
{
    static constexpr Picture kPictures[] = {{0, kKeep, false}, {1, 139, true}, {2, 231, true}, {3, 230, true}};
    return SetPicture(kSms, value, kPictures);
}

// 0 and 1 only change the image: the connection thread and the worker show
// and hide the call mark with 128 and 129 (which blink it during a call).
CIndicatorBoard::Changes CIndicatorBoard::SetCall(std::uint8_t value)
{
    Changes out;
    if (Unchanged(kCall, value))
        return out;
    switch (value) {
    case 0: Image(out, kCall, 138); break;
    case 1: Image(out, kCall, 140); break;
    case 128: Show(out, kCall, true); break;
    case 129: Draw(out, kCall, 138, false); break;
    default: return out;
    }
    // Remembering 128 and 129 makes a repeated show or hide report do nothing.
    m_last[kCall] = value;
    return out;
}

CIndicatorBoard::Changes CIndicatorBoard::SetLamp(int id, std::uint8_t value)
{
    Changes out;
    if (Unchanged(id, value))
        return out;
    // Any non-zero value draws the "on" image.
    if (id == kConnectLamp)
        Image(out, id, value == 0 ? 141 : 142);
    else
        Image(out, id, value == 0 ? 144 : 143);
    m_last[id] = value;
    return out;
}

// 2 blinks: every repeated 2 turns the mark over.
CIndicatorBoard::Changes CIndicatorBoard::SetRoaming(std::uint8_t value)
{
    Changes out;
    // A repeated 2 toggles visibility without touching m_last: 2, 2, 2 shows, hides, shows.
    if (value == 2 && Unchanged(kRoaming, value)) {
        Show(out, kRoaming, !m_controls[kRoaming].visible);
        return out;
    }
    if (Unchanged(kRoaming, value))
        return out;
    // 0 and every value other than 1 or 2 hide the mark.
    Show(out, kRoaming, value == 1 || value == 2);
    m_last[kRoaming] = value;
    return out;
}

CIndicatorBoard::Changes CIndicatorBoard::SetDiversity(std::uint8_t value)
{
    static constexpr Picture kPictures[] = {{0, kKeep, false}, {1, 226, true}, {130, 312, true}};
    return SetPicture(kDiversity, value, kPictures);
}

// One value of an indicator drawn from its table; values not in the table
// are ignored and not remembered.
CIndicatorBoard::Changes CIndicatorBoard::SetPicture(int id, std::uint8_t value, std::span<const Picture> pictures)
{
    Changes out;
    if (Unchanged(id, value))
        return out;
    for (const Picture& picture : pictures) {
        if (picture.value != value)
            continue;
        if (picture.bitmap == kKeep)
            Show(out, id, picture.visible);
        else
            Draw(out, id, picture.bitmap, picture.visible);
        // Only a value found in the table is remembered; an unmatched one leaves the previous
        // value standing.
        m_last[id] = value;
        break;
    }
    return out;
}

// The charge mark takes the battery's place; bit 7 is the worker's
// weak-signal mark and only remembered.
CIndicatorBoard::Changes CIndicatorBoard::SetCharge(std::uint8_t value)
{
    Changes out;
    if (Unchanged(kCharge, value))
        return out;
    static constexpr int kImages[5] = {kKeep, 246, 255, 258, 257};
    // Bit 7 is masked off to pick the image, but the whole byte is remembered: 0x81 draws state 1,
    // and a later 0x01 passes the repeat check yet emits nothing new.
    const std::uint8_t state = value & 0x7F;
    // States 5..127 are ignored and not remembered.
    if (state > 4)
        return out;
    m_last[kCharge] = value;
    if (state == 0) {
        Show(out, kCharge, false);
        // The battery returns only if its own level, blink phase and the charge state allow it.
        if (BatteryMayShow())
            Show(out, kBattery, true);
        return out;
    }
    Draw(out, kCharge, kImages[state], true);
    Show(out, kBattery, false);
    return out;
}

CIndicatorBoard::Changes CIndicatorBoard::SetDataRate(int id, std::uint8_t value)
{
    Changes out;
    if (Unchanged(id, value))
        return out;
    int image = kKeep;
    if (id == kDataRate1x) {
        image = OneXRateImage(value);
    } else if (value == 15) {
        // 15 draws the full bar, unless 12 already shows it.
        if (Last(id) == 12)
            return out;
        image = 244;
    } else {
        image = EvdoRateImage(value);
    }
    // Values with no image are neither drawn nor remembered.
    if (image == kKeep)
        return out;
    // Both rate ids draw into the one data-rate bar.
    Image(out, kDataRateBar, image);
    m_last[id] = value;
    return out;
}

bool CIndicatorBoard::BatteryMayShow() const
{
    const std::uint8_t level = m_battery >> 4;
    // Hidden at level 7, during the blink's hidden phase, or while charge states 1..4 show in the
    // battery's place.
    if (level >= kBatteryHiddenLevel || (m_battery & kBatteryHiddenPhase) != 0)
        return false;
    const std::uint8_t charge = Last(kCharge) & 0x7F;
    return charge == 0 || charge > 4;
}

CIndicatorBoard::Changes CIndicatorBoard::SetBattery(std::uint8_t value)
{
    Changes out;
    // Values above 7 hide the battery without being remembered or changing m_battery.
    if (value > kBatteryHiddenLevel) {
        Show(out, kBattery, false);
        return out;
    }
    // The repeat check uses the packed level, not m_last, so a repeat steps the blink.
    if (value == (m_battery >> 4))
        return RepeatBattery();
    // A new level ends a blink and starts the beep count afresh.
    m_battery = static_cast<std::uint8_t>(value << 4);
    m_last[kBattery] = value;
    if (value == kBatteryHiddenLevel)
        Show(out, kBattery, false);
    else
        Draw(out, kBattery, BatteryImage(value), BatteryMayShow());
    return out;
}

// An empty battery reported again blinks, and every eighth repeat may beep;
// any other repeated level stays as it is shown.
CIndicatorBoard::Changes CIndicatorBoard::RepeatBattery()
{
    Changes out;
    const std::uint8_t level = m_battery >> 4;
    if (level == 0) {
        // The phase flips and the count steps on each repeat of level 0: 0x00, 0x09, 0x02, 0x0B
        // and so on, wrapping to count 0 on the eighth repeat.
        const std::uint8_t phase = (m_battery ^ kBatteryHiddenPhase) & kBatteryHiddenPhase;
        const std::uint8_t count = ((m_battery & kBatteryCountMask) + 1) & kBatteryCountMask;
        m_battery = static_cast<std::uint8_t>(phase | count);
        // The beep needs a service-mode source whose value has kBeepServiceBit; TakeBeep reads the
        // flag and clears it.
        if (count == 0 && m_serviceMode && (m_serviceMode() & kBeepServiceBit) != 0)
            m_beep = true;
    }
    if (level == kBatteryHiddenLevel)
        Show(out, kBattery, false);
    else
        Draw(out, kBattery, BatteryImage(level), BatteryMayShow());
    return out;
}

CIndicatorBoard::SignalHistory& CIndicatorBoard::History(int id)
{
    return id == kEvdoSignal ? m_historyEvdo : m_history1x;
}

CIndicatorBoard::Changes CIndicatorBoard::DrawSignalLevel(int id, int level, bool force)
{
    Changes out;
    // The level is kept so that a redraw can show it again.
    History(id).level = level;
    Draw(out, kSignal, SignalImage(id, level), true, force);
    return out;
}

// Samples of the 0..31 scale are averaged over the last ten; the first
// sample fills the whole history so one report shows at once.
CIndicatorBoard::Changes CIndicatorBoard::SetSignal(int id, std::uint8_t value)
{
    SignalHistory& history = History(id);
    if (value == kRedraw)
        return DrawSignalLevel(id, history.level, true);
    m_last[id] = value;
    if (value > kSignalScaleTop) {
        // After an out-of-scale sample such as 99, the next valid sample refills the whole
        // history.
        history.filled = false;
        return DrawSignalLevel(id, 0, false);
    }
    if (!history.filled) {
        // A first sample of 20 fills all ten slots and averages 20, so it shows 3 bars at once.
        history.samples.fill(value);
        history.filled = true;
    } else {
        // Shifting left drops the oldest sample before the newest goes to the end.
        std::copy(history.samples.begin() + 1, history.samples.end(), history.samples.begin());
        history.samples.back() = value;
    }
    const int sum = std::accumulate(history.samples.begin(), history.samples.end(), 0);
    return DrawSignalLevel(id, SignalLevel(sum / static_cast<int>(history.samples.size())), false);
}

std::vector<IndicatorChange> CIndicatorBoard::SetLongSignal(int id, std::int32_t dbm)
{
    if (id != kSignal && id != kEvdoSignal)
        return {};
    SignalHistory& history = History(id);
    // No value resets the history as an out-of-scale sample does, and the long layout has its own
    // EV-DO image.
    if (dbm == kNoSignalValue) {
        history.filled = false;
        history.level = 0;
        Changes out;
        Draw(out, kSignal, id == kEvdoSignal ? kLongNoValueEvdo : SignalImage(id, 0), true);
        return out;
    }
    // Readings of -19 dBm and above are dropped: nothing is drawn and the history stays as it was.
    if (dbm >= -19)
        return {};
    return DrawSignalLevel(id, LongSignalLevel(dbm), false);
}

// --- memory ------------------------------------------------------------------------------

std::uint8_t CIndicatorBoard::Last(int id) const
{
    // The status code lives in its own optional, not m_last; Last reads 0 when it is unset.
    if (id == kStatusCode)
        return m_statusCode.value_or(0);
    auto it = m_last.find(id);
    return it == m_last.end() ? 0 : it->second;
}

void CIndicatorBoard::Forget(int id)
{
    if (id == kStatusCode) {
        m_statusCode.reset();
        return;
    }
    m_last.erase(id);
    // Forgetting the battery returns the packed state to hidden level 7 with phase and count zero.
    if (id == kBattery)
        m_battery = kBatteryHiddenLevel << 4;
    // Marking the control unknown makes its next change draw even if equal to the last one.
    auto it = m_controls.find(ControlOf(id));
    if (it != m_controls.end())
        it->second.known = false;
}

bool CIndicatorBoard::TakeBeep()
{
    const bool beep = m_beep;
    m_beep = false;
    return beep;
}

void CIndicatorBoard::SetServiceModeSource(std::function<std::uint8_t()> source)
{
    m_serviceMode = std::move(source);
}

void CIndicatorBoard::SetServiceVariant(std::uint8_t variant)
{
    // Out-of-range variants fall back to 0, which keeps the service tables' index in range.
    m_serviceVariant = variant <= 2 ? variant : 0;
}

std::uint8_t CIndicatorBoard::BatteryState() const { return m_battery; }

// --- status line and tooltip -------------------------------------------------------

std::optional<std::string> CIndicatorBoard::StatusLineText(std::uint8_t code, const StatusContext& ctx)
{
    // A call or a notice owns the line.
    if (ctx.callStateWord == kOutgoingCallWord || ctx.missedCallShown || ctx.voiceViewHoldsNumber)
        return std::nullopt;
    if (ctx.lastCallState > kCallUp) {
        // After the reset, the same code shown before the call passes the repeat check once the
        // call ends.
        m_statusCode.reset();  // shown again once the call is over
        return std::nullopt;
    }
    // The same code is skipped unless the caller reports the line empty, in which case it is
    // written again.
    if (m_statusCode == code && !ctx.lineEmpty)
        return std::nullopt;
    const char* text = nullptr;
    switch (code) {
    case 0:
    case 3: text = " "; break;
    case 1:
    case 2: text = "\nNVO"; break;
    case 4: text = "Modem \nReset"; break;
    case 5: text = "Initialize"; break;
    default: return std::nullopt;
    }
    // Only known codes are remembered; unknown ones leave the previous code and the line
    // untouched.
    m_statusCode = code;
    return std::string(text);
}

std::string CIndicatorBoard::DataRateTooltip(std::uint8_t connectionState, std::uint8_t dataRateKind)
{
    // The tooltip is empty unless the connection is in the monitored state.
    if (connectionState != kConnectionMonitored)
        return {};
    return dataRateKind == kOneXDataRate ? "1X Data Rate bar" : "EVDO Data Rate bar";
}

}  // namespace brivex
