// The phonebook and call-history window against the simulated modem and a
// scratch database: listing and retention, searches, saving entries (modem
// first, then the mirror), multi-row deletes and delete-all.
#include "modem/DiagCommands.h"
#include "modem/WorkerCommands.h"
#include "store/CDaoPbookDb.h"
#include "store/CDaoVcallDb.h"
#include "support/CEngineHarness.h"
#include "ui/controls/CEditEx.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/CTextStatic.h"
#include "ui/phonebook/CPhoneBookList.h"
#include "ui/phonebook/CPhoneBookView.h"

#include "BoxAnswerer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace brivex::test {
namespace {

using SimState = sim::CSimModemState;

// One phonebook request taken off the wire. sub holds the operation byte (1 write, 3 delete) and
// index holds the entry index. PrintTo makes gtest failures read "write 250" or "delete 7".
struct WireOp {
    int sub;  // 1 write, 3 delete
    std::uint32_t index;
    // The defaulted == lets whole vectors of WireOp be compared in EXPECT_EQ.
    bool operator==(const WireOp&) const = default;
    friend void PrintTo(const WireOp& op, std::ostream* os)
    {
        *os << (op.sub == 3 ? "delete " : "write ") << op.index;
    }
};

// Fixture with a fresh CEngineHarness per test. The helpers seed the phonebook mirror and the
// simulated modem's memory alike, seed call history, open the window, and read back list columns,
// wire requests, simulated indexes and store rows.
class PhoneBookViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Entry 0 is the memory limit, shown as "/250" and checked in "Index should be less than
        // 250.". Entry 1 appears as "ruim:100" in the full-memory message.
        h.State().pbMaxRecords[0] = 250;
        h.State().pbMaxRecords[1] = 100;
    }

    // The worker polls, so the window's modem operations can park it.
    void StartWorker()
    {
        // The diag port gets the number one past kDiagInterface and the rx-flag event mask. Tests
        // that must reach the modem call StartWorker before opening the window.
        CCommPort& port = h.Engine().DiagPort();
        port.SetPortNumber(sim::CSimModem::kDiagInterface + 1);
        port.SetEventMask(CCommPort::kEvRxFlag);
        ASSERT_TRUE(port.OpenPort()) << port.DevicePath();
        // The simulated modem reports an idle call state before the worker starts.
        h.State().lastCallState = DIAG_D_IDLE_S;
        ASSERT_TRUE(h.Engine().Worker().Start(DM_GET_INFO));
    }

    // The same entries in the mirror and in the modem's memory.
    void SeedEntries(const std::vector<CDaoPbookDb::Entry>& entries)
    {
        // The mirror is opened, filled and closed again, so the window finds it closed as it would
        // in use.
        h.Pbook().Open();
        h.Pbook().AddEntries(entries);
        h.Pbook().Close();
        h.Sim().WithState([&](SimState& s) {
            auto& book = s.phonebook[SimState::kPbMemory].entries;
            for (const auto& e : entries)
                book.push_back({static_cast<std::uint32_t>(e.index), e.phoneNumber,
                                std::vector<std::uint8_t>(e.name.begin(), e.name.end())});
            // WithState hands back what the lambda returns; nothing is needed here.
            return 0;
        });
    }

    // Entries(3) gives memory entries 1 to 3 named Name1 to Name3 with numbers 01001 to 01003.
    static std::vector<CDaoPbookDb::Entry> Entries(int count)
    {
        std::vector<CDaoPbookDb::Entry> entries;
        for (int i = 1; i <= count; ++i)
            entries.push_back({CDaoPbookDb::kMemory, i, "Name" + std::to_string(i), "0100" + std::to_string(i)});
        return entries;
    }

    void SeedCalls(int count)
    {
        std::vector<std::pair<std::string, std::string>> calls;
        // Caller1 to CallerN with numbers 02001, 02002 and so on; the newest is the last one.
        for (int i = 1; i <= count; ++i)
            calls.emplace_back("Caller" + std::to_string(i), "0200" + std::to_string(i));
        SeedCalls(calls);
    }

    // Call records with these names and numbers, indexes 1, 2, ...; the
    // history counter follows them.
    void SeedCalls(const std::vector<std::pair<std::string, std::string>>& calls)
    {
        CDaoVcallDb& vcall = h.Vcall();
        vcall.Open();
        // All records go in one transaction, committed before the store is closed.
        vcall.BeginTrans();
        int i = 0;
        for (const auto& [name, number] : calls) {
            ++i;
            vcall.AddNew();
            // The storage type cycles through 2, 3, 1: i = 1 gives 2 and i = 3 gives 1.
            vcall.m_storage_type = 1 + i % 3;
            vcall.m_index = i;
            vcall.m_name = name;
            vcall.m_phone_number = number;
            // The minute is 10 + i % 50. Caller150 gets minute 10, which the history detail check
            // reads back.
            vcall.m_time = "(11/12/2026/Friday-10:" + std::to_string(10 + i % 50) + ")";
            vcall.m_call_time = "00:01:05";
            vcall.Update();
        }
        vcall.CommitTrans();
        vcall.Close();
        // The counter is seeded after closing, so the next logged call takes the index after the
        // seeded ones (6 after five calls).
        vcall.SeedCounter();
    }

    std::unique_ptr<CPhoneBookView> Open(int tab)
    {
        // No kept-message store is passed, so this window has no Messages tab.
        auto view = std::make_unique<CPhoneBookView>(h.Engine(), h.Pbook(), h.Vcall(), tab, nullptr);
        view->show();
        return view;
    }

    static std::vector<std::string> Column(const CPhoneBookView& view, int column)
    {
        std::vector<std::string> texts;
        for (int r = 0; r < view.List()->topLevelItemCount(); ++r)
            texts.push_back(view.List()->topLevelItem(r)->text(column).toStdString());
        return texts;
    }

    // Keeps requests that are at least 8 bytes long with QOR_CMD_PBOOK first, 1 or 3 second and 0
    // third. Bytes 4 to 7 form the index low byte first: 250, 0, 0, 0 give 250.
    std::vector<WireOp> PhonebookWire() const
    {
        std::vector<WireOp> ops;
        for (const auto& r : h.WireRequests())
            if (r.size() >= 8 && r[0] == QOR_CMD_PBOOK && (r[1] == 1 || r[1] == 3) && r[2] == 0)
                ops.push_back({r[1], static_cast<std::uint32_t>(r[4] | r[5] << 8 | r[6] << 16 | r[7] << 24)});
        return ops;
    }

    // Indexes in the simulated memory book, in their stored order.
    std::vector<std::uint32_t> SimIndexes()
    {
        return h.Sim().WithState([](SimState& s) {
            std::vector<std::uint32_t> out;
            for (const auto& e : s.phonebook[SimState::kPbMemory].entries)
                out.push_back(e.index);
            return out;
        });
    }

    // Opens the call store only to count its rows and closes it again, so later checks that the
    // store is closed still hold.
    long StoreRows()
    {
        h.Vcall().Open();
        const long rows = h.Vcall().GetRecordCount();
        h.Vcall().Close();
        return rows;
    }

    // Asserts that BRIVEX_SCREENSHOT_DIR is set, so a test that takes a shot fails without it; the
    // ASSERT leaves only this helper.
    static void SaveShot(QWidget& widget, const QString& name)
    {
        const QString dir = qEnvironmentVariable("BRIVEX_SCREENSHOT_DIR");
        ASSERT_FALSE(dir.isEmpty());
        QDir().mkpath(dir);
        EXPECT_TRUE(widget.grab().save(dir + "/" + name));
    }

    CEngineHarness h;
};

