/*
 * Drives the settings window through its pages in a Qt test. Each fixture builds the window over a
 * temporary profile directory holding fer_dialer.ini, then checks what the window shows, what it
 * writes back to the ini, what it queues on the engine's worker and which message boxes it raises.
 * The fixture unsets the dialog timeout, so a BoxCatcher presses OK on the boxes and records them.
 * TrafficPageTest adds records to PktFF.dat for page 9, and a comma-locale variant checks number
 * formatting. The last tests cover the daily chart and its scale.
 */
#include "BoxCatcher.h"
#include "dialup/CConnectionThread.h"
#include "dialup/CTrafficFiles.h"
#include "modem/CEngine.h"
#include "modem/WorkerCommands.h"
#include "platform/CProfileFile.h"
#include "support/CFakeWindow.h"
#include "support/EnvGuard.h"
#include "support/TempDir.h"
#include "ui/config/CConfigView.h"
#include "ui/config/CDailyTrafficChart.h"
#include "ui/config/CTrafficPage.h"
#include "ui/controls/CEditEx.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/CMacProgressCtrl.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLocale>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

namespace brivex {
namespace {

using test::BoxCatcher;
using test::EnvGuard;
using test::TempDir;

// This default is handed to ReadString, so a key the window never wrote reads as this text rather
// than as empty.
constexpr const char* kMissing = "<missing>";
// A command below the halted ones, so the worker's queue takes new commands.
constexpr std::uint16_t kRunningCommand = DM_GET_INFO;

// A profile directory and traffic directory of its own, an engine on a
// recording window and a connection thread that is never started.
class ConfigViewTest : public ::testing::Test {
protected:
    // m_sysdir points BRIVEX_SYSDIR at the temporary directory. m_timeout unsets
    // BRIVEX_DIALOG_TIMEOUT_MS, which TimeoutMs reads as -1, so boxes stay up until a BoxCatcher
    // presses them.
    ConfigViewTest()
        : m_sysdir("BRIVEX_SYSDIR", m_dir.str()), m_timeout("BRIVEX_DIALOG_TIMEOUT_MS", std::nullopt) {
        // The ini starts with only the Curdir section, so each test begins with every other key
        // missing.
        WriteIni("");
        m_engine.State().currentCommand = kRunningCommand;
    }

