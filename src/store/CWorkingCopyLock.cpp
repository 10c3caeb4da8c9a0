/*
 * Takes a non-blocking exclusive flock on a group-shared lock file next to the working copy and
 * keeps its descriptor open for as long as the lock is held. The holder writes its effective user
 * name into the file. A start that finds the lock busy reads that name back, filtered, for its
 * message. Acquire and Release pair through m_fd, which is -1 whenever no lock is held.
 */
#include "store/CWorkingCopyLock.h"

#include "app/CDebugViews.h"
#include "platform/CFdIo.h"
#include "platform/CSharedFiles.h"
#include "store/CStoreFiles.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace brivex {

CWorkingCopyLock::CWorkingCopyLock(std::filesystem::path exeDir) : m_exeDir(std::move(exeDir)) {}

CWorkingCopyLock::~CWorkingCopyLock() { Release(); }

std::filesystem::path CWorkingCopyLock::LockPath() const
{
    // The lock sits in the directory the working copy resolves to, so every start that shares that
    // copy contends for this one file.
    return CStoreFiles::WorkingCopyLocation(m_exeDir).parent_path() / kLockName;
}

std::string CWorkingCopyLock::OwnUserName()
{
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return pw->pw_name;
    return "uid " + std::to_string(::geteuid());
}

std::string CWorkingCopyLock::ReadHolder(int fd)
{
    // Anyone in the group can write the file: take a short, plain name only.
    char buffer[kMaxHolderName + 1] = {};
    // pread reads from offset 0 whatever the descriptor's position; on an error got is -1 and the
    // loop adds nothing.
    const ssize_t got = ::pread(fd, buffer, kMaxHolderName, 0);
    std::string name;
    for (ssize_t i = 0; i < got; ++i) {
        const unsigned char c = static_cast<unsigned char>(buffer[i]);
        if (c == '\n')
            break;
        // One character outside letters, digits, '.', '_', '-' and space rejects the whole name,
        // so the message then shows "?".
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-' && c != ' ')
            return "";
        name.push_back(static_cast<char>(c));
    }
    return name;
}

CWorkingCopyLock::Result CWorkingCopyLock::Acquire()
{
    if (m_fd >= 0)
        return Result::Held;
    m_holder.clear();
    const std::string path = LockPath().string();
    const int fd = CSharedFiles::Open(path, O_RDWR);
    if (fd < 0) {
        BX_LOG(LEVEL_DB, "working copy lock %s: %s", path.c_str(), std::strerror(errno));
        return Result::Failed;
    }
    // With LOCK_NB a lock held elsewhere fails at once with EWOULDBLOCK instead of waiting; any
    // other errno ends as Failed.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        if (busy)
            m_holder = ReadHolder(fd);
        BX_LOG(LEVEL_DB, "working copy lock %s: %s%s", path.c_str(), busy ? "held by " : std::strerror(errno),
               busy ? (m_holder.empty() ? "?" : m_holder.c_str()) : "");
        ::close(fd);
        return busy ? Result::InUse : Result::Failed;
    }
    // The lock counts as held from here even if recording the name fails; only a later start's
    // message loses the name.
    m_fd = fd;
    const std::string line = OwnUserName() + "\n";
    // Truncating first keeps a shorter name from leaving the tail of the previous holder's line.
    if (::ftruncate(fd, 0) != 0 || !CFdIo::WriteAll(fd, line))
        BX_LOG(LEVEL_DB, "working copy lock %s: holder not recorded", path.c_str());
    return Result::Held;
}

void CWorkingCopyLock::Release()
{
    if (m_fd < 0)
        return;
    // The file stays: removing it could let two starts lock two different files.
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

}  // namespace brivex
