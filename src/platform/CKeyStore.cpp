/*
 * Maps backslash-separated keys onto directories below a root, and each named value onto a file in
 * its key's directory. An empty value name is stored as the file "@". Every path is built by
 * KeyDirectory and ValueFile, which reject any component that is empty, "." or "..", or that holds
 * a slash or a control character, so each path is a chain of plain names below the root. Writes
 * create the key's folders one level at a time through CSharedFiles and replace a value file by
 * renaming a finished temporary file over it. Reads return at most 64 KiB. The default root is the
 * system directory from CSystemPaths.
 */
#include "platform/CKeyStore.h"

#include "platform/CFdIo.h"
#include "platform/CSharedFiles.h"
#include "platform/CSystemPaths.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace brivex {

namespace {

// Cap on the bytes ReadValue returns: a longer file is cut to its first 65536 bytes without an
// error.
constexpr std::size_t MaxValueBytes = 64 * 1024;

bool IsSafeComponent(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

}  // namespace

CKeyStore::CKeyStore(std::string root) : m_root(std::move(root)) {}

CKeyStore CKeyStore::FromEnvironment() { return CKeyStore(CSystemPaths::SysDir()); }

std::optional<std::string> CKeyStore::KeyDirectory(const std::string& key) const
{
    std::string path = m_root;
    std::size_t start = 0;
    // The loop runs while start <= size, so the part after the last backslash is checked too. For
    // example, "a\\b" becomes root/a/b, while an empty key, a trailing backslash or a doubled
    // backslash each yields an empty part and is rejected.
    while (start <= key.size()) {
        std::size_t end = key.find('\\', start);
        if (end == std::string::npos)
            end = key.size();
        const std::string part = key.substr(start, end - start);
        if (!IsSafeComponent(part))
            return std::nullopt;
        path += "/" + part;
        start = end + 1;
    }
    return path;
}

std::optional<std::string> CKeyStore::ValueFile(const std::string& key, const std::string& name) const
{
    const auto dir = KeyDirectory(key);
    if (!dir)
        return std::nullopt;
    // A literal name "@" therefore names the same file as the empty name.
    const std::string file = name.empty() ? std::string("@") : name;
    if (!IsSafeComponent(file))
        return std::nullopt;
    return *dir + "/" + file;
}

bool CKeyStore::KeyExists(const std::string& key) const
{
    const auto dir = KeyDirectory(key);
    std::error_code ec;
    return dir && fs::is_directory(*dir, ec);
}

bool CKeyStore::CreateKey(const std::string& key) const
{
    const auto dir = KeyDirectory(key);
    if (!dir)
        return false;
    // One folder at a time below the root, each shared by the modem's group
    // and never a link (root writes here).
    std::error_code ec;
    if (!fs::is_directory(m_root, ec) && !fs::create_directories(m_root, ec))
        return false;
    // Starts just past the slash after the root and calls MakeFolder for each prefix in turn:
    // root/a, then root/a/b. The root itself was handled above.
    std::size_t start = m_root.size() + 1;
    while (start <= dir->size()) {
        std::size_t end = dir->find('/', start);
        if (end == std::string::npos)
            end = dir->size();
        if (!CSharedFiles::MakeFolder(dir->substr(0, end)))
            return false;
        start = end + 1;
    }
    return true;
}

std::vector<std::string> CKeyStore::SubKeys(const std::string& key) const
{
    std::vector<std::string> names;
    const auto dir = KeyDirectory(key);
    if (!dir)
        return names;
    std::error_code ec;
    fs::directory_iterator it(*dir, ec), end;
    // Iteration stops at the first error and returns the names gathered so far; a missing
    // directory gives an empty list.
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        // is_directory follows links, so the symlink test is what keeps links to directories out
        // of the list.
        if (it->is_directory(typeEc) && !it->is_symlink(typeEc))
            names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified, so the names are sorted for a stable result.
    std::sort(names.begin(), names.end());
    return names;
}

bool CKeyStore::HasValue(const std::string& key, const std::string& name) const
{
    const auto file = ValueFile(key, name);
    std::error_code ec;
    return file && fs::is_regular_file(*file, ec);
}

std::optional<std::string> CKeyStore::ReadValue(const std::string& key, const std::string& name) const
{
    const auto file = ValueFile(key, name);
    if (!file)
        return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in)
        return std::nullopt;
    // A short file sets eof and fail but not bad, so it still succeeds. The buffer is then shrunk
    // to the bytes actually read, and only a bad stream fails.
    std::string data(MaxValueBytes, '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    if (in.bad())
        return std::nullopt;
    data.resize(static_cast<std::size_t>(in.gcount()));
    return data;
}

bool CKeyStore::WriteValue(const std::string& key, const std::string& name, const std::string& value) const
{
    const auto file = ValueFile(key, name);
    // CreateKey makes any missing folders of the key before the temporary file is made inside it.
    if (!file || !CreateKey(key))
        return false;
    std::string temp;
    const int fd = CSharedFiles::MakeTemporary(*file, CSharedFiles::kFileMode, temp);
    if (fd < 0)
        return false;
    const bool written = CFdIo::WriteAll(fd, value);
    // The target is replaced only when the write and the close both succeeded. On any failure the
    // temporary file is removed and the old value stays.
    if (::close(fd) != 0 || !written || std::rename(temp.c_str(), file->c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool CKeyStore::DeleteValue(const std::string& key, const std::string& name) const
{
    const auto file = ValueFile(key, name);
    if (!file)
        return false;
    std::error_code ec;
    fs::remove(*file, ec);
    // Success means the file is gone, so deleting a value that never existed returns true.
    return !fs::exists(*file, ec);
}

bool CKeyStore::DeleteTree(const std::string& key) const
{
    const auto dir = KeyDirectory(key);
    if (!dir)
        return false;
    std::error_code ec;
    fs::remove_all(*dir, ec);
    // symlink_status looks at the path itself, so a link left in place, even a dangling one,
    // counts as not deleted. A key that never existed returns true.
    return !fs::exists(fs::symlink_status(*dir, ec));
}

}  // namespace brivex
