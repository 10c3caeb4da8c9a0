/*
 * Keeps dial-up phonebook entries as small "key=value" text files in one directory per phonebook
 * under the system directory: "<entry>.entry" holds the device and protocol settings and
 * "<entry>.dialparams" holds the account. Each entry name goes through NameIsValid before a path
 * is built from it, and a phonebook name the constructor refuses makes every later name check and
 * directory creation fail. Writes pass each value through CleanValue and replace the whole file
 * through WriteFileAtomically. Reads go through ReadSmallFile and ParseKeyValues, and every value
 * read back is cleaned again. WriteDialParams needs the entry file to exist first, so WriteEntry
 * must run before it.
 */
#include "dialup/CRasPhonebook.h"

#include "platform/CFdIo.h"
#include "platform/CSharedFiles.h"
#include "platform/CSystemPaths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace brivex {

namespace {

// Longest entry name in bytes that NameIsValid accepts.
constexpr std::size_t kMaxEntryName = 200;

// "key=value" lines into a map; later keys win, malformed lines are skipped.
std::map<std::string, std::string> ParseKeyValues(const std::string& text)
{
    std::map<std::string, std::string> values;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0)
            continue;
        values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

// Only the leading decimal digits count, so "12abc" gives 12 and text with no digits gives 0. Any
// value above the 32-bit range gives 0, and so does a negative text, because strtoull wraps "-1"
// to a huge unsigned value.
std::uint32_t ToU32(const std::string& text)
{
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    return v > 0xFFFFFFFFull ? 0 : static_cast<std::uint32_t>(v);
}

}  // namespace

// A refused name only clears m_valid, and m_dir is still built from it. NameIsValid and
// EnsureDirectory check m_valid, so no entry can be read or written in such a phonebook.
CRasPhonebook::CRasPhonebook(const std::string& phonebook)
{
    const std::string name = phonebook.empty() ? std::string("SYSTEM") : phonebook;
    if (name.find('/') != std::string::npos || name == "." || name == ".." || name.size() > 64)
        m_valid = false;
    m_dir = CSystemPaths::SysDir() + "/" + name;
}

// A leading dot rules out ".", ".." and hidden files. Slash, backslash and control bytes are
// refused, so an entry name can never leave m_dir. Bytes from 0x80 up are accepted.
bool CRasPhonebook::NameIsValid(const std::string& entryName) const
{
    if (!m_valid || entryName.empty() || entryName.size() > kMaxEntryName || entryName[0] == '.')
        return false;
    for (unsigned char c : entryName)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
    return true;
}

int CRasPhonebook::ValidateName(const std::string& entryName) const
{
    if (!NameIsValid(entryName))
        return ras::kInvalidName;
    // Both kAlreadyExists and kSuccess mean the name is usable, and WriteEntry accepts either.
    return Exists(entryName) ? ras::kAlreadyExists : ras::kSuccess;
}

std::string CRasPhonebook::EntryFile(const std::string& entryName, const char* suffix) const
{
    return m_dir + "/" + entryName + suffix;
}

