// The Messages tab of the phonebook window over a scratch store file: the
// kept messages newest first with phonebook names, the whole text of the
// selected one, searches by the store's rules, deleting after a question,
// and the mark a new message puts on the tab.
#include "store/CDaoPbookDb.h"
#include "store/CKeptMessages.h"
#include "support/CEngineHarness.h"
#include "ui/controls/CEditEx.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/CTextStatic.h"
#include "ui/phonebook/CKeptMessagesPane.h"
#include "ui/phonebook/CPhoneBookList.h"
#include "ui/phonebook/CPhoneBookView.h"

#include "BoxAnswerer.h"

#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace brivex::test {
namespace {

// 2026-12-13 09:05 in the modem's seconds since 1980-01-06.
constexpr std::uint32_t kDecember13 = 1481187900u;

// Fixture over a fresh CEngineHarness: tests keep messages with Keep, open the window with Open,
// and read the list back with Column or click rows with Click.
class KeptMessagesTabTest : public ::testing::Test {
protected:
    // Sets the first pbMaxRecords entry of the harness state before any window is built in the
    // test.
    void SetUp() override { h.State().pbMaxRecords[0] = 250; }

    // Each call takes the next slot from m_slot (1, 2, 3, ...), so no two kept messages share a
    // slot. If the store does not answer Stored, the ASSERT marks the test failed and leaves this
    // helper early.
    void Keep(const std::string& number, const std::string& text, std::uint32_t time = kDecember13)
    {
        KeptMessage m;
        m.number = number;
        m.text = text;
        m.modemTime = time;
        m.slot = ++m_slot;
        ASSERT_EQ(h.Kept().Keep(m), CKeptMessages::KeepResult::Stored);
    }

    // Passing the kept-message store as the last argument is what gives the window a Messages tab;
    // the window starts on the tab given.
    std::unique_ptr<CPhoneBookView> Open(int tab)
    {
        auto view = std::make_unique<CPhoneBookView>(h.Engine(), h.Pbook(), h.Vcall(), tab, nullptr, &h.Kept());
        // The window is shown so that isVisible and isHidden checks mean something and clicks land
        // on laid-out rows.
        view->show();
        return view;
    }

    // Reads one column of the pane's list, top row first. Column 0 holds the phonebook name or the
    // number, 1 the time and 2 the first line of the text.
    static std::vector<std::string> Column(const CKeptMessagesPane& pane, int column)
    {
        std::vector<std::string> texts;
        for (int r = 0; r < pane.List()->topLevelItemCount(); ++r)
            texts.push_back(pane.List()->topLevelItem(r)->text(column).toStdString());
        return texts;
    }

    // Clicks the centre of the row's rectangle in the viewport, so the row is selected the way a
    // user's click selects it.
    static void Click(CKeptMessagesPane& pane, int row)
    {
        QTreeWidgetItem* item = pane.List()->topLevelItem(row);
        QTest::mouseClick(pane.List()->viewport(), Qt::LeftButton, {}, pane.List()->visualItemRect(item).center());
    }

