#pragma once

#include <string>
#include <sys/types.h>

namespace brivex {

// Files and folders in the data directory that every user of the modem's
// group shares (/var/lib/brivex). Whatever the creating user's umask, a file
// is made group read-write (0660) and a folder group read-write with the
// group kept for what is made in it (2770), so the next user of the group can
// write them too. Nothing here follows a link in the last component: a member
// of the group may have put one where a file was.
class CSharedFiles {
public:
    static constexpr mode_t kFileMode = 0660;
    static constexpr mode_t kFolderMode = 02770;

    // Opens the file with `flags` (an access mode, maybe O_APPEND), making it
    // with kFileMode when it is missing. -1 with errno set on failure; a link
    // in its place fails with ELOOP. The descriptor is close-on-exec.
    static int Open(const std::string& path, int flags);
    // Makes a file that must not exist yet (O_EXCL), with kFileMode.
    static int Create(const std::string& path, int flags);
    // Makes the folder with kFolderMode unless it is there; true when a real
    // folder (not a link) is there afterwards.
    static bool MakeFolder(const std::string& path);
    // A temporary file beside `path` ("<path>.XXXXXX", the name is returned
    // in `temporary`) with `mode`, for writing and renaming over `path`.
    static int MakeTemporary(const std::string& path, mode_t mode, std::string& temporary);
};

}  // namespace brivex
