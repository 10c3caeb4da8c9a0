// The start-up steps of the application object against a scratch system: a
// fake device tree for the port search, a scratch profile directory, a store
// file made from the build's schema and a fake main window.
#include "app/CConfig.h"
#include "app/CDebugViews.h"
#include "modem/CDmControl.h"
#include "store/CStoreFiles.h"
#include "store/CWorkingCopyLock.h"
#include "support/EnvGuard.h"
#include "support/FakeSysfs.h"
#include "support/TempDir.h"
#include "ui/app/CDialdeckApp.h"
#include "ui/app/CSingleInstance.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <sys/stat.h>
#include <fstream>
#include <sstream>
#include <thread>

namespace brivex {
namespace {

using test::EnvGuard;
using test::FakeSysfs;
using test::TempDir;

// Reads the file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What the fake window saw while it "ran".
struct WindowLog {
    bool made = false;
    bool smsOpenDuringRun = false;
    // Set by the hook of the normal-start test, which tries the single-instance lock from inside
    // the run.
    bool lockHeldDuringRun = false;
    std::filesystem::path smsPath, pbookPath, vcallPath;
    int broughtToFront = 0;
    int exitRequests = 0;
};

// Runs its modal loop until asked to exit (or at once when `stayOpen` is
// false), noting what start-up handed it.
class CFakeWindow final : public IAppWindow {
public:
    // Keeps references to the log and the SMS store, so both must outlive the window; the store is
    // the object start-up handed to the factory.
    CFakeWindow(WindowLog& log, CDaoSmsDb& sms, const std::function<void()>& duringRun)
        : m_log(log), m_sms(sms), m_duringRun(duringRun)
    {
    }
    int RunModal() override
    {
        // Records whether start-up opened the SMS recordset before the run, then runs the test's
        // hook instead of a real loop; returning 0 ends the run at once.
        m_log.smsOpenDuringRun = m_sms.IsOpen();
        if (m_duringRun)
            m_duringRun();
        return 0;
    }
    void BringToFront() override { ++m_log.broughtToFront; }
    void RequestExit() override { ++m_log.exitRequests; }

private:
    WindowLog& m_log;
    CDaoSmsDb& m_sms;
    std::function<void()> m_duringRun;
};

class StartupTest : public ::testing::Test {
protected:
    // m_dir and m_sysfs are declared before the EnvGuards, so their paths exist when the guard
    // initialisers use them. The guards point the system directory, sysfs root and runtime
    // directory into the scratch tree.
    StartupTest()
        : m_sysdir("BRIVEX_SYSDIR", (m_dir / "sysdir").string()),
          m_sysfsEnv("BRIVEX_SYSFS", m_sysfs.root()),
          m_runtime("XDG_RUNTIME_DIR", (m_dir / "run").string())
    {
        std::filesystem::create_directories(m_dir / "sysdir");
        std::filesystem::create_directories(m_dir / "run");
        std::filesystem::create_directories(ExeDir());
    }

    // The program directory holds the store OVL.MDB and the working copy @OVL.MDB.
    std::filesystem::path ExeDir() const { return m_dir / "OVL"; }
    std::filesystem::path Ini() const { return m_dir / "sysdir" / "fer_dialer.ini"; }
    QString InstanceDir() const { return QString::fromStdString((m_dir / "run").string()); }

    // The tests expect this fake port to be recorded as ComPort "3" and the modem type to come out
    // as 2.
    void PlugModem() { m_sysfs.addPort("option1", 2, "1-2", "9e3c", "6502", 2); }

