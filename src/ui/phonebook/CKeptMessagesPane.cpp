/*
 * Shows the kept received messages as a three-column list, with the whole text of the current row
 * in a read-only box below it. Fill is the one place rows are built: Reload and OnSearch both hand
 * it a row vector from the CKeptMessages store, and it turns sender numbers into names through a
 * single phonebook read in Names. Each row carries the message id and full text in item data
 * roles, which OnDelete and ShowSelected read back. Row counts leave through CountChanged for the
 * owning window's label.
 */
#include "ui/phonebook/CKeptMessagesPane.h"

#include "app/CDebugViews.h"
#include "modem/CModemTime.h"
#include "store/CDaoException.h"
#include "store/CDaoPbookDb.h"
#include "store/CKeptMessages.h"
#include "ui/common/CMessageBoxes.h"
#include "ui/controls/CEditEx.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/ControlStyle.h"
#include "ui/phonebook/CPhoneBookList.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <algorithm>

namespace brivex {
namespace {

// Item data roles on column 0 for the message id and the full text; both sit above the
// Qt::UserRole and UserRole + 1 that CPhoneBookList uses for its own rows.
constexpr int kIdRole = Qt::UserRole + 2;
constexpr int kTextRole = Qt::UserRole + 3;
// Starting widths of From, Time and Message: 80 + 122 + 112 = 314 of the list's 316 pixels.
constexpr int kWidths[3] = {80, 122, 112};
// Fill switches the Message column to this width once the row count reaches
// CPhoneBookList::kScrollRows, giving 112 - 96 = 16 pixels to the scroll bar.
constexpr int kNarrowLast = 96;  // while the scroll bar shows

}  // namespace

CKeptMessagesPane::CKeptMessagesPane(CKeptMessages& kept, CDaoPbookDb& pbook, QWidget* parent)
    : QWidget(parent), m_kept(kept), m_pbook(pbook)
{
    setObjectName(QStringLiteral("messagesPane"));
    m_find = new CEditEx(this);
    m_find->SetInputMode(CEditEx::kModeEnterCommand);
    m_field = new QComboBox(this);
    // These combo texts are the same kAll, kText and kPhone strings that OnSearch compares against
    // to pick the store field, so the two must stay in step.
    for (const char* field : {kAll, kText, kPhone})
        m_field->addItem(QString::fromLatin1(field));
    m_search = new CHoverButton(this);
    m_search->LoadBitmap(270);
    m_search->SetTooltipText(QStringLiteral("Search"));
    m_list = new CPhoneBookList(this);
    m_list->setHeaderLabels({QStringLiteral("From"), QStringLiteral("Time"), QStringLiteral("Message")});
    for (int c = 0; c < 3; ++c)
        m_list->setColumnWidth(c, kWidths[c]);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setObjectName(QStringLiteral("messageText"));
    QPalette colours = m_text->palette();
    // The same colours as the list above, so the text box reads as part of it.
    colours.setColor(QPalette::Base, FromColorRef(CPhoneBookList::kBackground));
    colours.setColor(QPalette::Text, FromColorRef(CPhoneBookList::kText));
    m_text->setPalette(colours);
    m_delete = new CHoverButton(this);
    m_delete->LoadBitmap(272);
    m_delete->SetTooltipText(QStringLiteral("Delete"));

    // Places inside the pane, which starts under the window's tab row.
    m_find->setGeometry(0, 4, 150, 22);
    m_field->setGeometry(154, 4, 84, 22);
    m_search->move(244, 4);
    // The text box ends where the window's light panel does.
    m_list->setGeometry(0, 32, 316, 110);
    m_text->setGeometry(0, 146, 316, 60);
    m_delete->move(164, 230);

    // The button and Enter in the find field (its enter-command mode) run the same search.
    connect(m_search, &QAbstractButton::clicked, this, &CKeptMessagesPane::OnSearch);
    connect(m_find, &CEditEx::CommandSent, this, &CKeptMessagesPane::OnSearch);
    connect(m_delete, &QAbstractButton::clicked, this, &CKeptMessagesPane::OnDelete);
    // Both signals are wired: currentItemChanged covers keyboard moves and selection by code, and
    // itemClicked covers a click on the row that is already current, which changes no current
    // item.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { ShowSelected(item); });
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { ShowSelected(item); });
}

QString CKeptMessagesPane::TimeText(std::uint32_t modemTime)
{
    const CalendarTime t = CModemTime::ToCalendar(modemTime);
    // Day, month, hour and minute are zero-padded to two digits and the year to four.
    return QString::asprintf("%02d/%02d/%04d %02d:%02d", t.day, t.month, t.year, t.hour, t.minute);
}

QString CKeptMessagesPane::FirstLine(const std::string& text)
{
    const QString whole = QString::fromStdString(text);
    // Cuts at the first CR or LF, whichever comes first: "ab\r\ncd" and "ab\ncd" both give "ab",
    // and text with no break comes back whole.
    const qsizetype end = whole.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? whole : whole.left(end);
}

int CKeptMessagesPane::RowCount() const { return m_list->topLevelItemCount(); }

