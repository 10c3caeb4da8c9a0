#pragma once

#include <QImage>

namespace brivex {

// The program's own marks: the wordmark drawn in every title band, the
// home-view picture and the window and tray icon.
class CBrandArt {
public:
    static constexpr int kWordmarkWidth = 77;
    static constexpr int kWordmarkHeight = 22;
    static constexpr int kPictureWidth = 164;
    static constexpr int kPictureHeight = 107;

    // "Brivex" with its antenna mark, light on the title band; the band's
    // colour around it is magenta (transparent).
    static QImage Wordmark();
    // The home view's picture: the modem stick sending its waves.
    static QImage HomePicture();
    // The icon at one square size, with a real alpha channel.
    static QImage Icon(int size);
};

}  // namespace brivex
