#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace brivex {

// The skin's line icons. Each is designed on a 24 x 24 grid and scaled into
// the box it is given, so one drawing serves a 16-pixel title button and a
// 48-pixel program icon alike.
class CGlyphPainter {
public:
    enum class Glyph {
        Close,
        Minimise,
        Help,
        Gear,
        Voucher,
        Coins,
        Person,
        GlobeLink,
        GlobeCut,
        HandsetUp,
        HandsetDown,
        Backspace,
        Magnifier,
        Trash,
        TrashAll,
        Plus,
        Memory,
        Check,
        Cross,
        Info,
        Antenna,
        Chart,
        Book,
        Envelope,
        Clock,
    };

    // Draws `glyph` in `box` with `ink`; the box should be square.
    static void Draw(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& ink);

private:
    static void DrawGear(QPainter& painter, const QColor& ink);
    static void DrawGlobe(QPainter& painter, const QColor& ink);
    static void DrawHandset(QPainter& painter, const QColor& ink, bool down);
    static void DrawTrash(QPainter& painter, const QColor& ink, qreal dx, qreal scale);
    static void DrawAntenna(QPainter& painter, const QColor& ink);
};

}  // namespace brivex
