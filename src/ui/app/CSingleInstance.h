#pragma once

#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace brivex {

// One running Brivex per user. The first start holds the lock file
// "ferrox_one_process.lock" and listens on the local server "Brivex USB
// Modem"; a later start finds the lock taken, connects to that server, sends
// the bring-to-front message 1536 and waits (bounded) until the running
// instance has handled it. A lock left by a process that died is stale and is
// taken over. Use from the user-interface thread; the server's handler runs
// from its event loop.
class CSingleInstance {
public:
    static constexpr const char* kLockName = "ferrox_one_process.lock";
    static constexpr const char* kServerName = "Brivex USB Modem";
    static constexpr int kBringToFront = 1536;
    static constexpr int kAnswerWaitMs = 3000;
    // The longest request line read from a peer.
    static constexpr int kMaxRequest = 32;

    // The lock and the server name live in `directory`; by default the user's
    // runtime directory ($XDG_RUNTIME_DIR), else the user's private folder
    // "brivex-<uid>" in the temporary directory (made 0700 when missing).
    explicit CSingleInstance(QString directory = DefaultDirectory());
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    static QString DefaultDirectory();

    // True when this is the only instance: the lock is now held and the
    // server listens. False when another live process holds the lock.
    bool Acquire();
    bool Held() const;
    // The second start's request to the running instance; true when it
    // answered that the message was handled.
    bool SignalRunningInstance(int timeoutMs = kAnswerWaitMs) const;
    // What message 1536 does in this instance (nothing while unset).
    void SetBringToFront(std::function<void()> handler);
    // Stops the server and removes the lock file.
    void Release();

    QString LockPath() const;
    // The server's name: the directory part keeps users and scratch runs apart.
    QString ServerName() const;

private:
    void OnConnection();
    void OnRequest(QLocalSocket* socket);

    QString m_directory;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void()> m_bringToFront;
};

}  // namespace brivex