TEST_F(PhoneBookViewTest, MemoryTabListsTheMirrorAndShowsAClickedRow)
{
    // Two memory entries seeded out of index order, and one RUIM entry.
    SeedEntries({{CDaoPbookDb::kMemory, 7, "Seven", "0107"},
                 {CDaoPbookDb::kMemory, 2, "Two", "0102"},
                 {CDaoPbookDb::kRuim, 3, "Card", "0103"}});
    auto view = Open(CPhoneBookView::kTabMemory);
    EXPECT_EQ(view->Tab(), CPhoneBookView::kTabMemory);
    // While the window is open, the shared harness state records the phonebook kind as the open
    // dialog.
    EXPECT_EQ(h.State().openDialogKind.load(), CPhoneBookView::kKindPhonebook);  // the main window sees it open
    EXPECT_EQ(Column(*view, 0), (std::vector<std::string>{"2", "7"}));  // memory only, by index
    // The memory count reads entries over the limit: "2/250".
    EXPECT_EQ(view->CountLabel()->Text().toStdString(), "2/250");
    // The button of the current tab is disabled.
    EXPECT_FALSE(view->MemoryButton()->isEnabled());
    EXPECT_TRUE(view->DeleteAllButton()->isHidden());
    EXPECT_EQ(view->FieldCombo()->count(), 4);

    // Row 1 is index 7 once the list is sorted by index.
    QTreeWidgetItem* row = view->List()->topLevelItem(1);
    QTest::mouseClick(view->List()->viewport(), Qt::LeftButton, {}, view->List()->visualItemRect(row).center());
    EXPECT_EQ(view->IndexField()->Text().toStdString(), "7");
    EXPECT_EQ(view->NameField()->Text().toStdString(), "Seven");
    EXPECT_EQ(view->NumberField()->Text().toStdString(), "0107");
    SaveShot(*view, "phonebook-memory.png");
}