    CEngineHarness h;
    // Last slot handed out by Keep; 0 means none yet.
    std::uint32_t m_slot = 0;
};

TEST_F(KeptMessagesTabTest, ListsNewestFirstWithNamesAndShowsTheWholeText)
{
    h.Pbook().Open();
    // A memory entry whose number matches the first message, so that row shows the name instead of
    // the number.
    const std::vector<CDaoPbookDb::Entry> entries = {{CDaoPbookDb::kMemory, 1, "Anna", "5550100"}};
    h.Pbook().AddEntries(entries);
    h.Pbook().Close();
    // Both messages carry the same modem time. The list below still puts the later-kept one first.
    Keep("5550100", "Dinner at eight?\nBring the wine.");
    Keep("5550199", "Your balance is 12.50");

    auto view = Open(CPhoneBookView::kTabMessages);
    ASSERT_EQ(view->Tab(), CPhoneBookView::kTabMessages);
    CKeptMessagesPane& pane = *view->MessagesPane();
    EXPECT_TRUE(pane.isVisible());
    EXPECT_TRUE(view->List()->isHidden());
    EXPECT_TRUE(view->IndexField()->isHidden());
    // The button of the tab being shown is disabled.
    EXPECT_FALSE(view->TabButton(CPhoneBookView::kTabMessages)->isEnabled());
    EXPECT_EQ(Column(pane, 0), (std::vector<std::string>{"5550199", "Anna"}));
    // Only the first line of the two-line text appears in the list.
    EXPECT_EQ(Column(pane, 2), (std::vector<std::string>{"Your balance is 12.50", "Dinner at eight?"}));
    EXPECT_EQ(Column(pane, 1)[0], "13/12/2026 09:05");
    // On opening, the count reads a space and three digits in brackets: 2 messages give " (002)".
    EXPECT_EQ(view->CountLabel()->Text().toStdString(), " (002)");

    // Row 1 is the older message. Clicking it fills the text view with the whole text, newline
    // included.
    Click(pane, 1);
    EXPECT_EQ(pane.TextView()->toPlainText().toStdString(), "Dinner at eight?\nBring the wine.");
    // The screenshot is taken only when BRIVEX_SCREENSHOT_DIR is set; otherwise the step is
    // skipped.
    const QString dir = qEnvironmentVariable("BRIVEX_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(view->grab().save(dir + "/phonebook-messages.png"));
    }

    // The other tabs bring their own controls back.
    QTest::mouseClick(view->MemoryButton(), Qt::LeftButton);
    EXPECT_TRUE(pane.isHidden());
    EXPECT_FALSE(view->List()->isHidden());
    EXPECT_FALSE(view->IndexField()->isHidden());
    // Back on the Memory tab the search combo again offers its four fields.
    EXPECT_EQ(view->FieldCombo()->count(), 4);
}

TEST_F(KeptMessagesTabTest, SearchesByTextOrNumberLiterally)
{
    // Brackets and a star would be special in a wildcard or regular-expression pattern. The cases
    // below show they are matched as plain characters.
    Keep("5550100", "meet at [a]b* today");
    Keep("5550199", "call 5550100 back");
    Keep("+4412", "nothing here");
    auto view = Open(CPhoneBookView::kTabMessages);
    CKeptMessagesPane& pane = *view->MessagesPane();

    // kAll matches the number or the text, so "5550100" finds the message from that number and the
    // one that mentions it. kPhone finds only the sender. "ab" finds nothing because the text
    // holds "a]b", not "ab". An empty kAll search lists all three, newest first.
    struct Case {
        const char* field;
        const char* text;
        std::vector<std::string> found;
    } cases[] = {
        {CKeptMessagesPane::kAll, "5550100", {"call 5550100 back", "meet at [a]b* today"}},
        {CKeptMessagesPane::kPhone, "5550100", {"meet at [a]b* today"}},
        {CKeptMessagesPane::kText, "[a]b*", {"meet at [a]b* today"}},
        {CKeptMessagesPane::kText, "a]b", {"meet at [a]b* today"}},
        {CKeptMessagesPane::kText, "ab", {}},
        {CKeptMessagesPane::kAll, "", {"nothing here", "call 5550100 back", "meet at [a]b* today"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        // setCurrentText picks the combo entry whose text equals the pane's field name.
        pane.FieldCombo()->setCurrentText(QString::fromLatin1(c.field));
        pane.FindField()->SetText(QString::fromLatin1(c.text));
        QTest::mouseClick(pane.SearchButton(), Qt::LeftButton);
        EXPECT_EQ(Column(pane, 2), c.found);
    }
    // A field other than All with nothing typed searches nothing.
    pane.FieldCombo()->setCurrentText(QString::fromLatin1(CKeptMessagesPane::kText));
    pane.FindField()->SetText(QString());
    QTest::mouseClick(pane.SearchButton(), Qt::LeftButton);
    // The three rows left by the last, empty All search are still listed.
    EXPECT_EQ(Column(pane, 2).size(), 3u);
}

TEST_F(KeptMessagesTabTest, DeletesTheSelectedAfterAQuestion)
{
    // Four messages from one number and one time, in slots 1 to 4, listed as four, three, two,
    // one.
    for (const char* text : {"one", "two", "three", "four"})
        Keep("555", text);
    auto view = Open(CPhoneBookView::kTabMessages);
    CKeptMessagesPane& pane = *view->MessagesPane();
    {
        // Each answerer lives in its own scope so that its timer stops before the next click. With
        // nothing selected, Delete only reports kNoSelection.
        BoxAnswerer nothing(QMessageBox::Yes);
        QTest::mouseClick(pane.DeleteButton(), Qt::LeftButton);
        EXPECT_EQ(nothing.texts, (std::vector<std::string>{CKeptMessagesPane::kNoSelection}));
    }
    // Rows 0 and 2 hold "four" and "two".
    pane.List()->topLevelItem(0)->setSelected(true);
    pane.List()->topLevelItem(2)->setSelected(true);
    {
        BoxAnswerer no(QMessageBox::No);
        QTest::mouseClick(pane.DeleteButton(), Qt::LeftButton);
        EXPECT_EQ(no.texts, (std::vector<std::string>{CKeptMessagesPane::kAskDelete}));
        // Answering No leaves all four in the store.
        EXPECT_EQ(h.Kept().Count(), 4);
    }
    BoxAnswerer yes(QMessageBox::Yes);
    QTest::mouseClick(pane.DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(yes.texts, (std::vector<std::string>{CKeptMessagesPane::kAskDelete}));
    EXPECT_EQ(Column(pane, 2), (std::vector<std::string>{"three", "one"}));
    EXPECT_EQ(h.Kept().Count(), 2);
    // After a delete the count reads "002", without the space and brackets shown on opening.
    EXPECT_EQ(view->CountLabel()->Text().toStdString(), "002");
}

TEST_F(KeptMessagesTabTest, ANewMessageMarksTheTabUntilItIsShown)
{
    // Opened on the Memory tab, so the Messages pane is not shown when the message arrives.
    auto view = Open(CPhoneBookView::kTabMemory);
    EXPECT_FALSE(view->MessagesMarked());
    Keep("555", "fresh");
    // The window is told of the message by hand, after it is kept.
    view->NoteNewMessage();
    EXPECT_TRUE(view->MessagesMarked());
    // Showing the tab clears the mark and loads the list.
    QTest::mouseClick(view->TabButton(CPhoneBookView::kTabMessages), Qt::LeftButton);
    EXPECT_FALSE(view->MessagesMarked());
    EXPECT_EQ(Column(*view->MessagesPane(), 2), (std::vector<std::string>{"fresh"}));
    // On show, a new message comes straight into the list.
    Keep("555", "fresher");
    // While the tab is shown, a new message is put straight into the list and no mark is set.
    view->NoteNewMessage();
    EXPECT_FALSE(view->MessagesMarked());
    EXPECT_EQ(Column(*view->MessagesPane(), 2), (std::vector<std::string>{"fresher", "fresh"}));
}

// TimeText(0) gives the first moment of the modem's seconds count. FirstLine cuts at "\n", drops
// the "\r" of a CRLF, and returns a text with no newline whole.
TEST(KeptMessagesPaneText, TimeAndFirstLine)
{
    EXPECT_EQ(CKeptMessagesPane::TimeText(0).toStdString(), "06/01/1980 00:00");
    EXPECT_EQ(CKeptMessagesPane::FirstLine("one\ntwo").toStdString(), "one");
    EXPECT_EQ(CKeptMessagesPane::FirstLine("one\r\ntwo").toStdString(), "one");
    EXPECT_EQ(CKeptMessagesPane::FirstLine("single").toStdString(), "single");
}

}  // namespace
}  // namespace brivex::test
