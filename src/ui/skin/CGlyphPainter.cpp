/*
 * Draws the skin's line icons from a 24 x 24 design grid. Draw saves the painter, maps the grid
 * onto the given box, sets pen and brush for the chosen glyph, and restores the painter at the
 * end. Callers therefore get their pen, brush, transform and render hints back. The private
 * helpers draw on the same grid and rely on Draw's save and restore. DrawHandset and DrawTrash add
 * their own save and restore because they change the transform further.
 */
#include "ui/skin/CGlyphPainter.h"

#include "ui/skin/CSkinCanvas.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace brivex {

namespace {

// Round caps and joins make short strokes end in soft dots and corners meet without spikes at any
// scale.
QPen Line(const QColor& ink, qreal width) {
    return QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

}  // namespace

void CGlyphPainter::Draw(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& ink) {
    painter.save();
    CSkinCanvas::Smooth(painter);
    painter.translate(box.topLeft());
    // Scaling the painter also scales pen widths: in a 16-pixel box the factor is 16/24, so a
    // 3.4-unit stroke comes out about 2.3 pixels wide. A box that is not square stretches the
    // glyph.
    painter.scale(box.width() / 24.0, box.height() / 24.0);
    // Cases that only stroke rely on this empty brush; cases that fill set their own.
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Close:
        painter.setPen(Line(ink, 3.4));
        painter.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        painter.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
        break;
    case Glyph::Minimise:
        painter.setPen(Line(ink, 3.4));
        painter.drawLine(QPointF(6, 16.5), QPointF(18, 16.5));
        break;
    case Glyph::Chart:
        // Three rising bars on a base line: the traffic statistics.
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawRect(QRectF(5, 12, 3.6, 7));
        painter.drawRect(QRectF(10.2, 8, 3.6, 11));
        painter.drawRect(QRectF(15.4, 4, 3.6, 15));
        painter.setPen(Line(ink, 1.6));
        painter.drawLine(QPointF(3.5, 20.5), QPointF(20.5, 20.5));
        break;
    case Glyph::Help: {
        painter.setPen(Line(ink, 3.0));
        // The hook is two cubic curves: an arch over the top, then a bend down to the stem end at
        // (12, 15). The filled dot sits below it.
        QPainterPath hook;
        hook.moveTo(7.5, 9);
        hook.cubicTo(7.5, 3.5, 16.5, 3.5, 16.5, 8.5);
        hook.cubicTo(16.5, 12, 12, 12, 12, 15);
        painter.drawPath(hook);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(QPointF(12, 19.6), 2.0, 2.0);
        break;
    }
    case Glyph::Gear:
        DrawGear(painter, ink);
        break;
    case Glyph::Voucher:
        // A prepaid card with a plus: topping the balance up.
        painter.setPen(Line(ink, 2.0));
        painter.drawRoundedRect(QRectF(2.5, 8.5, 15, 11), 2, 2);
        painter.drawLine(QPointF(5.5, 16), QPointF(10.5, 16));
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        // A filled stripe across the card just under its top edge.
        painter.drawRect(QRectF(2.5, 10.5, 15, 2.2));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(Line(ink, 2.6));
        // The plus is centred at (19, 6.5), above and to the right of the card's top-right corner.
        painter.drawLine(QPointF(19, 2.5), QPointF(19, 10.5));
        painter.drawLine(QPointF(15, 6.5), QPointF(23, 6.5));
        break;
    case Glyph::Coins:
        // A wallet: what is left on the account.
        painter.setPen(Line(ink, 2.0));
        painter.drawRoundedRect(QRectF(2.5, 7, 18.5, 13.5), 2.5, 2.5);
        // The flap rises from the body's top edge to a peak and drops back. A small clasp with a
        // filled dot sits on the right side.
        painter.drawPolyline(QPolygonF({QPointF(4.5, 7), QPointF(15.5, 3.2), QPointF(17, 7)}));
        painter.drawRoundedRect(QRectF(14, 11.2, 8, 5.6), 1.5, 1.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(QPointF(17.2, 14), 1.2, 1.2);
        break;
    case Glyph::Person:
        painter.setPen(Line(ink, 2.0));
        painter.drawEllipse(QPointF(9, 8), 3.6, 3.6);
        // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock, so 0
        // to 180 * 16 draws the upper half of the ellipse as the shoulders.
        painter.drawArc(QRectF(2, 14, 14, 12), 0, 180 * 16);
        painter.setPen(Line(ink, 1.7));
        // Two slanted and two horizontal strokes to the right of the figure form a hash sign.
        painter.drawLine(QPointF(17.2, 9), QPointF(16.2, 19));
        painter.drawLine(QPointF(20.8, 9), QPointF(19.8, 19));
        painter.drawLine(QPointF(15, 12), QPointF(22.5, 12));
        painter.drawLine(QPointF(14.5, 16), QPointF(22, 16));
        break;
    case Glyph::GlobeLink:
        DrawGlobe(painter, ink);
        break;
    case Glyph::GlobeCut:
        DrawGlobe(painter, ink);
        painter.setPen(Line(ink, 2.6));
        // The slash runs from bottom left to top right across the whole globe.
        painter.drawLine(QPointF(3, 21), QPointF(21, 3));
        break;
    case Glyph::HandsetUp:
        DrawHandset(painter, ink, false);
        break;
    case Glyph::HandsetDown:
        DrawHandset(painter, ink, true);
        break;
    case Glyph::Backspace: {
        painter.setPen(Line(ink, 2.0));
        QPainterPath tag;
        tag.moveTo(2.5, 12);
        tag.lineTo(8, 5.5);
        tag.lineTo(21.5, 5.5);
        tag.lineTo(21.5, 18.5);
        tag.lineTo(8, 18.5);
        tag.closeSubpath();
        painter.drawPath(tag);
        painter.drawLine(QPointF(11.5, 9), QPointF(17.5, 15));
        painter.drawLine(QPointF(17.5, 9), QPointF(11.5, 15));
        break;
    }
    case Glyph::Magnifier:
        painter.setPen(Line(ink, 2.6));
        painter.drawEllipse(QPointF(10, 10), 6, 6);
        painter.setPen(Line(ink, 3.4));
        painter.drawLine(QPointF(14.6, 14.6), QPointF(20.5, 20.5));
        break;
    case Glyph::Trash:
        // Scale 1 with no shift draws the single can centred. TrashAll draws two cans at 0.85,
        // shifted left and right so they overlap.
        DrawTrash(painter, ink, 0, 1.0);
        break;
    case Glyph::TrashAll:
        DrawTrash(painter, ink, -3.5, 0.85);
        DrawTrash(painter, ink, 4.5, 0.85);
        break;
    case Glyph::Plus:
        painter.setPen(Line(ink, 3.2));
        painter.drawLine(QPointF(12, 5), QPointF(12, 19));
        painter.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Glyph::Memory:
        painter.setPen(Line(ink, 2.0));
        painter.drawRoundedRect(QRectF(6, 4, 12, 16), 1.5, 1.5);
        // Four pins per side, 3.7 units apart: rows 6.5, 10.2, 13.9 and 17.6.
        for (int i = 0; i < 4; ++i) {
            const qreal y = 6.5 + i * 3.7;
            painter.drawLine(QPointF(2.5, y), QPointF(6, y));
            painter.drawLine(QPointF(18, y), QPointF(21.5, y));
        }
        break;
    case Glyph::Check:
        painter.setPen(Line(ink, 3.2));
        painter.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19, 6.5)}));
        break;
    case Glyph::Cross:
        painter.setPen(Line(ink, 3.0));
        painter.drawLine(QPointF(7, 7), QPointF(17, 17));
        painter.drawLine(QPointF(17, 7), QPointF(7, 17));
        break;
    case Glyph::Info:
        painter.setPen(Line(ink, 2.2));
        painter.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        painter.setPen(Line(ink, 2.8));
        painter.drawLine(QPointF(12, 11), QPointF(12, 17));
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(QPointF(12, 7.2), 1.7, 1.7);
        break;
    case Glyph::Antenna:
        DrawAntenna(painter, ink);
        break;
    case Glyph::Book:
        // A closed book with a heavy spine and two ruled lines: the phonebook.
        painter.setPen(Line(ink, 2.0));
        painter.drawRoundedRect(QRectF(6, 3.5, 13.5, 17), 1.5, 1.5);
        painter.setPen(Line(ink, 3.2));
        painter.drawLine(QPointF(5, 4.5), QPointF(5, 19.5));
        painter.setPen(Line(ink, 1.8));
        painter.drawLine(QPointF(10, 9), QPointF(16, 9));
        painter.drawLine(QPointF(10, 13), QPointF(16, 13));
        break;
    case Glyph::Envelope:
        painter.setPen(Line(ink, 2.0));
        painter.drawRoundedRect(QRectF(3.5, 6, 17, 12.5), 1.2, 1.2);
        painter.drawPolyline(QPolygonF({QPointF(4, 7), QPointF(12, 13.2), QPointF(20, 7)}));
        break;
    case Glyph::Clock:
        painter.setPen(Line(ink, 2.0));
        painter.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        painter.setPen(Line(ink, 2.4));
        // The hands run from twelve o'clock down to the centre, then out towards about four
        // o'clock.
        painter.drawPolyline(QPolygonF({QPointF(12, 6.5), QPointF(12, 12), QPointF(16, 14.5)}));
        break;
    }
    // Undoes the transform and every pen, brush and hint change made above, including those made
    // inside the helpers.
    painter.restore();
}

