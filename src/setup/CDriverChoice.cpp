/*
 * Set records the chosen service for each instance of the modem in the key store and, when
 * applying to the kernel, rebinds the interfaces of present devices. PresentDevices scans sysfs
 * device entries for the vendor and product ids, and InstanceName derives each sub key name. The
 * two Bind methods add dynamic ids and hand interfaces to MoveInterface, whose unbind and bind
 * writes go through the injected writer. No write result is checked.
 */
#include "setup/CDriverChoice.h"

#include "setup/CUsbInterfaceList.h"

#include <filesystem>

namespace brivex {

namespace {

// Vendor and product ids in the form the new_id and remove_id attributes take.
constexpr const char* DeviceIds = "9e3c 6502";

// A serial becomes a key name only if it fits one path component: 1 to 128 printable non-blank
// characters, no slash or backslash, and not '.' or '..'.
bool IsUsableName(const std::string& name)
{
    if (name.empty() || name.size() > 128 || name == "." || name == "..")
        return false;
    for (unsigned char c : name)
        if (c < 0x21 || c == 0x7f || c == '/' || c == '\\')
            return false;
    return true;
}

}  // namespace

CDriverChoice::CDriverChoice(CKeyStore store, CSysfs sysfs, bool applyToKernel, Writer writer)
    : m_store(std::move(store)), m_sysfs(std::move(sysfs)), m_applyToKernel(applyToKernel), m_write(std::move(writer))
{
}

std::vector<std::string> CDriverChoice::PresentDevices() const
{
    std::vector<std::string> devices;
    const std::string dir = m_sysfs.Path("bus/usb/devices");
    for (const auto& name : CSysfs::List(dir)) {
        if (name.find(':') != std::string::npos)
            continue;
        const auto real = CSysfs::RealPath(dir + "/" + name);
        // An entry whose link cannot be resolved is skipped; the resolved path is what later steps
        // use as the device folder.
        if (!real)
            continue;
        if (CUsbInterfaceList::ReadHex(*real + "/idVendor", 4) == "9E3C" &&
            CUsbInterfaceList::ReadHex(*real + "/idProduct", 4) == "6502")
            devices.push_back(*real);
    }
    return devices;
}

std::string CDriverChoice::InstanceName(const std::string& devicePath)
{
    const auto serial = CSysfs::ReadAttribute(devicePath + "/serial");
    if (serial && IsUsableName(*serial))
        return *serial;
    // Without a usable serial, the sysfs directory name (such as 1-2) names the instance.
    return std::filesystem::path(devicePath).filename().string();
}

void CDriverChoice::Set(const std::string& service) const
{
    const auto devices = PresentDevices();
    // Keys for present devices are made first so that the loop below writes them too.
    for (const auto& device : devices)
        m_store.CreateKey(std::string(DeviceKey) + "\\" + InstanceName(device));
    // With no present device and no earlier key there is nothing to write.
    if (!m_store.KeyExists(DeviceKey))
        return;
    for (const auto& instance : m_store.SubKeys(DeviceKey))
        m_store.WriteValue(std::string(DeviceKey) + "\\" + instance, "Service", service);
    // Only present devices are rebound; keys of absent instances just keep the value.
    if (!m_applyToKernel || devices.empty())
        return;
    // Any service other than MassStorage takes the serial path.
    if (service == MassStorage)
        BindMassStorage(devices);
    else
        BindSerialInterfaces(devices);
}

void CDriverChoice::BindSerialInterfaces(const std::vector<std::string>& devices) const
{
    // A dynamic id that "-T" gave the mass-storage driver would take the
    // interfaces back at the next plug-in.
    const std::string storage = m_sysfs.Path("bus/usb/drivers/usb-storage");
    if (CSysfs::IsDirectory(storage))
        m_write(storage + "/remove_id", DeviceIds);
    // The usb-serial bus keeps the dynamic id of the serial driver and of its
    // USB interface driver; the kernel binds matching free interfaces at once.
    const std::string serial = m_sysfs.Path("bus/usb-serial/drivers/option1");
    if (CSysfs::IsDirectory(serial))
        m_write(serial + "/new_id", std::string(DeviceIds) + " ff");
    const std::string option = m_sysfs.Path("bus/usb/drivers/option");
    for (const auto& device : devices)
        for (const auto& name : CSysfs::List(device)) {
            const std::string iface = device + "/" + name;
            // Only vendor-specific interfaces move; interfaces of other classes keep their driver.
            if (CUsbInterfaceList::ReadHex(iface + "/bInterfaceClass", 2) == "FF")
                MoveInterface(iface, option);
        }
}

void CDriverChoice::BindMassStorage(const std::vector<std::string>& devices) const
{
    const std::string storage = m_sysfs.Path("bus/usb/drivers/usb-storage");
    if (CSysfs::IsDirectory(storage))
        m_write(storage + "/new_id", DeviceIds);
    for (const auto& device : devices)
        for (const auto& name : CSysfs::List(device))
            if (CSysfs::Exists(device + "/" + name + "/bInterfaceNumber"))
                MoveInterface(device + "/" + name, storage);
}

void CDriverChoice::MoveInterface(const std::string& interfacePath, const std::string& driverDirectory) const
{
    // Both paths are resolved so the same driver reached through different links compares equal.
    const auto target = CSysfs::RealPath(driverDirectory);
    const auto bound = CSysfs::RealPath(interfacePath + "/driver");
    if (bound && target && *bound == *target)
        return;
    const std::string name = std::filesystem::path(interfacePath).filename().string();
    // The current driver lets go first, since bind fails while another driver holds the interface;
    // with no resolvable target, the interface is left unbound.
    if (bound)
        m_write(*bound + "/unbind", name);
    if (target)
        m_write(*target + "/bind", name);
}

}  // namespace brivex
