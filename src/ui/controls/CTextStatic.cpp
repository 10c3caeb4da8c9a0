/*
 * Implements a label that paints its own background (plain, a vertical gradient, or nothing) and
 * then its text. SetText bounds the text and may wrap it. A notification text goes through
 * ApplyNotification, which starts the repeating marquee timer for long notices and the single-shot
 * clear timer. A plain text calls StopNotice to cancel both timers. paintEvent draws ShownText,
 * which is the rotating marquee copy while that timer runs and m_text otherwise. Colours are kept
 * as 24-bit 0x00BBGGRR values.
 */
#include "ui/controls/CTextStatic.h"

#include "ui/controls/ControlStyle.h"

#include <QLinearGradient>
#include <QPainter>

#include <array>

namespace brivex {

namespace {

// Call status texts stay on the status line until the call state changes.
constexpr std::array<const char*, 4> kCallTexts = {"Incoming call", "Outgoing call", "Redirected call",
                                                    "Call Waiting"};

constexpr int kFontHeight = -11;
constexpr int kFontWeight = 400;
constexpr const char* kFontFace = "MS Sans Serif";

}  // namespace

CTextStatic::CTextStatic(QWidget* parent) : QWidget(parent) {
    setFont(MakeControlFont(kFontHeight, kFontWeight, QString::fromLatin1(kFontFace)));
    m_marqueeTimer.setInterval(kMarqueePeriodMs);
    m_clearTimer.setInterval(kClearDelayMs);
    // Single-shot, so a notice is cleared once; the marquee timer repeats every 200 ms.
    m_clearTimer.setSingleShot(true);
    connect(&m_marqueeTimer, &QTimer::timeout, this, &CTextStatic::OnMarqueeTick);
    connect(&m_clearTimer, &QTimer::timeout, this, &CTextStatic::OnClearTick);
}

// This is a case-sensitive prefix match, so "Incoming call" followed by more text also counts.
bool CTextStatic::IsCallText(const QString& text) {
    for (const char* call : kCallTexts) {
        if (text.startsWith(QLatin1String(call))) {
            return true;
        }
    }
    return false;
}

// Example: 40 characters become 16, a line break, 16, a line break, then 8. Words are cut wherever
// the 16th character falls, and an empty text stays empty.
QString CTextStatic::Wrap(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / kWrapWidth);
    for (qsizetype i = 0; i < text.size(); i += kWrapWidth) {
        if (i > 0) {
            out += QLatin1Char('\n');
        }
        out += text.mid(i, kWrapWidth);
    }
    return out;
}

void CTextStatic::SetText(const QString& text, bool wrap, bool notification) {
    // The buffer holds 1023 characters; longer texts are cut.
    const QString bounded = text.left(kMaxTextLength);
    const bool asIs = !wrap || bounded.contains(QLatin1Char('\n'));
    // A wrapped text is never treated as a notification, even when one was requested.
    m_notification = notification && asIs;
    if (asIs) {
        m_text = bounded;
    } else {
        // The inserted line breaks can push a 1023-character text past the limit, so it is cut
        // again.
        m_text = Wrap(bounded).left(kMaxTextLength);
    }
    if (m_notification) {
        ApplyNotification(m_text);
    } else {
        // A plain text replaces any notice, its marquee and its time-out.
        StopNotice();
    }
    // The label paints its text itself; screen readers read it as the name.
    setAccessibleName(bounded);
    update();
}

void CTextStatic::ApplyNotification(const QString& text) {
    // The marquee restarts only for a different text, so a repeated notice keeps scrolling from
    // where it is.
    if (text != m_lastNotification) {
        m_lastNotification = text;
        if (text.size() > kWrapWidth) {
            // The four trailing spaces keep the end of the notice apart from its start as it
            // rotates.
            m_marquee = text + QStringLiteral("    ");
            m_marqueeTimer.start();
        } else {
            m_marquee.clear();
            m_marqueeTimer.stop();
        }
    }
    // A repeated notice restarts its five seconds as well.
    if (!text.isEmpty() && !IsCallText(text)) {
        m_clearTimer.start();
    }
}

