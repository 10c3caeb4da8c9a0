#pragma once

#include <QImage>
#include <QPainterPath>

class QPainter;

namespace brivex {

// Window backgrounds: the main window's shaped skin, the settings and
// recharge windows, the stretched dialog panel, and the data-rate bar.
class CWindowArt {
public:
    static constexpr int kMainWidth = 187;
    static constexpr int kMainHeight = 324;

    // The main window: title band, indicator strip, status panel, button
    // tray, view panel and the data-rate bar's recess.
    static QImage MainSkin();
    // The outline of the main window (the pixels that belong to it).
    static QPainterPath MainShape();
    // The 344 x 326 settings (and phonebook) window.
    static QImage SettingsSkin();
    // The 240 x 177 recharge window.
    static QImage RechargeSkin();
    // The panel stretched behind the PIN and message dialogs.
    static QImage DialogPanel();
    // The data-rate bar with `lit` of its twelve segments on.
    static QImage RateBar(int lit);

private:
    // Fills a shaped window: body gradient, title band with its accent line
    // and the outline; returns with the silhouette applied.
    static void PaintShell(QImage& image, const QPainterPath& shape, int titleHeight);
    static void PaintPanel(QPainter& painter, const QRectF& box, qreal radius);
};

}  // namespace brivex