// A name at its limit (64 ASCII or 30 other characters) can still be
// shortened with Backspace and typed over where it is selected.
TEST_F(PhoneBookViewTest, AFullNameFieldStillEdits)
{
    const QString ascii(64, QChar('a'));
    // Thirty copies of one non-ASCII character fill the limit for other characters.
    const QString wide(30, QChar(0xAE40));
    auto view = Open(CPhoneBookView::kTabMemory);
    for (const QString& full : {ascii, wide}) {
        SCOPED_TRACE(full.size());
        view->NameField()->SetText(full);
        auto* line = qobject_cast<QLineEdit*>(view->NameField()->Editor());
        ASSERT_NE(line, nullptr);
        line->setFocus();
        // Moves the cursor to the end without selecting anything.
        line->end(false);
        QTest::keyClick(line, Qt::Key_B);
        EXPECT_EQ(view->NameField()->Text(), full) << "one more is refused";
        QTest::keyClick(line, Qt::Key_Backspace);
        EXPECT_EQ(view->NameField()->Text(), full.left(full.size() - 1));
        // With the whole text selected, typing replaces it, so a full field does not block the
        // replacement.
        line->selectAll();
        QTest::keyClick(line, Qt::Key_B);
        EXPECT_EQ(view->NameField()->Text(), "b");
    }
}

TEST_F(PhoneBookViewTest, HistoryTabKeepsTheNewestHundred)
{
    // 150 calls are seeded, but opening the tab trims the store to 100 rows as well as the list.
    SeedCalls(150);
    auto view = Open(CPhoneBookView::kTabHistory);
    EXPECT_EQ(view->Tab(), CPhoneBookView::kTabHistory);
    EXPECT_EQ(view->List()->topLevelItemCount(), 100);
    EXPECT_EQ(StoreRows(), 100);
    // Newest first: Caller150 on top, and 150 - 100 + 1 = 51 gives Caller51 as the last row.
    EXPECT_EQ(view->List()->topLevelItem(0)->text(1).toStdString(), "Caller150");
    EXPECT_EQ(view->List()->topLevelItem(99)->text(1).toStdString(), "Caller51");
    EXPECT_EQ(view->CountLabel()->Text().toStdString(), " (100)");
    EXPECT_TRUE(view->IndexField()->isHidden());
    EXPECT_TRUE(view->NewButton()->isHidden());
    EXPECT_FALSE(view->DeleteAllButton()->isHidden());
    // History offers three search fields; the Memory tab's extra field is Index.
    EXPECT_EQ(view->FieldCombo()->count(), 3);

    // The detail label shows the selected record without its leading index.
    QTreeWidgetItem* row = view->List()->topLevelItem(0);
    QTest::mouseClick(view->List()->viewport(), Qt::LeftButton, {}, view->List()->visualItemRect(row).center());
    // Caller150's record, with its minute of 10 and its call time.
    EXPECT_EQ(view->DetailLabel()->Text().toStdString(), "(11/12/2026/Friday-10:10) Time:00:01:05");
    SaveShot(*view, "phonebook-history.png");

    // The tab row switches to the phonebook and back.
    QTest::mouseClick(view->MemoryButton(), Qt::LeftButton);
    EXPECT_EQ(view->Tab(), CPhoneBookView::kTabMemory);
    EXPECT_FALSE(view->IndexField()->isHidden());
    EXPECT_TRUE(view->DeleteAllButton()->isHidden());
    EXPECT_EQ(view->FieldCombo()->count(), 4);
    QTest::mouseClick(view->TabButton(CPhoneBookView::kTabHistory), Qt::LeftButton);
    EXPECT_EQ(view->Tab(), CPhoneBookView::kTabHistory);
    EXPECT_EQ(view->List()->topLevelItemCount(), 100);
    EXPECT_TRUE(view->IndexField()->isHidden());
    // Without a store of kept messages there is no Messages tab.
    EXPECT_EQ(view->TabButton(CPhoneBookView::kTabMessages), nullptr);
}