void CGlyphPainter::DrawGear(QPainter& painter, const QColor& ink) {
    QPainterPath gear;
    // Odd-even filling makes the centre circle added below a hole instead of painting over it.
    gear.setFillRule(Qt::OddEvenFill);
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        // The circle is cut into 16 steps of 22.5 degrees, alternating tooth tops at radius 10.5
        // with roots at radius 8. The steps are shifted back half a step so the first tooth is
        // centred on three o'clock: step 0 spans -11.25 to 11.25 degrees.
        const qreal angle = (i * M_PI) / teeth - M_PI / (teeth * 2);
        const qreal next = ((i + 1) * M_PI) / teeth - M_PI / (teeth * 2);
        const qreal r = (i % 2 == 0) ? 10.5 : 8.0;
        const QPointF a(12 + r * qCos(angle), 12 + r * qSin(angle));
        const QPointF b(12 + r * qCos(next), 12 + r * qSin(next));
        if (i == 0) {
            gear.moveTo(a);
        } else {
            // The line from the previous step's end to this step's start crosses between the two
            // radii, drawing the flank between a tooth and a root.
            gear.lineTo(a);
        }
        gear.lineTo(b);
    }
    gear.closeSubpath();
    gear.addEllipse(QPointF(12, 12), 3.6, 3.6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPath(gear);
}