std::map<std::string, std::string> CKeptMessagesPane::Names()
{
    std::map<std::string, std::string> names;
    // An open recordset means another operation is using the shared phonebook store; the listing
    // then shows bare numbers and does not wait or reopen it.
    if (m_pbook.IsOpen())
        return names;
    try {
        // Walks every phonebook record. A record lacking either a number or a name is left out,
        // and for a duplicate number emplace keeps the first name read.
        m_pbook.Open();
        for (; !m_pbook.IsEOF(); m_pbook.MoveNext())
            if (!m_pbook.m_phone_number.empty() && !m_pbook.m_name.empty())
                names.emplace(m_pbook.m_phone_number, m_pbook.m_name);
    } catch (const CDaoException& e) {
        // A failing read is logged, and the names gathered up to that point are still used.
        BX_LOG(LEVEL_DB, "%s", e.Description().c_str());
    }
    // Closed on both the normal and the exception path so the store is free for its next user.
    m_pbook.Close();
    return names;
}

void CKeptMessagesPane::Fill(const std::vector<KeptMessage>& rows)
{
    // Names are read once, before the list is touched, and serve all rows.
    const auto names = Names();
    {
        // Blocking signals keeps clear() and the new rows from firing currentItemChanged into
        // ShowSelected for every change.
        QSignalBlocker quiet(m_list);
        m_list->clear();
        for (const KeptMessage& m : rows) {
            auto* item = new QTreeWidgetItem(m_list);
            const auto name = names.find(m.number);
            // The From column shows the phonebook name when the number is known and the number
            // otherwise; the tooltip always keeps the number.
            item->setText(0, QString::fromStdString(name != names.end() ? name->second : m.number));
            item->setToolTip(0, QString::fromStdString(m.number));
            item->setText(1, TimeText(m.modemTime));
            item->setText(2, FirstLine(m.text));
            // Stored as qlonglong because OnDelete reads it back with toLongLong.
            item->setData(0, kIdRole, QVariant::fromValue<qlonglong>(m.id));
            item->setData(0, kTextRole, QString::fromStdString(m.text));
        }
    }
    // With kScrollRows or more rows the scroll bar shows, and the Message column narrows to
    // kNarrowLast.
    m_list->setColumnWidth(2, RowCount() >= CPhoneBookList::kScrollRows ? kNarrowLast : kWidths[2]);
    // No row is current after the rebuild, so the text box is emptied.
    m_text->clear();
    // The count goes out in parentheses, padded to three digits: 7 rows give " (007)".
    emit CountChanged(QString::asprintf(" (%03d)", RowCount()));
}

void CKeptMessagesPane::Reload()
{
    // Resets the search so the field and the full listing agree; index 0 is kAll.
    m_find->Clear();
    m_field->setCurrentIndex(0);
    Fill(m_kept.ListNewest().rows);
    m_find->setFocus();
}

void CKeptMessagesPane::ShowSelected(QTreeWidgetItem* item)
{
    if (item == nullptr) {
        m_text->clear();
        return;
    }
    m_text->setPlainText(item->data(0, kTextRole).toString());
}

void CKeptMessagesPane::OnSearch()
{
    const QString field = m_field->currentText();
    const std::string text = m_find->Text().toStdString();
    // Only the All field may search with empty text; any other field with an empty find box just
    // puts the focus back there.
    if (field != QLatin1String(kAll) && text.empty()) {
        m_find->setFocus();
        return;
    }
    // Maps the combo text to a store field; anything unmatched, kAll included, searches all
    // fields.
    const CKeptMessages::Field which = field == QLatin1String(kText)    ? CKeptMessages::Field::Text
                                       : field == QLatin1String(kPhone) ? CKeptMessages::Field::Number
                                                                        : CKeptMessages::Field::All;
    const CKeptMessages::Listing found = m_kept.Search(which, text);
    // On failure the warning shows and the find field is cleared, but the rows that came back are
    // still put in the list.
    if (!found.ok) {
        CMessageBoxes::Show(this, kSearchFailed, CMessageBoxes::Icon::Warning);
        m_find->Clear();
    }
    Fill(found.rows);
    m_find->setFocus();
}

void CKeptMessagesPane::OnDelete()
{
    // Rows come top to bottom, so rows.front() is the topmost selected row.
    const std::vector<QTreeWidgetItem*> rows = m_list->SelectedRowsInOrder();
    if (rows.empty()) {
        CMessageBoxes::Show(this, kNoSelection, CMessageBoxes::Icon::Warning);
        return;
    }
    // One question covers the whole selection.
    if (!CMessageBoxes::Ask(this, kAskDelete, CMessageBoxes::Icon::Warning))
        return;
    // Taken before any delete so that the selection can land at the same place afterwards.
    int position = m_list->indexOfTopLevelItem(rows.front());
    for (QTreeWidgetItem* item : rows) {
        // A row whose delete failed (logged by the store) stays listed.
        if (m_kept.Delete(item->data(0, kIdRole).toLongLong()))
            delete item;
    }
    m_text->clear();
    // Unlike Fill's count, this one has no parentheses: 5 rows give "005".
    emit CountChanged(QString::asprintf("%03d", RowCount()));
    if (RowCount() == 0)
        return;
    // Clamps to the last row. With rows 0 to 5 and rows 2 to 4 deleted, three rows remain and
    // position 2 selects what was row 5; deleting the bottom rows moves the choice to the new last
    // row.
    position = std::min(position, RowCount() - 1);
    m_list->SelectOnly(m_list->topLevelItem(position));
    // The text box was emptied above, so the newly selected row's text is put back here.
    ShowSelected(m_list->topLevelItem(position));
}

}  // namespace brivex