TEST_F(PhoneBookViewTest, SearchMatchesTheTextLiterally)
{
    // The same names and numbers in both tabs, in the same index order.
    SeedEntries({{CDaoPbookDb::kMemory, 1, "xa[by", "0101"},
                 {CDaoPbookDb::kMemory, 2, "ab", "0102"},
                 {CDaoPbookDb::kMemory, 3, "a[[b", "0103"},
                 {CDaoPbookDb::kMemory, 4, "A*B", "01a[b4"}});
    SeedCalls({{"xa[by", "0201"}, {"ab", "0202"}, {"a[[b", "0203"}, {"A*B", "02a[b4"}});
    auto view = Open(CPhoneBookView::kTabHistory);
    // "a[b" finds "xa[by" by name but not "a[[b", so brackets are not read as a class. "a*b" finds
    // only "A*B", so the star is no wildcard and case is ignored.
    struct Case {
        std::int16_t tab;
        const char* field;
        const char* text;
        std::vector<std::string> names;
    };
    constexpr std::int16_t kHistory = CPhoneBookView::kTabHistory;
    constexpr std::int16_t kMemory = CPhoneBookView::kTabMemory;
    // The history first: the window goes from it to the phonebook, not back.
    const std::vector<Case> cases = {
        {kHistory, "Name", "a[b", {"xa[by"}},
        {kHistory, "All(*)", "a[b", {"xa[by", "A*B"}},  // name or number, oldest first
        {kHistory, "Phone", "a[b", {"A*B"}},
        {kHistory, "Name", "a*b", {"A*B"}},
        {kHistory, "Name", "b", {"A*B", "a[[b", "ab", "xa[by"}},  // by name: newest first
        {kHistory, "All(*)", "", {"xa[by", "ab", "a[[b", "A*B"}},
        {kMemory, "Name", "a[b", {"xa[by"}},
        {kMemory, "All(*)", "a[b", {"xa[by", "A*B"}},  // name or number
        {kMemory, "Phone", "a[b", {"A*B"}},
        {kMemory, "Name", "a*b", {"A*B"}},  // '*' is a character here, letters ignore case
        {kMemory, "Index", "3", {"a[[b"}},
        {kMemory, "All(*)", "", {"xa[by", "ab", "a[[b", "A*B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tab == kMemory ? "memory " : "history ") + c.field + " " + c.text);
        // The tab is switched only by MemoryButton, so history cases must come before memory
        // cases.
        if (c.tab != view->Tab())
            QTest::mouseClick(view->MemoryButton(), Qt::LeftButton);
        ASSERT_EQ(view->Tab(), c.tab);
        view->FieldCombo()->setCurrentText(c.field);
        view->FindField()->SetText(c.text);
        QTest::mouseClick(view->SearchButton(), Qt::LeftButton);
        EXPECT_EQ(Column(*view, 1), c.names);
        // Each search opens its store and closes it again.
        EXPECT_FALSE(h.Pbook().IsOpen());
        EXPECT_FALSE(h.Vcall().IsOpen());
    }
}

TEST_F(PhoneBookViewTest, NonNumericIndexSearchTellsTheUserAndClearsTheField)
{
    SeedEntries(Entries(3));
    auto view = Open(CPhoneBookView::kTabMemory);
    view->FieldCombo()->setCurrentText("Index");
    // Letters in an Index search cannot be read as a number.
    view->FindField()->SetText("12a");
    BoxAnswerer boxes(QMessageBox::Ok);
    // Return in the find field starts the search as the Search button does.
    QTest::keyClick(view->FindField()->Editor(), Qt::Key_Return);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Cannot Search Data that you want to get"}));
    // The field is cleared and the mirror is left closed.
    EXPECT_TRUE(view->FindField()->Text().isEmpty());
    EXPECT_FALSE(h.Pbook().IsOpen());
}

TEST_F(PhoneBookViewTest, EntryChecksStopBeforeTheModem)
{
    SeedEntries(Entries(2));
    auto view = Open(CPhoneBookView::kTabMemory);
    struct Case {
        const char* index;
        const char* name;
        const char* number;
        const char* message;
    };
    // 251 is over the limit (250 itself passes in the next test). "12+3" and "12p" are refused,
    // though "+123p45" is accepted later. A lone "+" counts as no number at all.
    const std::vector<Case> cases = {
        {"251", "Bob", "0101", "Index should be less than 250."},
        {"", "Bob", "0101", "You must input the index number"},
        {"5", "", "0101", "You must input the name field"},
        {"5", "Bob", "12+3", "Input Dial Number Fail.(+)"},
        {"5", "Bob", "12p", "Input Dial Number Fail.(P)"},
        {"5", "Bob", "+", "You must input the phone number field"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        view->IndexField()->SetText(c.index);
        view->NameField()->SetText(c.name);
        view->NumberField()->SetText(c.number);
        // Yes would accept a save question, so any case that got past its check would put a write
        // on the wire.
        BoxAnswerer boxes(QMessageBox::Yes);
        QTest::mouseClick(view->NewButton(), Qt::LeftButton);
        EXPECT_EQ(boxes.texts, (std::vector<std::string>{c.message}));
        // After each refusal the New button can be used again.
        EXPECT_TRUE(view->NewButton()->isEnabled());
    }
    EXPECT_TRUE(PhonebookWire().empty());
    EXPECT_EQ(view->List()->topLevelItemCount(), 2);
}

TEST_F(PhoneBookViewTest, NewEntryGoesToTheModemThenTheMirror)
{
    SeedEntries(Entries(2));
    StartWorker();
    auto view = Open(CPhoneBookView::kTabMemory);
    // An index equal to the limit is accepted.
    view->IndexField()->SetText("250");
    view->NameField()->SetText("Last");
    view->NumberField()->SetText("+123p45");
    BoxAnswerer boxes(QMessageBox::Yes);
    QTest::mouseClick(view->NewButton(), Qt::LeftButton);
    // The question's text holds two spaces after "Insert"; the expected string must keep them.
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Do you want to Insert  the new data in the phonebook?"}));
    EXPECT_EQ(PhonebookWire(), (std::vector<WireOp>{{1, 250}}));
    const std::string number = h.Sim().WithState([](SimState& s) {
        return s.phonebook[SimState::kPbMemory].entries.back().number;
    });
    // The modem receives the "p" in upper case; the mirror keeps the text as typed.
    EXPECT_EQ(number, "+123P45");
    EXPECT_EQ(Column(*view, 0), (std::vector<std::string>{"1", "2", "250"}));
    EXPECT_EQ(view->CountLabel()->Text().toStdString(), "3/250");
    // The new row becomes the current item.
    EXPECT_EQ(view->List()->currentItem(), view->List()->topLevelItem(2));
    EXPECT_EQ(h.Pbook().LookUpName("+123p45").value_or("-"), "Last");  // the mirror keeps the text as typed
}

TEST_F(PhoneBookViewTest, FullMemoryRefusesAnInsert)
{
    // The memory limit is 3 and three entries already exist, so index 3 is free but there is no
    // room. The check comes after the question is answered.
    h.State().pbMaxRecords[0] = 3;
    SeedEntries({{CDaoPbookDb::kMemory, 1, "One", "0101"},
                 {CDaoPbookDb::kMemory, 2, "Two", "0102"},
                 {CDaoPbookDb::kMemory, 4, "Four", "0104"}});
    auto view = Open(CPhoneBookView::kTabMemory);
    view->IndexField()->SetText("3");
    view->NameField()->SetText("New");
    view->NumberField()->SetText("0109");
    BoxAnswerer boxes(QMessageBox::Yes);
    QTest::mouseClick(view->NewButton(), Qt::LeftButton);
    EXPECT_EQ(boxes.texts,
              (std::vector<std::string>{"Do you want to Insert  the new data in the phonebook?",
                                        "Not enough space to store New Phonebook Data [MAX (ruim:100, memory:3)]"}));
    EXPECT_TRUE(PhonebookWire().empty());
    EXPECT_EQ(view->List()->topLevelItemCount(), 3);
    // The mirror is closed again after the refusal.
    EXPECT_FALSE(h.Pbook().IsOpen());
}

TEST_F(PhoneBookViewTest, SavingAnExistingIndexDeletesThenWrites)
{
    SeedEntries(Entries(3));
    StartWorker();
    auto view = Open(CPhoneBookView::kTabMemory);
    view->IndexField()->SetText("2");
    view->NameField()->SetText(QString::fromUtf16(u"\uae40 Kim"));
    view->NumberField()->SetText("0777");
    BoxAnswerer boxes(QMessageBox::Yes);
    QTest::mouseClick(view->NewButton(), Qt::LeftButton);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Modify the selected phonebook data?"}));
    // An index already in use is saved as a delete of that index, then a write to it.
    EXPECT_EQ(PhonebookWire(), (std::vector<WireOp>{{3, 2}, {1, 2}}));
    const auto name = h.Sim().WithState([](SimState& s) { return s.phonebook[SimState::kPbMemory].entries[1].name; });
    const std::vector<std::uint8_t> wide = {0x80, 0xAE, 0x40, 0x00, ' ', 0x00, 'K', 0x00, 'i', 0x00, 'm'};
    // The name reaches the modem in the byte form given by wide, not in the mirror's form.
    EXPECT_EQ(name, wide);
    // The number in row 2 changes in place and the row order stays.
    EXPECT_EQ(Column(*view, 2), (std::vector<std::string>{"01001", "0777", "01003"}));
    EXPECT_EQ(view->CountLabel()->Text().toStdString(), "3/250");
    EXPECT_EQ(h.Pbook().LookUpName("0777").value_or("-"), "\xea\xb9\x80 Kim");
}

TEST_F(PhoneBookViewTest, AnsweringNoChangesNothing)
{
    SeedEntries(Entries(8));
    auto view = Open(CPhoneBookView::kTabMemory);
    view->IndexField()->SetText("2");
    view->NameField()->SetText("Other");
    view->NumberField()->SetText("0999");
    {
        // No answers both the save question and the delete question: two boxes appear, nothing
        // goes on the wire and the list stays as it was.
        BoxAnswerer boxes(QMessageBox::No);
        QTest::mouseClick(view->NewButton(), Qt::LeftButton);
        view->List()->topLevelItem(4)->setSelected(true);
        view->List()->topLevelItem(6)->setSelected(true);
        QTest::mouseClick(view->DeleteButton(), Qt::LeftButton);
        EXPECT_EQ(boxes.texts.size(), 2u);
    }
    EXPECT_TRUE(PhonebookWire().empty());
    EXPECT_EQ(view->List()->topLevelItemCount(), 8);
    EXPECT_EQ(view->List()->topLevelItem(1)->text(1).toStdString(), "Name2");
}

TEST_F(PhoneBookViewTest, DeletingSeveralRowsAsksOnceFromTheLastRow)
{
    SeedEntries(Entries(8));
    StartWorker();
    auto view = Open(CPhoneBookView::kTabMemory);
    for (int row : {1, 4, 6})  // rows 2, 5 and 7 on screen
        view->List()->topLevelItem(row)->setSelected(true);
    BoxAnswerer boxes(QMessageBox::Yes);
    QTest::mouseClick(view->DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Delete the selected phonebook data?"}));
    // One question, then deletes from the last selected row upward: 7, then 5, then 2.
    EXPECT_EQ(PhonebookWire(), (std::vector<WireOp>{{3, 7}, {3, 5}, {3, 2}}));
    EXPECT_EQ(SimIndexes(), (std::vector<std::uint32_t>{1, 3, 4, 6, 8}));
    EXPECT_EQ(Column(*view, 0), (std::vector<std::string>{"1", "3", "4", "6", "8"}));
    EXPECT_EQ(view->CountLabel()->Text().toStdString(), "5/250");
    // The row that took the first deleted row's place is selected and shown.
    EXPECT_EQ(view->List()->currentItem()->text(0).toStdString(), "3");
    // The index field is filled from the newly selected row.
    EXPECT_EQ(view->IndexField()->Text().toStdString(), "3");
}

TEST_F(PhoneBookViewTest, NothingSelectedIsReported)
{
    SeedCalls(3);
    // On the History tab, Delete with nothing selected only reports it.
    auto view = Open(CPhoneBookView::kTabHistory);
    BoxAnswerer boxes(QMessageBox::Yes);
    QTest::mouseClick(view->DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"There is no item selected"}));
}

TEST_F(PhoneBookViewTest, HistoryDeletesOneRowAndThenAll)
{
    SeedCalls(12);
    auto view = Open(CPhoneBookView::kTabHistory);
    view->List()->topLevelItem(11)->setSelected(true);  // the oldest, last on screen
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        QTest::mouseClick(view->DeleteButton(), Qt::LeftButton);
        EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Delete the selected call history data?"}));
    }
    EXPECT_EQ(StoreRows(), 11);
    // After a delete the count has no brackets: "011".
    EXPECT_EQ(view->CountLabel()->Text().toStdString(), "011");
    EXPECT_EQ(view->List()->currentItem()->text(1).toStdString(), "Caller2");  // the new last row
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        QTest::mouseClick(view->DeleteAllButton(), Qt::LeftButton);
        EXPECT_EQ(boxes.texts, (std::vector<std::string>{
                                   "Do you like to Delete All? (Caution: After Delete All, You can never Recovery)"}));
    }
    // Delete All empties both the store and the list, and the count reads "000".
    EXPECT_EQ(StoreRows(), 0);
    EXPECT_EQ(view->List()->topLevelItemCount(), 0);
    EXPECT_EQ(view->CountLabel()->Text().toStdString(), "000");
}

