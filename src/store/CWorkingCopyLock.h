#pragma once

#include <filesystem>
#include <string>

namespace brivex {

// The machine-wide guard of the working copy "@OVL.MDB". Every user of the
// modem's group starts from the same copy in the shared data directory, but
// the single-instance lock is per user: this lock, a file beside the copy
// ("@OVL.MDB.lock", group read-write), is taken before the copy is made and
// held for the whole run, so another user's start never replaces a running
// instance's copy. The holder writes its user name into the file for the
// message the next start shows. The kernel drops the lock when its holder
// ends, however it ends.
class CWorkingCopyLock {
public:
    static constexpr const char* kLockName = "@OVL.MDB.lock";
    static constexpr std::size_t kMaxHolderName = 32;

    enum class Result { Held, InUse, Failed };

    // `exeDir` is the directory the program keeps its database files in.
    explicit CWorkingCopyLock(std::filesystem::path exeDir);
    ~CWorkingCopyLock();
    CWorkingCopyLock(const CWorkingCopyLock&) = delete;
    CWorkingCopyLock& operator=(const CWorkingCopyLock&) = delete;

    Result Acquire();
    bool Held() const { return m_fd >= 0; }
    void Release();

    // After InUse: the user name the holder recorded ("" when unknown).
    const std::string& Holder() const { return m_holder; }
    std::filesystem::path LockPath() const;
    // The name of the effective user, as recorded in the lock.
    static std::string OwnUserName();

private:
    static std::string ReadHolder(int fd);

    std::filesystem::path m_exeDir;
    int m_fd = -1;
    std::string m_holder;
};

}  // namespace brivex
