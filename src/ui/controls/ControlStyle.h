#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>

namespace brivex {

// Colours of the skinned controls are given as 0x00BBGGRR words (red in the
// low byte), the form the skin's colour tables use.
inline QColor FromColorRef(std::uint32_t colorref) {
    return QColor(static_cast<int>(colorref & 0xFFu), static_cast<int>((colorref >> 8) & 0xFFu),
                  static_cast<int>((colorref >> 16) & 0xFFu));
}

inline std::uint32_t ToColorRef(const QColor& color) {
    return static_cast<std::uint32_t>(color.red()) | (static_cast<std::uint32_t>(color.green()) << 8) |
           (static_cast<std::uint32_t>(color.blue()) << 16);
}

// A control font from its description: a negative height is the character
// height in pixels, a positive one the cell height (taken as the pixel size
// too); weight 400 is normal, 600 semi-bold, 700 bold. A face the machine
// lacks falls back to the default sans-serif face.
inline QFont MakeControlFont(int height, int weight, const QString& face) {
    QFont font(face);
    font.setStyleHint(QFont::SansSerif);
    const int pixels = height < 0 ? -height : height;
    if (pixels > 0) {
        font.setPixelSize(pixels);
    }
    const int clamped = weight < 1 ? 400 : (weight > 1000 ? 1000 : weight);
    font.setWeight(static_cast<QFont::Weight>(clamped));
    return font;
}

}  // namespace brivex
