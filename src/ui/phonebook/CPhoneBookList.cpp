/*
 * Sets up a tree widget as a flat, grid-lined list with whole-row, multi-row selection and fixed
 * column widths, shared by the phonebook window's memory and call-history pages. The row builders
 * store per-row data: memory rows hold the entry index as column-0 text, and call rows hold a
 * detail string and a record index in item roles, which the static readers take back out. The
 * call-kind icons are cut once from a skin strip in the constructor and reused for every call row.
 * Column widths come from fixed tables, and AdjustLastColumn narrows the last one when the row
 * count brings up the scroll bar.
 */
#include "ui/phonebook/CPhoneBookList.h"

#include "ui/controls/CUserHeaderCtrl.h"
#include "ui/controls/ControlStyle.h"
#include "ui/skin/CSkin.h"

#include <QBitmap>
#include <QPixmap>
#include <algorithm>

namespace brivex {
namespace {

// Data roles on column 0 of call rows, holding the DetailOf string and the record index.
constexpr int kDetailRole = Qt::UserRole;
constexpr int kIndexRole = Qt::UserRole + 1;

// Column sets: phonebook "#", "Name", "Phone"; history icon, "Name", "Phone".
constexpr int kMemoryWidths[3] = {35, 110, 161};
// Each set sums to 306 pixels: 35 + 110 + 161 and 20 + 120 + 166.
constexpr int kHistoryWidths[3] = {20, 120, 166};
// The last column while the scroll bar shows.
constexpr int kMemoryNarrow = 145;
// Search results get a slightly narrower last column than plain listings on the same page: one
// pixel less for memory, two for history.
constexpr int kMemorySearchNarrow = 144;
constexpr int kHistoryNarrow = 150;
constexpr int kHistorySearchNarrow = 148;

}  // namespace

CPhoneBookList::CPhoneBookList(QWidget* parent)
    : QTreeWidget(parent), m_header(new CUserHeaderCtrl(Qt::Horizontal, this)), m_callIcons(CallKindIcons())
{
    // The custom header is installed first because the font and section settings below are applied
    // to it.
    setHeader(m_header);
    // 12-point serif captions, as the header of this list always had.
    m_header->SetHeaderFont(-16, 400, QStringLiteral("MS Serif"));
    m_header->setStretchLastSection(false);
    // Fixed sections, with the last-section stretch off, keep the widths that the column tables
    // set.
    m_header->setSectionResizeMode(QHeaderView::Fixed);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    // Extended selection allows Ctrl and Shift selection of several rows, which the delete
    // handlers take as one batch.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // There is no horizontal bar; the last column narrows instead when the vertical bar appears.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setIconSize(QSize(16, 16));
    setFrameShape(QFrame::Box);
    // Grid lines between the cells.
    setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #c0c0c0; border-bottom: 1px solid #c0c0c0; }"
                                 "QTreeView::item:selected { background: #5959a8; color: white; }"));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, FromColorRef(kBackground));
    colours.setColor(QPalette::Text, FromColorRef(kText));
    // The selection stays readable when the window is not the active one.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, FromColorRef(kText));
        colours.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    setPalette(colours);
}

std::vector<QIcon> CPhoneBookList::CallKindIcons()
{
    // Square icons of the strip's height side by side; white is the mask.
    std::vector<QIcon> icons;
    const QPixmap strip = CSkin::Bitmap(kCallKindIcon);
    // A missing or empty bitmap gives no icons, and AddCallRow then leaves the icon cell blank.
    if (strip.isNull() || strip.height() <= 0)
        return icons;
    const int side = strip.height();
    // Cuts whole squares only. A 64 x 16 strip gives four icons, at x 0, 16, 32 and 48, and a
    // 70-pixel-wide strip still gives four, since a fifth would need width up to 80.
    for (int x = 0; x + side <= strip.width(); x += side) {
        QPixmap icon = strip.copy(x, 0, side, side);
        // White pixels become transparent.
        icon.setMask(icon.createMaskFromColor(Qt::white));
        icons.emplace_back(icon);
    }
    return icons;
}

void CPhoneBookList::SetMemoryColumns()
{
    setHeaderLabels({QStringLiteral("#"), QStringLiteral("Name"), QStringLiteral("Phone")});
    for (int c = 0; c < 3; ++c)
        setColumnWidth(c, kMemoryWidths[c]);
    // Only the Name and Phone captions are centred; "#" keeps the default alignment.
    headerItem()->setTextAlignment(1, Qt::AlignCenter);
    headerItem()->setTextAlignment(2, Qt::AlignCenter);
}