// Only a regular "<entry>.entry" file counts, so a directory of that name or a
// "<entry>.dialparams" file alone does not make the entry exist.
bool CRasPhonebook::Exists(const std::string& entryName) const
{
    struct stat st {};
    return NameIsValid(entryName) && ::stat(EntryFile(entryName, ".entry").c_str(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

bool CRasPhonebook::EnsureDirectory() const
{
    if (!m_valid)
        return false;
    // The first attempt covers the usual case. Only when it fails is the parent created, and its
    // result is ignored because the second MakeFolder on m_dir decides.
    if (CSharedFiles::MakeFolder(m_dir))
        return true;
    // The profile directory itself may be missing on a fresh machine.
    CSharedFiles::MakeFolder(CSystemPaths::SysDir());
    return CSharedFiles::MakeFolder(m_dir);
}

// Control bytes are dropped, not replaced, and maxLength counts only the bytes kept. Example:
// "ab\r\ncd" becomes "abcd", and with maxLength 3 it becomes "abc". A value can therefore never
// add a line to the "key=value" files.
std::string CRasPhonebook::CleanValue(const std::string& text, std::size_t maxLength)
{
    std::string out;
    for (unsigned char c : text) {
        if (out.size() >= maxLength)
            break;
        if (c >= 0x20 && c != 0x7F)
            out.push_back(static_cast<char>(c));
    }
    return out;
}

std::optional<std::string> CRasPhonebook::ReadSmallFile(const std::string& path, std::size_t maxBytes)
{
    // O_NOFOLLOW makes a symbolic link at the final path component fail to open, so ReadSmallFile
    // returns nullopt for it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char buffer[1024];
    // A file longer than maxBytes is cut without notice. A read error partway through returns the
    // bytes read so far, not nullopt.
    while (text.size() < maxBytes) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, maxBytes - text.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

bool CRasPhonebook::WriteFileAtomically(const std::string& path, const std::string& content, unsigned mode)
{
    std::string temp;
    const int fd = CSharedFiles::MakeTemporary(path, static_cast<mode_t>(mode), temp);
    if (fd < 0)
        return false;
    bool ok = CFdIo::WriteAll(fd, content);
    // A failed close also counts as a failed write, so data that never reached the file is not
    // renamed into place.
    ok = (::close(fd) == 0) && ok;
    // rename replaces any existing file in one step. On every failure path the temporary file is
    // removed.
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

std::optional<RasEntry> CRasPhonebook::ReadEntry(const std::string& entryName) const
{
    if (!Exists(entryName))
        return std::nullopt;
    const auto text = ReadSmallFile(EntryFile(entryName, ".entry"));
    if (!text)
        return std::nullopt;
    // operator[] turns a missing key into an empty string, so absent fields read as empty text or
    // 0 instead of failing the read.
    auto values = ParseKeyValues(*text);
    RasEntry entry;
    entry.deviceType = CleanValue(values["deviceType"]);
    entry.deviceName = CleanValue(values["deviceName"]);
    entry.phoneNumber = CleanValue(values["phoneNumber"]);
    entry.protocols = ToU32(values["protocols"]);
    entry.framing = ToU32(values["framing"]);
    entry.options = ToU32(values["options"]);
    return entry;
}

bool CRasPhonebook::WriteEntry(const std::string& entryName, const RasEntry& entry) const
{
    const int valid = ValidateName(entryName);
    // Overwriting an existing entry is allowed. Only an invalid name or a directory that cannot be
    // made stops the write.
    if ((valid != ras::kSuccess && valid != ras::kAlreadyExists) || !EnsureDirectory())
        return false;
    std::string text;
    text += "deviceType=" + CleanValue(entry.deviceType) + "\n";
    text += "deviceName=" + CleanValue(entry.deviceName) + "\n";
    text += "phoneNumber=" + CleanValue(entry.phoneNumber) + "\n";
    text += "protocols=" + std::to_string(entry.protocols) + "\n";
    text += "framing=" + std::to_string(entry.framing) + "\n";
    text += "options=" + std::to_string(entry.options) + "\n";
    // The group shares the machine-wide phonebook.
    return WriteFileAtomically(EntryFile(entryName, ".entry"), text, CSharedFiles::kFileMode);
}

std::optional<RasDialParams> CRasPhonebook::ReadDialParams(const std::string& entryName) const
{
    if (!Exists(entryName))
        return std::nullopt;
    RasDialParams params;
    params.entryName = entryName;
    const auto text = ReadSmallFile(EntryFile(entryName, ".dialparams"));
    // Only a file that cannot be opened gives this result; an empty file also gives empty fields.
    if (!text)
        return params;  // an entry without a stored account has empty parameters
    auto values = ParseKeyValues(*text);
    params.userName = CleanValue(values["user"]);
    params.password = CleanValue(values["password"]);
    params.domain = CleanValue(values["domain"]);
    return params;
}

bool CRasPhonebook::WriteDialParams(const std::string& entryName, const RasDialParams& params) const
{
    // Exists is checked first, so an account cannot be stored for an entry that WriteEntry has not
    // created.
    if (!Exists(entryName) || !EnsureDirectory())
        return false;
    std::string text;
    text += "user=" + CleanValue(params.userName) + "\n";
    text += "password=" + CleanValue(params.password) + "\n";
    text += "domain=" + CleanValue(params.domain) + "\n";
    // The account is the group's, as in "fer_dialer.ini": every user of the
    // modem dials with it.
    return WriteFileAtomically(EntryFile(entryName, ".dialparams"), text, CSharedFiles::kFileMode);
}

}  // namespace brivex