    // OVL.MDB with the three tables and the given call-history indexes.
    void MakeStore(const std::vector<int>& historyIndexes)
    {
        const std::string schema = ReadFile(BRIVEX_STORE_SCHEMA);
        // An empty read means the schema path given by the build is wrong, so the test stops
        // before making an empty store.
        ASSERT_FALSE(schema.empty());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((ExeDir() / "OVL.MDB").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        for (int index : historyIndexes) {
            // Rows differ only in their index column; that column is what the start-up picks
            // HistoryNum from.
            const std::string sql = "INSERT INTO ferrox_vcall VALUES (1, " + std::to_string(index) +
                                    ", 'n', '555', '(1/01/2024/Monday-10:00)', '00:00:05')";
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        sqlite3_close(db);
    }

    // The factory records which file each store object points at. The sink collects every text the
    // app would show, in place of a dialog.
    std::unique_ptr<CDialdeckApp> MakeApp(const std::function<void()>& duringRun = {})
    {
        return std::make_unique<CDialdeckApp>(
            ExeDir(),
            [this, duringRun](CDaoSmsDb& sms, CDaoPbookDb& pbook, CDaoVcallDb& vcall) {
                m_window.made = true;
                m_window.smsPath = sms.GetDefaultDBName();
                m_window.pbookPath = pbook.GetDefaultDBName();
                m_window.vcallPath = vcall.GetDefaultDBName();
                return std::make_unique<CFakeWindow>(m_window, sms, duringRun);
            },
            [this](const std::string& text) { m_messages.push_back(text); }, InstanceDir());
    }

    TempDir m_dir;
    FakeSysfs m_sysfs;
    EnvGuard m_sysdir;
    EnvGuard m_sysfsEnv;
    EnvGuard m_runtime;
    std::vector<std::string> m_messages;
    WindowLog m_window;
};

TEST_F(StartupTest, WithoutTheModemOnlyTheMessageIsShownAndNothingIsWritten)
{
    MakeStore({});
    auto app = MakeApp();
    EXPECT_FALSE(app->InitInstance());
    EXPECT_EQ(app->GetOutcome(), CDialdeckApp::Outcome::NoModem);
    EXPECT_NE(app->ExitCode(), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Your Modem is not Attached. This Program cannot be executed   ");
    // Without a modem, start-up stops before writing the config file or creating the working copy.
    EXPECT_FALSE(std::filesystem::exists(Ini()));
    EXPECT_FALSE(std::filesystem::exists(ExeDir() / "@OVL.MDB"));
    EXPECT_FALSE(m_window.made);
}

TEST_F(StartupTest, MissingStoreFileStopsAfterThePortIsRecorded)
{
    PlugModem();
    auto app = MakeApp();
    EXPECT_FALSE(app->InitInstance());
    EXPECT_EQ(app->GetOutcome(), CDialdeckApp::Outcome::NoDbFile);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "There is no Db File. this program is executed");
    // The port is written to the config before the store check fails, so it survives the stop.
    EXPECT_EQ(CConfig::Text(keys::ComPort), "3");
    EXPECT_FALSE(std::filesystem::exists(ExeDir() / "@OVL.MDB"));
    EXPECT_FALSE(m_window.made);
    // The stop gave the single-instance lock back.
    CSingleInstance next(InstanceDir());
    EXPECT_TRUE(next.Acquire());
}

TEST_F(StartupTest, StoreFileTheEngineCannotReadShowsTheEnginesText)
{
    PlugModem();
    // Plain text where a database is expected makes the engine fail. The message must then be the
    // engine's own text, not the missing-file text.
    std::ofstream(ExeDir() / "OVL.MDB") << "this is no database, only text long enough to be a file header";
    auto app = MakeApp();
    app->InitInstance();
    EXPECT_EQ(app->GetOutcome(), CDialdeckApp::Outcome::DbError);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_FALSE(m_messages[0].empty());
    EXPECT_NE(m_messages[0], CStoreFiles::kNoDbFile);
    EXPECT_FALSE(m_window.made);
    CSingleInstance next(InstanceDir());
    EXPECT_TRUE(next.Acquire());
}

TEST_F(StartupTest, NormalStartRunsTheWindowOverAFreshWorkingCopy)
{
    struct Case {
        const char* name;
        std::vector<int> history;
        const char* expectedNum;
    };
    const Case cases[] = {
        {"empty history", {}, "0"},
        {"newest index wins, not the last row", {4, 17, 9}, "17"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by both cases. The store is rebuilt each time, the port is plugged
        // only once, and the window log and messages are cleared.
        std::filesystem::remove(ExeDir() / "OVL.MDB");
        MakeStore(c.history);
        if (!std::filesystem::exists(m_sysfs.root() + "/bus/usb-serial/drivers/option1/ttyUSB2"))
            PlugModem();
        // An earlier run's working copy, with rows this run must not see.
        std::ofstream(ExeDir() / "@OVL.MDB") << "old working copy";
        // A stale number; start-up must overwrite it with the largest index in the store, e.g. 17
        // from {4, 17, 9}, or "0" when the store is empty.
        CConfig::Write(keys::HistoryNum, "555");
        m_window = {};
        m_messages.clear();

        auto app = MakeApp([this] {
            CSingleInstance other(InstanceDir());
            // While the window runs, a second guard in the same directory must fail to acquire.
            m_window.lockHeldDuringRun = !other.Acquire();
        });
        EXPECT_FALSE(app->InitInstance());
        EXPECT_EQ(app->GetOutcome(), CDialdeckApp::Outcome::Ran);
        EXPECT_EQ(app->ExitCode(), 0);
        EXPECT_TRUE(m_messages.empty());
        EXPECT_EQ(app->ModemType(), 2);
        EXPECT_EQ(CConfig::Text(keys::ComPort), "3");
        EXPECT_EQ(CConfig::Text(keys::HistoryNum), c.expectedNum);
        // The old working copy is replaced by a byte-for-byte copy of the store.
        EXPECT_EQ(ReadFile(ExeDir() / "@OVL.MDB"), ReadFile(ExeDir() / "OVL.MDB"));

        ASSERT_TRUE(m_window.made);
        // SMS and phone book work on the working copy, while call history works on the store file
        // itself.
        EXPECT_EQ(m_window.smsPath, ExeDir() / "@OVL.MDB");
        EXPECT_EQ(m_window.pbookPath, ExeDir() / "@OVL.MDB");
        EXPECT_EQ(m_window.vcallPath, ExeDir() / "OVL.MDB");
        EXPECT_TRUE(m_window.smsOpenDuringRun);
        EXPECT_TRUE(m_window.lockHeldDuringRun);
        // After the run: the SMS recordset closed, the lock given back.
        EXPECT_FALSE(app->SmsDb().IsOpen());
        CSingleInstance next(InstanceDir());
        EXPECT_TRUE(next.Acquire());
    }
}

// Sets the process umask for the lifetime of the object.
class UmaskGuard {
public:
    // umask returns the previous mask, which the destructor puts back.
    explicit UmaskGuard(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskGuard() { ::umask(m_old); }

private:
    mode_t m_old;
};

int SmsRows(const std::filesystem::path& file)
{
    sqlite3* db = nullptr;
    int rows = -1;
    // Opens read-only so counting cannot change the file; rows stays -1 when the open or the query
    // fails.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        sqlite3_exec(db, "SELECT count(*) FROM ferrox_sms", [](void* out, int, char** values, char**) {
            *static_cast<int*>(out) = std::atoi(values[0]);
            return 0;
        }, &rows, nullptr);
    // sqlite3_close also runs after a failed open, because sqlite3_open_v2 can still hand back a
    // handle that must be released.
    sqlite3_close(db);
    return rows;
}

TEST_F(StartupTest, AnotherUsersStartIsToldTheModemIsInUseAndTheRunningCopyStays)
{
    PlugModem();
    MakeStore({});
    const auto copy = ExeDir() / "@OVL.MDB";
    struct stat during {};
    std::vector<std::string> otherMessages;
    bool otherWindow = false;
    CDialdeckApp::Outcome otherOutcome = CDialdeckApp::Outcome::NotStarted;
    int otherExit = -1;
    // Runs a full second start with its own runtime directory and umask 022. That start shares the
    // program directory and so meets the working-copy lock of the first.
    const auto startOtherUser = [&] {
        // Another member of the group: a runtime directory of their own
        // (so the per-user single instance does not meet the first) and
        // another umask.
        const auto run = m_dir / "run-other";
        std::filesystem::create_directories(run);
        EnvGuard runtime("XDG_RUNTIME_DIR", run.string());
        UmaskGuard umask(022);
        CDialdeckApp other(
            ExeDir(),
            [&](CDaoSmsDb&, CDaoPbookDb&, CDaoVcallDb&) {
                otherWindow = true;
                return std::unique_ptr<IAppWindow>();
            },
            [&](const std::string& text) { otherMessages.push_back(text); }, QString::fromStdString(run.string()));
        EXPECT_FALSE(other.InitInstance());
        otherOutcome = other.GetOutcome();
        otherExit = other.ExitCode();
    };

    // Inside the first run, one SMS row is added to the working copy and its inode noted. The
    // other user is then started, and the copy must still be the same file, holding that row.
    auto first = MakeApp([&] {
        // The first user's run has a message in its working copy.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "INSERT INTO ferrox_sms VALUES (393217, 1, 0, '555', 0, 2, x'41')", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        ::stat(copy.c_str(), &during);
        startOtherUser();
        struct stat now {};
        ::stat(copy.c_str(), &now);
        EXPECT_EQ(now.st_ino, during.st_ino) << "the working copy was replaced";
        EXPECT_EQ(SmsRows(copy), 1);
    });
    EXPECT_FALSE(first->InitInstance());
    EXPECT_EQ(first->GetOutcome(), CDialdeckApp::Outcome::Ran);

    EXPECT_EQ(otherOutcome, CDialdeckApp::Outcome::InUse);
    EXPECT_EQ(otherExit, 1);
    EXPECT_FALSE(otherWindow);
    // The refusal names the lock holder via CWorkingCopyLock::OwnUserName; both starts run in this
    // one process.
    EXPECT_EQ(otherMessages, std::vector<std::string>{"The modem is in use by another user (" +
                                                      CWorkingCopyLock::OwnUserName() +
                                                      "). This Program cannot be executed"});
    EXPECT_EQ(SmsRows(copy), 1);

    // Once the first user's program ended, the other user's start runs.
    otherMessages.clear();
    // After the first app returned, the other start runs and makes a fresh working copy from the
    // store, whose SMS table is empty.
    startOtherUser();
    EXPECT_EQ(otherOutcome, CDialdeckApp::Outcome::Ran);
    EXPECT_TRUE(otherMessages.empty());
    EXPECT_EQ(SmsRows(copy), 0);
}

// The running instance serves its event loop on another thread while the
// second start runs here, so the second start's wait for the answer is real.
class RunningInstance {
public:
    explicit RunningInstance(const QString& dir)
    {
        // A QThread: the server's socket notifiers need one.
        m_thread.reset(QThread::create([this, dir] {
            CSingleInstance instance(dir);
            m_held = instance.Acquire();
            instance.SetBringToFront([this] { ++m_calls; });
            m_ready = true;
            QEventLoop loop;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (m_stop)
                    loop.quit();
            });
            poll.start(10);
            loop.exec();
        }));
        m_thread->start();
        // Waits until the thread has tried the lock, so Held is meaningful right after
        // construction.
        while (!m_ready)
            std::this_thread::yield();
    }
    ~RunningInstance()
    {
        // Stops the loop and waits for the thread, so the instance is gone before the fixture's
        // directories are.
        m_stop = true;
        m_thread->wait();
    }
    bool Held() const { return m_held; }
    int Calls() const { return m_calls; }

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_ready{false}, m_stop{false}, m_held{false};
    std::atomic<int> m_calls{0};
};

TEST_F(StartupTest, SecondStartBringsTheFirstForwardAndLeavesItsWorkingCopyAlone)
{
    PlugModem();
    MakeStore({3});
    // A working copy the second start must leave untouched.
    std::ofstream(ExeDir() / "@OVL.MDB") << "the running instance's working copy";
    RunningInstance first(InstanceDir());
    ASSERT_TRUE(first.Held());

    auto app = MakeApp();
    EXPECT_FALSE(app->InitInstance());
    EXPECT_EQ(app->GetOutcome(), CDialdeckApp::Outcome::SecondStart);
    EXPECT_EQ(app->ExitCode(), 0);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_FALSE(m_window.made);
    EXPECT_EQ(first.Calls(), 1);
    // The port was recorded before the test; nothing of the store was touched.
    EXPECT_EQ(CConfig::Text(keys::ComPort), "3");
    EXPECT_EQ(ReadFile(ExeDir() / "@OVL.MDB"), "the running instance's working copy");
    // HistoryNum is not taken from the store's index 3, since the second start stops before
    // reading the store.
    EXPECT_NE(CConfig::Text(keys::HistoryNum), "3");
}

TEST_F(StartupTest, ASecondStartDuringTheRunReachesTheWindow)
{
    PlugModem();
    MakeStore({});
    bool answered = false;
    // A thread plays the second start while this thread pumps events; the app's server can only
    // answer from this loop during the run.
    auto app = MakeApp([&] {
        // A second start from another process would connect now; the
        // window's loop is what serves it.
        std::atomic<bool> done{false};
        std::thread second([&] {
            CSingleInstance client(InstanceDir());
            answered = client.SignalRunningInstance();
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        second.join();
    });
    app->InitInstance();
    EXPECT_TRUE(answered);
    EXPECT_EQ(m_window.broughtToFront, 1);
}

}  // namespace
}  // namespace brivex
