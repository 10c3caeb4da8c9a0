/*
 * Draws a bevelled progress bar in shades of one base colour held as a 0x00BBGGRR word.
 * SetBarColor derives the five shades once through Lighter and Darker, so painting only reads
 * m_shades. paintEvent draws a sunken frame, then either the filled part sized by FilledLength and
 * shaded row by row in DrawBar, or, in indeterminate mode, the whole inner area with moving
 * stripes from DrawStripes. The phase timer runs only while indeterminate and moves the stripes
 * one pixel per 25 ms tick. The position setters clamp to the range whichever way round its bounds
 * were given.
 */
#include "ui/controls/CMacProgressCtrl.h"

#include "ui/controls/ControlStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>

namespace brivex {

namespace {

// Red sits at shift 0, green at 8 and blue at 16 in the 0x00BBGGRR layout.
std::uint32_t Channel(std::uint32_t colorref, int shift) {
    return (colorref >> shift) & 0xFFu;
}

// Each channel's result is masked to 8 bits before it is shifted back, so it cannot spill into its
// neighbour; the top byte of the input is dropped.
template <typename Fn>
std::uint32_t PerChannel(std::uint32_t colorref, Fn fn) {
    std::uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        out |= (fn(Channel(colorref, shift)) & 0xFFu) << shift;
    }
    return out;
}

}  // namespace

CMacProgressCtrl::CMacProgressCtrl(QWidget* parent) : QWidget(parent) {
    m_phaseTimer.setInterval(kPhasePeriodMs);
    connect(&m_phaseTimer, &QTimer::timeout, this, &CMacProgressCtrl::OnPhaseTick);
    SetBarColor(ToColorRef(palette().color(QPalette::Highlight)));
}

// For example, a channel of 204 becomes 255, but 205 stays 205 because 256 would not fit.
std::uint32_t CMacProgressCtrl::Lighter(std::uint32_t colorref) {
    return PerChannel(colorref, [](std::uint32_t c) { return c + kShadeStep < 256 ? c + kShadeStep : c; });
}

// For example, a channel of 51 becomes 0, while 50 stays 50.
std::uint32_t CMacProgressCtrl::Darker(std::uint32_t colorref) {
    return PerChannel(colorref, [](std::uint32_t c) { return c >= kShadeStep ? c - kShadeStep : c; });
}

std::uint32_t CMacProgressCtrl::ShadowMidTone(std::uint32_t shadow, std::uint32_t darkShadow) {
    std::uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>(Channel(shadow, shift));
        const int b = static_cast<int>(Channel(darkShadow, shift));
        // Integer division truncates toward zero: shadow 160 and dark shadow 63 give 160 + (-97)/2
        // = 112. The result lies between the two inputs, so it always fits 8 bits.
        out |= static_cast<std::uint32_t>(a + (b - a) / 2) << shift;
    }
    return out;
}

// The order matches the indices BevelColor reads: 0..2 light, 3..4 dark. Each lighter shade builds
// on the last, so light3 can be up to 153 above the base per channel.
std::array<std::uint32_t, 5> CMacProgressCtrl::Shades(std::uint32_t base) {
    const std::uint32_t light1 = Lighter(base);
    const std::uint32_t light2 = Lighter(light1);
    const std::uint32_t light3 = Lighter(light2);
    const std::uint32_t dark1 = Darker(base);
    return {light1, light2, light3, dark1, Darker(dark1)};
}

// An empty or inverted range or a non-positive length gives 0. The product is taken in 64 bits so
// it cannot overflow. Example: length 200, range 0..100, position 37 gives 37 * 200 / 100 = 74.
int CMacProgressCtrl::FilledLength(int length, int lower, int upper, int position) {
    if (upper <= lower || length <= 0) {
        return 0;
    }
    const long long clamped = std::clamp(position, lower, upper) - static_cast<long long>(lower);
    return static_cast<int>(clamped * length / (static_cast<long long>(upper) - lower));
}

// The bounds are stored as given, even when lower > upper; only the clamp uses their ordered form.
void CMacProgressCtrl::SetRange(int lower, int upper) {
    m_lower = lower;
    m_upper = upper;
    m_pos = std::clamp(m_pos, std::min(lower, upper), std::max(lower, upper));
    update();
}

