/*
 * Paints the program's brand pictures in code: a wordmark with the mark beside the name, a home
 * picture of a modem stick sending waves, and an icon of the mark at any size. DrawMark is shared
 * by the wordmark and the icon. The wordmark and home picture paint inside an inner scope, so the
 * QPainter has ended before CSkinCanvas works on the finished pixels.
 */
#include "ui/skin/CBrandArt.h"

#include "ui/skin/CGlyphPainter.h"
#include "ui/skin/CSkinCanvas.h"
#include "ui/skin/CSkinPalette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace brivex {

namespace {

using P = CSkinPalette;

// The band colour the wordmark is drawn on: the middle of the title band,
// so its antialiased edges blend into whichever band it is shown on.
QColor WordmarkGround() {
    return QColor(0x0A, 0x1E, 0x2B);
}

void DrawMark(QPainter& painter, const QRectF& box) {
    // The gradient runs corner to corner. Radius and inset scale with the box: the wordmark's
    // 17-pixel box gets corners of about 4.1 and the glyph sits 1.7 pixels in on each side.
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, P::Accent());
    fill.setColorAt(1, P::AccentDeep());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const qreal radius = box.width() * 0.24;
    painter.drawRoundedRect(box, radius, radius);
    const qreal inset = box.width() * 0.1;
    CGlyphPainter::Draw(painter, CGlyphPainter::Glyph::Antenna, box.adjusted(inset, inset, -inset, -inset),
                        QColor(255, 255, 255));
}

}  // namespace

QImage CBrandArt::Wordmark() {
    QImage image = CSkinCanvas::Filled(kWordmarkWidth, kWordmarkHeight, WordmarkGround());
    {
        QPainter painter(&image);
        CSkinCanvas::Smooth(painter);
        // The mark ends at x = 18, so the name starting at x = 21 leaves a 3-pixel gap.
        DrawMark(painter, QRectF(1, 3, 17, 17));
        QFont font = CSkinCanvas::Font(15, true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 255));
        painter.drawText(QRectF(21, 0, kWordmarkWidth - 21, kWordmarkHeight), Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("Brivex"));
    }
    // KeyOut is given the same colour the image was filled with.
    CSkinCanvas::KeyOut(image, WordmarkGround());
    return image;
}

QImage CBrandArt::HomePicture() {
    QImage image = CSkinCanvas::Filled(kPictureWidth, kPictureHeight, P::Panel());
    {
        QPainter painter(&image);
        CSkinCanvas::Smooth(painter);
        // A soft sky behind the stick.
        QLinearGradient sky(0, 0, 0, kPictureHeight);
        sky.setColorAt(0, QColor(0xF4, 0xFB, 0xFC));
        sky.setColorAt(1, P::PanelShade());
        painter.setPen(Qt::NoPen);
        painter.setBrush(sky);
        painter.drawRoundedRect(QRectF(0, 0, kPictureWidth, kPictureHeight), 6, 6);

        // Waves rising from the stick's antenna end.
        const QPointF source(58, 50);
        // Three arcs of radius 12, 22 and 32, fading from alpha 220 to 165 to 110. Qt counts arc
        // angles in sixteenths of a degree, so each spans 80 degrees starting at 25, above the
        // source point.
        for (int ring = 0; ring < 3; ++ring) {
            QColor wave = P::Accent();
            wave.setAlpha(220 - ring * 55);
            painter.setPen(QPen(wave, 3.2, Qt::SolidLine, Qt::RoundCap));
            const qreal r = 12 + ring * 10;
            painter.drawArc(QRectF(source.x() - r, source.y() - r, 2 * r, 2 * r), 25 * 16, 80 * 16);
        }

        // The modem stick: body, cap and the status light.
        painter.save();
        // The stick is drawn along its own x axis and then tilted by 30 degrees; save and restore
        // keep the turn from reaching the text below. The cap at x 56 to 68 overlaps the body's
        // end at 58.
        painter.translate(58, 52);
        painter.rotate(-30);
        QLinearGradient body(0, -11, 0, 11);
        body.setColorAt(0, QColor(0x2A, 0x5E, 0x78));
        body.setColorAt(1, QColor(0x0D, 0x25, 0x35));
        painter.setPen(QPen(P::Edge(), 1.2));
        painter.setBrush(body);
        painter.drawRoundedRect(QRectF(-4, -11, 62, 22), 7, 7);
        painter.setBrush(QColor(0xB9, 0xC7, 0xCD));
        painter.drawRoundedRect(QRectF(56, -7, 12, 14), 2, 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(P::Accent());
        painter.drawRoundedRect(QRectF(4, -2, 28, 4), 2, 2);
        painter.setBrush(P::Good());
        painter.drawEllipse(QPointF(44, 0), 2.6, 2.6);
        painter.restore();

        // The name under the picture.
        CSkinCanvas::CentredText(painter, QRectF(0, 74, kPictureWidth, 18), QStringLiteral("Brivex"),
                                 CSkinCanvas::Font(16, true), P::Ink());
        CSkinCanvas::CentredText(painter, QRectF(0, 90, kPictureWidth, 12),
                                 QStringLiteral("1x \u00B7 EV-DO USB modem"), CSkinCanvas::Font(9, false),
                                 P::InkSoft());
    }
    // The silhouette uses the same 6-pixel corners as the sky, so the corners outside it drop
    // away.
    CSkinCanvas::ApplySilhouette(image,
                                 CSkinCanvas::RoundedBox(QRectF(0, 0, kPictureWidth, kPictureHeight), 6));
    return image;
}

QImage CBrandArt::Icon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    CSkinCanvas::Smooth(painter);
    // From 32 pixels up the mark is inset by 4 percent (about 1.9 pixels at 48); smaller icons
    // give the whole image to the mark.
    const qreal pad = size >= 32 ? size * 0.04 : 0;
    DrawMark(painter, QRectF(pad, pad, size - 2 * pad, size - 2 * pad));
    return image;
}

}  // namespace brivex
