/*
 * Runs the phonebook dialog: a memory page of phonebook entries, a call-history page and, when a
 * CKeptMessages store is given, a messages page handled by CKeptMessagesPane. The memory and
 * history pages share one list, find box and button set. The Show*Tab functions swap the visible
 * entry fields and buttons and reload rows from CDaoPbookDb or CDaoVcallDb. An entry save or
 * delete goes to the modem through ModemOk first, and only then to the local phonebook store that
 * mirrors it. The handlers treat an already open store as busy and close it after each use, and
 * m_deleting mutes row display during a batch delete.
 */
#include "ui/phonebook/CPhoneBookView.h"

#include "app/CDebugViews.h"
#include "app/LogLevel.h"
#include "modem/CEngine.h"
#include "modem/PhonebookEntry.h"
#include "modem/PhonebookSlot.h"
#include "modem/WorkerCommands.h"
#include "store/CDaoException.h"
#include "store/CDaoPbookDb.h"
#include "store/CDaoVcallDb.h"
#include "ui/common/CMessageBoxes.h"
#include "ui/controls/CEditEx.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/CTextStatic.h"
#include "ui/phonebook/CInputBlocker.h"
#include "ui/phonebook/CKeptMessagesPane.h"
#include "ui/phonebook/CPhoneBookList.h"
#include "ui/phonebook/CPhoneBookTabs.h"
#include "ui/phonebook/CPhonebookEntryCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QProgressBar>
#include <QSignalBlocker>

#include <algorithm>
#include <initializer_list>
#include <cstdio>
#include <string>
#include <vector>

