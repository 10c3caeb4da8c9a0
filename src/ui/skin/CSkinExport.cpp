/*
 * Writes the skin to disk. WriteImages saves the wordmark and the home picture as 24-bit BMP
 * files, and WriteSheet lays every catalogue entry plus the brand images onto one PNG for review.
 * Both write through SaveAtomically, whose QSaveFile replaces the target only when commit
 * succeeds. OnChecker swaps magenta for a grey checkerboard so that transparent areas show in the
 * sheet.
 */
#include "ui/skin/CSkinExport.h"

#include "ui/skin/CBrandArt.h"
#include "ui/skin/CSkinCanvas.h"
#include "ui/skin/CSkinCatalogue.h"
#include "ui/skin/CSkinPalette.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>

namespace brivex {

namespace {

// Saves through a temporary file, so an interrupted build leaves no half image.
bool SaveAtomically(const QImage& image, const QString& path, const char* format) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (!image.save(&file, format)) {
        // Dropping the temporary file leaves any existing file at the path untouched.
        file.cancelWriting();
        return false;
    }
    // Commit moves the finished temporary file into place. It returns false if that step fails.
    return file.commit();
}

// The image with magenta shown as a checkerboard, so shapes are visible.
QImage OnChecker(const QImage& source) {
    QImage out(source.size(), QImage::Format_RGB32);
    const QRgb magenta = CSkinPalette::Magenta().rgb();
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            // Forcing alpha to FF lets ARGB images, such as the icon, match magenta on colour
            // alone.
            const QRgb pixel = source.pixel(x, y) | 0xFF000000u;
            // Squares of 4x4 pixels alternate. Pixel (5, 2) gives 1 + 0 = 1, which is odd, so it
            // takes the darker grey.
            const bool light = ((x / 4) + (y / 4)) % 2 == 0;
            out.setPixel(x, y, pixel == magenta ? (light ? qRgb(0xF0, 0xF0, 0xF0) : qRgb(0xC8, 0xC8, 0xC8)) : pixel);
        }
    }
    return out;
}

}  // namespace

bool CSkinExport::WriteImages(const QString& directory) {
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(directory)) {
        return false;
    }
    const QDir dir(directory);
    // 24-bit images: magenta is the transparent colour, there is no alpha.
    const QImage wordmark = CBrandArt::Wordmark().convertToFormat(QImage::Format_RGB888);
    const QImage picture = CBrandArt::HomePicture().convertToFormat(QImage::Format_RGB888);
    // The && short-circuits, so if the wordmark fails the picture is not attempted.
    return SaveAtomically(wordmark, dir.filePath(kWordmarkFile), "BMP") &&
           SaveAtomically(picture, dir.filePath(kPictureFile), "BMP");
}

bool CSkinExport::WriteSheet(const QString& path) {
    struct Tile {
        QString label;
        QImage image;
    };
    std::vector<Tile> tiles;
    for (const auto& entry : CSkinCatalogue::Entries()) {
        // draw() runs here for every entry, outside CSkin's cache.
        tiles.push_back({QStringLiteral("%1  %2").arg(entry.id).arg(entry.what), entry.draw()});
    }
    tiles.push_back({QStringLiteral("brivex.bmp"), CBrandArt::Wordmark()});
    tiles.push_back({QStringLiteral("logo.bmp"), CBrandArt::HomePicture()});
    tiles.push_back({QStringLiteral("icon 335 (48)"), CBrandArt::Icon(48).convertToFormat(QImage::Format_RGB32)});

    // Small images are shown three times enlarged, large ones as they are.
    const int sheetWidth = 1800;
    const int margin = 12;
    const int labelHeight = 16;
    std::vector<QRect> places;
    int x = margin;
    int y = margin;
    int rowHeight = 0;
    for (Tile& tile : tiles) {
        const int longest = std::max(tile.image.width(), tile.image.height());
        // A 16x16 icon has a longest side of 16, so it is drawn at 3x (48x48). The 171x10 rate bar
        // is at most 240 wide, so it is drawn at 2x (342x20). The 344x326 settings skin stays at
        // 1x.
        const int scale = longest <= 60 ? 3 : (tile.image.width() <= 240 ? 2 : 1);
        tile.image = OnChecker(tile.image).scaled(tile.image.size() * scale, Qt::IgnoreAspectRatio,
                                                   Qt::FastTransformation);
        // Each place is at least 150 pixels wide so the label has room under small tiles.
        const int width = std::max(tile.image.width(), 150);
        // When a tile would cross the right margin, it starts a new row below the tallest tile of
        // the current one.
        if (x + width > sheetWidth - margin) {
            x = margin;
            y += rowHeight + margin;
            rowHeight = 0;
        }
        places.emplace_back(x, y, width, tile.image.height() + labelHeight);
        x += width + margin;
        rowHeight = std::max(rowHeight, tile.image.height() + labelHeight);
    }
    // The sheet's height is known only once layout ends, so the image is made after the loop.
    QImage sheet(sheetWidth, y + rowHeight + margin, QImage::Format_RGB32);
    sheet.fill(QColor(0x2B, 0x2F, 0x33));
    QPainter painter(&sheet);
    CSkinCanvas::Smooth(painter);
    painter.setFont(CSkinCanvas::Font(11, false));
    for (size_t i = 0; i < tiles.size(); ++i) {
        const QRect& place = places[i];
        painter.drawImage(place.topLeft(), tiles[i].image);
        painter.setPen(QColor(0xE8, 0xEC, 0xEE));
        // The label fills the last labelHeight rows of its place, under the image.
        painter.drawText(QRect(place.left(), place.bottom() - labelHeight + 2, place.width(), labelHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, tiles[i].label);
    }
    painter.end();
    // The result of mkpath is ignored here. A directory that cannot be made shows up as a failed
    // save.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return SaveAtomically(sheet, path, "PNG");
}

}  // namespace brivex