    // Rewrites the whole file each time: first the Curdir section pointing at the temporary
    // directory with a trailing slash, then the caller's sections.
    void WriteIni(const std::string& extra) {
        m_dir.write("fer_dialer.ini", "[Curdir]\ndir=" + m_dir.str() + "/\n" + extra);
    }
    // Reads the key fresh from the file on disk, up to 64 characters, so a test sees what the
    // window actually stored. num is the key most sections use.
    std::string Key(const char* section, const char* key = "num") const {
        return CProfileFile((m_dir / "fer_dialer.ini").string()).ReadString(section, key, kMissing, 64);
    }
    // The window is shown so that visibility checks on its pages and buttons mean something. The
    // caller owns the returned window.
    std::unique_ptr<CConfigView> Open(int page) {
        auto view = std::make_unique<CConfigView>(m_engine, &m_connection, page, nullptr);
        view->show();
        return view;
    }
    // Saves only when BRIVEX_SCREENSHOT_DIR is set: it creates the directory and writes
    // config-pageN.png for page N.
    static void Screenshot(QWidget* w, int page) {
        const QString dir = qEnvironmentVariable("BRIVEX_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        w->grab().save(dir + QString("/config-page%1.png").arg(page));
    }
    // Clears the field with select-all and Delete, then types key by key, so the field gets the
    // same edits a user's typing would give it.
    static void Type(CEditEx* field, const QString& text) {
        field->LineEdit()->selectAll();
        QTest::keyClick(field->LineEdit(), Qt::Key_Delete);
        QTest::keyClicks(field->LineEdit(), text);
    }

    // Declared first because m_sysdir's initializer reads m_dir.str(), and members are built in
    // declaration order.
    TempDir m_dir;
    EnvGuard m_sysdir;
    EnvGuard m_timeout;
    test::CFakeWindow m_window;
    // The engine and the connection thread both take the recording window, and the thread also
    // takes the engine's state, so m_window and m_engine must be declared before it.
    CEngine m_engine{m_window};
    CConnectionThread m_connection{m_window, m_engine.State()};
};

TEST_F(ConfigViewTest, StartPageChoosesWhatShows) {
    struct Case {
        int asked;
        int shown;
        bool traffic;
        bool apply;
    };
    // Page 0 and kPageNotChosen both fall back to page 1. Only page 9 shows the traffic page, and
    // only pages 2, 5 and 6 show Apply. The current page's own tab is disabled and the others are
    // enabled, and the window keeps a fixed 344 by 326 size on every page.
    const Case cases[] = {{0, 1, false, false}, {CConfigView::kPageNotChosen, 1, false, false},
                          {9, 9, true, false},  {2, 2, false, true},
                          {5, 5, false, true},  {6, 6, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        auto view = Open(c.asked);
        EXPECT_EQ(view->CurrentPage(), c.shown);
        EXPECT_EQ(view->TrafficPage()->isVisible(), c.traffic);
        EXPECT_EQ(view->ApplyButton()->isVisible(), c.apply);
        for (int tab : {1, 2, 5, 6})
            EXPECT_EQ(view->TabButton(tab)->isEnabled(), tab != c.shown) << tab;
        EXPECT_EQ(view->size(), QSize(344, 326));
    }
}

TEST_F(ConfigViewTest, TabPressSwitchesPage) {
    auto view = Open(0);
    // Tab 5 shows the pref-mode list and hides the always-on-top list; going back to tab 1 hides
    // the pref-mode list again.
    QTest::mouseClick(view->TabButton(5), Qt::LeftButton);
    EXPECT_EQ(view->CurrentPage(), 5);
    EXPECT_TRUE(view->PrefModeList()->isVisible());
    EXPECT_FALSE(view->TopList()->isVisible());
    QTest::mouseClick(view->TabButton(1), Qt::LeftButton);
    EXPECT_EQ(view->CurrentPage(), 1);
    EXPECT_FALSE(view->PrefModeList()->isVisible());
}

TEST_F(ConfigViewTest, VersionTexts) {
    struct Case {
        std::string ini;
        QString sw;
    };
    // With no sw_ver stored, the software line keeps its label and both spaces but has no value.
    // The tool and hardware lines are fixed, and the fourth line is empty.
    const Case cases[] = {{"", "SW Ver :  "}, {"[modem]\nsw_ver=Q1.2.7\n", "SW Ver : Q1.2.7"}};
    for (const Case& c : cases) {
        WriteIni(c.ini);
        auto view = Open(1);
        EXPECT_EQ(view->VersionText(0), "Tool Ver : 3.4.03");
        EXPECT_EQ(view->VersionText(1), c.sw);
        EXPECT_EQ(view->VersionText(2), "HW Ver : TRM-410Z v1.0");
        EXPECT_EQ(view->VersionText(3), "");
    }
}

TEST_F(ConfigViewTest, PrefModeListShowsTheStoredChoice) {
    struct Case {
        std::string ini;
        QString shown;
        bool enabled;
    };
    // No keys give BroadBand Only. pref_mode 1 with hybrid 0 gives 1X Only with the list disabled,
    // and 1 with 1 gives Hybrid. 9 gives 1X Only and 10 gives BroadBand Only, both enabled.
    const Case cases[] = {
        {"", "BroadBand Only", true},
        {"[pref_mode]\nnum=1\n[hybrid]\nnum=0\n", "1X Only", false},
        {"[pref_mode]\nnum=1\n[hybrid]\nnum=1\n", "Hybrid", true},
        {"[pref_mode]\nnum=9\n[hybrid]\nnum=0\n", "1X Only", true},
        {"[pref_mode]\nnum=10\n[hybrid]\nnum=0\n", "BroadBand Only", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        WriteIni(c.ini);
        auto view = Open(5);
        EXPECT_EQ(view->PrefModeList()->currentText(), c.shown);
        EXPECT_EQ(view->PrefModeList()->isEnabled(), c.enabled);
    }
}

TEST_F(ConfigViewTest, PrefModeApplyWritesAndQueuesOnlyWithoutAConnection) {
    struct Case {
        std::uint8_t link;
        bool written;
    };
    // Connection states 0 and 4 let Apply write both keys and queue DM_PREF_CM_SYS_SEL. States 1
    // and 2 write and queue nothing and raise the kConnecting warning instead.
    const Case cases[] = {{0, true}, {4, true}, {1, false}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.link));
        WriteIni("");
        // Each case starts from an empty worker queue, so IsCommandQueued reports only this Apply.
        m_engine.Worker().ClearQueue();
        m_engine.State().connectionState = c.link;
        BoxCatcher boxes;
        auto view = Open(5);
        view->PrefModeList()->setCurrentIndex(0);  // Hybrid
        QTest::mouseClick(view->ApplyButton(), Qt::LeftButton);
        EXPECT_EQ(Key("pref_mode"), c.written ? "1" : kMissing);
        EXPECT_EQ(Key("hybrid"), c.written ? "1" : kMissing);
        EXPECT_EQ(m_engine.Worker().IsCommandQueued(DM_PREF_CM_SYS_SEL), c.written);
        if (c.written) {
            EXPECT_TRUE(boxes.Boxes().empty());  // the worker's answer brings the box
        } else {
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].text, CConfigView::kConnecting);
            EXPECT_EQ(boxes.Boxes()[0].icon, QMessageBox::Warning);
        }
        EXPECT_TRUE(view->ApplyButton()->isEnabled());
    }
    m_engine.State().connectionState = 0;
}

TEST_F(ConfigViewTest, PrefModeApplyWithNoEntryRefusesAndKeepsApplyOff) {
    m_engine.Worker().ClearQueue();
    BoxCatcher boxes;
    auto view = Open(5);
    // Index -1 leaves no entry chosen. Apply must then refuse with the kCannotModify error, write
    // and queue nothing, and end up disabled.
    view->PrefModeList()->setCurrentIndex(-1);
    QTest::mouseClick(view->ApplyButton(), Qt::LeftButton);
    EXPECT_EQ(Key("pref_mode"), kMissing);
    EXPECT_FALSE(m_engine.Worker().IsCommandQueued(DM_PREF_CM_SYS_SEL));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, CConfigView::kCannotModify);
    EXPECT_EQ(boxes.Boxes()[0].icon, QMessageBox::Critical);
    EXPECT_FALSE(view->ApplyButton()->isEnabled());
}

