/*
 * Paints the skin's button strips: each public call renders three frames and hands them to
 * CSkinCanvas::Strip, which joins them side by side. ColoursFor picks the gradient, border and ink
 * for a look and state. Frame paints the rounded body in those colours, then calls a
 * caller-supplied lambda to draw the face. GlyphStrip and LabelStrip differ only in that lambda.
 * RadiusFor's radius is used for both the body and the final silhouette, so the two curves match.
 */
#include "ui/skin/CButtonArt.h"

#include "ui/skin/CSkinCanvas.h"
#include "ui/skin/CSkinPalette.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace brivex {

namespace {

using P = CSkinPalette;

// Corner radius is a quarter of the shorter side, capped at 6: a 24 x 18 key gets 4.5, while an 80
// x 30 key would get 7.5 and is held to 6.
qreal RadiusFor(int width, int height) {
    return std::min<qreal>(std::min(width, height) / 4.0, 6.0);
}

}  // namespace

CButtonArt::Colours CButtonArt::ColoursFor(Look look, State state) {
    // Tabs skip this branch because their disabled frame means selected, which the switch handles
    // below. Key keeps its own light greys so a disabled keypad key still reads as light; every
    // other look takes the palette's disabled pair.
    if (state == State::Disabled && look != Look::Tab) {
        const bool light = (look == Look::Key);
        return {light ? QColor(0xE9, 0xEE, 0xF0) : P::ButtonDisabledTop(),
                light ? QColor(0xD3, 0xDB, 0xDE) : P::ButtonDisabledBottom(), P::Edge().lighter(140),
                light ? QColor(0xA4, 0xB0, 0xB5) : P::ButtonDisabledInk()};
    }
    const bool hover = (state == State::Hover);
    switch (look) {
    case Look::Shell:
        return hover ? Colours{P::ButtonHoverTop(), P::ButtonHoverBottom(), P::Accent(), QColor(255, 255, 255)}
                     : Colours{P::ButtonTop(), P::ButtonBottom(), P::Edge(), P::IconLight()};
    case Look::Close:
        return hover ? Colours{P::Bad(), P::BadDeep(), QColor(0xFF, 0x9A, 0x9A), QColor(255, 255, 255)}
                     : Colours{P::ButtonTop(), P::ButtonBottom(), P::Edge(), P::IconLight()};
    case Look::Key:
        return hover ? Colours{QColor(0xE8, 0xFB, 0xFF), QColor(0xB4, 0xE6, 0xEF), P::AccentDeep(), P::Ink()}
                     : Colours{P::KeyTop(), P::KeyBottom(), P::PanelEdge().darker(115), P::Ink()};
    case Look::Go:
        return hover ? Colours{QColor(0x5C, 0xEB, 0x9A), P::Good(), QColor(0xC8, 0xFF, 0xDD), QColor(255, 255, 255)}
                     : Colours{P::Good(), P::GoodDeep(), QColor(0x0C, 0x4A, 0x29), QColor(255, 255, 255)};
    case Look::Stop:
        return hover ? Colours{QColor(0xFF, 0x74, 0x78), P::Bad(), QColor(0xFF, 0xC4, 0xC6), QColor(255, 255, 255)}
                     : Colours{P::Bad(), P::BadDeep(), QColor(0x5A, 0x10, 0x14), QColor(255, 255, 255)};
    case Look::Tab:
        if (state == State::Disabled) {
            // The page on show: its tab takes the page panel's light colour,
            // as if joined to it, and cannot be pressed again.
            return {QColor(255, 255, 255), P::Panel(), P::PanelEdge(), P::Ink()};
        }
        return hover ? Colours{P::ButtonHoverTop(), P::ButtonHoverBottom(), P::Accent(), QColor(255, 255, 255)}
                     : Colours{P::ButtonTop(), P::ButtonBottom(), P::Edge(), P::IconLight()};
    }
    // Reached only for a value outside the enumerators, since every case above returns; it falls
    // back to the Shell normal colours.
    return {P::ButtonTop(), P::ButtonBottom(), P::Edge(), P::IconLight()};
}

