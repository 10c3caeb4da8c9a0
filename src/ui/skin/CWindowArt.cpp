/*
 * Paints the window backgrounds, the dialog panel and the data-rate bar. A window skin starts as
 * an Edge-coloured canvas. PaintShell fills the title and body gradients clipped to the window's
 * shape, outlines the shape, and applies the silhouette. The caller then paints panels and trays
 * on top and applies the silhouette again, so anything drawn past the shape becomes magenta and
 * the window mask follows the shape.
 */
#include "ui/skin/CWindowArt.h"

#include "ui/skin/CSkinCanvas.h"
#include "ui/skin/CSkinPalette.h"

#include <QLinearGradient>
#include <QPainter>

namespace brivex {

namespace {

using P = CSkinPalette;

// Blends each channel linearly and leaves the result opaque. t = 0 gives a and t = 1 gives b,
// while 0.5 lands halfway in each channel.
QColor Mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

}  // namespace

QPainterPath CWindowArt::MainShape() {
    // A rounded body with a slight waist beside the view panel: the window
    // reads as a handset rather than a box.
    QPainterPath body;
    body.addRoundedRect(QRectF(0, 0, kMainWidth, kMainHeight), 14, 14);
    QPainterPath waist;
    // Both rectangles straddle a side edge, one from x -6 to 3 and one from width - 3 to width +
    // 6. Subtracting them cuts a rounded notch about 3 pixels deep, from y 204 to 290, into each
    // side.
    waist.addRoundedRect(QRectF(-6, 204, 9, 86), 4, 4);
    waist.addRoundedRect(QRectF(kMainWidth - 3, 204, 9, 86), 4, 4);
    return body.subtracted(waist);
}

void CWindowArt::PaintShell(QImage& image, const QPainterPath& shape, int titleHeight) {
    const int width = image.width();
    const int height = image.height();
    QPainter painter(&image);
    CSkinCanvas::Smooth(painter);
    // The clip keeps the gradients inside the shape. Outside it the pixels keep the canvas colour
    // until the silhouette pass.
    painter.setClipPath(shape);
    QLinearGradient body(0, titleHeight, 0, height);
    body.setColorAt(0, P::BodyTop());
    body.setColorAt(1, P::BodyBottom());
    // The body fill covers the whole image and the title fill then paints over its top titleHeight
    // rows.
    painter.fillRect(QRect(0, 0, width, height), body);
    QLinearGradient title(0, 0, 0, titleHeight);
    title.setColorAt(0, P::TitleTop());
    title.setColorAt(1, P::TitleBottom());
    painter.fillRect(QRect(0, 0, width, titleHeight), title);
    // Two one-pixel lines, an accent and then a dark one, divide the title from the body.
    painter.fillRect(QRect(0, titleHeight, width, 1), P::AccentDeep());
    painter.fillRect(QRect(0, titleHeight + 1, width, 1), P::Edge());
    // Clipping is turned off so the 2-pixel outline is drawn in full. Its outer half is turned
    // magenta by the silhouette pass, leaving a crisp inner edge.
    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(P::Edge(), 2));
    painter.drawPath(shape);
    // A faint inner rim catches the light along the top.
    QColor rim = P::EdgeHighlight();
    rim.setAlpha(120);
    painter.setPen(QPen(rim, 1));
    // y = 1.5 centres the one-pixel line on pixel row 1.
    painter.drawLine(QPointF(12, 1.5), QPointF(width - 12, 1.5));
    painter.end();
    CSkinCanvas::ApplySilhouette(image, shape);
}