TEST_F(ConfigViewTest, ToneLengthSetsTheDtmfMode) {
    struct Case {
        std::string ini;
        int mode;
    };
    // Opening page 1 sets dtmfMode from dtmf_len: 0 gives mode 1, while 1, -1 and a missing key
    // give 0.
    const Case cases[] = {{"[dtmf_len]\nnum=0\n", 1}, {"[dtmf_len]\nnum=1\n", 0},
                          {"[dtmf_len]\nnum=-1\n", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        WriteIni(c.ini);
        // Starting from 7, a value no case expects, means every case proves that the window wrote
        // the mode.
        m_engine.State().dtmfMode = 7;
        auto view = Open(1);
        EXPECT_EQ(m_engine.State().dtmfMode.load(), c.mode);
    }
}

TEST_F(ConfigViewTest, AccountApplyStoresAndHandsTheAccountOn) {
    BoxCatcher boxes;
    auto view = Open(2);
    // Page 2 opens with #777 as the phone number and KWD as the masked password.
    EXPECT_EQ(view->AccountField(2)->Text(), "#777");
    EXPECT_EQ(view->AccountField(1)->Text(), "KWD");
    EXPECT_TRUE(view->AccountField(1)->LineEdit()->echoMode() == QLineEdit::Password);
    Type(view->AccountField(0), "alice@realm");
    Type(view->AccountField(1), "s3cret");
    Type(view->AccountField(2), QString(70, '9'));  // longer than an account value may be
    QTest::mouseClick(view->ApplyButton(), Qt::LeftButton);
    EXPECT_EQ(Key("username", "text"), "alice@realm");
    EXPECT_EQ(Key("password", "text"), "s3cret");
    // The 70 typed nines come back as 63, both in the ini and in the account handed to the
    // connection thread, and Apply raises one kSaved information box.
    EXPECT_EQ(Key("phonenumber", "text"), std::string(63, '9'));
    const CConnectionThread::SAccount account = m_connection.Account();
    EXPECT_EQ(account.userName, "alice@realm");
    EXPECT_EQ(account.password, "s3cret");
    EXPECT_EQ(account.phoneNumber, std::string(63, '9'));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, CConfigView::kSaved);
    EXPECT_EQ(boxes.Boxes()[0].icon, QMessageBox::Information);
}

