/*
 * Builds the images the manual embeds, all drawn from the skin catalogue and brand art. ForPrint
 * turns skin magenta into page white and enlarges with nearest-neighbour sampling. All runs every
 * catalogue entry through ForPrint at a size-dependent scale, adds a first-frame crop of each
 * entry, and adds the composed main window, the logo and the icon. MainWindow paints the window
 * bitmap and overlays logo, buttons, indicators and sample text with Blit, which makes magenta
 * transparent rather than white. It then enlarges the result and draws numbered call-outs in added
 * margins.
 */
#include "mkmanual/CManualFigures.h"

#include "ui/skin/CBrandArt.h"
#include "ui/skin/CSkinCanvas.h"
#include "ui/skin/CSkinCatalogue.h"
#include "ui/skin/CSkinPalette.h"

#include <QPainter>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using brivex::CSkinCatalogue;
using P = brivex::CSkinPalette;

// An id the catalogue does not know yields a null QImage, so callers get an empty picture rather
// than a failure.
QImage Draw(int id) {
    const CSkinCatalogue::Entry* entry = CSkinCatalogue::Find(id);
    return entry != nullptr ? entry->draw() : QImage();
}

// Frame 0 of a button strip.
QImage FirstFrame(int id) {
    // Integer division by three takes the left third of the strip, so a 48-pixel-wide strip gives
    // a 16-pixel frame and any remainder pixels are dropped.
    const QImage strip = Draw(id);
    return strip.copy(0, 0, strip.width() / 3, strip.height());
}

// Draws a skin image with magenta left out.
void Blit(QPainter& painter, int x, int y, const QImage& image) {
    // The converted image is a separate ARGB copy, so the caller's image is left alone. The
    // 0x00FFFFFF mask ignores alpha, so magenta matches at any alpha. Zeroed pixels are fully
    // transparent, so drawImage leaves the window underneath visible there.
    QImage clear = image.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < clear.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(clear.scanLine(row));
        for (int col = 0; col < clear.width(); ++col) {
            if ((line[col] & 0x00FFFFFFu) == 0x00FF00FFu) {
                line[col] = 0;
            }
        }
    }
    painter.drawImage(x, y, clear);
}

}  // namespace