void CMacProgressCtrl::SetPos(int position) {
    m_pos = std::clamp(position, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    update();
}

int CMacProgressCtrl::OffsetPos(int delta) {
    const int old = m_pos;
    // The sum is widened to 64 bits so a large delta saturates instead of overflowing int.
    SetPos(static_cast<int>(std::clamp<long long>(static_cast<long long>(m_pos) + delta, INT32_MIN, INT32_MAX)));
    return old;
}

void CMacProgressCtrl::SetStep(int step) {
    m_step = step;
}

int CMacProgressCtrl::StepIt() {
    const int old = m_pos;
    // Stepping past the end starts over from the beginning.
    long long next = static_cast<long long>(m_pos) + m_step;
    // Example: range 0..100, step 10, position 95 gives 105 - 0 = 105, then 105 % 100 = 5. Exactly
    // reaching the upper bound does not wrap. With an empty or inverted range, or below the lower
    // bound, SetPos only clamps.
    if (next > m_upper && m_upper > m_lower) {
        next = (next - m_lower) % (static_cast<long long>(m_upper) - m_lower) + m_lower;
    }
    SetPos(static_cast<int>(std::clamp<long long>(next, INT32_MIN, INT32_MAX)));
    return old;
}

void CMacProgressCtrl::SetBarColor(std::uint32_t colorref) {
    // The top byte is dropped so it never reaches the shade arithmetic.
    m_base = colorref & 0xFFFFFFu;
    m_shades = Shades(m_base);
    update();
}

void CMacProgressCtrl::SetIndeterminate(bool on) {
    m_indeterminate = on;
    if (on) {
        m_phaseTimer.start();
    } else {
        m_phaseTimer.stop();
        // Resetting the phase makes the next indeterminate run start its stripes from the same
        // place.
        m_phase = 0;
    }
    update();
}

void CMacProgressCtrl::SetVertical(bool on) {
    m_vertical = on;
    update();
}

void CMacProgressCtrl::OnPhaseTick() {
    // The phase stays in 0..19. Wrapping at the stripe spacing makes the pattern look continuous.
    m_phase = (m_phase + 1) % kPhaseCount;
    update();
}

QColor CMacProgressCtrl::BevelColor(int i, int thickness) const {
    // Across the bar: light edge, bright middle band, base, dark lower edge.
    const std::uint32_t light1 = m_shades[0];
    const std::uint32_t light2 = m_shades[1];
    const std::uint32_t light3 = m_shades[2];
    const std::uint32_t dark1 = m_shades[3];
    const std::uint32_t dark2 = m_shades[4];
    // Example with thickness 9: row 0 light1, rows 1 and 3 light2, row 2 light3 (third is 3, and 3
    // / 2 + 1 = 2), rows 4..6 base, row 7 dark1, row 8 dark2. A bar 1 or 2 rows thick keeps only
    // light1 and base.
    if (thickness <= 2) {
        return FromColorRef(i == 0 ? light1 : m_base);
    }
    if (i == 0) {
        return FromColorRef(light1);
    }
    if (i == thickness - 1) {
        return FromColorRef(dark2);
    }
    if (i == thickness - 2) {
        return FromColorRef(dark1);
    }
    const int third = std::max(1, thickness / 3);
    if (i <= third) {
        return FromColorRef(i == third / 2 + 1 ? light3 : light2);
    }
    return FromColorRef(m_base);
}

void CMacProgressCtrl::DrawBar(QPainter& painter, const QRect& bar) const {
    const int thickness = m_vertical ? bar.width() : bar.height();
    for (int i = 0; i < thickness; ++i) {
        painter.setPen(BevelColor(i, thickness));
        if (m_vertical) {
            painter.drawLine(bar.left() + i, bar.top(), bar.left() + i, bar.bottom());
        } else {
            painter.drawLine(bar.left(), bar.top() + i, bar.right(), bar.top() + i);
        }
    }
    // Single shadow pixels round off the corners.
    const QColor corner = FromColorRef(ShadowMidTone(ToColorRef(palette().color(QPalette::Dark)),
                                                     ToColorRef(palette().color(QPalette::Shadow))));
    painter.setPen(corner);
    painter.drawPoint(bar.topLeft());
    painter.drawPoint(bar.topRight());
    painter.drawPoint(bar.bottomLeft());
    painter.drawPoint(bar.bottomRight());
}

void CMacProgressCtrl::DrawStripes(QPainter& painter, const QRect& bar) const {
    // save/restore undoes the clip and pen, so later drawing on this painter is not confined to
    // the bar.
    painter.save();
    painter.setClipRect(bar);
    const int span = m_vertical ? bar.height() : bar.width();
    const int thickness = m_vertical ? bar.width() : bar.height();
    const QColor stripe = FromColorRef(m_shades[1]);
    const QColor edge = FromColorRef(m_shades[3]);
    // Starting a full thickness plus one spacing before the bar makes bands that lean in from
    // outside still cover the leading edge at every phase; the clip trims what lies beyond the
    // bar.
    for (int start = -thickness - kPhaseCount + m_phase; start < span + thickness; start += kPhaseCount) {
        QPainterPath band;
        // A parallelogram 8 pixels wide leaning by the bar's thickness.
        if (m_vertical) {
            const int y = bar.top() + start;
            band.moveTo(bar.left(), y);
            band.lineTo(bar.left(), y + 8);
            band.lineTo(bar.right() + 1, y + 8 + thickness);
            band.lineTo(bar.right() + 1, y + thickness);
        } else {
            const int x = bar.left() + start;
            band.moveTo(x, bar.bottom() + 1);
            band.lineTo(x + 8, bar.bottom() + 1);
            band.lineTo(x + 8 + thickness, bar.top());
            band.lineTo(x + thickness, bar.top());
        }
        band.closeSubpath();
        painter.fillPath(band, stripe);
        painter.setPen(edge);
        painter.drawPath(band);
    }
    painter.restore();
}

void CMacProgressCtrl::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Window));
    // Sunken frame: shadow above and left, light below and right.
    painter.setPen(pal.color(QPalette::Dark));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, 0, 0, height() - 1);
    painter.setPen(pal.color(QPalette::Light));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    // A widget 2 pixels or less across has no room inside its frame.
    if (inner.isEmpty()) {
        return;
    }
    // Indeterminate mode fills the whole inner area regardless of the position.
    if (m_indeterminate) {
        DrawBar(painter, inner);
        DrawStripes(painter, inner);
        return;
    }
    const int span = m_vertical ? inner.height() : inner.width();
    const int filled = FilledLength(span, std::min(m_lower, m_upper), std::max(m_lower, m_upper), m_pos);
    if (filled <= 0) {
        return;
    }
    // Horizontal bars grow from the left, vertical ones from the bottom.
    const QRect bar = m_vertical ? QRect(inner.left(), inner.bottom() - filled + 1, inner.width(), filled)
                                 : QRect(inner.left(), inner.top(), filled, inner.height());
    DrawBar(painter, bar);
}

}  // namespace brivex
