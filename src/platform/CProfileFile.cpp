/*
 * Reads and writes INI-style profile values through SimpleIni. Each read loads the whole file
 * afresh and looks up one key. ReadString falls back to a default and trims to a buffer size, and
 * ReadInt parses the leading integer with saturation. WriteString holds an exclusive flock on a
 * hidden ".lock" file beside the profile, reloads the file and sets the key. It then replaces the
 * profile with a synced temporary file renamed over it, keeping the old file's permission bits.
 */
#include "platform/CProfileFile.h"

#include "platform/CFdIo.h"
#include "platform/CSharedFiles.h"
// Profile files are 8-bit text: no character conversion.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brivex {

namespace {

constexpr mode_t kProfileMode = CSharedFiles::kFileMode;  // the file holds the dial-up password and the PIN

// Holds an exclusive flock on the lock file for its lifetime. Held is false when the file could
// not be opened or locked, and the destructor then does nothing.
class FileLock {
public:
    explicit FileLock(const std::string& path)
    {
        // Group read-write whatever the umask: the next user of the modem's
        // group takes the same lock.
        m_fd = CSharedFiles::Open(path, O_RDWR);
        // LOCK_EX blocks until any other holder releases the lock.
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Puts the lock file beside the profile with a leading dot: "dir/profile.ini" gives
// "dir/.profile.ini.lock", and "p.ini" gives ".p.ini.lock".
std::string LockPathFor(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return "." + path + ".lock";
    return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".lock";
}

}  // namespace

CProfileFile::CProfileFile(std::string path) : m_path(std::move(path)) {}

bool CProfileFile::ReadValue(std::string_view section, std::string_view key, std::string& value) const
{
    // The three false flags turn off UTF-8, multi-key and multi-line handling in SimpleIni.
    CSimpleIniA ini(false, false, false);
    // A missing or unparsable file reads as no value, so ReadString and ReadInt fall back to their
    // defaults.
    if (ini.LoadFile(m_path.c_str()) < 0)
        return false;
    const char* found = ini.GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr);
    if (!found)
        return false;
    value = found;
    return true;
}

std::string CProfileFile::ReadString(std::string_view section, std::string_view key, std::string_view def,
                                     std::size_t bufferSize) const
{
    std::string value;
    if (!ReadValue(section, key, value))
        value = def;
    // bufferSize counts a terminator, as a C buffer would: 8 keeps at most 7 characters, and 0 or
    // 1 gives an empty string.
    const std::size_t room = bufferSize > 0 ? bufferSize - 1 : 0;
    if (value.size() > room)
        value.resize(room);
    return value;
}

int CProfileFile::ReadInt(std::string_view section, std::string_view key, int def) const
{
    std::string value;
    if (!ReadValue(section, key, value))
        return def;
    return LeadingInt(value);
}

int CProfileFile::LeadingInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    // Parsing stops at the first non-digit, so "12abc" gives 12 and "abc" gives 0.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap INT_MAX+1 leaves room for INT_MIN's magnitude: "-2147483648" gives INT_MIN,
        // while "99999999999" gives INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;  // saturate instead of overflowing
    }
    if (negative)
        return value > INT_MAX ? INT_MIN : -static_cast<int>(value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

bool CProfileFile::WriteString(std::string_view section, std::string_view key, std::string_view value) const
{
    FileLock lock(LockPathFor(m_path));
    if (!lock.Held())
        return false;

    CSimpleIniA ini(false, false, false);
    // Writes key=value with no spaces around the equals sign.
    ini.SetSpaces(false);
    if (ini.LoadFile(m_path.c_str()) < 0) {
        // An existing file we cannot read must not be replaced by one holding a single key.
        struct stat st {};
        // If stat also fails, the file is taken as absent and a new profile is built holding just
        // this key.
        if (::stat(m_path.c_str(), &st) == 0)
            return false;
    }
    const std::string sectionText(section), keyText(key), valueText(value);
    if (ini.SetValue(sectionText.c_str(), keyText.c_str(), valueText.c_str()) < 0)
        return false;

    std::string data;
    if (ini.Save(data) < 0)
        return false;

    // The template sits in the profile's own directory, so the later rename stays within one
    // directory.
    std::string tmp = m_path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return false;
    struct stat old {};
    // An existing profile keeps its permission bits; a new one gets kProfileMode.
    const mode_t mode = ::stat(m_path.c_str(), &old) == 0 ? (old.st_mode & 07777) : kProfileMode;
    // fsync runs before the rename, so the data is on disk before the profile's name points at it.
    bool ok = ::fchmod(fd, mode) == 0 && CFdIo::WriteAll(fd, data) && ::fsync(fd) == 0;
    // close runs even when an earlier step failed, and its own failure also fails the write.
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(tmp.c_str(), m_path.c_str()) == 0;
    // On any failure the temporary file is unlinked and the profile is left untouched.
    if (!ok)
        ::unlink(tmp.c_str());
    return ok;
}

}  // namespace brivex
