// Opening the windows that list stored data, under the offscreen platform.
// The phonebook window is timed from the request that opens it -- posted to
// the event loop, as message 1534 reaches the main window, whose handler
// builds and shows it -- or from the click on its memory tab, to the first
// paint of its list; the settings window from its construction to the first
// paint of page 9's chart:
//   1. the phonebook window on the call history with 100 call records
//      (the memory phonebook of 250 entries is loaded on the way, as the
//      window always does) -- goal under 50 ms;
//   2. the same with 150 call records, the 50 oldest deleted on the way
//      (they are put back, untimed, before every opening);
//   3. the phonebook window on the memory phonebook with 250 entries --
//      goal under 50 ms;
//   4. the click on the memory tab of a window open on the call history,
//      which lists the 250 entries afresh -- goal under 50 ms;
//   5. the settings window on page 9 over a year of daily sessions (365
//      records in "PktFF.dat") -- goal under 20 ms.
// The main window's own part of handling 1534 is not in these figures.
// Nothing talks to the modem: the engine's worker is never started.
#include "CSilentWindow.h"
#include "dialup/CConnectionThread.h"
#include "dialup/CTrafficFiles.h"
#include "dialup/SessionRecord.h"
#include "modem/CEngine.h"
#include "store/CDaoException.h"
#include "store/CDaoPbookDb.h"
#include "store/CDaoSmsDb.h"
#include "store/CDaoVcallDb.h"
#include "store/CHistoryCounter.h"
#include "store/CStoreFiles.h"
#include "ui/config/CConfigView.h"
#include "ui/config/CDailyTrafficChart.h"
#include "ui/config/CTrafficPage.h"
#include "ui/controls/CHoverButton.h"
#include "ui/phonebook/CPhoneBookList.h"
#include "ui/phonebook/CPhoneBookView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace brivex {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kCalls = 100;
constexpr int kManyCalls = 150;
constexpr int kEntries = 250;
constexpr int kSessions = 365;
constexpr auto kPaintDeadline = std::chrono::seconds(5);

// The scratch tree of the whole run: BRIVEX_SYSDIR points at it (its
// fer_dialer.ini names the traffic directory), the database lives in db/.
fs::path g_root;

fs::path TrafficDir() { return g_root / "traffic"; }
fs::path DatabaseDir() { return g_root / "db"; }

// Counts the paint events a widget receives.
class CPaintWatch : public QObject {
public:
    explicit CPaintWatch(QWidget* widget) : m_widget(widget) { m_widget->installEventFilter(this); }
    ~CPaintWatch() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    bool Painted() const { return m_paints > 0; }
    void Reset() { m_paints = 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }

private:
    QPointer<QWidget> m_widget;  // the window may go before the watch
    int m_paints = 0;
};

