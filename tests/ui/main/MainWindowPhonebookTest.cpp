// The ways to the phonebook window from the main window: the phonebook
// button 1035 and the tray menu's "Phonebook", both once the phonebooks are
// read and on the tab last used, and the mark a new kept message leaves.
#include "CMainWindowFixture.h"

#include "modem/CEngine.h"
#include "modem/WorkerCommands.h"
#include "store/CKeptMessages.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/CSystemTray.h"
#include "ui/main/CMainControls.h"
#include "ui/main/CMainDialogs.h"
#include "ui/phonebook/CPhoneBookView.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace brivex::test {
namespace {

using Target = CWindowSeam::Target;

// Runs `open`; while the phonebook window is up, `inside` runs on it, then
// it is closed. Returns the tab the window opened on, or 0 when none opened.
int TabOpenedBy(const std::function<void()>& open, const std::function<void(CPhoneBookView&)>& inside = {})
{
    int tab = 0;
    QTimer::singleShot(50, [&] {
        auto* view = qobject_cast<CPhoneBookView*>(QApplication::activeModalWidget());
        if (view == nullptr)
            return;
        tab = view->Tab();
        if (inside)
            inside(*view);
        view->reject();
    });
    open();
    QTest::qWait(100);
    return tab;
}

// The worker reports both phonebooks read (the mirror is loaded already).
void PhonebooksRead(CDialdeckDlg& dlg)
{
    dlg.Engine().State().phonebookLoaded = true;
    dlg.Seam().Send(Target::MainWindow, WM_MODEM_EVENT, 10, 0xFF01);
    dlg.Seam().Send(Target::MainWindow, WM_MODEM_EVENT, 10, 0);
}

TEST(MainWindowPhonebook, ButtonOpensTheWindowOnTheTabLastUsed)
{
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        f.StopWorker();
        CHoverButton* button = dlg.Controls().Button(CMainControls::kPhonebook);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->TooltipText(), "Phonebook");
        EXPECT_EQ(button->pos(), QPoint(99, 4));
        // Not before the phonebooks are read.
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(TabOpenedBy([&] { EXPECT_FALSE(dlg.OpenPhonebook()); }), 0);

        PhonebooksRead(dlg);
        EXPECT_TRUE(button->isEnabled());
        const auto click = [&] { QTest::mouseClick(button, Qt::LeftButton); };
        EXPECT_EQ(TabOpenedBy(click, [](CPhoneBookView& view) {
                      QTest::mouseClick(view.TabButton(CPhoneBookView::kTabMessages), Qt::LeftButton);
                  }),
                  CPhoneBookView::kTabMemory);
        EXPECT_EQ(dlg.Dialogs().LastPhonebookTab(), CPhoneBookView::kTabMessages);
        EXPECT_EQ(TabOpenedBy(click, [](CPhoneBookView& view) {
                      QTest::mouseClick(view.TabButton(CPhoneBookView::kTabHistory), Qt::LeftButton);
                  }),
                  CPhoneBookView::kTabMessages);
        EXPECT_EQ(TabOpenedBy(click), CPhoneBookView::kTabHistory);
        EXPECT_EQ(dlg.Engine().State().openDialogKind.load(), 0);
    });
}

TEST(MainWindowPhonebook, TrayEntryRestoresTheWindowAndOpensIt)
{
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        f.StopWorker();
        PhonebooksRead(dlg);
        dlg.showMinimized();
        EXPECT_EQ(TabOpenedBy([&] { dlg.OnTrayCommand(CSystemTray::kPhonebookCommand); }), CPhoneBookView::kTabMemory);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_FALSE(dlg.MinimisedToTray());
    });
}

// A message the pop-up kept marks the phonebook button and the Messages
// tab; looking at the tab takes both marks away.
TEST(MainWindowPhonebook, ANewKeptMessageMarksTheMessagesTab)
{
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        ASSERT_TRUE(f.WaitForWorker());
        f.Harness().Control("sms 3 from=5550123 Hello from the network");
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.Kept().Count() == 1; }, 20000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.Controls().PhonebookMarked(); }, 5000));
        EXPECT_EQ(dlg.Kept().ListNewest().rows.at(0).text, "Hello from the network");
        f.StopWorker();
        PhonebooksRead(dlg);
        bool marked = false;
        EXPECT_EQ(TabOpenedBy([&] { dlg.OpenPhonebook(); }, [&](CPhoneBookView& view) { marked = view.MessagesMarked(); }),
                  CPhoneBookView::kTabMemory);
        EXPECT_TRUE(marked);
        EXPECT_TRUE(dlg.Controls().PhonebookMarked());  // not looked at yet
        TabOpenedBy([&] { dlg.OpenPhonebook(); }, [](CPhoneBookView& view) {
            QTest::mouseClick(view.TabButton(CPhoneBookView::kTabMessages), Qt::LeftButton);
        });
        EXPECT_FALSE(dlg.Controls().PhonebookMarked());
    });
}

}  // namespace
}  // namespace brivex::test
