#pragma once

#include <QImage>

namespace brivex {

// The main window's status indicators, each at the size of the control that
// shows it. Strip indicators are painted on the strip colour and panel
// indicators on the panel colour, so they sit seamlessly on the skin.
class CIndicatorArt {
public:
    enum class Service { Hybrid, OneX, Evdo };

    // Five bars, `level` of them lit (0..5); EV-DO bars are green, 1x bars
    // white; `cross` marks "no signal" as opposed to "no value yet".
    static QImage Signal(int level, bool evdo, bool cross);
    // Four segments lit (0..4); `charging` draws the bolt.
    static QImage Battery(int segments, bool charging);
    // The service badge: 1X and EV halves; `variant` 1 or 2 adds a marker dot.
    static QImage ServiceBadge(Service service, int variant);
    static QImage Envelope();
    // The dot that marks a tab or button with something new behind it.
    static QImage NewMark();
    // Voice mail waiting; `several` when more messages are waiting too.
    static QImage VoiceMail(bool several);
    static QImage Handset(bool available);
    static QImage Roaming();
    static QImage Diversity(bool alert);
    // The round lamps: connect (green) and network (teal).
    static QImage Lamp(bool network, bool lit);
    // The charge indicator: 0 charging, 1 on external power, 2 charged,
    // 3 charge fault.
    static QImage Charge(int kind);
    // The call kinds of the history list: outgoing, incoming, missed, as
    // 16-pixel squares on white.
    static QImage CallKinds();
};

}  // namespace brivex