namespace brivex {
namespace {

using Icon = CMessageBoxes::Icon;
using Check = CPhonebookEntryCheck;

constexpr std::uint32_t kDetailText = 0x787878;
constexpr std::uint32_t kCountText = 0xF0F0F0;  // light on the dark band above the list
constexpr const char* kAll = "All(*)";
constexpr const char* kIndex = "Index";
constexpr const char* kName = "Name";
constexpr const char* kPhone = "Phone";

// A wait cursor for the length of a tab switch.
struct WaitCursor {
    // The destructor restores the cursor, so every return path of a tab switch puts it back.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

}  // namespace

// A requested tab other than History, or Messages without a store, falls back to -1, which leaves
// the memory page showing.
CPhoneBookView::CPhoneBookView(CEngine& engine, CDaoPbookDb& pbook, CDaoVcallDb& vcall, int requestedTab,
                               QWidget* parent, CKeptMessages* kept)
    : CSkinnedDialog(parent, &engine.State(), kKindPhonebook, false),
      m_engine(engine),
      m_pbook(pbook),
      m_vcall(vcall),
      m_requestedTab(requestedTab == kTabHistory || (requestedTab == kTabMessages && kept != nullptr) ? requestedTab
                                                                                                      : -1),
      m_kept(kept)
{
    setFixedSize(kWidth, kHeight);
    SetBackground(kBackgroundBitmap, Background::Shaped);
    if (parent != nullptr) {
        const QPoint owner = parent->window()->pos();
        // Placed relative to the owner's top-level window: kLeftOfOwner to its left and
        // kBelowOwner below its top.
        move(owner.x() - kLeftOfOwner, owner.y() + kBelowOwner);
    }
    // Build, place and connect run in that order, because placing and connecting use the widgets
    // built first.
    BuildControls();
    PlaceControls();
    ConnectControls();
    FillCombo(true);
    m_list->SetMemoryColumns();
    // The memory page is always loaded first, and a requested tab then replaces it.
    ShowMemoryTab();
    if (m_requestedTab == kTabHistory)
        ShowHistoryTab();
    else if (m_requestedTab == kTabMessages)
        ShowMessagesTab();
}

CPhoneBookView::~CPhoneBookView() = default;

void CPhoneBookView::BuildControls()
{
    m_list = new CPhoneBookList(this);
    m_find = new CEditEx(this);
    m_find->SetInputMode(CEditEx::kModeEnterCommand);
    m_field = new QComboBox(this);
    m_index = new CEditEx(this);
    m_index->SetInputMode(CEditEx::kModeDigits);
    m_index->SetMaxLength(4);
    m_name = new CEditEx(this);
    // Two limits: 64 characters while the name is ASCII, 30 once it is not.
    m_name->SetMaxLength(static_cast<int>(Check::kAsciiNameLimit));
    // The validator rejects any edit whose resulting text fails NameFits, so typing stops at
    // whichever limit applies.
    m_name->SetValidator([](const QString& after, QChar) { return Check::NameFits(after.toStdU16String()); });
    m_number = new CEditEx(this);
    m_number->SetInputMode(CEditEx::kModeDial);
    m_number->SetMaxLength(static_cast<int>(Check::kNumberFieldLimit));
    m_count = new CTextStatic(this);
    m_count->SetTransparent(true);
    m_count->SetAlignment(CTextStatic::kAlignRight);
    m_count->SetTextColor(kCountText);
    m_detail = new CTextStatic(this);
    m_detail->SetTransparent(true);
    m_detail->SetAlignment(CTextStatic::kAlignLeft);
    m_detail->SetTextColor(kDetailText);
    m_progress = new QProgressBar(this);
    m_progress->hide();
    // The fields have no labels on the skin; these are the names screen
    // readers give them.
    m_find->SetCaption(QStringLiteral("Find"));
    m_field->setAccessibleName(QStringLiteral("Search field"));
    m_index->SetCaption(QStringLiteral("Index"));
    m_name->SetCaption(QStringLiteral("Name"));
    m_number->SetCaption(QStringLiteral("Number"));

    auto button = [this](int bitmap, const char* tip) {
        auto* b = new CHoverButton(this);
        b->LoadBitmap(bitmap);
        b->SetTooltipText(QString::fromLatin1(tip));
        return b;
    };
    m_input = new CInputBlocker(this);
    m_close = button(145, "Exit !");
    // The tab row gets a Messages tab only when a kept-message store was given, which matches
    // whether the pane exists.
    m_tabs = new CPhoneBookTabs(this, m_kept != nullptr);
    if (m_kept != nullptr) {
        m_pane = new CKeptMessagesPane(*m_kept, m_pbook, this);
        m_pane->hide();
    }
    m_search = button(270, "Search");
    m_delete = button(272, "Delete");
    m_new = button(269, "Insert New Item");
    m_deleteAll = button(283, "Delete All");
}

void CPhoneBookView::PlaceControls()
{
    // The buttons keep the size of their skin frames; only their places are set.
    m_close->move(kWidth - 26, 8);
    m_count->setGeometry(230, 36, 100, 22);
    // The pane covers the area of the shared find row, list and fields, and ShowOwnControls shows
    // either the pane or those controls.
    if (m_pane != nullptr)
        m_pane->setGeometry(14, 62, 316, 256);
    m_find->setGeometry(14, 66, 150, 22);
    m_field->setGeometry(168, 66, 84, 22);
    m_search->move(258, 66);
    m_list->setGeometry(14, 94, 316, 150);
    m_detail->setGeometry(14, 248, 316, 22);
    // Index, name and number lie over the detail label at the same height; each page shows only
    // its own.
    m_index->setGeometry(14, 248, 44, 22);
    m_name->setGeometry(62, 248, 110, 22);
    m_number->setGeometry(176, 248, 154, 22);
    m_new->move(110, 292);
    m_delete->move(178, 292);
    // Delete All shares the bottom row with Delete, which ShowHistoryTab moves left to x 94.
    m_deleteAll->move(170, 292);
    m_progress->setGeometry(14, 290, 90, 10);
}

void CPhoneBookView::ConnectControls()
{
    connect(m_close, &QAbstractButton::clicked, this, &QDialog::reject);
    // Any tab number other than History or Messages shows the memory page.
    connect(m_tabs, &CPhoneBookTabs::Chosen, this, [this](std::int16_t tab) {
        if (tab == kTabHistory)
            ShowHistoryTab();
        else if (tab == kTabMessages)
            ShowMessagesTab();
        else
            ShowMemoryTab();
    });
    if (m_pane != nullptr)
        connect(m_pane, &CKeptMessagesPane::CountChanged, this,
                [this](const QString& text) { m_count->SetText(text, false); });
    connect(m_search, &QAbstractButton::clicked, this, &CPhoneBookView::OnSearch);
    connect(m_find, &CEditEx::CommandSent, this, &CPhoneBookView::OnSearch);
    connect(m_new, &QAbstractButton::clicked, this, &CPhoneBookView::OnNew);
    connect(m_delete, &QAbstractButton::clicked, this, &CPhoneBookView::OnDelete);
    connect(m_deleteAll, &QAbstractButton::clicked, this, &CPhoneBookView::OnDeleteAll);
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { ShowRow(item); });
    // A click and a change of current item both feed ShowRow, as in the pane.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { ShowRow(item); });
    // A pasted name is cut to the same limits as a typed one.
    connect(m_name, &CEditEx::TextChanged, this, [this](const QString& text) {
        const std::u16string wide = text.toStdU16String();
        if (!Check::NameFits(wide))
            m_name->SetText(QString::fromStdU16String(Check::FitName(wide)));
    });
}

std::uint16_t CPhoneBookView::MemoryCapacity() const
{
    // Atomic load from the engine's shared state: element 0 is the memory capacity and element 1
    // the card capacity.
    return m_engine.State().pbMaxRecords[0].load();
}

std::uint16_t CPhoneBookView::CardCapacity() const
{
    return m_engine.State().pbMaxRecords[1].load();
}

void CPhoneBookView::FillCombo(bool memory)
{
    m_field->clear();
    m_field->addItem(QString::fromLatin1(kAll));
    // Index is offered only on the memory page. RunSearch's history branch has no index search and
    // treats any other field as all fields.
    if (memory)
        m_field->addItem(QString::fromLatin1(kIndex));
    m_field->addItem(QString::fromLatin1(kName));
    m_field->addItem(QString::fromLatin1(kPhone));
    m_field->setCurrentIndex(0);
}

CHoverButton* CPhoneBookView::MemoryButton() const { return m_tabs->Button(kTabMemory); }

CHoverButton* CPhoneBookView::TabButton(std::int16_t tab) const { return m_tabs->Button(tab); }

bool CPhoneBookView::MessagesMarked() const { return m_tabs->Marked(); }

void CPhoneBookView::ShowOwnControls(bool show)
{
    // Showing turns on only the controls both pages share and leaves the page-specific ones to the
    // Show*Tab functions; hiding turns everything off.
    for (QWidget* control : std::initializer_list<QWidget*>{m_find, m_field, m_search, m_list, m_delete})
        control->setVisible(show);
    if (!show) {
        for (QWidget* control : std::initializer_list<QWidget*>{m_detail, m_index, m_name, m_number, m_new, m_deleteAll})
            control->hide();
    }
    if (m_pane != nullptr)
        m_pane->setVisible(!show);
}

void CPhoneBookView::ResetFields()
{
    ShowOwnControls(true);
    m_find->Clear();
    ClearEntryFields();
    // Delete All and the detail label belong to history, and ShowHistoryTab shows them again.
    m_deleteAll->hide();
    m_detail->hide();
}

void CPhoneBookView::ClearEntryFields()
{
    m_index->Clear();
    m_name->Clear();
    m_number->Clear();
}

void CPhoneBookView::ShowMemoryCount()
{
    // Rows shown over capacity: 12 rows with a capacity of 250 give "12/250".
    m_count->SetText(QString::asprintf("%d/%d", m_rowCount, static_cast<int>(MemoryCapacity())), false);
}

void CPhoneBookView::ShowHistoryCount(const char* format)
{
    // History uses " (%03d)" when listing and "%03d" after deletes, so 5 rows give " (005)" or
    // "005".
    m_count->SetText(QString::asprintf(format, m_rowCount), false);
}

void CPhoneBookView::ShowMemoryTab()
{
    WaitCursor wait;
    ResetFields();
    // The memory-only widgets, combo and columns are set up again only when arriving from another
    // page.
    if (m_tab != kTabMemory) {
        m_index->show();
        m_name->show();
        m_number->show();
        m_new->show();
        m_delete->move(178, 292);
        FillCombo(true);
        m_list->SetMemoryColumns();
    }
    m_tab = kTabMemory;
    m_tabs->Select(kTabMemory);
    LoadMemoryRows();
    // The last column is narrowed by the listing widths once there are enough rows for the scroll
    // bar.
    m_list->AdjustLastColumn(true, CPhoneBookList::Reason::Listing);
    ShowMemoryCount();
    m_find->setFocus();
}

void CPhoneBookView::ShowHistoryTab()
{
    WaitCursor wait;
    ResetFields();
    m_tab = kTabHistory;
    m_tabs->Select(kTabHistory);
    FillCombo(false);
    m_list->SetHistoryColumns();
    m_index->hide();
    m_name->hide();
    m_number->hide();
    m_new->hide();
    // Delete moves left into the space that the hidden New button leaves.
    m_delete->move(94, 292);
    // The detail stays empty until a row is chosen.
    m_detail->SetText(QString(), false);
    m_detail->show();
    m_deleteAll->show();
    LoadHistoryRows();
    m_list->AdjustLastColumn(false, CPhoneBookList::Reason::Listing);
    ShowHistoryCount(" (%03d)");
}

void CPhoneBookView::ShowMessagesTab()
{
    // Without a store there is no pane, and the call does nothing.
    if (m_pane == nullptr)
        return;
    WaitCursor wait;
    ShowOwnControls(false);
    m_tab = kTabMessages;
    m_tabs->Select(kTabMessages);
    m_pane->Reload();
}

void CPhoneBookView::NoteNewMessage()
{
    if (m_pane == nullptr)
        return;
    // On the Messages page a new message shows at once. On any other page the tab gets the mark,
    // which Select clears when Messages is shown.
    if (m_tab == kTabMessages)
        m_pane->Reload();
    else
        m_tabs->SetMarked(true);
}

void CPhoneBookView::LoadMemoryRows()
{
    QSignalBlocker quiet(m_list);
    m_list->clear();
    try {
        // Reads every record of the memory storage in the store's order; signals are blocked, so
        // ShowRow does not fire for each added row.
        m_pbook.OpenStorage(CDaoPbookDb::kMemory);
        for (; !m_pbook.IsEOF(); m_pbook.MoveNext())
            m_list->AddEntryRow(m_pbook.m_index, QString::fromStdString(m_pbook.m_name),
                                QString::fromStdString(m_pbook.m_phone_number));
    } catch (const CDaoException& e) {
        BX_LOG(LEVEL_DB, "%s", e.Description().c_str());
    }
    // Closed whether or not the read failed, which leaves the store free.
    m_pbook.Close();
    // The count follows the rows actually added, even after a partial read.
    m_rowCount = m_list->topLevelItemCount();
}

void CPhoneBookView::LoadHistoryRows()
{
    QSignalBlocker quiet(m_list);
    m_list->clear();
    // The store lists the newest records, drops the older ones and renumbers
    // when the newest index outgrows the counter; its errors are logged there.
    const CDaoVcallDb::Listing listing = m_vcall.ListNewest();
    for (const CDaoVcallDb::Record& record : listing.rows)
        m_list->AddCallRow(record);
    m_rowCount = m_list->topLevelItemCount();
}

void CPhoneBookView::ShowRow(QTreeWidgetItem* item)
{
    // Skips null, and skips all display during a batch delete, where removing rows keeps changing
    // the current item.
    if (item == nullptr || m_deleting)
        return;
    if (IsMemory()) {
        // A memory row fills the edit fields, so the chosen entry can be changed and saved with
        // New.
        m_index->SetText(item->text(0));
        m_name->SetText(item->text(1));
        m_number->SetText(item->text(2));
    } else {
        m_detail->SetText(CPhoneBookList::ShownDetail(item), false);
    }
}

void CPhoneBookView::FocusField(CEditEx* field, bool clear)
{
    if (clear)
        field->Clear();
    field->setFocus();
}

// --- search -----------------------------------------------------------------

void CPhoneBookView::OnSearch()
{
    if (m_tab == kTabMessages)
        return;  // the Messages pane searches for itself
    // An open store means another operation holds it, so the search is dropped and not run on that
    // store.
    if (IsMemory() ? m_pbook.IsOpen() : m_vcall.IsOpen())
        return;
    const std::string field = Utf8(m_field->currentText());
    const std::string text = Utf8(m_find->Text());
    // Only All may run with empty text.
    if (field != kAll && text.empty()) {
        m_find->setFocus();
        return;
    }
    // A failed search warns and clears the find text; the list keeps whatever RunSearch had built
    // before the error.
    if (!RunSearch(field, text)) {
        CMessageBoxes::Show(this, "Cannot Search Data that you want to get", Icon::Warning);
        m_find->Clear();
    }
    // Both stores are closed after every search, whether it succeeded or not.
    m_pbook.Close();
    m_vcall.Close();
    // The search widths apply once the results reach kScrollRows rows.
    m_list->AdjustLastColumn(IsMemory(), CPhoneBookList::Reason::Search);
    // The old selection no longer matches the new rows, so the entry fields or detail are emptied.
    if (IsMemory())
        ClearEntryFields();
    else
        m_detail->SetText(QString(), false);
    m_find->setFocus();
}

bool CPhoneBookView::RunSearch(const std::string& field, const std::string& text)
{
    // The store escapes the text and binds it, so it matches only itself.
    QSignalBlocker quiet(m_list);
    try {
        if (IsMemory()) {
            const std::int32_t storage = CDaoPbookDb::kMemory;
            // These field names match the combo texts. Any other text, kAll included, searches all
            // fields.
            if (field == kIndex)
                m_pbook.OpenSearchIndex(text, storage);
            else if (field == kName)
                m_pbook.OpenSearchName(text, storage);
            else if (field == kPhone)
                m_pbook.OpenSearchNumber(text, storage);
            else
                m_pbook.OpenSearchAll(storage, text);
            // The list is cleared only after the open succeeds, so an open that throws leaves the
            // old rows.
            m_list->clear();
            for (; !m_pbook.IsEOF(); m_pbook.MoveNext())
                m_list->AddEntryRow(m_pbook.m_index, QString::fromStdString(m_pbook.m_name),
                                    QString::fromStdString(m_pbook.m_phone_number));
        } else {
            if (field == kName)
                m_vcall.OpenSearchName(text);
            else if (field == kPhone)
                m_vcall.OpenSearchNumber(text);
            else
                m_vcall.OpenSearchAll(text);
            m_list->clear();
            for (; !m_vcall.IsEOF(); m_vcall.MoveNext())
                m_list->AddCallRow(m_vcall.Current());
        }
    } catch (const CDaoException& e) {
        BX_LOG(LEVEL_DB, "%s", e.Description().c_str());
        // False makes OnSearch show its warning.
        return false;
    }
    return true;
}

// --- new or changed entry ---------------------------------------------------

void CPhoneBookView::OnNew()
{
    // Only the memory page edits entries.
    if (!IsMemory())
        return;
    m_name->setFocus();
    // Disabled for the whole save, so a second click cannot start another one.
    m_new->setEnabled(false);
    // An open phonebook store is busy, and the click then saves nothing.
    if (!m_pbook.IsOpen()) {
        // A Delete or Close pressed while the modem works would pull the
        // recordset from under the save.
        m_input->Block();
        SaveEntry();
        m_input->Unblock();
    }
    m_new->setEnabled(true);
}

bool CPhoneBookView::ModemOk(std::uint16_t id, const void* argument)
{
    // The engine call returns the operation id on success; any other value is logged as the
    // failure code.
    const std::uint16_t result = m_engine.Ops().DmSub(id, reinterpret_cast<std::uintptr_t>(argument), false);
    if (result != id)
        BX_LOG(LEVEL_PB, "phonebook operation %u failed: 0x%04x", static_cast<unsigned>(id),
               static_cast<unsigned>(result));
    return result == id;
}

void CPhoneBookView::SaveEntry()
{
    PhonebookEntry entry;
    entry.storage = Check::kMemoryStorage;
    // Validation runs index, then name, then number, and stops at the first failure. The name is
    // cut to kReadLimit characters first, and CheckName and CheckNumber fill in the entry's stored
    // form.
    const auto index = Check::CheckIndex(Utf8(m_index->Text()), MemoryCapacity());
    Check::Verdict verdict = index.verdict;
    if (verdict.ok)
        verdict = Check::CheckName(m_name->Text().left(static_cast<int>(Check::kReadLimit)).toStdU16String(), entry);
    if (verdict.ok)
        verdict = Check::CheckNumber(Utf8(m_number->Text()), entry);
    if (!verdict.ok) {
        // A verdict may carry no message, and then only the focus moves.
        if (!verdict.message.empty())
            CMessageBoxes::Show(this, verdict.message, Icon::Warning);
        // The verdict's focus picks the field to return to; anything but Index or Name means the
        // number.
        CEditEx* field = verdict.focus == Check::Field::Index  ? m_index
                         : verdict.focus == Check::Field::Name ? m_name
                                                               : m_number;
        FocusField(field, verdict.clearField);
        return;
    }
    entry.index = index.index;
    const auto idx = static_cast<std::int32_t>(index.index);

    bool exists = false;
    try {
        // Looks the index up in the mirror store. A found row means the entry is changed, and none
        // means a new one is inserted.
        m_pbook.OpenEntry(idx, CDaoPbookDb::kMemory);
        exists = !m_pbook.IsEOF();
    } catch (const CDaoException& e) {
        BX_LOG(LEVEL_DB, "%s", e.Description().c_str());
        // On a store error the save stops without asking anything.
        m_pbook.Close();
        return;
    }
    const bool yes = exists ? CMessageBoxes::Ask(this, "Modify the selected phonebook data?", Icon::Warning)
                            : CMessageBoxes::Ask(this, "Do you want to Insert  the new data in the phonebook?",
                                                 Icon::Warning);
    // Kept in a member, so InsertEntry, ChangeEntry and RestoreEntry all work from the validated
    // entry.
    m_entry = entry;
    bool changed = false;
    // A No answer writes nothing, and the store is still closed below.
    if (yes)
        changed = exists ? ChangeEntry(idx) : InsertEntry(idx);
    m_pbook.Close();
    // A saved entry is selected in the list and scrolled into view.
    QTreeWidgetItem* row = changed ? m_list->FindEntryRow(idx) : nullptr;
    if (row != nullptr)
        m_list->SelectOnly(row);
    m_list->AdjustLastColumn(true, CPhoneBookList::Reason::Listing);
}

bool CPhoneBookView::InsertEntry(std::int32_t index)
{
    // When the row count equals MemoryCapacity, the insert is refused and the message shows both
    // capacities.
    if (m_rowCount == static_cast<int>(MemoryCapacity())) {
        m_pbook.Close();
        char text[128];
        std::snprintf(text, sizeof text, "Not enough space to store New Phonebook Data [MAX (ruim:%d, memory:%d)]",
                      static_cast<int>(CardCapacity()), static_cast<int>(MemoryCapacity()));
        CMessageBoxes::Show(this, text, Icon::Error);
        return false;
    }
    // The modem is written first, and the mirror row is added only after it accepts.
    if (!ModemOk(DM_PBOOK_WRITE, &m_entry))
        return false;
    try {
        // AddNew works on the recordset that SaveEntry opened for this index.
        m_pbook.AddNew();
        m_pbook.m_storage_type = CDaoPbookDb::kMemory;
        m_pbook.m_index = index;
        m_pbook.m_name = Utf8(m_name->Text());
        m_pbook.m_phone_number = Utf8(m_number->Text());
        m_pbook.Update();
    } catch (const CDaoException& e) {
        BX_LOG(LEVEL_DB, "%s", e.Description().c_str());
        return false;
    }
    // The new row is appended at the end of the list.
    m_list->AddEntryRow(index, m_name->Text(), m_number->Text());
    ++m_rowCount;
    ShowMemoryCount();
    return true;
}

bool CPhoneBookView::ChangeEntry(std::int32_t index)
{
    // The modem has no rewrite: the old entry goes, the new one is written.
    const PhonebookSlot slot{m_entry.storage, m_entry.index};
    // If the delete fails, nothing has changed on either side.
    if (!ModemOk(DM_PBOOK_DEL, &slot))
        return false;
    // The delete succeeded but the write failed, so the modem now lacks the entry and RestoreEntry
    // tries to put the old one back.
    if (!ModemOk(DM_PBOOK_WRITE, &m_entry)) {
        RestoreEntry(index);
        return false;
    }
    try {
        // Edits the row that OpenEntry in SaveEntry placed the recordset on.
        m_pbook.Edit();
        m_pbook.m_name = Utf8(m_name->Text());
        m_pbook.m_phone_number = Utf8(m_number->Text());
        m_pbook.Update();
    } catch (const CDaoException& e) {
        BX_LOG(LEVEL_DB, "%s", e.Description().c_str());
        return false;
    }
    // The visible row takes the new name and number without a reload.
    QTreeWidgetItem* row = m_list->FindEntryRow(index);
    if (row != nullptr) {
        row->setText(1, m_name->Text());
        row->setText(2, m_number->Text());
    }
    return true;
}

void CPhoneBookView::RestoreEntry(std::int32_t index)
{
    // The recordset still stands on the entry's row, which holds the entry
    // as the modem had it before the delete.
    PhonebookEntry old;
    old.storage = m_entry.storage;
    old.index = m_entry.index;
    // StoredForm builds the modem's form from the mirror's name and number; if it fails, no
    // write-back is tried.
    const bool formed =
        Check::StoredForm(QString::fromStdString(m_pbook.m_name).toStdU16String(), m_pbook.m_phone_number, old);
    if (formed && ModemOk(DM_PBOOK_WRITE, &old)) {
        BX_LOG(LEVEL_PB, "phonebook %d: the modem refused the changed entry; the old one is written back",
               static_cast<int>(index));
        return;
    }
    // With neither entry on the modem, the mirror row and the list row are removed too, so store
    // and list match the modem.
    BX_LOG(LEVEL_PB, "phonebook %d: the modem refused the changed entry and the old one; it leaves the mirror",
           static_cast<int>(index));
    try {
        m_pbook.Delete();
    } catch (const CDaoException& e) {
        BX_LOG(LEVEL_DB, "%s", e.Description().c_str());
        return;
    }
    if (QTreeWidgetItem* row = m_list->FindEntryRow(index)) {
        delete row;
        --m_rowCount;
        ShowMemoryCount();
    }
}

// --- deleting rows ----------------------------------------------------------

void CPhoneBookView::OnDelete()
{
    // The Messages page deletes through its own pane.
    if (m_tab == kTabMessages)
        return;
    std::vector<QTreeWidgetItem*> rows = m_list->SelectedRowsInOrder();
    if (rows.empty()) {
        CMessageBoxes::Show(this, "There is no item selected", Icon::Warning);
        return;
    }
    // The flag is saved and put back around the batch and keeps ShowRow quiet while rows vanish.
    const bool wasDeleting = m_deleting;
    m_deleting = true;
    // Input is blocked so that Close or another click cannot act in the middle of the batch.
    m_input->Block();
    bool askPending = true;
    // Walks bottom to top, so deleting a row never shifts the positions of rows still to come, and
    // the last AfterRowDeleted selects near the topmost deleted row.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int position = m_list->indexOfTopLevelItem(*it);
        // A row no longer in the list is passed over.
        if (position < 0)
            continue;
        const RowDelete done = DeleteRow(*it, askPending);
        // Stop ends the batch when the question is answered No.
        if (done == RowDelete::Stop)
            break;
        // A skipped row found the store busy: what holds it open keeps it.
        if (done == RowDelete::Processed)
            AfterRowDeleted(position);
    }
    m_input->Unblock();
    m_deleting = wasDeleting;
}

