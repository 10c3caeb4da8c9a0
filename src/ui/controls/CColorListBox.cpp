/*
 * A QListWidget whose items carry a 24-bit colour under kColorRole, drawn by the
 * CColorItemDelegate installed in the constructor. The tab stop is kept here and copied to that
 * delegate, which reads it when painting.
 */
#include "ui/controls/CColorListBox.h"

#include "ui/controls/CColorItemDelegate.h"
#include "ui/controls/ControlStyle.h"

namespace brivex {

CColorListBox::CColorListBox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new CColorItemDelegate(this));
}

int CColorListBox::AddColorString(const QString& text, std::uint32_t colorref) {
    return InsertColorString(count(), text, colorref);
}

int CColorListBox::InsertColorString(int index, const QString& text, std::uint32_t colorref) {
    // An out-of-range index appends. In a 5-line list, both -1 and 7 insert at 5, and 5 is
    // returned.
    const int at = index < 0 || index > count() ? count() : index;
    auto* entry = new QListWidgetItem(text);
    // The high byte is dropped before storing. The value is stored as uint so ItemColor and the
    // delegate read it back with toUInt.
    entry->setData(kColorRole, static_cast<uint>(colorref & 0xFFFFFFu));
    insertItem(at, entry);
    return at;
}

std::uint32_t CColorListBox::ItemColor(int index) const {
    const QListWidgetItem* entry = item(index);
    // A missing line reads as 0, the same as an uncoloured one.
    return entry != nullptr ? entry->data(kColorRole).toUInt() : 0;
}

bool CColorListBox::SetItemColor(int index, std::uint32_t colorref) {
    QListWidgetItem* entry = item(index);
    if (entry == nullptr) {
        return false;
    }
    entry->setData(kColorRole, static_cast<uint>(colorref & 0xFFFFFFu));
    return true;
}

void CColorListBox::SetTabStop(int pixels) {
    m_tabStop = pixels > 0 ? pixels : 0;
    // If the delegate has been replaced by another type, the cast fails. The value is still kept
    // for TabStop but does not affect drawing.
    if (auto* delegate = qobject_cast<CColorItemDelegate*>(itemDelegate())) {
        delegate->SetTabStop(m_tabStop);
    }
    // The delegate reads the tab stop only while painting, so visible lines are redrawn at once.
    viewport()->update();
}

void CColorListBox::SetListFont(int height, int weight, const QString& face) {
    setFont(MakeControlFont(height, weight, face));
}

}  // namespace brivex