void CPhoneBookList::SetHistoryColumns()
{
    // On the history page the first column holds only the call-kind icon, so its caption is empty.
    setHeaderLabels({QString(), QStringLiteral("Name"), QStringLiteral("Phone")});
    for (int c = 0; c < 3; ++c)
        setColumnWidth(c, kHistoryWidths[c]);
}

QTreeWidgetItem* CPhoneBookList::AddEntryRow(std::int32_t index, const QString& name, const QString& number)
{
    auto* item = new QTreeWidgetItem(this);
    // FindEntryRow and the view's delete both look rows up by this column-0 text, so its "%d" form
    // must match theirs.
    item->setText(0, QString::asprintf("%d", index));
    item->setText(1, name);
    item->setText(2, number);
    item->setTextAlignment(1, Qt::AlignCenter);
    item->setTextAlignment(2, Qt::AlignCenter);
    return item;
}

QTreeWidgetItem* CPhoneBookList::AddCallRow(const CDaoVcallDb::Record& record)
{
    auto* item = new QTreeWidgetItem(this);
    // Storage types count from 1, so type 1 takes icon 0. Type 0, a negative type or one beyond
    // the icon count gets no icon.
    const long kind = static_cast<long>(record.storageType) - 1;
    if (kind >= 0 && static_cast<std::size_t>(kind) < m_callIcons.size())
        item->setIcon(0, m_callIcons[static_cast<std::size_t>(kind)]);
    item->setText(1, QString::fromStdString(record.name));
    item->setText(2, QString::fromStdString(record.phoneNumber));
    item->setData(0, kDetailRole, DetailOf(record));
    item->setData(0, kIndexRole, record.index);
    return item;
}

QString CPhoneBookList::DetailOf(const CDaoVcallDb::Record& record)
{
    // Index 7 gives "0007", then the time, " Time:" and the call time; an index above 9999 prints
    // all its digits.
    return QString::asprintf("%04d", record.index) + QString::fromStdString(record.time) + QStringLiteral(" Time:") +
           QString::fromStdString(record.callTime);
}

QString CPhoneBookList::ShownDetail(const QTreeWidgetItem* item)
{
    if (item == nullptr)
        return QString();
    const QString detail = item->data(0, kDetailRole).toString();
    // Rebuilds the same "%04d" prefix from the stored index and strips it, so "0007" plus the rest
    // shows only the rest. A detail that does not start with that prefix is shown whole.
    const QString lead = QString::asprintf("%04d", RecordIndex(item));
    return detail.startsWith(lead) ? detail.mid(lead.size()) : detail;
}

std::int32_t CPhoneBookList::RecordIndex(const QTreeWidgetItem* item)
{
    // Null gives 0, and so does a row without the role, since an empty variant's toInt is 0.
    return item == nullptr ? 0 : item->data(0, kIndexRole).toInt();
}

QTreeWidgetItem* CPhoneBookList::FindEntryRow(std::int32_t index) const
{
    // Linear scan over the column-0 text, so the first matching row wins. Call rows leave column 0
    // without text and never match.
    const QString text = QString::asprintf("%d", index);
    for (int row = 0; row < topLevelItemCount(); ++row)
        if (topLevelItem(row)->text(0) == text)
            return topLevelItem(row);
    return nullptr;
}

std::vector<QTreeWidgetItem*> CPhoneBookList::SelectedRowsInOrder() const
{
    std::vector<QTreeWidgetItem*> rows;
    // Walks the top-level rows in display order, so the result is top to bottom whatever order the
    // rows were selected in.
    for (int row = 0; row < topLevelItemCount(); ++row)
        if (topLevelItem(row)->isSelected())
            rows.push_back(topLevelItem(row));
    return rows;
}

void CPhoneBookList::AdjustLastColumn(bool memory, Reason reason)
{
    // kScrollRows or more rows counts as the scroll bar showing. For example, 12 memory rows after
    // a search give 144, and 9 rows give 161.
    const bool scrolling = topLevelItemCount() >= kScrollRows;
    int width = memory ? kMemoryWidths[2] : kHistoryWidths[2];
    if (scrolling && memory)
        width = reason == Reason::Search ? kMemorySearchNarrow : kMemoryNarrow;
    else if (scrolling)
        width = reason == Reason::Search ? kHistorySearchNarrow : kHistoryNarrow;
    setColumnWidth(2, width);
}

void CPhoneBookList::SelectOnly(QTreeWidgetItem* item)
{
    if (item == nullptr)
        return;
    // Cleared first so rows picked by extended selection don't stay selected next to the new
    // current row.
    clearSelection();
    setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollToItem(item);
    setFocus();
}

}  // namespace brivex
