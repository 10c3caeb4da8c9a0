#pragma once

#include <QIcon>
#include <QPixmap>
#include <QRegion>
#include <QRgb>

namespace brivex {

// The program's skin: every bitmap id a window, dialog or control names is an
// image this project draws itself. Buttons are strips of frames side by side
// (normal, hover/pressed, disabled); magenta (255, 0, 255) marks transparent
// pixels. Images are drawn once and cached; use from the UI thread only.
class CSkin {
public:
    static constexpr QRgb kMagenta = 0xFFFF00FF;

    // The image of a bitmap id; a null pixmap for an id the skin does not have.
    static QPixmap Bitmap(int id);
    static bool Has(int id);
    // Icon 335: the window's and the tray's icon.
    static QIcon AppIcon();
    // The region of the pixmap's pixels that are not magenta (window masks).
    static QRegion MaskRegion(const QPixmap& pixmap);
};

}  // namespace brivex
