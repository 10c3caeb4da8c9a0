/*
 * Emulates the kernel's side of the sysfs driver control files over a fake tree rooted at m_root.
 * Write routes a path to Bind, Unbind, AddId or RemoveId according to the bus, the driver
 * directory and the control file's name. Binding creates the two links the kernel keeps, from
 * interface/driver to the driver directory and from the driver directory back to the interface,
 * and logs the move. Dynamic ids are kept in m_ids, and adding one at once binds each unbound
 * interface the driver then accepts.
 */
#include "CFakeKernel.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace brivex::test {

namespace {

// Returns the first line without its newline, or "" when the file is missing.
std::string Attribute(const std::string& path)
{
    std::ifstream in(path);
    std::string value;
    std::getline(in, value);
    return value;
}

std::string Lower(std::string text)
{
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

CFakeKernel::CFakeKernel(std::string sysfsRoot) : m_root(std::move(sysfsRoot)) {}

std::string CFakeKernel::InterfaceDirectory(const std::string& interfaceName) const
{
    std::error_code ec;
    // canonical follows the bus link to the real interface directory; an unknown interface yields
    // "".
    const auto real = fs::canonical(m_root + "/bus/usb/devices/" + interfaceName, ec);
    return ec ? std::string() : real.string();
}

std::string CFakeKernel::DriverDirectory(const std::string& driver) const { return m_root + "/bus/usb/drivers/" + driver; }

std::string CFakeKernel::DriverOf(const std::string& interfaceName) const
{
    const std::string dir = InterfaceDirectory(interfaceName);
    std::error_code ec;
    const auto target = fs::read_symlink(dir + "/driver", ec);
    // The driver's name is the last component of the link target, e.g. ".../drivers/option" gives
    // "option".
    return dir.empty() || ec ? std::string() : target.filename().string();
}

bool CFakeKernel::Write(const std::string& path, const std::string& value)
{
    const fs::path file(path);
    // For root/bus/usb/drivers/option/bind this gives control "bind", driver "option" and bus
    // root/bus/usb/drivers.
    const std::string control = file.filename().string();
    const std::string driver = file.parent_path().filename().string();
    const std::string bus = file.parent_path().parent_path().string();
    // An id written to the usb-serial driver option1 is stored under "option", the driver that
    // Bind and Accepts consult.
    if (bus == m_root + "/bus/usb-serial/drivers" && driver == "option1" && control == "new_id")
        return AddId("option", value);
    if (bus != m_root + "/bus/usb/drivers" || (driver != "option" && driver != "usb-storage"))
        return false;
    if (control == "bind")
        return Bind(driver, value);
    if (control == "unbind")
        return Unbind(driver, value);
    // The serial driver's USB side takes its ids only through the usb-serial bus.
    if (control == "new_id" && driver == "usb-storage")
        return AddId(driver, value);
    if (control == "remove_id" && driver == "usb-storage")
        return RemoveId(driver, value);
    return false;
}

bool CFakeKernel::Accepts(const std::string& driver, const std::string& interfaceName) const
{
    const std::string dir = InterfaceDirectory(interfaceName);
    const std::string device = fs::path(dir).parent_path().string();
    const std::string cls = Lower(Attribute(dir + "/bInterfaceClass"));
    if (driver == "usb-storage")
        return cls == "08";
    const std::string vendor = Lower(Attribute(device + "/idVendor"));
    const std::string product = Lower(Attribute(device + "/idProduct"));
    return std::any_of(m_ids.begin(), m_ids.end(), [&](const auto& entry) {
        const SDynamicId& id = entry.second;
        // All values were lower-cased on entry, so "9E3C" written as an id matches an idVendor of
        // "9e3c".
        return entry.first == driver && id.vendor == vendor && id.product == product && (id.cls.empty() || id.cls == cls);
    });
}

bool CFakeKernel::Bind(const std::string& driver, const std::string& interfaceName)
{
    const std::string dir = InterfaceDirectory(interfaceName);
    // An interface that already has a driver link is refused, as is one the driver does not
    // accept.
    if (dir.empty() || fs::is_symlink(dir + "/driver") || !Accepts(driver, interfaceName))
        return false;
    fs::create_symlink(DriverDirectory(driver), dir + "/driver");
    fs::create_symlink(dir, DriverDirectory(driver) + "/" + interfaceName);
    m_moves.push_back("bind " + driver + " " + interfaceName);
    return true;
}

bool CFakeKernel::Unbind(const std::string& driver, const std::string& interfaceName)
{
    // DriverOf gives "" for an unbound interface, so unbinding one fails.
    if (DriverOf(interfaceName) != driver)
        return false;
    fs::remove(InterfaceDirectory(interfaceName) + "/driver");
    fs::remove(DriverDirectory(driver) + "/" + interfaceName);
    m_moves.push_back("unbind " + driver + " " + interfaceName);
    return true;
}

bool CFakeKernel::AddId(const std::string& driver, const std::string& value)
{
    std::istringstream in(value);
    SDynamicId id;
    // Vendor and product are required and the class is optional: "9e3c 6502 ff" and "9e3c 6502"
    // both parse, "9e3c" alone fails.
    if (!(in >> id.vendor >> id.product))
        return false;
    in >> id.cls;
    id.vendor = Lower(id.vendor);
    id.product = Lower(id.product);
    id.cls = Lower(id.cls);
    // Duplicates are appended, not merged.
    m_ids.emplace_back(driver, id);
    // A new id makes the driver probe every free interface.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(m_root + "/bus/usb/devices", ec)) {
        const std::string name = entry.path().filename().string();
        // Only names containing ':' are interfaces (1-2:1.0), so device entries such as 1-2 are
        // skipped. A refused bind is simply ignored, and AddId still returns true.
        if (name.find(':') != std::string::npos && DriverOf(name).empty())
            Bind(driver, name);
    }
    return true;
}

bool CFakeKernel::RemoveId(const std::string& driver, const std::string& value)
{
    std::istringstream in(value);
    std::string vendor, product;
    if (!(in >> vendor >> product))
        return false;
    // Every entry of this driver with this vendor and product is removed, whatever its class.
    std::erase_if(m_ids, [&](const auto& entry) {
        return entry.first == driver && entry.second.vendor == Lower(vendor) && entry.second.product == Lower(product);
    });
    return true;
}

}  // namespace brivex::test
