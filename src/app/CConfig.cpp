/*
 * Maps each profile key to its file in the system directory and opens a fresh CProfileFile for
 * every read and write, so no value is held between calls.
 */
#include "app/CConfig.h"

#include "app/CDebugViews.h"
#include "platform/CProfileFile.h"
#include "platform/CSystemPaths.h"

#include <cerrno>
#include <cstring>

namespace brivex {

std::string CConfig::FilePath(ProfileFileId file)
{
    return CSystemPaths::SysDir() + "/" + (file == ProfileFileId::Dialer ? kDialerIni : kSysqorIni);
}

std::string CConfig::Text(const ProfileKey& key)
{
    return CProfileFile(FilePath(key.file)).ReadString(key.section, key.key, key.defText, key.bufferSize);
}

int CConfig::Int(const ProfileKey& key)
{
    return CProfileFile(FilePath(key.file)).ReadInt(key.section, key.key, key.defInt);
}

int CConfig::Number(const ProfileKey& key) { return CProfileFile::LeadingInt(Text(key)); }

int CConfig::DtmfMode()
{
    const std::string text = Text(keys::DtmfLen);
    // The leading-digit conversion reads "" and "abc" as 0 too: only a number counts.
    const auto digit = text.find_first_of("0123456789");
    // The first character that is not a blank or sign must be the first digit. "-1" and " 0" count
    // as numbers while "x0" and "abc" do not, so "0" and "+0" give 1 and "-1" gives 0.
    const auto other = text.find_first_not_of(" \t+-");
    const bool number = digit != std::string::npos && digit == other;
    return number && CProfileFile::LeadingInt(text) == 0 ? 1 : 0;
}

bool CConfig::Write(const ProfileKey& key, std::string_view value)
{
    const std::string path = FilePath(key.file);
    const bool ok = CProfileFile(path).WriteString(key.section, key.key, value);
    // On failure the section, key and path are logged with the errno text, and false goes back to
    // the caller.
    if (!ok)
        BX_LOG(LEVEL_ERR, "profile write [%s] %s failed in %s: %s", key.section, key.key, path.c_str(),
               std::strerror(errno));
    return ok;
}

bool CConfig::WriteInt(const ProfileKey& key, long long value) { return Write(key, std::to_string(value)); }

}  // namespace brivex