// A call ends while the history window asks whether to delete a record:
// the call is logged, and the confirmed delete still removes the record.
TEST_F(PhoneBookViewTest, ACallEndingDuringTheDeleteQuestionIsLoggedAndTheDeleteGoesOn)
{
    SeedCalls(5);
    auto view = Open(CPhoneBookView::kTabHistory);
    view->List()->topLevelItem(1)->setSelected(true);  // Caller4
    bool logged = false;
    BoxAnswerer boxes(QMessageBox::Yes);
    // While the question is up, a call record is added with index 0. The store gives it 6, the
    // next counter value.
    boxes.meanwhile = [&](const std::string&) {
        logged = h.Vcall().AddCall({CDaoVcallDb::kIncoming, 0, "Late", "0300", "(12/12/2026/Saturday-09:00)",
                                    "00:00:42"});
    };
    QTest::mouseClick(view->DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Delete the selected call history data?"}));
    EXPECT_TRUE(logged);
    // The list loses only Caller4 and does not pick up the late record; the store below holds both
    // changes.
    EXPECT_EQ(Column(*view, 1), (std::vector<std::string>{"Caller5", "Caller3", "Caller2", "Caller1"}));
    EXPECT_FALSE(h.Vcall().IsOpen());
    const CDaoVcallDb::Listing stored = h.Vcall().ListNewest();
    std::vector<std::string> names;
    for (const auto& record : stored.rows)
        names.push_back(std::to_string(record.index) + ":" + record.name);
    EXPECT_EQ(names, (std::vector<std::string>{"6:Late", "5:Caller5", "3:Caller3", "2:Caller2", "1:Caller1"}));
}

// One way for a delete to reach the window, with a name for the trace.
struct InterruptCase {
    const char* what;
    std::function<void(CPhoneBookView&)> interrupt;
};

// A save waits on the modem (and on its question) with the event loop
// turning: a delete that reaches the window meanwhile must neither run
// nor pull the recordset from under the save.
TEST_F(PhoneBookViewTest, ASaveIsNotInterruptedByADelete)
{
    // Three routes to a delete: the Delete button, Escape on the list, and a direct call to
    // OnDelete.
    const std::vector<InterruptCase> cases = {
        {"the user clicks Delete", [](CPhoneBookView& v) { QTest::mouseClick(v.DeleteButton(), Qt::LeftButton); }},
        {"the user presses Escape", [](CPhoneBookView& v) { QTest::keyClick(v.List(), Qt::Key_Escape); }},
        {"a delete run starts anyway", [](CPhoneBookView& v) { v.OnDelete(); }},
    };
    SeedEntries(Entries(3));
    StartWorker();
    auto view = Open(CPhoneBookView::kTabMemory);
    // Each case saves a new index (200, 201, 202), so its write can be told apart on the wire.
    std::uint32_t index = 200;
    for (const InterruptCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "Saved" + std::to_string(index);
        // Entry 3 is selected, so a delete that got through would remove it. The checks on row 2
        // and on "01003" show that it stays.
        view->List()->SelectOnly(view->List()->topLevelItem(2));  // entry 3
        view->IndexField()->SetText(QString::number(index));
        view->NameField()->SetText(QString::fromStdString(name));
        view->NumberField()->SetText(QString::number(index) + "77");
        BoxAnswerer boxes(QMessageBox::Yes);
        // The interruption happens while the save's question is up, before it is answered.
        boxes.meanwhile = [&](const std::string&) { c.interrupt(*view); };
        QTest::mouseClick(view->NewButton(), Qt::LeftButton);
        EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Do you want to Insert  the new data in the phonebook?"}));
        // The window is still shown, so Escape did not close it.
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(h.Pbook().LookUpName(std::to_string(index) + "77").value_or("-"), name);
        EXPECT_EQ(Column(*view, 0).back(), std::to_string(index));
        EXPECT_EQ(Column(*view, 0)[2], "3");
        EXPECT_EQ(h.Pbook().LookUpName("01003").value_or("-"), "Name3");
        EXPECT_FALSE(h.Pbook().IsOpen());
        ++index;
    }
    // Across the three cases only the three writes were sent, with no delete.
    EXPECT_EQ(PhonebookWire(), (std::vector<WireOp>{{1, 200}, {1, 201}, {1, 202}}));
    EXPECT_EQ(SimIndexes(), (std::vector<std::uint32_t>{1, 2, 3, 200, 201, 202}));
}

// One outcome of a refused change: listed is the index column, onModem the simulated indexes,
// count the label text and log a piece of text the harness log must hold.
struct RefusedChangeCase {
    const char* what;
    bool oldFormTaken;  // the modem takes the entry's old form back
    std::vector<std::string> listed;
    std::vector<std::uint32_t> onModem;
    const char* count;
    const char* log;
    friend void PrintTo(const RefusedChangeCase& c, std::ostream* os) { *os << c.what; }
};

// The fixture, run once for each RefusedChangeCase.
class RefusedChangeTest : public PhoneBookViewTest, public ::testing::WithParamInterface<RefusedChangeCase> {};

// The modem takes the delete of a changed entry but refuses its new form:
// the modem and the mirror must still hold the same entries.
TEST_P(RefusedChangeTest, TheModemAndTheMirrorStayAlike)
{
    const RefusedChangeCase& c = GetParam();
    SeedEntries(Entries(3));
    // Once entry 2 has gone the modem is full: the new form finds no room.
    h.Sim().WithState([](SimState& s) { return s.phonebook[SimState::kPbMemory].capacity = 2; });
    StartWorker();
    std::atomic<bool> done{false};
    // Polls until the delete and the refused write are on the wire, then raises the capacity to 3
    // so that the write-back can succeed. done lets it stop if fewer than two requests ever
    // appear.
    std::thread roomAgain;
    if (c.oldFormTaken) {
        // Room again as soon as the refused write is on the wire, well before
        // the window asks the modem again (it parks the worker first).
        roomAgain = std::thread([&] {
            while (!done && PhonebookWire().size() < 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            h.Sim().WithState([](SimState& s) { return s.phonebook[SimState::kPbMemory].capacity = 3; });
        });
    }
    auto view = Open(CPhoneBookView::kTabMemory);
    view->IndexField()->SetText("2");
    view->NameField()->SetText("Other");
    view->NumberField()->SetText("0777");
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        QTest::mouseClick(view->NewButton(), Qt::LeftButton);
        EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Modify the selected phonebook data?"}));
    }
    // done is set once the click has returned, so the thread can stop; it is joined before the
    // simulated state is read.
    done = true;
    if (roomAgain.joinable())
        roomAgain.join();
    // Three requests either way: the delete, the refused write, then a write of the old form to
    // index 2.
    EXPECT_EQ(PhonebookWire(), (std::vector<WireOp>{{3, 2}, {1, 2}, {1, 2}}));
    EXPECT_EQ(SimIndexes(), c.onModem);
    EXPECT_EQ(Column(*view, 0), c.listed);
    EXPECT_EQ(view->CountLabel()->Text().toStdString(), c.count);
    EXPECT_FALSE(h.Pbook().IsOpen());
    // The changed number never reaches the mirror.
    EXPECT_EQ(h.Pbook().LookUpName("0777"), std::nullopt);
    // When the old form is taken back, the modem, the mirror and the list all hold Name2 and 01002
    // again. Otherwise entry 2 is gone from the mirror too.
    if (c.oldFormTaken) {
        const auto number =
            h.Sim().WithState([](SimState& s) { return s.phonebook[SimState::kPbMemory].entries[1].number; });
        EXPECT_EQ(number, "01002");
        EXPECT_EQ(h.Pbook().LookUpName("01002").value_or("-"), "Name2");
        EXPECT_EQ(Column(*view, 1)[1], "Name2");
    } else {
        EXPECT_EQ(h.Pbook().LookUpName("01002"), std::nullopt);
    }
    EXPECT_TRUE(h.LogContains(c.log));
}

// Each case is named by its what field, which gives the test names.
INSTANTIATE_TEST_SUITE_P(
    PhoneBookView, RefusedChangeTest,
    ::testing::Values(RefusedChangeCase{"OldFormWrittenBack", true, {"1", "2", "3"}, {1, 2, 3}, "3/250",
                                        "the old one is written back"},
                      RefusedChangeCase{"ModemKeepsRefusing", false, {"1", "3"}, {1, 3}, "2/250",
                                        "it leaves the mirror"}),
    [](const ::testing::TestParamInfo<RefusedChangeCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace brivex::test