TEST_F(ConfigViewTest, AlwaysOnTopFollowsTheChoice) {
    QWidget main;
    main.show();
    // Choosing on (1) and then off (0) checks that Apply both sets and clears the stay-on-top flag
    // on the parent window, and stores top as 1 or 0.
    for (int entry : {1, 0}) {
        SCOPED_TRACE(entry);
        BoxCatcher boxes;
        // The window is built with main as its parent, since the flag is checked on the parent.
        CConfigView view(m_engine, &m_connection, 6, &main);
        view.show();
        view.TopList()->setCurrentIndex(entry);
        QTest::mouseClick(view.ApplyButton(), Qt::LeftButton);
        EXPECT_EQ(main.windowFlags().testFlag(Qt::WindowStaysOnTopHint), entry == 1);
        EXPECT_EQ(Key("top"), entry == 1 ? "1" : "0");
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, CConfigView::kSaved);
    }
}

TEST_F(ConfigViewTest, WorkerNotificationsShowTheirBoxes) {
    struct Case {
        std::uintptr_t wParam;
        const char* text;  // null: nothing shows
        QMessageBox::Icon icon;
    };
    // wParam 2 raises kSaved as information and 0xFFFFFFFFu raises kSettingFail as an error; 3 and
    // 4 raise nothing on page 5.
    const Case cases[] = {{2, CConfigView::kSaved, QMessageBox::Information},
                          {0xFFFFFFFFu, CConfigView::kSettingFail, QMessageBox::Critical},
                          {3, nullptr, QMessageBox::NoIcon},
                          {4, nullptr, QMessageBox::NoIcon}};
    // One window serves every case, and a fresh BoxCatcher per case counts only that
    // notification's boxes.
    auto view = Open(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wParam);
        BoxCatcher boxes;
        view->OnNotify(c.wParam, 0);
        if (c.text == nullptr) {
            EXPECT_TRUE(boxes.Boxes().empty());
            continue;
        }
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, c.text);
        EXPECT_EQ(boxes.Boxes()[0].icon, c.icon);
    }
}

// Page 9 against hand-made records: one of last month, three of this one.
class TrafficPageTest : public ConfigViewTest {
protected:
    // The records go to PktFF.dat in the temporary directory. The one a second before MonthStart
    // lands in last month and must stay out of every sum.
    TrafficPageTest() {
        const std::time_t start = CTrafficFiles::MonthStart(std::time(nullptr));
        Add(start - 1, 999, 999999);  // 23:59:59 the day before: last month
        Add(start, 1000, 2000000);
        Add(start + 3600, 500, 1000000);
    }
    void Add(std::time_t when, std::uint32_t sent, std::uint32_t received) {
        SessionRecord r;
        r.time = when;
        r.bytesSent = sent;
        r.bytesReceived = received;
        ASSERT_TRUE(CTrafficFiles::Append((m_dir / "PktFF.dat").string(), r));
    }
};