// Runs the event loop until the watched widget has painted; false on the deadline.
bool PumpUntilPainted(const CPaintWatch& watch)
{
    const auto deadline = Clock::now() + kPaintDeadline;
    while (!watch.Painted()) {
        if (Clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

// Runs the event loop until the watch exists (a posted request made it) and
// its widget has painted; false on the deadline.
bool PumpUntilPainted(const std::unique_ptr<CPaintWatch>& watch)
{
    const auto deadline = Clock::now() + kPaintDeadline;
    while (!watch || !watch->Painted()) {
        if (Clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

// Closes and destroys a window outside the timed part, deferred deletes included.
template <typename View>
void Dispose(std::unique_ptr<View>& view)
{
    view->close();
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The store file made from the build's schema, as the build makes OVL.MDB.
bool CreateStoreFile(const fs::path& file, std::string& error)
{
    const std::string schema = ReadFile(BRIVEX_STORE_SCHEMA);
    if (schema.empty()) {
        error = "schema not found: " BRIVEX_STORE_SCHEMA;
        return false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        error = "cannot create " + file.string();
        sqlite3_close(db);
        return false;
    }
    char* message = nullptr;
    const int rc = sqlite3_exec(db, schema.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        error = message ? message : "schema failed";
    sqlite3_free(message);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

// A fresh database opened as at start-up (250 memory entries in the mirror,
// 100 call records in the history, the history counter seeded from them)
// and an engine on a silent window whose worker never runs.
class CPhonebookWorld {
public:
    CPhonebookWorld()
    {
        std::error_code ec;
        fs::remove_all(DatabaseDir(), ec);
        fs::create_directories(DatabaseDir());
        if (!CreateStoreFile(CStoreFiles::StorePath(DatabaseDir()), m_error))
            return;
        if (const auto failure = CStoreFiles::OpenAtStart(DatabaseDir(), m_sms, m_pbook, m_vcall)) {
            m_error = *failure;
            return;
        }
        std::vector<CDaoPbookDb::Entry> entries;
        for (int i = 1; i <= kEntries; ++i)
            entries.push_back({CDaoPbookDb::kMemory, i, "Name" + std::to_string(i), "0100" + std::to_string(i)});
        m_pbook.Open();
        m_pbook.AddEntries(entries);
        m_pbook.Close();
        for (int i = 1; i <= kCalls; ++i) {
            CDaoVcallDb::Record call;
            call.storageType = 1 + i % 3;
            call.name = "Caller" + std::to_string(i);
            call.phoneNumber = "0200" + std::to_string(i);
            call.time = "(11/12/2026/Friday-10:" + std::to_string(10 + i % 50) + ")";
            call.callTime = "00:01:05";
            if (!m_vcall.AddCall(call)) {
                m_error = "call record " + std::to_string(i) + " not stored";
                return;
            }
        }
        m_engine = std::make_unique<CEngine>(m_window);
        m_engine->SetPhonebookStore(&m_pbook);
        m_engine->State().pbMaxRecords[0] = kEntries;
        m_engine->State().pbMaxRecords[1] = 100;
    }
    ~CPhonebookWorld()
    {
        m_engine.reset();
        m_sms.Close();
        std::error_code ec;
        fs::remove_all(DatabaseDir(), ec);
    }

    const std::string& Error() const { return m_error; }
    // Adds newer call records, in one transaction, until the history holds
    // `count`; false when the store refused them.
    bool TopUpHistory(int count)
    {
        try {
            m_vcall.Open();
            std::int32_t index = CHistoryCounter::Last();
            m_vcall.BeginTrans();
            for (long have = m_vcall.GetRecordCount(); have < count; ++have) {
                m_vcall.AddNew();
                m_vcall.m_storage_type = 1 + index % 3;
                m_vcall.m_index = ++index;
                m_vcall.m_name = "Caller" + std::to_string(index);
                m_vcall.m_phone_number = "0200" + std::to_string(index);
                m_vcall.m_time = "(11/12/2026/Friday-10:" + std::to_string(10 + index % 50) + ")";
                m_vcall.m_call_time = "00:01:05";
                m_vcall.Update();
            }
            m_vcall.CommitTrans();
            m_vcall.Close();
            CHistoryCounter::Set(index);
            return true;
        } catch (const CDaoException& e) {
            m_error = e.Description();
            m_vcall.Close();
            return false;
        }
    }
    CEngine& Engine() { return *m_engine; }
    CDaoPbookDb& Pbook() { return m_pbook; }
    CDaoVcallDb& Vcall() { return m_vcall; }

private:
    std::string m_error;
    CSilentWindow m_window;
    CDaoSmsDb m_sms;
    CDaoPbookDb m_pbook;
    CDaoVcallDb m_vcall;
    std::unique_ptr<CEngine> m_engine;
};

// Ends the run with the reason when the list is not what was asked for.
bool ListedAsAsked(benchmark::State& state, bool painted, bool rightTab, int rows, int expectedRows)
{
    if (!painted) {
        state.SkipWithError("the list was never painted");
        return false;
    }
    if (!rightTab || rows != expectedRows) {
        state.SkipWithError(("wrong tab or " + std::to_string(rows) + " rows listed").c_str());
        return false;
    }
    return true;
}

// The request posted, the window built and shown by its handler, to the
// first paint of the list, for one tab of the phonebook window. With
// `history` above kCalls, the history is topped up to it (untimed) before
// every opening, so every opening trims it back to kCalls.
void OpenPhonebook(benchmark::State& state, int tab, int expectedRows, int history = kCalls)
{
    CPhonebookWorld world;
    if (!world.Error().empty()) {
        state.SkipWithError(world.Error().c_str());
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        if (history > kCalls && !world.TopUpHistory(history)) {
            state.SkipWithError(world.Error().c_str());
            return;
        }
        std::unique_ptr<CPhoneBookView> view;
        std::unique_ptr<CPaintWatch> watch;
        const auto start = Clock::now();
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                view = std::make_unique<CPhoneBookView>(world.Engine(), world.Pbook(), world.Vcall(), tab, nullptr);
                watch = std::make_unique<CPaintWatch>(view->List()->viewport());
                view->show();
            },
            Qt::QueuedConnection);
        const bool painted = PumpUntilPainted(watch);
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (!view) {
            state.SkipWithError("the request to open the window was never handled");
            return;
        }
        rows = view->RowCount();
        const bool rightTab = view->Tab() == tab;
        watch.reset();
        Dispose(view);
        if (!ListedAsAsked(state, painted, rightTab, rows, expectedRows))
            return;
    }
    state.counters["rows"] = rows;
}

void BM_PhonebookHistoryOpen(benchmark::State& state)
{
    OpenPhonebook(state, CPhoneBookView::kTabHistory, kCalls);
}
BENCHMARK(BM_PhonebookHistoryOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PhonebookHistoryOpenTrimming(benchmark::State& state)
{
    OpenPhonebook(state, CPhoneBookView::kTabHistory, kCalls, kManyCalls);
}
BENCHMARK(BM_PhonebookHistoryOpenTrimming)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PhonebookMemoryOpen(benchmark::State& state)
{
    OpenPhonebook(state, CPhoneBookView::kTabMemory, kEntries);
}
BENCHMARK(BM_PhonebookMemoryOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

// A window open on the call history (untimed); the click on its memory tab
// to the next paint of the list, which then holds the 250 entries.
void BM_PhonebookMemoryTabClick(benchmark::State& state)
{
    CPhonebookWorld world;
    if (!world.Error().empty()) {
        state.SkipWithError(world.Error().c_str());
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        auto view = std::make_unique<CPhoneBookView>(world.Engine(), world.Pbook(), world.Vcall(),
                                                     CPhoneBookView::kTabHistory, nullptr);
        CPaintWatch watch(view->List()->viewport());
        view->show();
        if (!PumpUntilPainted(watch)) {
            Dispose(view);
            state.SkipWithError("the history was never painted");
            return;
        }
        watch.Reset();
        const auto start = Clock::now();
        view->MemoryButton()->click();
        const bool painted = PumpUntilPainted(watch);
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        rows = view->RowCount();
        const bool rightTab = view->Tab() == CPhoneBookView::kTabMemory;
        Dispose(view);
        if (!ListedAsAsked(state, painted, rightTab, rows, kEntries))
            return;
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_PhonebookMemoryTabClick)->UseManualTime()->Unit(benchmark::kMillisecond);

// A year of daily sessions ending today: one record per day, the newest now.
bool WriteYearOfSessions(std::string& error)
{
    const fs::path file = TrafficDir() / CTrafficFiles::kFiles[0];
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const std::int64_t now = std::time(nullptr);
    for (int day = kSessions - 1; day >= 0; --day) {
        SessionRecord r;
        r.time = now - static_cast<std::int64_t>(day) * 86400;
        r.durationMs = 45 * 60 * 1000;
        r.bytesSent = 2'000'000 + static_cast<std::uint32_t>(day) * 1000;
        r.bytesReceived = 30'000'000 + static_cast<std::uint32_t>(day) * 7000;
        const auto bytes = r.Encode();
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    out.close();
    if (!out || CTrafficFiles::ReadAll(CTrafficFiles::MonthFile()).size() != kSessions) {
        error = "the traffic file was not written where [Curdir] points";
        return false;
    }
    return true;
}

// Construction of the settings window on page 9 to the first paint of its chart.
void BM_ConfigTrafficPageOpen(benchmark::State& state)
{
    std::string error;
    if (!WriteYearOfSessions(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    CSilentWindow window;
    CEngine engine(window);
    CConnectionThread connection(window, engine.State());  // never started: no session runs
    for (auto _ : state) {
        const auto start = Clock::now();
        auto view = std::make_unique<CConfigView>(engine, &connection, 9, nullptr);
        auto* chart = view->findChild<CDailyTrafficChart*>();
        if (chart == nullptr) {
            state.SkipWithError("page 9 has no daily chart");
            return;
        }
        CPaintWatch watch(chart);
        view->show();
        const bool painted = PumpUntilPainted(watch);
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        const bool onPage = view->CurrentPage() == 9 && view->TrafficPage()->isVisible();
        Dispose(view);
        if (!painted) {
            state.SkipWithError("the chart was never painted");
            return;
        }
        if (!onPage) {
            state.SkipWithError("the window did not open on page 9");
            return;
        }
    }
    state.counters["sessions"] = kSessions;
    std::error_code ec;
    fs::remove(TrafficDir() / CTrafficFiles::kFiles[0], ec);
}
BENCHMARK(BM_ConfigTrafficPageOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

// The scratch tree and the environment pointing at it; false when it cannot be made.
bool MakeRoot()
{
    std::string pattern = (fs::temp_directory_path() / "brivex-bench-views.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    g_root = pattern;
    fs::create_directories(TrafficDir());
    std::ofstream ini(g_root / "fer_dialer.ini");
    ini << "[Curdir]\ndir=" << TrafficDir().string() << "/\n";
    ini.close();
    ::setenv("BRIVEX_SYSDIR", g_root.c_str(), 1);
    return static_cast<bool>(ini);
}

}  // namespace
}  // namespace brivex

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!brivex::MakeRoot()) {
        std::fprintf(stderr, "bench_views: no scratch directory\n");
        return 1;
    }
    int status = 0;
    {
        QApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
            status = 1;
        } else {
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(brivex::g_root, ec);
    return status;
}
