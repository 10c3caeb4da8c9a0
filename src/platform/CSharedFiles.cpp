#include "platform/CSharedFiles.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brivex {

int CSharedFiles::Create(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    // The umask took bits off the creation mode; the descriptor names the new
    // file itself, so this cannot reach anything else.
    if (fd >= 0 && ::fchmod(fd, kFileMode) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = error;
        return -1;
    }
    return fd;
}

int CSharedFiles::Open(const std::string& path, int flags)
{
    // Two tries: another process may make the file between the two opens.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        const int made = Create(path, flags);
        if (made >= 0 || errno != EEXIST)
            return made;
    }
    return -1;
}

bool CSharedFiles::MakeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), kFolderMode) == 0) {
        // mkdir leaves the set-group-id bit to the parent and takes the
        // umask's bits off; the folder gets its mode through a descriptor.
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool ok = ::fchmod(fd, kFolderMode) == 0;
        ::close(fd);
        return ok;
    }
    struct stat st {};
    return errno == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int CSharedFiles::MakeTemporary(const std::string& path, mode_t mode, std::string& temporary)
{
    temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // made 0600
    if (fd < 0)
        return -1;
    if (::fchmod(fd, mode) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace brivex