TEST_F(TrafficPageTest, SumsBarsAndScales) {
    WriteIni("[UserSetMaxLimit]\nDownloadMax=1\nUploadMax=2048\n");
    auto view = Open(9);
    CTrafficPage* page = view->TrafficPage();
    // Download sums received bytes and upload sums sent bytes, for this month only: 2000000 +
    // 1000000 = 3000000 and 1000 + 500 = 1500, for a total of 3001500. The start line begins with
    // the first day.
    EXPECT_EQ(page->Text("download"), "3000000");
    EXPECT_EQ(page->Text("upload"), "1500");
    EXPECT_EQ(page->Text("total"), "3001500");
    EXPECT_EQ(page->Text("start").left(3), "01 ");
    EXPECT_EQ(page->Text("session"), "0");
    // A stored download limit below 10 falls back to 50: a byte bar.
    EXPECT_EQ(page->Text("downTop"), "50.0 MB");
    EXPECT_EQ(page->Text("downMiddle"), "25.0 MB");
    EXPECT_EQ(page->DownloadBar()->Upper(), 50 * 1048576);
    EXPECT_EQ(page->DownloadBar()->Pos(), 3000000);
    EXPECT_TRUE(page->DownloadBar()->IsVertical());
    // The fallback is also written back to the ini.
    EXPECT_EQ(Key("UserSetMaxLimit", "DownloadMax"), "50");
    // Above 1024 MB the bar counts megabytes and shows at least one.
    EXPECT_EQ(page->Text("upTop"), "2048.0 MB");
    EXPECT_EQ(page->Text("upMiddle"), "1024.0 MB");
    EXPECT_EQ(page->UploadBar()->Upper(), 2048);
    EXPECT_EQ(page->UploadBar()->Pos(), 1);
    // The chart holds this month's records only, by day.
    const auto& days = page->Chart()->Days();
    ASSERT_FALSE(days.empty());
    // Both of this month's records fall on the first, so day 0 holds them all: 3000000 received
    // and 1500 sent.
    EXPECT_EQ(days[0].download, 3000000u);
    EXPECT_EQ(days[0].upload, 1500u);
}

TEST_F(TrafficPageTest, LimitFieldsApplyTheRangeRule) {
    struct Case {
        QString typed;
        std::string stored;
        int upper;
    };
    // 9.9 is below 10, 1048577 is also refused and an empty field counts as neither; all three
    // store 50 with a byte bar. 1024 still gives a byte bar of 1024 MB, while 1025 switches to a
    // megabyte bar with upper 1025. Each time, the field is rewritten to the stored value.
    const Case cases[] = {{"9.9", "50", 50 * 1048576}, {"1048577", "50", 50 * 1048576},
                          {"1024", "1024", 1024 * 1048576}, {"1025", "1025", 1025}, {"", "50", 50 * 1048576}};
    auto view = Open(9);
    CTrafficPage* page = view->TrafficPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Type(page->DownloadLimitField(), c.typed);
        QTest::mouseClick(page->DownloadApply(), Qt::LeftButton);
        EXPECT_EQ(Key("UserSetMaxLimit", "DownloadMax"), c.stored);
        EXPECT_EQ(page->DownloadBar()->Upper(), c.upper);
        EXPECT_EQ(page->DownloadLimitField()->Text().toStdString(), c.stored);
    }
}

TEST_F(TrafficPageTest, NotificationsRefreshTheSessionAndTheSums) {
    auto view = Open(9);
    CTrafficPage* page = view->TrafficPage();
    // 4000000000 + 1000000000 exceeds 32 bits, and the session line must show 5000000000 after
    // notification 4.
    m_connection.Counters().bytesSent = 4000000000u;
    m_connection.Counters().bytesReceived = 1000000000u;
    view->OnNotify(4, 0);
    EXPECT_EQ(page->Text("session"), "5000000000");  // no 32-bit wrap
    // The new record changes nothing until notification 44 rereads the file; after that, download
    // is 3000000 + 20 and upload is 1500 + 10.
    Add(std::time(nullptr), 10, 20);
    EXPECT_EQ(page->Text("download"), "3000000");
    view->OnNotify(44, 0);
    EXPECT_EQ(page->Text("download"), "3000020");
    EXPECT_EQ(page->Text("upload"), "1510");
}