CPhoneBookView::RowDelete CPhoneBookView::DeleteRow(QTreeWidgetItem* item, bool& askPending)
{
    return IsMemory() ? DeleteEntryRow(item, askPending) : DeleteCallRow(item, askPending);
}

CPhoneBookView::RowDelete CPhoneBookView::DeleteEntryRow(QTreeWidgetItem* item, bool& askPending)
{
    // With the store busy, the row is left alone and reported as Skipped.
    if (m_pbook.IsOpen())
        return RowDelete::Skipped;
    try {
        // The row is found by its column-0 index text.
        m_pbook.OpenEntry(Utf8(item->text(0)), CDaoPbookDb::kMemory);
        m_pbook.MoveFirst();
        // The question is asked once, on the first row that actually opens, and askPending keeps
        // it from being asked again.
        if (askPending) {
            askPending = false;
            if (!CMessageBoxes::Ask(this, "Delete the selected phonebook data?", Icon::Warning)) {
                m_pbook.Close();
                return RowDelete::Stop;
            }
        }
        const PhonebookSlot slot{Check::kMemoryStorage, static_cast<std::uint32_t>(m_pbook.m_index)};
        // The mirror row and the list row go only after the modem deletes; a refused delete leaves
        // the row but still returns Processed.
        if (ModemOk(DM_PBOOK_DEL, &slot)) {
            m_pbook.Delete();
            delete item;
            --m_rowCount;
            ShowMemoryCount();
            m_find->Clear();
            ClearEntryFields();
        }
    } catch (const CDaoException& e) {
        BX_LOG(LEVEL_DB, "%s", e.Description().c_str());
    }
    m_pbook.Close();
    return RowDelete::Processed;
}

