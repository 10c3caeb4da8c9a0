/*
 * Supplies the flat canvases and pixel passes that all skin drawing shares. Art is painted onto a
 * 32-bit canvas of one colour. ApplySilhouette or KeyOut then sets the unwanted pixels to exact
 * magenta, the colour that marks transparency. Strip joins frames of one size from left to right.
 * The font and text helpers give every painter the same face and the same centring rule.
 */
#include "ui/skin/CSkinCanvas.h"

#include "ui/skin/CSkinPalette.h"

#include <QPainter>

namespace brivex {

QImage CSkinCanvas::Blank(int width, int height) {
    return Filled(width, height, CSkinPalette::Magenta());
}

QImage CSkinCanvas::Filled(int width, int height, const QColor& colour) {
    // Format_RGB32 keeps each pixel as 0xffRRGGBB, which is the layout the scan-line loops below
    // rely on when they read rows as QRgb.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

void CSkinCanvas::ApplySilhouette(QImage& image, const QPainterPath& shape) {
    // The shape is rasterised without antialiasing: a pixel is either part of
    // the window or not, exactly as the window region will be built.
    QImage inside(image.size(), QImage::Format_Grayscale8);
    // Every pixel starts at zero, so only the pixels the path fills are nonzero and count as
    // inside.
    inside.fill(0);
    {
        // The painter lives in its own block so that it finishes before the mask's scan lines are
        // read.
        QPainter painter(&inside);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillPath(shape, QColor(255, 255, 255));
    }
    const QRgb magenta = CSkinPalette::Magenta().rgb();
    // An inside pixel that is exactly magenta becomes one step less red and blue. It looks the
    // same but no longer reads as transparent: 0xFFFF00FF inside the shape turns into 0xFFFE00FE.
    const QRgb nearMagenta = qRgb(254, 0, 254);
    for (int y = 0; y < image.height(); ++y) {
        // Reading the row as QRgb assumes 32 bits per pixel, as Filled and Blank produce.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uchar* mask = inside.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (mask[x] == 0) {
                row[x] = magenta;
            } else if ((row[x] | 0xFF000000u) == magenta) {
                row[x] = nearMagenta;
            }
        }
    }
}

void CSkinCanvas::KeyOut(QImage& image, const QColor& background) {
    // Both the key and each pixel have alpha forced to FF, so only RGB must match. Near-matches
    // such as one level off in any channel are left as they are.
    const QRgb key = background.rgb() | 0xFF000000u;
    const QRgb magenta = CSkinPalette::Magenta().rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((row[x] | 0xFF000000u) == key) {
                row[x] = magenta;
            }
        }
    }
}

void CSkinCanvas::Smooth(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

QFont CSkinCanvas::Font(int pixelSize, bool bold, bool condensed) {
    // If this face is missing, Qt picks another font through the SansSerif style hint.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    if (condensed) {
        font.setStretch(QFont::SemiCondensed);
    }
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

void CSkinCanvas::CentredText(QPainter& painter, const QRectF& box, const QString& text,
                              const QFont& font, const QColor& colour) {
    // Saving and restoring leaves the caller's font and pen as they were after the call.
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

QImage CSkinCanvas::Strip(const std::vector<QImage>& frames) {
    // With no frames there is no size to take, so a null image comes back.
    if (frames.empty()) {
        return {};
    }
    // The first frame sets the cell size. Three 16x16 frames give a 48x16 strip, with the frames
    // drawn at x 0, 16 and 32.
    const QSize frame = frames.front().size();
    QImage strip(frame.width() * static_cast<int>(frames.size()), frame.height(), QImage::Format_RGB32);
    // The strip starts magenta, so any pixel a frame leaves undrawn stays transparent.
    strip.fill(CSkinPalette::Magenta());
    QPainter painter(&strip);
    for (size_t i = 0; i < frames.size(); ++i) {
        painter.drawImage(static_cast<int>(i) * frame.width(), 0, frames[i]);
    }
    return strip;
}

QPainterPath CSkinCanvas::RoundedBox(const QRectF& box, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

}  // namespace brivex
