#include "ui/controls/CHoverButton.h"

#include "ui/skin/CSkin.h"

#include <QBitmap>
#include <QEnterEvent>
#include <QPainter>
#include <QToolTip>

namespace brivex {

CHoverButton::CHoverButton(QWidget* parent) : QAbstractButton(parent) {
    // Frames are drawn over the parent's skin: never fill a background.
    setAttribute(Qt::WA_Hover, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

bool CHoverButton::LoadBitmap(int id) {
    return LoadStrip(CSkin::Bitmap(id));
}

bool CHoverButton::LoadStrip(const QPixmap& strip) {
    if (strip.isNull()) {
        return false;
    }
    m_strip = strip;
    // Magenta is the skin's transparent colour.
    const QBitmap mask = m_strip.createMaskFromColor(QColor(255, 0, 255), Qt::MaskInColor);
    m_strip.setMask(mask);
    ApplyFrameGeometry();
    return true;
}

void CHoverButton::SetFrameCount(int count) {
    if (count < 1) {
        return;
    }
    m_frameCount = count;
    ApplyFrameGeometry();
}

void CHoverButton::SetOptions(int options) {
    m_options = options == -1 ? 0 : (m_options | options);
    update();
}

void CHoverButton::SetTooltipText(const QString& text) {
    m_tooltip = text;
    setToolTip(text);
    // A skinned button has no caption of its own: screen readers and the
    // desktop tests know it by its tooltip.
    setAccessibleName(text);
}

void CHoverButton::ApplyFrameGeometry() {
    if (m_strip.isNull()) {
        return;
    }
    m_frameSize = QSize(m_strip.width() / m_frameCount, m_strip.height());
    // resize() keeps the top-left corner where it is.
    resize(m_frameSize);
    updateGeometry();
    update();
}

int CHoverButton::FrameFor(bool pressed, bool enabled, bool hovered, int options, int frameCount) {
    int frame = 0;
    if (pressed) {
        frame = frameCount == 3 ? 1 : 2;
    } else if (!enabled) {
        frame = (options & kOptionDisabledFrame3) != 0 ? 3 : ((options & kOptionDisabledFrame2) != 0 ? 2 : 0);
    } else if (hovered) {
        frame = 1;
    }
    // A strip with fewer frames than the state asks for shows its last frame.
    return frame < frameCount ? frame : frameCount - 1;
}

int CHoverButton::CurrentFrame() const {
    return FrameFor(isDown(), isEnabled(), m_hovered, m_options, m_frameCount);
}

QSize CHoverButton::sizeHint() const {
    return m_frameSize.isValid() ? m_frameSize : QSize(16, 16);
}

void CHoverButton::paintEvent(QPaintEvent* /*event*/) {
    if (m_strip.isNull() || m_frameSize.isEmpty()) {
        return;
    }
    QPainter painter(this);
    const QRect source(CurrentFrame() * m_frameSize.width(), 0, m_frameSize.width(), m_frameSize.height());
    painter.drawPixmap(QPoint(0, 0), m_strip, source);
}

void CHoverButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CHoverButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    // Leaving ends the tooltip as well.
    QToolTip::hideText();
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace brivex
