/*
 * Paints each line of a CColorListBox from the colour stored under CColorListBox::kColorRole.
 * ColoursFor turns that colour, the selection and the enabled state into a fill and a text colour.
 * paint then fills the row, writes the text on one line and draws the focus frame. The tab stop
 * given through SetTabStop either spaces tabs out or, when 0, turns each tab into a blank.
 */
#include "ui/controls/CColorItemDelegate.h"

#include "ui/controls/CColorListBox.h"
#include "ui/controls/ControlStyle.h"

#include <QPainter>
#include <QStyle>
#include <QTextOption>

namespace brivex {

CColorItemDelegate::CColorItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

CColorItemDelegate::Colours CColorItemDelegate::ColoursFor(std::uint32_t colorref, bool selected, bool enabled,
                                                          const QPalette& palette) {
    // Only the low 24 bits count, so a value such as 0x01000000 masks to 0 and is drawn like an
    // uncoloured line.
    const std::uint32_t colour = colorref & 0xFFFFFFu;
    if (colour == 0) {
        // Uncoloured lines look like any list line.
        if (!enabled) {
            return {QColor(), palette.color(QPalette::Disabled, QPalette::Text)};
        }
        if (selected) {
            return {palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText)};
        }
        return {QColor(), palette.color(QPalette::Text)};
    }
    if (!enabled) {
        return {Qt::black, Qt::gray};
    }
    if (selected) {
        // The text is the bitwise inverse of the fill. A fill of 0x0000FF, for example, gets text
        // 0xFFFF00.
        return {FromColorRef(colour), FromColorRef(Inverse(colour))};
    }
    return {Qt::black, FromColorRef(colour)};
}

void CColorItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    // A line is drawn disabled when either the view's state or the item's own flags say it is not
    // enabled.
    const bool enabled = (option.state & QStyle::State_Enabled) != 0 &&
                         (index.flags() & Qt::ItemIsEnabled) != 0;
    const auto colorref = index.data(CColorListBox::kColorRole).toUInt();
    const Colours colours = ColoursFor(colorref, selected, enabled, option.palette);
    // The save/restore pair keeps this line's pen and font from leaking into the next item the
    // view paints with the same painter.
    painter->save();
    if (colours.fill.isValid()) {
        painter->fillRect(option.rect, colours.fill);
    }
    painter->setPen(colours.text);
    painter->setFont(option.font);
    QTextOption text(Qt::AlignLeft | Qt::AlignVCenter);
    text.setWrapMode(QTextOption::NoWrap);
    if (m_tabStop > 0) {
        text.setTabStopDistance(m_tabStop);
    }
    QString line = index.data(Qt::DisplayRole).toString();
    // Without a tab stop, a tab becomes one blank instead of jumping to the default tab distance.
    if (m_tabStop <= 0) {
        line.replace(QLatin1Char('\t'), QLatin1Char(' '));
    }
    // The text is inset 2 px on each side so it does not touch the row's edges or the focus frame.
    painter->drawText(QRectF(option.rect.adjusted(2, 0, -2, 0)), line, text);
    if ((option.state & QStyle::State_HasFocus) != 0) {
        QStyleOptionFocusRect focus;
        focus.rect = option.rect;
        focus.state = option.state;
        // The focus frame is drawn against the colour actually under it: the line's fill, or the
        // list's Base colour when the fill is left invalid.
        focus.backgroundColor = colours.fill.isValid() ? colours.fill : option.palette.color(QPalette::Base);
        QStyle* style = option.widget != nullptr ? option.widget->style() : nullptr;
        if (style != nullptr) {
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
        }
    }
    painter->restore();
}

}  // namespace brivex
