/*
 * Paints each status indicator as a small fixed-size image. Each starts from CSkinCanvas::Filled
 * in the background colour of where it will sit: the strip colour for strip indicators, the panel
 * colour for the lamps and charge mark, and white for the call kinds and the new-item dot. Each
 * function is independent and takes only the state to show. Shapes use the image's pixel
 * coordinates, with antialiasing switched on only where curves or diagonals need it, so bars and
 * segments stay crisp. Handset reuses CGlyphPainter's handset glyph scaled into its box.
 */
#include "ui/skin/CIndicatorArt.h"

#include "ui/skin/CGlyphPainter.h"
#include "ui/skin/CSkinCanvas.h"
#include "ui/skin/CSkinPalette.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace brivex {

namespace {

using P = CSkinPalette;

QPen Thin(const QColor& ink, qreal width) {
    return QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The "1X" or "EV" half of the service badge.
void BadgeHalf(QPainter& painter, const QRectF& box, const QString& text, bool on, const QColor& fill) {
    // A lit half is a filled box with its text in the strip colour. An unlit half is only a dim
    // outline, inset half a pixel so its one-pixel line falls on whole pixels.
    painter.setPen(on ? Qt::NoPen : QPen(P::IconDim(), 1));
    painter.setBrush(on ? QBrush(fill) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(on ? box : box.adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    // Extending the text box half a pixel downwards moves its centre, and so the letters, a
    // quarter pixel lower.
    CSkinCanvas::CentredText(painter, box.adjusted(0, 0, 0, 0.5), text, CSkinCanvas::Font(8, true, true),
                             on ? P::Strip() : P::IconDim().lighter(150));
}

}  // namespace

QImage CIndicatorArt::Signal(int level, bool evdo, bool cross) {
    QImage image = CSkinCanvas::Filled(15, 11, P::Strip());
    QPainter painter(&image);
    const QColor lit = evdo ? P::EvdoBar() : P::IconLight();
    for (int bar = 0; bar < 5; ++bar) {
        // Bars are 3, 5, 7, 9 and 11 pixels high and two wide with a one-pixel gap, all standing
        // on the bottom row. Level 3 lights the first three; 0 or less lights none, and anything
        // above 5 lights all.
        const int height = 3 + bar * 2;
        painter.fillRect(QRect(bar * 3, 11 - height, 2, height), bar < level ? lit : P::IconDim());
    }
    if (cross) {
        // Smoothing starts only here, so the bars stay pixel-sharp while the cross over the short
        // bars is antialiased.
        CSkinCanvas::Smooth(painter);
        painter.setPen(Thin(P::Bad(), 1.6));
        painter.drawLine(QPointF(1, 1), QPointF(5.5, 5.5));
        painter.drawLine(QPointF(5.5, 1), QPointF(1, 5.5));
    }
    return image;
}

QImage CIndicatorArt::Battery(int segments, bool charging) {
    QImage image = CSkinCanvas::Filled(19, 13, P::Strip());
    QPainter painter(&image);
    // Only an empty battery that is not charging gets the red outline; a negative count keeps the
    // light one.
    const QColor outline = (segments == 0 && !charging) ? P::Bad() : P::IconLight();
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(0, 1, 16, 10));
    painter.fillRect(QRect(17, 4, 2, 5), outline);
    // Three or four segments are green, two are light and one is amber. Nothing is filled for zero
    // or less, and the loop stops at four.
    const QColor fill = segments >= 3 ? P::Good() : (segments == 2 ? P::IconLight() : P::Warn());
    for (int i = 0; i < segments && i < 4; ++i) {
        // Segments are 3 pixels wide at x 2, 6, 10 and 14, inside the 16 x 10 body.
        painter.fillRect(QRect(2 + i * 4, 3, 3, 7), fill);
    }
    if (charging) {
        CSkinCanvas::Smooth(painter);
        QPainterPath bolt;
        bolt.moveTo(9.5, 1.5);
        bolt.lineTo(5, 7);
        bolt.lineTo(8.3, 7);
        bolt.lineTo(7, 11.5);
        bolt.lineTo(12, 5.5);
        bolt.lineTo(8.7, 5.5);
        bolt.closeSubpath();
        // The bolt is edged in the strip colour so it stands apart from the lit segments beneath
        // it.
        painter.setPen(QPen(P::Strip(), 0.8));
        painter.setBrush(P::Warn());
        painter.drawPath(bolt);
    }
    return image;
}

QImage CIndicatorArt::ServiceBadge(Service service, int variant) {
    // Only the left 28 pixels carry the badge: the battery indicator sits on
    // the right part of this control's place.
    QImage image = CSkinCanvas::Filled(43, 13, P::Strip());
    QPainter painter(&image);
    CSkinCanvas::Smooth(painter);
    // A half is lit unless the service is the other one: OneX lights only 1X, Evdo only EV, and
    // Hybrid lights both.
    BadgeHalf(painter, QRectF(0, 1, 12.5, 11), QStringLiteral("1X"), service != Service::Evdo, P::Accent());
    BadgeHalf(painter, QRectF(14, 1, 13, 11), QStringLiteral("EV"), service != Service::OneX, P::EvdoBar());
    if (variant != 0) {
        painter.setPen(Qt::NoPen);
        // Variant 1 gives a green dot; any other non-zero value gives an amber one.
        painter.setBrush(variant == 1 ? P::Good() : P::Warn());
        painter.drawEllipse(QPointF(31.5, 6.5), 2.2, 2.2);
    }
    return image;
}

QImage CIndicatorArt::Envelope() {
    QImage image = CSkinCanvas::Filled(14, 13, P::Strip());
    QPainter painter(&image);
    painter.fillRect(QRect(0, 2, 14, 10), P::IconLight());
    CSkinCanvas::Smooth(painter);
    painter.setPen(Thin(P::Strip(), 1.3));
    // The flap is a V in the strip colour over the light body. The two short accent strokes at the
    // bottom corners mark the folds.
    painter.drawPolyline(QPolygonF({QPointF(0.8, 2.8), QPointF(7, 7.6), QPointF(13.2, 2.8)}));
    painter.setPen(Thin(P::Accent(), 1));
    painter.drawLine(QPointF(0.8, 11.2), QPointF(4.5, 7.5));
    painter.drawLine(QPointF(13.2, 11.2), QPointF(9.5, 7.5));
    return image;
}

QImage CIndicatorArt::NewMark() {
    // A warm dot with a light rim, readable on the dark tabs and the light panel.
    QImage image = CSkinCanvas::Filled(9, 9, QColor(255, 255, 255));
    {
        QPainter painter(&image);
        CSkinCanvas::Smooth(painter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(P::Warn());
        // A dot of radius 3.3 inside the 4.5 silhouette leaves a white rim about 1.2 pixels wide.
        painter.drawEllipse(QPointF(4.5, 4.5), 3.3, 3.3);
    }
    QPainterPath dot;
    dot.addEllipse(QPointF(4.5, 4.5), 4.5, 4.5);
    // This is applied after the painter's scope has closed. The circle trims the white square to a
    // round mark.
    CSkinCanvas::ApplySilhouette(image, dot);
    return image;
}

QImage CIndicatorArt::VoiceMail(bool several) {
    QImage image = CSkinCanvas::Filled(14, 13, P::Strip());
    QPainter painter(&image);
    CSkinCanvas::Smooth(painter);
    painter.setPen(Thin(P::Warn(), 1.6));
    painter.setBrush(Qt::NoBrush);
    // Two rings joined across their bottoms form the common voice-mail symbol.
    painter.drawEllipse(QPointF(3.6, 8), 2.6, 2.6);
    painter.drawEllipse(QPointF(10.4, 8), 2.6, 2.6);
    painter.drawLine(QPointF(3.6, 10.6), QPointF(10.4, 10.6));
    if (several) {
        // A small plus is added at the top right when several is set.
        painter.setPen(Thin(P::IconLight(), 1.4));
        painter.drawLine(QPointF(11, 0.8), QPointF(11, 4.6));
        painter.drawLine(QPointF(9.1, 2.7), QPointF(12.9, 2.7));
    }
    return image;
}

QImage CIndicatorArt::Handset(bool available) {
    QImage image = CSkinCanvas::Filled(13, 11, P::Strip());
    QPainter painter(&image);
    // The 24-grid glyph is scaled into an 11-pixel square, shifted one pixel right to centre it in
    // the 13-pixel width.
    CGlyphPainter::Draw(painter, CGlyphPainter::Glyph::HandsetUp, QRectF(1, 0, 11, 11),
                        available ? P::Good() : P::IconDim().lighter(160));
    if (!available) {
        // Draw restores the painter's render hints when it returns, so smoothing has to be
        // switched on again for the slash.
        CSkinCanvas::Smooth(painter);
        painter.setPen(Thin(P::Bad(), 1.5));
        painter.drawLine(QPointF(1, 10), QPointF(12, 1));
    }
    return image;
}

QImage CIndicatorArt::Roaming() {
    QImage image = CSkinCanvas::Filled(13, 13, P::Strip());
    QPainter painter(&image);
    CSkinCanvas::Smooth(painter);
    QPainterPath triangle;
    triangle.moveTo(6.5, 0.5);
    triangle.lineTo(12.7, 12.2);
    triangle.lineTo(0.3, 12.2);
    triangle.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(P::Warn());
    painter.drawPath(triangle);
    // The letter's box starts at row 4, placing the letter in the wide lower part of the triangle.
    CSkinCanvas::CentredText(painter, QRectF(0, 4, 13, 9), QStringLiteral("R"), CSkinCanvas::Font(8, true),
                             P::Strip());
    return image;
}

QImage CIndicatorArt::Diversity(bool alert) {
    QImage image = CSkinCanvas::Filled(17, 13, P::Strip());
    QPainter painter(&image);
    CSkinCanvas::Smooth(painter);
    const QColor ink = alert ? P::Warn() : P::Accent();
    // Two receive antennas side by side.
    for (qreal x : {4.5, 12.5}) {
        painter.setPen(Thin(ink, 1.5));
        painter.drawLine(QPointF(x, 4), QPointF(x, 12.2));
        // Each antenna is a mast with a V on top whose arms meet the mast at row 5.
        painter.drawLine(QPointF(x - 2.5, 2), QPointF(x, 5));
        painter.drawLine(QPointF(x + 2.5, 2), QPointF(x, 5));
    }
    if (alert) {
        painter.setPen(Thin(P::IconLight(), 1.6));
        painter.drawLine(QPointF(8.5, 4), QPointF(8.5, 8.2));
        // With the round-capped pen this point draws as a dot, completing an exclamation mark
        // between the antennas.
        painter.drawPoint(QPointF(8.5, 11));
    }
    return image;
}

QImage CIndicatorArt::Lamp(bool network, bool lit) {
    QImage image = CSkinCanvas::Filled(12, 12, P::Panel());
    QPainter painter(&image);
    CSkinCanvas::Smooth(painter);
    const QColor hue = network ? P::Accent() : P::Good();
    // The gradient's centre sits up and left of the lamp's centre (6, 6), so the brightest spot
    // reads as a highlight on a rounded lens.
    QRadialGradient glow(QPointF(4.5, 4.2), 7);
    if (lit) {
        glow.setColorAt(0, QColor(255, 255, 255));
        glow.setColorAt(0.35, hue.lighter(120));
        glow.setColorAt(1, network ? P::AccentDeep() : P::GoodDeep());
    } else {
        glow.setColorAt(0, QColor(0xC4, 0xCD, 0xD1));
        glow.setColorAt(1, QColor(0x74, 0x83, 0x8A));
    }
    // The rim is a darker shade of the hue when lit and a fixed grey when off.
    painter.setPen(QPen(lit ? hue.darker(170) : QColor(0x5E, 0x6C, 0x72), 1));
    painter.setBrush(glow);
    painter.drawEllipse(QPointF(6, 6), 5.2, 5.2);
    return image;
}

QImage CIndicatorArt::Charge(int kind) {
    QImage image = CSkinCanvas::Filled(17, 13, P::Panel());
    QPainter painter(&image);
    CSkinCanvas::Smooth(painter);
    // Kind 1 returns early because the plug has no battery outline.
    if (kind == 1) {
        // A mains plug: the modem runs on external power.
        painter.setPen(Thin(P::AccentDeep(), 1.6));
        painter.setBrush(P::AccentDeep());
        painter.drawRoundedRect(QRectF(4, 4.5, 7, 5), 1.2, 1.2);
        painter.drawLine(QPointF(6, 1.5), QPointF(6, 4.5));
        painter.drawLine(QPointF(9, 1.5), QPointF(9, 4.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(QPointF(7.5, 9.5), QPointF(7.5, 11));
        painter.drawLine(QPointF(7.5, 11), QPointF(15.5, 11));
        return image;
    }
    // Every other kind shares the battery outline, which is red only for a fault (3).
    const QColor outline = (kind == 3) ? P::Bad() : P::Ink();
    painter.setPen(QPen(outline, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0.8, 2.3, 13.4, 8.4), 1.5, 1.5);
    painter.fillRect(QRectF(14.6, 4.8, 1.8, 3.4), outline);
    if (kind == 2) {
        painter.fillRect(QRectF(2.5, 4, 10, 5), P::GoodDeep());
    } else if (kind == 3) {
        painter.setPen(Thin(P::Bad(), 1.7));
        painter.drawLine(QPointF(7.5, 4), QPointF(7.5, 6.8));
        painter.drawPoint(QPointF(7.5, 8.9));
    } else {
        QPainterPath bolt;
        bolt.moveTo(8.8, 1);
        bolt.lineTo(4.5, 7);
        bolt.lineTo(7.4, 7);
        bolt.lineTo(6.3, 12);
        bolt.lineTo(10.8, 5.6);
        bolt.lineTo(7.9, 5.6);
        bolt.closeSubpath();
        painter.setPen(QPen(P::Panel(), 0.8));
        painter.setBrush(P::Warn());
        painter.drawPath(bolt);
    }
    return image;
}

QImage CIndicatorArt::CallKinds() {
    QImage image = CSkinCanvas::Filled(48, 16, QColor(255, 255, 255));
    QPainter painter(&image);
    CSkinCanvas::Smooth(painter);
    // One 16-pixel cell each for outgoing, incoming and missed, in that order.
    const QColor kinds[3] = {P::GoodDeep(), P::AccentDeep(), P::Bad()};
    for (int i = 0; i < 3; ++i) {
        painter.save();
        // Save and restore around each cell keep the translations from adding up.
        painter.translate(i * 16, 0);
        painter.setPen(Thin(kinds[i], 2));
        // Outgoing points up and away; incoming and missed point down and in.
        const bool out = (i == 0);
        const QPointF tip = out ? QPointF(13, 3) : QPointF(3.5, 12.5);
        const QPointF tail = out ? QPointF(3.5, 12.5) : QPointF(13, 3);
        painter.drawLine(tail, tip);
        // The arrowhead is two strokes from the tip, one horizontal and one vertical. For
        // outgoing, d = -5.5 sends them from (13, 3) to (7.5, 3) and (13, 8.5), a corner pointing
        // up and right. For the others, +5.5 gives (9, 12.5) and (3.5, 7), a corner pointing down
        // and left.
        const qreal d = out ? -5.5 : 5.5;
        painter.drawLine(tip, tip + QPointF(d, 0));
        painter.drawLine(tip, tip + QPointF(0, -d));
        // The missed call adds a small red cross at the lower right of its cell.
        if (i == 2) {
            painter.setPen(Thin(P::Bad(), 1.6));
            painter.drawLine(QPointF(10, 9), QPointF(14.5, 13.5));
            painter.drawLine(QPointF(14.5, 9), QPointF(10, 13.5));
        }
        painter.restore();
    }
    return image;
}

}  // namespace brivex
