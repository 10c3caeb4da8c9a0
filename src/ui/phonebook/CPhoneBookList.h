#pragma once

#include "store/CDaoVcallDb.h"

#include <QIcon>
#include <QString>
#include <QTreeWidget>

#include <cstdint>
#include <vector>

namespace brivex {

class CUserHeaderCtrl;

// The list of the phonebook window: a report list with grid lines, full-row
// selection of several rows, the pale green colours and the owner-drawn
// header. It knows the two column sets and what a phonebook row and a
// call-history row hold; the window decides when rows come and go.
class CPhoneBookList : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr std::uint32_t kBackground = 0xDAFEEF;  // colour values are 0xBBGGRR
    static constexpr std::uint32_t kText = 0xA85959;
    // From this many rows on the scroll bar shows and the last column narrows.
    static constexpr int kScrollRows = 10;
    static constexpr int kCallKindIcon = 132;

    enum class Reason { Listing, Search };

    explicit CPhoneBookList(QWidget* parent = nullptr);

    void SetMemoryColumns();
    void SetHistoryColumns();

    // "#" is the entry's index as "%d".
    QTreeWidgetItem* AddEntryRow(std::int32_t index, const QString& name, const QString& number);
    // Icon of the call kind, name and number; the row keeps its record index
    // and its detail string.
    QTreeWidgetItem* AddCallRow(const CDaoVcallDb::Record& record);

    // "%04d%s %s:%s": index, time, "Time", duration.
    static QString DetailOf(const CDaoVcallDb::Record& record);
    // The detail string without its leading index, as the detail label shows it.
    static QString ShownDetail(const QTreeWidgetItem* item);
    static std::int32_t RecordIndex(const QTreeWidgetItem* item);

    // The phonebook row whose "#" text is the index, or null.
    QTreeWidgetItem* FindEntryRow(std::int32_t index) const;
    // The selected rows, top to bottom.
    std::vector<QTreeWidgetItem*> SelectedRowsInOrder() const;

    // Narrows the last column while the scroll bar shows.
    void AdjustLastColumn(bool memory, Reason reason);
    // Selects only that row, scrolls to it and takes the focus.
    void SelectOnly(QTreeWidgetItem* item);

    CUserHeaderCtrl* Header() const { return m_header; }

private:
    static std::vector<QIcon> CallKindIcons();

    CUserHeaderCtrl* m_header;
    std::vector<QIcon> m_callIcons;
};

}  // namespace brivex
