#include "ui/app/CSingleInstance.h"

#include "app/CDebugViews.h"
#include "app/LogLevel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace brivex {

namespace {

constexpr const char* kAnswer = "ok\n";

// Only the user's own processes may ask: the abstract socket has no file
// permissions to keep others out.
bool PeerIsSameUser(const QLocalSocket* socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    const auto fd = static_cast<int>(socket->socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == getuid();
}

QByteArray RequestLine()
{
    return QByteArray::number(CSingleInstance::kBringToFront) + '\n';
}

}  // namespace

CSingleInstance::CSingleInstance(QString directory) : m_directory(std::move(directory)) {}

CSingleInstance::~CSingleInstance()
{
    Release();
}

QString CSingleInstance::DefaultDirectory()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0' && QFileInfo(QString::fromLocal8Bit(runtime)).isDir())
        return QString::fromLocal8Bit(runtime);
    // The temporary directory is every user's: there one user's lock would
    // turn every other user's start into a silent second start. Each user
    // gets a private folder of their own.
    const QString own = QDir::tempPath() + "/brivex-" + QString::number(::geteuid());
    const QByteArray path = QFile::encodeName(own);
    ::mkdir(path.constData(), 0700);
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0)
        return own;
    BX_LOG(LEVEL_ST, "single instance: %s is not a private folder of this user's", path.constData());
    return QDir::tempPath();
}

QString CSingleInstance::LockPath() const
{
    return QDir(m_directory).filePath(QString::fromLatin1(kLockName));
}

QString CSingleInstance::ServerName() const
{
    return QDir::cleanPath(m_directory) + '/' + QString::fromLatin1(kServerName);
}

bool CSingleInstance::Held() const
{
    return m_lock != nullptr && m_lock->isLocked();
}

bool CSingleInstance::Acquire()
{
    if (Held())
        return true;
    auto lock = std::make_unique<QLockFile>(LockPath());
    // A lock whose owner died is stale at once: its process is gone.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        BX_LOG(LEVEL_ST, "single instance: lock %s held (error %d)", LockPath().toLocal8Bit().constData(),
               static_cast<int>(lock->error()));
        return false;
    }
    m_lock = std::move(lock);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] { OnConnection(); });
    if (!m_server->listen(ServerName())) {
        // The lock still makes this the one instance; later starts just cannot reach it.
        BX_LOG(LEVEL_ERR, "single instance: server not listening: %s",
               m_server->errorString().toLocal8Bit().constData());
    }
    return true;
}

void CSingleInstance::OnConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(socket)) {
            BX_LOG(LEVEL_ERR, "single instance: request of another user refused");
            socket->abort();
            continue;
        }
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { OnRequest(socket); });
        if (socket->bytesAvailable() > 0)
            OnRequest(socket);
    }
}

void CSingleInstance::OnRequest(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        // A peer that never ends its line gets no more than the bound.
        if (socket->bytesAvailable() > kMaxRequest)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(kMaxRequest + 1);
    if (line != RequestLine()) {
        BX_LOG(LEVEL_ERR, "single instance: unknown request ignored");
        socket->abort();
        return;
    }
    BX_LOG(LEVEL_ST, "Second instance: message %d, bring the window to the front", kBringToFront);
    if (m_bringToFront)
        m_bringToFront();
    socket->write(kAnswer);
    socket->flush();
    socket->disconnectFromServer();
}

bool CSingleInstance::SignalRunningInstance(int timeoutMs) const
{
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(timeoutMs)) {
        BX_LOG(LEVEL_ST, "single instance: running instance not reached: %s",
               socket.errorString().toLocal8Bit().constData());
        return false;
    }
    socket.write(RequestLine());
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The answer comes once the running window has handled the message, as a
    // blocking send would; a running instance that hangs cannot keep us.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
        if (socket.bytesAvailable() > kMaxRequest)
            return false;
    }
    return socket.readLine(kMaxRequest + 1) == kAnswer;
}

void CSingleInstance::SetBringToFront(std::function<void()> handler)
{
    m_bringToFront = std::move(handler);
}

void CSingleInstance::Release()
{
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
}

}  // namespace brivex
