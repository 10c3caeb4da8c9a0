#pragma once

#include <QStyledItemDelegate>

#include <cstdint>

namespace brivex {

// Draws the lines of a CColorListBox: selected lines filled with the line's
// colour and written in its inverse, other lines in their colour on black,
// disabled lines grey, lines of colour 0 in the system colours.
class CColorItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Colours {
        QColor fill;  // invalid: leave the list's background
        QColor text;
    };

    explicit CColorItemDelegate(QObject* parent = nullptr);

    // The fill and text colour of a line.
    static Colours ColoursFor(std::uint32_t colorref, bool selected, bool enabled, const QPalette& palette);
    static std::uint32_t Inverse(std::uint32_t colorref) { return ~colorref & 0xFFFFFFu; }

    void SetTabStop(int pixels) { m_tabStop = pixels; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_tabStop = 0;
};

}  // namespace brivex