// Page 9 for a user whose locale writes a decimal comma: the C library's
// locale when the system has one (set as the application sets it from the
// environment), and Qt's default locale in any case.
class TrafficPageCommaLocaleTest : public TrafficPageTest {
protected:
    // Saves the current C locale name, then tries each name in turn and stops at the first whose
    // decimal point is a comma. A name that fails or uses a point is undone before the next try,
    // so if none fits, the C locale stays as it was. Qt's default locale becomes German either
    // way.
    void SetUp() override {
        m_cLocale = std::setlocale(LC_ALL, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (std::setlocale(LC_ALL, name) != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
                RecordProperty("c_locale", name);
                break;
            }
            std::setlocale(LC_ALL, m_cLocale.c_str());
        }
        m_qtLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    // Restores both locales, so later tests see the ones they started with.
    void TearDown() override {
        QLocale::setDefault(m_qtLocale);
        std::setlocale(LC_ALL, m_cLocale.c_str());
    }

    std::string m_cLocale;
    QLocale m_qtLocale;
};

TEST_F(TrafficPageCommaLocaleTest, LimitsAreReadAndShownWithAPoint) {
    WriteIni("[UserSetMaxLimit]\nDownloadMax=100\nUploadMax=75\n");
    auto view = Open(9);
    CTrafficPage* page = view->TrafficPage();
    auto text = [&](const char* name) { return page->Text(name).toStdString(); };
    // Labels keep a decimal point under a comma locale: 75 / 2 gives 37.5 MB.
    EXPECT_EQ(text("upTop"), "75.0 MB");
    EXPECT_EQ(text("upMiddle"), "37.5 MB");
    EXPECT_EQ(page->UploadLimitField()->Text().toStdString(), "75");
    // 1024.6 stays as typed in the field and labels and halves to 512.3 MB, while the ini gets
    // 1024. The month sum still reads 3000000.
    Type(page->DownloadLimitField(), "1024.6");
    QTest::mouseClick(page->DownloadApply(), Qt::LeftButton);
    EXPECT_EQ(page->DownloadLimitField()->Text().toStdString(), "1024.6");
    EXPECT_EQ(text("downTop"), "1024.6 MB");
    EXPECT_EQ(text("downMiddle"), "512.3 MB");
    EXPECT_EQ(page->DownloadBar()->Upper(), 1024);  // past 1024 MB: a megabyte bar
    EXPECT_EQ(Key("UserSetMaxLimit", "DownloadMax"), "1024");
    EXPECT_EQ(text("download"), "3000000");
}

TEST_F(TrafficPageTest, ScreenshotsOfEveryPage) {
    // The profile has a version, Hybrid and always-on-top set, so every page shows stored values.
    // Images are written only when BRIVEX_SCREENSHOT_DIR is set.
    WriteIni("[modem]\nsw_ver=Q1.2.7\n[pref_mode]\nnum=1\n[hybrid]\nnum=1\n[top]\nnum=1\n");
    for (int page : {1, 2, 5, 6, 9}) {
        auto view = Open(page);
        EXPECT_EQ(view->CurrentPage(), page);
        Screenshot(view.get(), page);
    }
}

// The per-day chart with a month of sample records: a bar pair for each day
// of the month on a value scale, today marked, the day's figures under the
// pointer, and the page's other labels where they were.
TEST_F(TrafficPageTest, DailyChartReadsAMonthOfRecords) {
    // A fixed local noon on the 20th of a 31-day month is passed to Refresh as now. With tm_isdst
    // -1, mktime decides daylight time itself.
    std::tm noon{};
    noon.tm_year = 2026 - 1900;
    noon.tm_mon = 11;  // December
    noon.tm_mday = 20;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    const std::time_t now = std::mktime(&noon);
    // One or two sessions a day from the 1st to today, busier at weekends.
    for (int day = 1; day <= 20; ++day) {
        std::tm at = noon;
        at.tm_mday = day;
        at.tm_hour = 9;
        const std::time_t morning = std::mktime(&at);
        const std::uint32_t mb = 1048576;
        // Day d gets d * 40000 bytes sent and (d % 7 + 1) * 3 MB received, and every third day
        // adds a session of 250000 sent and half a MB received. For the 6th that is 240000 +
        // 250000 = 490000 sent and 21 MB + 0.5 MB received, the most of any day.
        Add(morning, static_cast<std::uint32_t>(day * 40000), static_cast<std::uint32_t>((day % 7 + 1) * 3 * mb));
        if (day % 3 == 0)
            Add(morning + 7200, 250000, static_cast<std::uint32_t>(mb / 2));
    }
    auto view = Open(9);
    CTrafficPage* page = view->TrafficPage();
    page->Refresh(now);
    auto* chart = const_cast<CDailyTrafficChart*>(page->Chart());
    ASSERT_EQ(chart->Days().size(), 31u);
    EXPECT_EQ(chart->Today(), 20);
    EXPECT_EQ(chart->Days()[5].download, 21u * 1048576 + 524288);  // the 6th: two sessions
    EXPECT_EQ(chart->Days()[5].upload, 490000u);
    // The 26th is after today and has no record, so it reads 0.
    EXPECT_EQ(chart->Days()[25].download, 0u);
    // Busiest day 21.5 MB: the scale tops at 50 MB.
    EXPECT_EQ(CDailyTrafficChart::ScaleTop(21u * 1048576 + 524288), 50u * 1048576);
    // For today, the 20th: (20 % 7 + 1) * 3 = 21 MB received, and 800000 bytes sent shows as 781
    // KB (800000 / 1024 = 781.25).
    EXPECT_EQ(chart->FiguresText().toStdString(), "Day 20 (today): received 21 MB, sent 781 KB");

    // The pointer over the 6th shows its figures; leaving shows today again.
    const QRect plot(CDailyTrafficChart::kScaleWidth, 0, chart->width() - CDailyTrafficChart::kScaleWidth - 2, 10);
    const QPoint sixth(plot.left() + plot.width() * 11 / 62, 20);
    EXPECT_EQ(chart->DayAt(sixth), 6);
    QTest::mouseMove(chart, sixth);
    EXPECT_EQ(chart->ShownDay(), 6);
    // 490000 / 1024 = 478.5, shown as 479 KB.
    EXPECT_EQ(chart->FiguresText().toStdString(), "Day 6: received 21.5 MB, sent 479 KB");
    QEvent leave(QEvent::Leave);
    // The Leave event is sent directly, so the shown day goes back to today without the pointer
    // moving.
    QApplication::sendEvent(chart, &leave);
    EXPECT_EQ(chart->ShownDay(), 20);
    EXPECT_EQ(chart->DayAt(QPoint(2, 20)), 0);  // on the scale, no day

    // The chart has the band between the session line and the note.
    const auto* session = page->findChild<QWidget*>("session");
    const auto* note = page->findChild<QWidget*>("note");
    ASSERT_NE(session, nullptr);
    ASSERT_NE(note, nullptr);
    // The note stays at (8, 234), and the chart fits between the session line and the note across
    // the page's full width.
    EXPECT_EQ(note->geometry().topLeft(), QPoint(8, 234));
    EXPECT_LE(session->geometry().bottom(), chart->geometry().top());
    EXPECT_LE(chart->geometry().bottom(), note->geometry().top());
    EXPECT_EQ(chart->width(), page->width());

    const QString dir = qEnvironmentVariable("BRIVEX_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(view->grab().save(dir + "/traffic-chart-month.png"));
    }
}

TEST(DailyTrafficChartScale, RoundsUpToPlainFigures) {
    // The expected tops are 1, 2 or 5 times a power of ten of B, KB, MB or GB. So 700 rounds up to
    // 1000 B, 1500 to 2 KB, 3 MB + 1 to 5 MB and 3 GB to 5 GB, while 0 still gets a 1 KB top and 1
    // stays 1 B.
    struct Case {
        std::uint64_t busiest;
        std::uint64_t top;
        const char* label;  // Size(top)
    } cases[] = {
        {0, 1024, "1 KB"},
        {1, 1, "1 B"},
        {700, 1000, "1000 B"},
        {1024, 1024, "1 KB"},
        {1500, 2048, "2 KB"},
        {3u * 1048576 + 1, 5u * 1048576, "5 MB"},
        {999u * 1048576, 1000u * 1048576, "1000 MB"},
        {3ull << 30, 5ull << 30, "5 GB"},
        {300ull << 30, 500ull << 30, "500 GB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDailyTrafficChart::ScaleTop(c.busiest), c.top) << c.busiest;
        EXPECT_EQ(CDailyTrafficChart::Size(c.top).toStdString(), c.label) << c.busiest;
    }
    // Size shows the fraction of 1536 as 1.5 KB but leaves the extra 1000 bytes off 150 MB.
    EXPECT_EQ(CDailyTrafficChart::Size(1536).toStdString(), "1.5 KB");
    EXPECT_EQ(CDailyTrafficChart::Size(150u * 1048576 + 1000).toStdString(), "150 MB");
}

}  // namespace
}  // namespace brivex
