#pragma once

#include <string>
#include <vector>

namespace brivex::test {

// Stands in for the kernel behind the driver control files of a fake device
// tree (CFakeUsbTree): bind, unbind, new_id and remove_id of the USB drivers
// "option" and "usb-storage", and new_id of the usb-serial driver "option1",
// which gives "option" the same dynamic id. It moves the driver links as the
// kernel does and refuses what the kernel refuses: "option" takes only an
// interface one of its dynamic ids matches (vendor, product and, when given,
// the interface class), "usb-storage" only a class 08 interface. Writing to
// any other path fails, like a missing sysfs file.
class CFakeKernel {
public:
    explicit CFakeKernel(std::string sysfsRoot);

    // The writer veku is given in place of the sysfs write.
    bool Write(const std::string& path, const std::string& value);

    // The driver an interface ("1-2:1.3") is bound to, "" when none.
    std::string DriverOf(const std::string& interfaceName) const;
    // Every accepted bind and unbind, "bind option 1-2:1.0", in order.
    const std::vector<std::string>& Moves() const { return m_moves; }

private:
    struct SDynamicId {
        std::string vendor, product, cls;  // cls "" matches any class
    };

    bool Bind(const std::string& driver, const std::string& interfaceName);
    bool Unbind(const std::string& driver, const std::string& interfaceName);
    bool AddId(const std::string& driver, const std::string& value);
    bool RemoveId(const std::string& driver, const std::string& value);
    bool Accepts(const std::string& driver, const std::string& interfaceName) const;
    std::string InterfaceDirectory(const std::string& interfaceName) const;
    std::string DriverDirectory(const std::string& driver) const;

    std::string m_root;
    std::vector<std::pair<std::string, SDynamicId>> m_ids;  // per driver
    std::vector<std::string> m_moves;
};

}  // namespace brivex::test