QImage CManualFigures::ForPrint(const QImage& skinImage, int scale) {
    // Magenta becomes the page's white; pixels stay square when enlarged.
    QImage out = skinImage.convertToFormat(QImage::Format_RGB32);
    // RGB32 has no alpha, which is why magenta is replaced with white here instead of being
    // cleared as Blit does.
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if ((line[x] & 0x00FFFFFFu) == 0x00FF00FFu) {
                line[x] = qRgb(255, 255, 255);
            }
        }
    }
    // For example, a 16x16 image at scale 3 becomes 48x48, each source pixel a 3x3 block.
    return out.scaled(out.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage CManualFigures::MainWindow() {
    // The main window as the user sees it while connected: the skin, the
    // logo, the buttons and a typical set of indicators.
    QImage window = Draw(129).convertToFormat(QImage::Format_RGB32);
    {
        // The painter lives in its own block so it has finished with the window before ForPrint
        // reads it.
        QPainter painter(&window);
        brivex::CSkinCanvas::Smooth(painter);
        Blit(painter, 10, 0, brivex::CBrandArt::Wordmark());
        Blit(painter, 131, 4, FirstFrame(339));
        Blit(painter, 147, 4, FirstFrame(146));
        Blit(painter, 163, 4, FirstFrame(145));
        // Positions are in unscaled window pixels, the same space the call-out points below use.
        const std::pair<int, QPoint> indicators[] = {
            {180, {29, 36}}, {CSkinCatalogue::kRoamingBitmap, {46, 35}}, {138, {60, 37}}, {139, {74, 36}},
            {226, {90, 38}}, {137, {108, 35}}, {178, {136, 38}}, {141, {29, 115}}, {144, {45, 115}},
            {237, {8, 310}}};
        for (const auto& [id, at] : indicators) {
            Blit(painter, at.x(), at.y(), Draw(id));
        }
        const std::pair<int, QPoint> buttons[] = {{341, {10, 156}}, {340, {39, 156}}, {151, {68, 156}},
                                                  {318, {97, 156}}, {148, {130, 158}}};
        for (const auto& [id, at] : buttons) {
            Blit(painter, at.x(), at.y(), FirstFrame(id));
        }
        Blit(painter, 11, 192, brivex::CBrandArt::HomePicture());
        painter.setFont(brivex::CSkinCanvas::Font(12, true));
        painter.setPen(P::Ink());
        painter.drawText(QRect(30, 54, 127, 40), Qt::AlignCenter, QStringLiteral("Connected"));
        painter.setFont(brivex::CSkinCanvas::Font(11, false));
        painter.drawText(QRect(60, 114, 78, 14), Qt::AlignCenter, QStringLiteral("00:12:45"));
    }
    // Call-out coordinates are multiplied by this scale and shifted by margin and top, so callout
    // 1 at (36, 41) lands at (70 + 72, 44 + 82) = (142, 126).
    const int scale = 2;
    const QImage big = ForPrint(window, scale);

    // Numbered call-outs: the crowded indicator strip is named from above,
    // everything else from the side margin nearest to it.
    enum class Side { Top, Left, Right };
    struct Callout {
        int number;
        QPoint at;
        Side side;
    };
    const Callout callouts[] = {
        {1, {36, 41}, Side::Top},     {2, {52, 41}, Side::Top},      {3, {66, 42}, Side::Top},
        {4, {81, 42}, Side::Top},     {5, {98, 44}, Side::Top},      {6, {121, 41}, Side::Top},
        {7, {145, 44}, Side::Top},    {8, {120, 70}, Side::Right},   {9, {35, 121}, Side::Left},
        {10, {51, 121}, Side::Left},  {11, {118, 121}, Side::Right}, {12, {24, 170}, Side::Left},
        {13, {53, 170}, Side::Left},  {14, {82, 170}, Side::Left},   {15, {111, 170}, Side::Right},
        {16, {153, 171}, Side::Right}, {17, {155, 12}, Side::Right}, {18, {150, 250}, Side::Right},
        {19, {60, 315}, Side::Left},  {20, {30, 12}, Side::Left}};
    const int margin = 70;
    const int top = 44;
    // A margin on each side holds the side badges, and the 44-pixel top band holds top badges
    // centred at y 14 with radius 11.
    QImage figure(big.width() + 2 * margin, big.height() + top + 10, QImage::Format_RGB32);
    figure.fill(QColor(255, 255, 255));
    QPainter painter(&figure);
    brivex::CSkinCanvas::Smooth(painter);
    painter.drawImage(margin, top, big);
    std::vector<Callout> ordered(std::begin(callouts), std::end(callouts));
    // Sorting by height lets side badges stack downwards. std::sort keeps no guaranteed order
    // among equal heights, which only decides which of them is placed first.
    std::sort(ordered.begin(), ordered.end(), [](const Callout& a, const Callout& b) { return a.at.y() < b.at.y(); });
    qreal nextLeft = 0;
    qreal nextRight = 0;
    for (const Callout& c : ordered) {
        const QPointF target(margin + c.at.x() * scale, top + c.at.y() * scale);
        QPointF badge;
        QPolygonF leader;
        if (c.side == Side::Top) {
            // Top badges sit straight above their target, and the leader starts at the badge's
            // lower edge (14 + 11 = 25).
            badge = QPointF(target.x(), 14);
            leader << QPointF(badge.x(), badge.y() + 11) << target;
        } else {
            const bool left = (c.side == Side::Left);
            // next is the lowest free height on that side. A badge goes at its target's height or
            // 24 below the previous one, whichever is lower. Callouts 9 and 10 both target y 286:
            // one sits at 286, the other at 310.
            qreal& next = left ? nextLeft : nextRight;
            const qreal y = std::max(target.y(), next);
            next = y + 24;
            // Side badges are centred in their margin, 35 pixels from the figure's edge.
            badge = QPointF(left ? margin / 2.0 : figure.width() - margin / 2.0, y);
            const qreal edge = left ? margin - 4 : figure.width() - margin + 4;
            // The leader leaves the badge at its radius, runs level to 4 pixels inside the
            // picture's edge, then slants to the target.
            leader << QPointF(badge.x() + (left ? 11 : -11), y) << QPointF(edge, y) << target;
        }
        painter.setPen(QPen(P::AccentDeep(), 1.4));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(leader);
        painter.setPen(Qt::NoPen);
        painter.setBrush(P::AccentDeep());
        // A small dot marks the target, then the badge disc gets its number in white.
        painter.drawEllipse(target, 2.5, 2.5);
        painter.drawEllipse(badge, 11, 11);
        brivex::CSkinCanvas::CentredText(painter, QRectF(badge.x() - 11, badge.y() - 11, 22, 22),
                                         QString::number(c.number), brivex::CSkinCanvas::Font(11, true),
                                         QColor(255, 255, 255));
    }
    return figure;
}

std::map<QString, QImage> CManualFigures::All() {
    std::map<QString, QImage> figures;
    for (const auto& entry : CSkinCatalogue::Entries()) {
        const int longest = std::max(entry.size.width(), entry.size.height());
        // Small images are enlarged most: longest side 16 gives scale 3, 60 gives 2, 160 gives 1.
        const int scale = longest <= 20 ? 3 : (longest <= 80 ? 2 : 1);
        figures[QStringLiteral("skin-%1.png").arg(entry.id)] = ForPrint(entry.draw(), scale);
    }
    // First frames of the button strips, for naming a button in the text.
    for (const auto& entry : CSkinCatalogue::Entries()) {
        const QImage strip = entry.draw();
        figures[QStringLiteral("skin-%1-frame.png").arg(entry.id)] =
            ForPrint(strip.copy(0, 0, strip.width() / 3, strip.height()), 2);
    }
    figures[QStringLiteral("main-window.png")] = MainWindow();
    figures[QStringLiteral("logo.png")] = ForPrint(brivex::CBrandArt::HomePicture(), 2);
    figures[QStringLiteral("icon.png")] = ForPrint(brivex::CBrandArt::Icon(48).convertToFormat(QImage::Format_RGB32), 1);
    return figures;
}