template <typename Content>
QImage CButtonArt::Frame(int width, int height, Look look, State state, Content content) {
    const Colours c = ColoursFor(look, state);
    // Start from the border colour, so antialiased edges blend into the key
    // and never into the transparent magenta around it.
    QImage frame = CSkinCanvas::Filled(width, height, c.border);
    const qreal radius = RadiusFor(width, height);
    {
        QPainter painter(&frame);
        CSkinCanvas::Smooth(painter);
        QLinearGradient body(0, 0, 0, height);
        body.setColorAt(0, c.top);
        body.setColorAt(1, c.bottom);
        // The body is inset one pixel on each side, with the radius reduced by one, so a one-pixel
        // ring of the border colour stays around it.
        const QRectF inner(1, 1, width - 2, height - 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(body);
        painter.drawRoundedRect(inner, radius - 1, radius - 1);
        // A soft top highlight gives the key its depth.
        QColor shine(255, 255, 255, state == State::Disabled ? 25 : 55);
        painter.setPen(QPen(shine, 1));
        // The line sits half a pixel below the inset top edge and stops one radius short of each
        // end, so it stays on the straight part; disabled keys get alpha 25 instead of 55.
        painter.drawLine(QPointF(1 + radius, 1.5), QPointF(width - 1 - radius, 1.5));
        content(painter, QRectF(0, 0, width, height), c.ink);
    }
    // The painter's scope has closed, so all drawing is finished before the silhouette is cut with
    // the same radius as the body.
    CSkinCanvas::ApplySilhouette(frame, CSkinCanvas::RoundedBox(QRectF(0, 0, width, height), radius));
    return frame;
}

QImage CButtonArt::GlyphStrip(int frameWidth, int frameHeight, Look look, CGlyphPainter::Glyph glyph,
                              qreal glyphScale) {
    std::vector<QImage> frames;
    // This order fixes the frame order in the strip: normal, hover, disabled.
    for (State state : {State::Normal, State::Hover, State::Disabled}) {
        frames.push_back(Frame(frameWidth, frameHeight, look, state,
                               [&](QPainter& painter, const QRectF& box, const QColor& ink) {
                                   // The glyph square is sized from the frame height only and
                                   // centred: a 20-pixel-high frame at the default scale 0.8 gets
                                   // a 16 x 16 box, whatever the width.
                                   const qreal side = box.height() * glyphScale;
                                   const QRectF g(box.center().x() - side / 2, box.center().y() - side / 2,
                                                  side, side);
                                   CGlyphPainter::Draw(painter, glyph, g, ink);
                               }));
    }
    return CSkinCanvas::Strip(frames);
}

QImage CButtonArt::LabelStrip(int frameWidth, int frameHeight, Look look, const QString& text,
                              std::optional<CGlyphPainter::Glyph> glyph) {
    // The largest face up to half the key's height whose text still fits.
    const qreal glyphRoom = glyph ? frameHeight * 0.62 + 3 : 0;
    // Half the height is clamped to 8..12 pixels, so a 22-pixel key starts at 11; glyphRoom above
    // reserves the glyph's side plus its 3-pixel gap.
    QFont font = CSkinCanvas::Font(std::clamp(frameHeight / 2, 8, 12), true, true);
    // Shrinks one pixel at a time until text and glyph fit with 3 pixels spare each side, never
    // below 7. For height 22 with a glyph and width 80, the text must fit in 80 - 6 - 16.64 =
    // 57.36 pixels.
    while (font.pixelSize() > 7 &&
           QFontMetricsF(font).horizontalAdvance(text) + glyphRoom > frameWidth - 6) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    std::vector<QImage> frames;
    for (State state : {State::Normal, State::Hover, State::Disabled}) {
        frames.push_back(Frame(frameWidth, frameHeight, look, state,
                               [&](QPainter& painter, const QRectF& box, const QColor& ink) {
                                   QRectF textBox = box;
                                   if (glyph) {
                                       // Glyph, gap and text are centred together as one block,
                                       // then the text is centred in the part after the glyph. The
                                       // font was settled before the loop, so all three frames
                                       // share one size.
                                       const qreal side = box.height() * 0.62;
                                       const QFontMetricsF metrics(font);
                                       const qreal total = side + 3 + metrics.horizontalAdvance(text);
                                       const qreal left = box.center().x() - total / 2;
                                       CGlyphPainter::Draw(painter, *glyph,
                                                           QRectF(left, box.center().y() - side / 2, side, side),
                                                           ink);
                                       textBox = QRectF(left + side + 3, box.top(), total - side - 3, box.height());
                                   }
                                   CSkinCanvas::CentredText(painter, textBox, text, font, ink);
                               }));
    }
    return CSkinCanvas::Strip(frames);
}

}  // namespace brivex
