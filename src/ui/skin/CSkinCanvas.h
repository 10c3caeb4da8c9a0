#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace brivex {

// Drawing helpers every part of the skin uses: blank magenta canvases, crisp
// silhouettes (a window region must never see a half-magenta edge pixel),
// the skin's fonts and the joining of button frames into strips.
class CSkinCanvas {
public:
    // A canvas of the given size, all magenta (transparent).
    static QImage Blank(int width, int height);
    // A canvas of the given size filled with one colour.
    static QImage Filled(int width, int height, const QColor& colour);

    // Makes every pixel outside `shape` exactly magenta and nudges inside
    // pixels that happen to be magenta, so the shape alone decides the mask.
    static void ApplySilhouette(QImage& image, const QPainterPath& shape);
    // Replaces pixels of exactly `background` by magenta (images drawn on a
    // known background and shipped with a transparent colour).
    static void KeyOut(QImage& image, const QColor& background);

    // Sets antialiasing for shapes and text.
    static void Smooth(QPainter& painter);

    // The skin's sans-serif face at a pixel size.
    static QFont Font(int pixelSize, bool bold, bool condensed = false);
    // Text centred in a rectangle.
    static void CentredText(QPainter& painter, const QRectF& box, const QString& text,
                            const QFont& font, const QColor& colour);

    // Frames side by side, left to right; all frames must share one size.
    static QImage Strip(const std::vector<QImage>& frames);

    // A rounded rectangle path on pixel edges.
    static QPainterPath RoundedBox(const QRectF& box, qreal radius);
};

}  // namespace brivex
