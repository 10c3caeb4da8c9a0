/*
 * Exercises the single-instance guard. A lock file named CSingleInstance::kLockName in a chosen
 * directory decides which object runs, and the holder answers a second start on a local socket
 * named by ServerName. Exchange plays that second start from a worker thread while the test thread
 * pumps Qt events so the server can reply. Of the requests tried, only the exact message line gets
 * "ok\n" and a BringToFront call. Other cases cover release, taking over a lock left by a dead
 * pid, and how DefaultDirectory chooses between XDG_RUNTIME_DIR and a private per-user folder
 * under the temp path.
 */
#include "support/EnvGuard.h"
#include "support/TempDir.h"
#include "ui/app/CSingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace brivex {
namespace {

using test::EnvGuard;
using test::TempDir;

// The guard's constructor takes the directory as a QString, while TempDir gives a std::string.
QString Dir(const TempDir& dir)
{
    return QString::fromStdString(dir.str());
}

// Sends raw bytes to the instance's server from another thread while this
// thread serves the server; returns what came back.
QByteArray Exchange(const CSingleInstance& instance, const QByteArray& request)
{
    QByteArray answer;
    std::atomic<bool> done{false};
    const QString name = instance.ServerName();
    // The client socket lives entirely in the worker thread; it uses the abstract namespace, so
    // the name needs no file in the directory.
    std::thread peer([&] {
        QLocalSocket socket;
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        socket.connectToServer(name);
        if (socket.waitForConnected(2000)) {
            socket.write(request);
            socket.waitForBytesWritten(2000);
            // Reads until a second passes with no new data, then takes what is left; an empty
            // answer means the server replied nothing before closing or timing out.
            while (socket.waitForReadyRead(1000))
                answer += socket.readAll();
            answer += socket.readAll();
        }
        done = true;
    });
    // The server runs on this thread's event loop, so joining at once would stall it, and the
    // client would time out with no answer.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    peer.join();
    return answer;
}

TEST(SingleInstance, OnlyTheMessageItselfBringsTheWindowForward)
{
    TempDir dir;
    CSingleInstance first(Dir(dir));
    ASSERT_TRUE(first.Acquire());
    int calls = 0;
    first.SetBringToFront([&] { ++calls; });

    struct Case {
        const char* name;
        QByteArray request;
        int expectedCalls;
        QByteArray expectedAnswer;
    };
    // One exact line is the message; a different number, a missing line end, a 200-byte line and
    // binary bytes must get neither an answer nor a call.
    const Case cases[] = {
        {"the message", "1536\n", 1, "ok\n"},
        {"another number", "1533\n", 0, ""},
        {"no line end", "1536", 0, ""},
        {"an endless line", QByteArray(200, '7'), 0, ""},
        {"binary bytes", QByteArray("\x00\xff\x7e\n", 4), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is reset per case, so each expectation counts only that request's calls.
        calls = 0;
        EXPECT_EQ(Exchange(first, c.request), c.expectedAnswer);
        EXPECT_EQ(calls, c.expectedCalls);
    }
}

TEST(SingleInstance, LockIsOneAtATimeAndFreedByRelease)
{
    TempDir dir;
    CSingleInstance first(Dir(dir));
    CSingleInstance second(Dir(dir));
    ASSERT_TRUE(first.Acquire());
    // Acquire creates the lock file and Release removes it; after that, the second object in the
    // same directory can take the lock.
    EXPECT_TRUE(std::filesystem::exists(dir / CSingleInstance::kLockName));
    EXPECT_FALSE(second.Acquire());
    first.Release();
    EXPECT_FALSE(std::filesystem::exists(dir / CSingleInstance::kLockName));
    EXPECT_TRUE(second.Acquire());
}

TEST(SingleInstance, LockOfADeadProcessIsTakenOver)
{
    TempDir dir;
    // A child that exits at once leaves a pid nobody owns any more.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
    // The lock names this application and this host, so the only thing that makes it stale is the
    // dead pid.
    std::ofstream(dir / CSingleInstance::kLockName)
        << child << "\n" << QCoreApplication::applicationName().toStdString() << "\n"
        << QSysInfo::machineHostName().toStdString() << "\n";

    CSingleInstance next(Dir(dir));
    EXPECT_TRUE(next.Acquire());
}

TEST(SingleInstance, NobodyRunningMeansNoAnswer)
{
    TempDir dir;
    CSingleInstance lonely(Dir(dir));
    // Nobody listens under this directory's name, so the call returns false after the wait of 200
    // instead of blocking.
    EXPECT_FALSE(lonely.SignalRunningInstance(200));
}

TEST(SingleInstance, RuntimeDirectoryWhenThereIsOneElseAPrivateFolderOfTheUser)
{
    TempDir dir, temp;
    {
        // An existing runtime directory is used as it is.
        EnvGuard env("XDG_RUNTIME_DIR", dir.str());
        EXPECT_EQ(CSingleInstance::DefaultDirectory(), Dir(dir));
    }
    // TMPDIR steers QDir::tempPath, so the fallback folder, brivex-<effective uid>, lands in the
    // scratch directory.
    EnvGuard tmpdir("TMPDIR", temp.str());
    const QString own = QDir::tempPath() + "/brivex-" + QString::number(::geteuid());
    // Unset, empty and non-existent runtime directories all fall back, and the folder must have
    // exactly owner read, write and execute rights.
    for (const auto& value : {std::optional<std::string>(), std::optional<std::string>(""),
                              std::optional<std::string>(dir.str() + "/missing")}) {
        EnvGuard env("XDG_RUNTIME_DIR", value);
        EXPECT_EQ(CSingleInstance::DefaultDirectory(), own);
        EXPECT_EQ(std::filesystem::status(own.toStdString()).permissions(), std::filesystem::perms::owner_all);
    }
}

TEST(SingleInstance, InstancesInDifferentDirectoriesDoNotMeet)
{
    TempDir a, b;
    CSingleInstance first(Dir(a));
    CSingleInstance other(Dir(b));
    // Each lock file lives in its own directory, so both objects acquire.
    ASSERT_TRUE(first.Acquire());
    ASSERT_TRUE(other.Acquire());
    int firstCalls = 0, otherCalls = 0;
    first.SetBringToFront([&] { ++firstCalls; });
    other.SetBringToFront([&] { ++otherCalls; });
    // Each server listens under its own name and answers only for itself.
    EXPECT_EQ(Exchange(other, "1536\n"), "ok\n");
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(otherCalls, 1);
    EXPECT_EQ(Exchange(first, "1536\n"), "ok\n");
    EXPECT_EQ(firstCalls, 1);
}

}  // namespace
}  // namespace brivex
