#pragma once

#include "ui/skin/CGlyphPainter.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

namespace brivex {

// Button strips: three frames side by side (normal, hover/pressed,
// disabled), each a rounded key with magenta corners.
class CButtonArt {
public:
    // The colour families a button can take.
    enum class Look {
        Shell,   // dark teal, light ink: title and tool buttons
        Close,   // like Shell, turns red under the pointer
        Key,     // light keypad key, dark ink
        Go,      // green: connect, send, confirm
        Stop,    // red: disconnect, end
        Tab,     // page tabs: the disabled frame is the selected tab
    };

    // A strip whose frames show a glyph; `glyphScale` is the glyph's share of
    // the frame height.
    static QImage GlyphStrip(int frameWidth, int frameHeight, Look look, CGlyphPainter::Glyph glyph,
                             qreal glyphScale = 0.8);
    // A strip whose frames show a short text, with an optional glyph before it.
    static QImage LabelStrip(int frameWidth, int frameHeight, Look look, const QString& text,
                             std::optional<CGlyphPainter::Glyph> glyph = std::nullopt);

private:
    enum class State { Normal, Hover, Disabled };
    struct Colours {
        QColor top;
        QColor bottom;
        QColor border;
        QColor ink;
    };

    static Colours ColoursFor(Look look, State state);
    // One frame: the key's body; `content` draws the face on top.
    template <typename Content>
    static QImage Frame(int width, int height, Look look, State state, Content content);
};

}  // namespace brivex
