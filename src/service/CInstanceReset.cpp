/*
 * Run deletes the instance's record from the key store and, when the rebind flag is set, walks the
 * USB device entries in sysfs. It de-authorises and re-authorises each entry whose serial, vendor
 * and product all match, so the kernel binds it again. Sysfs writes go through the injected
 * writer.
 */
#include "service/CInstanceReset.h"

#include <cctype>

namespace brivex {

namespace {

// A missing attribute becomes the empty string, which never equals a hex id, so an unreadable
// device is skipped.
std::string Lower(const std::optional<std::string>& value)
{
    std::string text = value.value_or("");
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

CInstanceReset::CInstanceReset(CKeyStore store, CSysfs sysfs, bool rebind, Writer writer)
    : m_store(std::move(store)), m_sysfs(std::move(sysfs)), m_rebind(rebind), m_write(std::move(writer))
{
}

void CInstanceReset::Run() const
{
    // DeleteRecord's result is dropped, so Rebind still runs when the deletion failed.
    DeleteRecord();
    if (m_rebind)
        Rebind();
}

bool CInstanceReset::DeleteRecord() const { return m_store.DeleteTree(InstanceKey); }

int CInstanceReset::Rebind() const
{
    const std::string devices = m_sysfs.Path("bus/usb/devices");
    // A dynamic id that "veku -T" gave the mass-storage driver would claim the
    // device again on re-authorisation.
    const std::string storage = m_sysfs.Path("bus/usb/drivers/usb-storage");
    if (CSysfs::IsDirectory(storage))
        m_write(storage + "/remove_id", "9e3c 6502");
    int found = 0;
    for (const auto& name : CSysfs::List(devices)) {
        // Sysfs names with a colon are interface entries; only device entries are checked.
        if (name.find(':') != std::string::npos)
            continue;
        const auto real = CSysfs::RealPath(devices + "/" + name);
        // Another maker's device may carry the same serial string.
        if (!real || CSysfs::ReadAttribute(*real + "/serial") != Serial ||
            Lower(CSysfs::ReadAttribute(*real + "/idVendor")) != "9e3c" ||
            Lower(CSysfs::ReadAttribute(*real + "/idProduct")) != "6502")
            continue;
        // Writing 0 then 1 toggles authorisation; write failures are ignored and the device still
        // counts as found.
        m_write(*real + "/authorized", "0");
        m_write(*real + "/authorized", "1");
        ++found;
    }
    return found;
}

}  // namespace brivex