void CWindowArt::PaintPanel(QPainter& painter, const QRectF& box, qreal radius) {
    painter.setPen(QPen(P::Edge(), 1));
    painter.setBrush(P::Panel());
    // A dark ring one pixel larger goes first, then the lighter edge on the box itself. Callers
    // pass half-pixel boxes such as 23.5 so that these one-pixel strokes land on pixel centres.
    painter.drawRoundedRect(box.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    painter.setPen(QPen(P::PanelEdge(), 1));
    painter.drawRoundedRect(box, radius, radius);
}

QImage CWindowArt::MainSkin() {
    QImage image = CSkinCanvas::Filled(kMainWidth, kMainHeight, P::Edge());
    const QPainterPath shape = MainShape();
    // 28 is the main window's title height in pixels.
    PaintShell(image, shape, 28);

    QPainter painter(&image);
    CSkinCanvas::Smooth(painter);
    // Status panel with the dark indicator strip on top of it.
    const QRectF status(23.5, 31.5, 140, 101);
    PaintPanel(painter, status, 6);
    {
        // The clip matches the panel's rounded inside, so the strip's top corners follow the
        // panel's curve.
        QPainterPath panel = CSkinCanvas::RoundedBox(status.adjusted(0.5, 0.5, -0.5, -0.5), 5.5);
        painter.save();
        painter.setClipPath(panel);
        // Pixel rectangle 24..163 is the interior of the box drawn from 23.5 to 163.5.
        painter.fillRect(QRect(24, 32, 140, 20), P::Strip());
        painter.fillRect(QRect(24, 52, 140, 1), P::AccentDeep());
        painter.restore();
    }
    // The engraved line between the status panel and the buttons.
    CSkinCanvas::CentredText(painter, QRectF(20, 135, 147, 13), QStringLiteral("1x \u00B7 EV-DO"),
                             CSkinCanvas::Font(8, true), P::EdgeHighlight());
    // The tray the button row sits in.
    painter.setPen(QPen(QColor(0x3F, 0x7D, 0x96, 110), 1));
    painter.setBrush(QColor(0x07, 0x18, 0x23, 120));
    painter.drawRoundedRect(QRectF(5.5, 150.5, 176, 39), 8, 8);
    // The view panel: the home picture and the voice keypad show here.
    PaintPanel(painter, QRectF(10.5, 191.5, 166, 110), 6);
    // The recess of the data-rate bar.
    painter.setPen(QPen(QColor(0x3F, 0x7D, 0x96, 110), 1));
    painter.setBrush(P::Recess());
    painter.drawRoundedRect(QRectF(6.5, 308.5, 174, 13), 4, 4);
    painter.end();
    // The silhouette is applied a second time because these strokes were drawn after PaintShell's
    // pass.
    CSkinCanvas::ApplySilhouette(image, shape);
    return image;
}

QImage CWindowArt::SettingsSkin() {
    const int width = 344;
    const int height = 326;
    QImage image = CSkinCanvas::Filled(width, height, P::Edge());
    const QPainterPath shape = CSkinCanvas::RoundedBox(QRectF(0, 0, width, height), 12);
    PaintShell(image, shape, 23);
    QPainter painter(&image);
    CSkinCanvas::Smooth(painter);
    // The tab row, then the page panel, then the Apply band.
    painter.fillRect(QRect(2, 25, width - 4, 25), QColor(0x0B, 0x24, 0x33));
    PaintPanel(painter, QRectF(8.5, 53.5, 327, 220), 6);
    painter.setPen(QPen(QColor(0x3F, 0x7D, 0x96, 110), 1));
    painter.setBrush(QColor(0x07, 0x18, 0x23, 120));
    painter.drawRoundedRect(QRectF(8.5, 277.5, 327, 28), 7, 7);
    painter.end();
    CSkinCanvas::ApplySilhouette(image, shape);
    return image;
}

QImage CWindowArt::RechargeSkin() {
    const int width = 240;
    const int height = 177;
    QImage image = CSkinCanvas::Filled(width, height, P::Edge());
    const QPainterPath shape = CSkinCanvas::RoundedBox(QRectF(0, 0, width, height), 12);
    PaintShell(image, shape, 24);
    QPainter painter(&image);
    CSkinCanvas::Smooth(painter);
    PaintPanel(painter, QRectF(12.5, 34.5, 215, 84), 6);
    painter.setPen(QPen(QColor(0x3F, 0x7D, 0x96, 110), 1));
    painter.setBrush(QColor(0x07, 0x18, 0x23, 120));
    painter.drawRoundedRect(QRectF(12.5, 125.5, 215, 34), 8, 8);
    painter.end();
    CSkinCanvas::ApplySilhouette(image, shape);
    return image;
}

QImage CWindowArt::DialogPanel() {
    // Stretched to every dialog size, so it holds no fine detail that would
    // smear: a gradient, a two-pixel rim and the accent line on top.
    const int width = 344;
    const int height = 145;
    QImage image = CSkinCanvas::Filled(width, height, P::Edge());
    QPainter painter(&image);
    QLinearGradient body(0, 0, 0, height);
    body.setColorAt(0, P::BodyTop());
    body.setColorAt(1, P::BodyBottom());
    // This image has no shape and no silhouette pass, so it holds no magenta. The two-pixel rim is
    // the Edge colour left from the canvas fill.
    painter.fillRect(QRect(2, 2, width - 4, height - 4), body);
    painter.fillRect(QRect(2, 2, width - 4, 3), P::AccentDeep());
    return image;
}

// lit counts the segments lit from the left. A value of 0 or less lights none, and 12 or more
// lights all of them.
QImage CWindowArt::RateBar(int lit) {
    const int width = 171;
    const int height = 10;
    QImage image = CSkinCanvas::Filled(width, height, P::Recess());
    QPainter painter(&image);
    CSkinCanvas::Smooth(painter);
    painter.setPen(QPen(QColor(0x2A, 0x4F, 0x61), 1));
    painter.setBrush(QColor(0x0B, 0x1F, 0x2B));
    painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 3, 3);
    // Antialiasing is off so the segment cells keep hard edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int segment = 0; segment < 12; ++segment) {
        // Twelve cells of 12 pixels with 2-pixel gaps: segment 0 spans x 3 to 14 and segment 11
        // spans x 157 to 168, which stays inside the 171-pixel border.
        const QRect cell(3 + segment * 14, 2, 12, 6);
        if (segment < lit) {
            // Low rates are teal, the top of the scale turns green.
            const QColor hue = Mix(P::AccentDeep(), P::Good(), segment / 11.0);
            painter.fillRect(cell, hue);
            // The top two rows of each lit cell are drawn 35% lighter as a highlight.
            painter.fillRect(QRect(cell.left(), cell.top(), cell.width(), 2), hue.lighter(135));
        } else {
            painter.fillRect(cell, QColor(0x1C, 0x36, 0x44));
        }
    }
    return image;
}

}  // namespace brivex
