#pragma once

#include <QColor>

namespace brivex {

// The skin's colours in one place, so every window, button and indicator
// shares one look: deep navy shells, teal accents and light reading panels.
// Indicator images are filled with the exact colour of the strip or panel
// they sit on, so they look right whether or not a window masks them.
class CSkinPalette {
public:
    static QColor Magenta() { return QColor(255, 0, 255); }

    // Window shells.
    static QColor TitleTop() { return QColor(0x08, 0x17, 0x22); }
    static QColor TitleBottom() { return QColor(0x0D, 0x25, 0x35); }
    static QColor BodyTop() { return QColor(0x15, 0x3C, 0x52); }
    static QColor BodyBottom() { return QColor(0x0E, 0x2B, 0x3C); }
    static QColor Edge() { return QColor(0x04, 0x0E, 0x15); }
    static QColor EdgeHighlight() { return QColor(0x3F, 0x7D, 0x96); }

    // The dark strip the status indicators sit on, and the light panels the
    // status texts and the views use.
    static QColor Strip() { return QColor(0x0A, 0x20, 0x2E); }
    static QColor Panel() { return QColor(0xE4, 0xF1, 0xF4); }
    static QColor PanelEdge() { return QColor(0x8F, 0xBF, 0xCB); }
    static QColor PanelShade() { return QColor(0xC9, 0xE0, 0xE6); }
    static QColor Recess() { return QColor(0x07, 0x18, 0x23); }

    // Ink and accents.
    static QColor Ink() { return QColor(0x0E, 0x2A, 0x38); }
    static QColor InkSoft() { return QColor(0x5B, 0x77, 0x84); }
    static QColor Accent() { return QColor(0x22, 0xC1, 0xD6); }
    static QColor AccentDeep() { return QColor(0x10, 0x86, 0x9C); }
    static QColor IconLight() { return QColor(0xE6, 0xF6, 0xF9); }
    static QColor IconDim() { return QColor(0x34, 0x52, 0x62); }
    static QColor Good() { return QColor(0x3D, 0xD6, 0x7E); }
    static QColor GoodDeep() { return QColor(0x1E, 0x9C, 0x57); }
    static QColor Warn() { return QColor(0xF2, 0xA3, 0x3A); }
    static QColor Bad() { return QColor(0xE5, 0x48, 0x4D); }
    static QColor BadDeep() { return QColor(0xA8, 0x23, 0x2A); }
    static QColor EvdoBar() { return QColor(0x8C, 0xE0, 0x5A); }

    // Buttons.
    static QColor ButtonTop() { return QColor(0x2A, 0x5E, 0x78); }
    static QColor ButtonBottom() { return QColor(0x17, 0x3F, 0x55); }
    static QColor ButtonHoverTop() { return QColor(0x33, 0x9C, 0xB4); }
    static QColor ButtonHoverBottom() { return QColor(0x1A, 0x6E, 0x86); }
    static QColor ButtonDisabledTop() { return QColor(0x4A, 0x56, 0x5D); }
    static QColor ButtonDisabledBottom() { return QColor(0x3A, 0x44, 0x4A); }
    static QColor ButtonDisabledInk() { return QColor(0x8A, 0x96, 0x9C); }
    static QColor KeyTop() { return QColor(0xFF, 0xFF, 0xFF); }
    static QColor KeyBottom() { return QColor(0xD6, 0xE7, 0xEC); }
};

}  // namespace brivex
