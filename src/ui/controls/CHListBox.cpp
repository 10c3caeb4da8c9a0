/*
 * A QListWidget that keeps m_extent, the widest line's text width plus three frame widths, and
 * sizes the horizontal scroll bar from it. Model signals keep it current: inserted rows can only
 * widen it through Widen, while removal, reset and data changes measure every line again through
 * Recompute. updateGeometries reapplies the range after the view's own layout pass has set one.
 */
#include "ui/controls/CHListBox.h"

#include <QFontMetrics>
#include <QScrollBar>

#include <algorithm>

namespace brivex {

CHListBox::CHListBox(QWidget* parent) : QListWidget(parent) {
    // Per-pixel scrolling makes the scroll bar's values pixels, the same unit as the extent.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);
    // Whoever adds or removes lines, the extent follows the model.
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { Widen(first, last); });
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] { Recompute(); });
    connect(model(), &QAbstractItemModel::modelReset, this, [this] { Recompute(); });
    connect(model(), &QAbstractItemModel::dataChanged, this, [this] { Recompute(); });
}

CHListBox::~CHListBox() {
    // The base class empties the model while the scroll bars are going away.
    disconnect(model(), nullptr, this, nullptr);
}

int CHListBox::AddString(const QString& text) {
    addItem(text);
    return count() - 1;
}

int CHListBox::InsertString(int index, const QString& text) {
    // An out-of-range index appends at the end and returns that position.
    const int at = index < 0 || index > count() ? count() : index;
    insertItem(at, text);
    return at;
}

bool CHListBox::DeleteString(int index) {
    if (index < 0 || index >= count()) {
        return false;
    }
    // takeItem hands the item over, so it is deleted here. The resulting rowsRemoved signal
    // recomputes the extent.
    delete takeItem(index);
    return true;
}

void CHListBox::ResetContent() {
    // Clearing the list fires the model's signals, which bring the extent back to 0 through
    // Recompute.
    clear();
}

int CHListBox::TextWidth(const QString& text) const {
    return fontMetrics().horizontalAdvance(text);
}

void CHListBox::Widen(int first, int last) {
    // A frameless list still counts a border of 1. A 200 px line with a frame width of 2 gives an
    // extent of 206.
    const int border = std::max(1, frameWidth());
    for (int row = first; row <= last; ++row) {
        const QListWidgetItem* entry = item(row);
        if (entry != nullptr) {
            // The extent only grows here; shrinking needs Recompute.
            m_extent = std::max(m_extent, TextWidth(entry->text()) + 3 * border);
        }
    }
    ApplyExtent();
}

void CHListBox::Recompute() {
    m_extent = 0;
    // For an empty list the loop runs from 0 to -1, so it does nothing and the extent stays 0.
    Widen(0, count() - 1);
}

void CHListBox::ApplyExtent() {
    // An extent of 500 in a 300 px viewport gives a range of 0..200 with a page step of 300. A
    // line that fits gives range 0, so nothing scrolls.
    const int range = std::max(0, m_extent - viewport()->width());
    horizontalScrollBar()->setRange(0, range);
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void CHListBox::updateGeometries() {
    QListWidget::updateGeometries();
    // The view sizes the scroll bar from its items; the extent wins.
    ApplyExtent();
}

}  // namespace brivex