void CTextStatic::StopNotice() {
    m_marqueeTimer.stop();
    m_clearTimer.stop();
    m_marquee.clear();
    // The next notice counts as new even when it repeats the old one.
    m_lastNotification.clear();
}

QString CTextStatic::ShownText() const {
    return m_marqueeTimer.isActive() ? m_marquee : m_text;
}

void CTextStatic::OnMarqueeTick() {
    if (m_marquee.size() > 1) {
        // Example: "abc " becomes "bc a".
        m_marquee = m_marquee.mid(1) + m_marquee.at(0);
    }
    update();
}

void CTextStatic::OnClearTick() {
    m_clearTimer.stop();
    // A text that is not a notification is left alone.
    if (!m_notification) {
        return;
    }
    m_text.clear();
    StopNotice();
    update();
}

void CTextStatic::SetBackgroundColor(std::uint32_t colorref) {
    m_background = colorref & 0xFFFFFFu;
    update();
}

void CTextStatic::SetGradientColor(std::uint32_t colorref) {
    m_gradientEnd = colorref & 0xFFFFFFu;
    update();
}

void CTextStatic::SetTextColor(std::uint32_t colorref) {
    m_textColor = colorref & 0xFFFFFFu;
    update();
}

void CTextStatic::SetGradient(bool on) {
    m_gradient = on;
    update();
}

void CTextStatic::SetTransparent(bool on) {
    m_transparent = on;
    update();
}

void CTextStatic::SetAlignment(int alignment) {
    // Values outside 0..3 are ignored and the old alignment stays.
    if (alignment >= kAlignCentre && alignment <= kAlignCustom) {
        m_alignment = alignment;
        update();
    }
}

void CTextStatic::SetCustomFormat(int format) {
    m_customFormat = format;
    update();
}

void CTextStatic::SetTextFont(int height, int weight, const QString& face) {
    setFont(MakeControlFont(height, weight, face));
    update();
}

// Centre wins over right, and vertical centre wins over bottom. Example: 0x0A (right and bottom)
// gives AlignRight | AlignBottom, and 0 gives top left.
Qt::Alignment CTextStatic::FormatAlignment(int format) {
    Qt::Alignment align = Qt::AlignLeft;
    if ((format & kFormatCentre) != 0) {
        align = Qt::AlignHCenter;
    } else if ((format & kFormatRight) != 0) {
        align = Qt::AlignRight;
    }
    if ((format & kFormatVCentre) != 0) {
        align |= Qt::AlignVCenter;
    } else if ((format & kFormatBottom) != 0) {
        align |= Qt::AlignBottom;
    } else {
        align |= Qt::AlignTop;
    }
    return align;
}

void CTextStatic::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // The gradient runs from the background colour at the top to the gradient colour at the
    // bottom, and it is drawn even when the label is transparent.
    if (m_gradient) {
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0.0, FromColorRef(m_background));
        fill.setColorAt(1.0, FromColorRef(m_gradientEnd));
        painter.fillRect(rect(), fill);
    } else if (!m_transparent) {
        painter.fillRect(rect(), FromColorRef(m_background));
    }
    // Transparent labels leave the pixels alone: the parent's skin shows.
    painter.setPen(FromColorRef(m_textColor));
    painter.setFont(font());
    int flags = 0;
    switch (m_alignment) {
    case kAlignLeft:
        flags = Qt::AlignLeft | Qt::AlignVCenter;
        break;
    case kAlignRight:
        flags = Qt::AlignRight | Qt::AlignVCenter;
        break;
    case kAlignCustom:
        flags = static_cast<int>(FormatAlignment(m_customFormat));
        if ((m_customFormat & kFormatWordBreak) != 0) {
            flags |= Qt::TextWordWrap;
        }
        break;
    // The default case is alignment 0, centred both ways.
    default:
        flags = Qt::AlignCenter;
        break;
    }
    painter.drawText(rect(), flags, ShownText());
}

}  // namespace brivex