CPhoneBookView::RowDelete CPhoneBookView::DeleteCallRow(QTreeWidgetItem* item, bool& askPending)
{
    if (m_vcall.IsOpen())
        return RowDelete::Skipped;
    try {
        // History rows are found by the record index stored on the row, and no modem call is made.
        m_vcall.OpenEntry(std::to_string(CPhoneBookList::RecordIndex(item)));
        m_vcall.MoveFirst();
        if (askPending) {
            askPending = false;
            if (!CMessageBoxes::Ask(this, "Delete the selected call history data?", Icon::Warning)) {
                m_vcall.Close();
                return RowDelete::Stop;
            }
        }
        m_vcall.Delete();
        delete item;
        --m_rowCount;
        // After a delete the count has three digits and no parentheses.
        ShowHistoryCount("%03d");
        m_detail->SetText(QString(), false);
    } catch (const CDaoException& e) {
        BX_LOG(LEVEL_DB, "%s", e.Description().c_str());
    }
    m_vcall.Close();
    return RowDelete::Processed;
}

void CPhoneBookView::AfterRowDeleted(int position)
{
    // Both stores are closed again before the next row is handled.
    m_pbook.Close();
    m_vcall.Close();
    m_list->AdjustLastColumn(IsMemory(), CPhoneBookList::Reason::Listing);
    const int rows = m_list->topLevelItemCount();
    if (rows == 0)
        return;
    // The position is clamped to the last row: with rows 0 to 5, deleting row 5 selects the new
    // last row, 4.
    QTreeWidgetItem* next = m_list->topLevelItem(std::min(position, rows - 1));
    {
        QSignalBlocker quiet(m_list);
        // Selected with signals off, so ShowRow runs once below rather than through the list's
        // signals.
        m_list->SelectOnly(next);
    }
    // The run swallows the selection's own display; show it here.
    const bool deleting = m_deleting;
    // m_deleting is lifted only for this one call and then put back.
    m_deleting = false;
    ShowRow(next);
    m_deleting = deleting;
}

// --- deleting the whole history ---------------------------------------------

void CPhoneBookView::OnDeleteAll()
{
    // Works only on the history page, and only when there are rows.
    if (m_tab != kTabHistory || m_list->topLevelItemCount() == 0)
        return;
    if (!CMessageBoxes::Ask(this,
                            "Do you like to Delete All? (Caution: After Delete All, You can never Recovery)",
                            Icon::Error))
        return;
    // A busy or failing store (logged there) leaves the list as it is.
    if (!m_vcall.DeleteAllCalls())
        return;
    {
        QSignalBlocker quiet(m_list);
        m_list->clear();
    }
    // The count is reset without a reload, and the label reads "000".
    m_rowCount = 0;
    m_count->SetText(QStringLiteral("000"), false);
    m_detail->SetText(QString(), false);
}

}  // namespace brivex