void CGlyphPainter::DrawGlobe(QPainter& painter, const QColor& ink) {
    painter.setPen(Line(ink, 1.9));
    painter.drawEllipse(QPointF(12, 12), 9, 9);
    painter.drawEllipse(QRectF(8, 3, 8, 18));
    painter.drawLine(QPointF(3, 12), QPointF(21, 12));
    // The parallels are arcs of ellipses centred above and below the globe. 200 to 340 degrees
    // takes the lower edge of the upper ellipse, down to row 10; 20 to 160 degrees takes the upper
    // edge of the lower one, up to row 14.
    painter.drawArc(QRectF(4.5, -2, 15, 12), 200 * 16, 140 * 16);
    painter.drawArc(QRectF(4.5, 14, 15, 12), 20 * 16, 140 * 16);
}

void CGlyphPainter::DrawHandset(QPainter& painter, const QColor& ink, bool down) {
    painter.save();
    // The hung-up handset is the same outline turned 135 degrees about the grid centre (12, 12).
    // The save and restore around it keep that rotation local.
    if (down) {
        painter.translate(12, 12);
        painter.rotate(135);
        painter.translate(-12, -12);
    }
    QPainterPath handset;
    handset.moveTo(6.2, 2.5);
    handset.lineTo(9.5, 2.5);
    handset.lineTo(11, 7.5);
    handset.lineTo(8.6, 9.3);
    handset.cubicTo(9.8, 11.8, 12.2, 14.2, 14.7, 15.4);
    handset.lineTo(16.5, 13);
    handset.lineTo(21.5, 14.5);
    handset.lineTo(21.5, 17.8);
    handset.cubicTo(21.5, 20, 19.8, 21.5, 17.6, 21.3);
    handset.cubicTo(9.5, 20.4, 3.6, 14.5, 2.7, 6.4);
    handset.cubicTo(2.5, 4.2, 4, 2.5, 6.2, 2.5);
    handset.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPath(handset);
    painter.restore();
}

void CGlyphPainter::DrawTrash(QPainter& painter, const QColor& ink, qreal dx, qreal scale) {
    painter.save();
    // Moves grid point (12, 13) dx to the side and scales about it: translate there, scale,
    // translate back. Save and restore stop TrashAll's two calls from compounding each other's
    // transforms.
    painter.translate(12 + dx, 13);
    painter.scale(scale, scale);
    painter.translate(-12, -13);
    painter.setPen(Line(ink, 2.0));
    painter.drawLine(QPointF(4.5, 6.5), QPointF(19.5, 6.5));
    painter.drawLine(QPointF(9.5, 6.5), QPointF(10, 3.5));
    painter.drawLine(QPointF(10, 3.5), QPointF(14, 3.5));
    painter.drawLine(QPointF(14, 3.5), QPointF(14.5, 6.5));
    // The can's sides and bottom form an open path, so no stroke closes it across the top under
    // the lid.
    QPainterPath can;
    can.moveTo(6.5, 6.5);
    can.lineTo(7.5, 21);
    can.lineTo(16.5, 21);
    can.lineTo(17.5, 6.5);
    painter.drawPath(can);
    painter.drawLine(QPointF(10.3, 10), QPointF(10.5, 17.5));
    painter.drawLine(QPointF(13.7, 10), QPointF(13.5, 17.5));
    painter.restore();
}

void CGlyphPainter::DrawAntenna(QPainter& painter, const QColor& ink) {
    painter.setPen(Line(ink, 2.4));
    // The mast and the two legs, which splay from row 13, stand below the ball at the top.
    painter.drawLine(QPointF(12, 11), QPointF(12, 22));
    painter.drawLine(QPointF(12, 13), QPointF(8, 22));
    painter.drawLine(QPointF(12, 13), QPointF(16, 22));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(QPointF(12, 9.5), 2.4, 2.4);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Line(ink, 2.0));
    // Both arcs are centred on the ball at (12, 9.5), with radii 5.5 and 9.5. They span 120 and
    // 110 degrees around straight up, so the waves spread upward.
    painter.drawArc(QRectF(6.5, 4, 11, 11), 30 * 16, 120 * 16);
    painter.drawArc(QRectF(2.5, 0, 19, 19), 35 * 16, 110 * 16);
}

}  // namespace brivex
