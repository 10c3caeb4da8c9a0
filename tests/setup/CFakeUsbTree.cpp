/*
 * Builds and tears down a fake sysfs tree of USB modems for the setup tests. Add writes a device's
 * attribute files under a PCI-shaped devices path and links the device and each of its interfaces
 * from bus/usb/devices. For bound interfaces it adds the driver links, and each interface bound to
 * option also gets a ttyUSB node linked to the usb-serial driver option1. Links made outside the
 * device directory are recorded per port in m_links, so Remove can delete them before removing the
 * device directory.
 */
#include "CFakeUsbTree.h"

#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace brivex::test {

CFakeUsbTree::CFakeUsbTree()
{
    // The driver directories exist from the start, so links into them can be made before any
    // device is added.
    fs::create_directories(Root() + "/bus/usb/devices");
    fs::create_directories(Root() + "/bus/usb/drivers/option");
    fs::create_directories(Root() + "/bus/usb/drivers/usb-storage");
    fs::create_directories(Root() + "/bus/usb-serial/drivers/option1");
}

std::string CFakeUsbTree::DevicePath(const std::string& port) const
{
    return Root() + "/devices/pci0000:00/0000:00:14.0/usb1/" + port;
}

std::string CFakeUsbTree::InterfacePath(const std::string& port, int number) const
{
    // Port "1-2" and number 3 give .../usb1/1-2/1-2:1.3.
    return DevicePath(port) + "/" + port + ":1." + std::to_string(number);
}

void CFakeUsbTree::WriteFile(const std::string& path, const std::string& content) const
{
    fs::create_directories(fs::path(path).parent_path());
    // trunc replaces earlier content, so a second write sets a new attribute value.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

void CFakeUsbTree::Link(const std::string& link, const std::string& target) const
{
    fs::create_directories(fs::path(link).parent_path());
    // Targets are stored relative, as in sysfs: root/bus/usb/devices/1-2 points to
    // ../../../devices/pci0000:00/0000:00:14.0/usb1/1-2.
    fs::create_symlink(fs::relative(target, fs::path(link).parent_path()), link);
}

void CFakeUsbTree::Add(const SFakeDevice& device)
{
    const std::string dev = DevicePath(device.port);
    WriteFile(dev + "/idVendor", device.vendor + "\n");
    WriteFile(dev + "/idProduct", device.product + "\n");
    WriteFile(dev + "/bcdDevice", device.bcdDevice + "\n");
    WriteFile(dev + "/serial", device.serial + "\n");
    WriteFile(dev + "/product", "CORVANA CDMA 1x EV-DO USB Modem\n");
    WriteFile(dev + "/authorized", "1\n");
    // Creates the port's list on first use.
    auto& links = m_links[device.port];
    const std::string devLink = Root() + "/bus/usb/devices/" + device.port;
    Link(devLink, dev);
    links.push_back(devLink);

    // tty numbers start at firstTty and advance only for option-bound interfaces: with firstTty 0
    // and option on interfaces 0 and 2, these get ttyUSB0 and ttyUSB1.
    int tty = device.firstTty;
    for (std::size_t i = 0; i < device.interfaces.size(); ++i) {
        const SFakeInterface& itf = device.interfaces[i];
        const std::string name = device.port + ":1." + std::to_string(i);
        const std::string path = InterfacePath(device.port, static_cast<int>(i));
        // Interface i gets the number "0" followed by i, e.g. 02 for i = 2.
        WriteFile(path + "/bInterfaceNumber", "0" + std::to_string(i) + "\n");
        WriteFile(path + "/bInterfaceClass", itf.cls + "\n");
        WriteFile(path + "/bInterfaceSubClass", itf.subClass + "\n");
        WriteFile(path + "/bInterfaceProtocol", itf.protocol + "\n");
        if (itf.authorized)
            WriteFile(path + "/authorized", *itf.authorized + "\n");
        if (itf.runtimeError)
            WriteFile(path + "/power/runtime_status", "error\n");
        const std::string ifLink = Root() + "/bus/usb/devices/" + name;
        Link(ifLink, path);
        links.push_back(ifLink);
        if (!itf.bound)
            continue;
        // The interface's driver link and the driver's link back are created together, as
        // CFakeKernel::Bind does.
        Link(path + "/driver", Root() + "/bus/usb/drivers/" + itf.driver);
        const std::string drvLink = Root() + "/bus/usb/drivers/" + itf.driver + "/" + name;
        Link(drvLink, path);
        links.push_back(drvLink);
        if (itf.driver != "option")
            continue;
        const std::string ttyName = "ttyUSB" + std::to_string(tty++);
        fs::create_directories(path + "/" + ttyName);
        Link(path + "/" + ttyName + "/driver", Root() + "/bus/usb-serial/drivers/option1");
        const std::string ttyLink = Root() + "/bus/usb-serial/drivers/option1/" + ttyName;
        Link(ttyLink, path + "/" + ttyName);
        links.push_back(ttyLink);
    }
}

void CFakeUsbTree::Remove(const std::string& port)
{
    // Only links outside the device directory are removed here; the driver links inside it go with
    // remove_all.
    for (const auto& link : m_links[port])
        fs::remove(link);
    m_links.erase(port);
    fs::remove_all(DevicePath(port));
}

// Polls every 20 ms and checks the condition before the deadline, so a condition that already
// holds passes even with a zero timeout.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace brivex::test
