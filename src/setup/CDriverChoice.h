#pragma once

#include "platform/CKeyStore.h"
#include "platform/CSysfs.h"

#include <functional>
#include <string>
#include <vector>

namespace brivex {

// The per-instance driver choice of the modem's USB device ("-R", "-T").
// Each instance of the device key gets the value "Service"; the instances are
// the sub keys already in the store plus every present 9e3c:6502 device (named
// by its serial, or by its sysfs name when it has none), so a device that is
// plugged in always has its record. As root the choice is also applied to the
// kernel at once, and every failure is ignored:
//   "usbccgp"  the vendor-specific interfaces (class ff) go to the serial
//              driver "option": a dynamic id "9e3c 6502 ff" through the
//              usb-serial bus (which also binds interfaces that appear
//              later), then unbind and bind for any still elsewhere; an
//              interface of another class keeps its driver;
//   "USBSTOR"  every interface goes to "usb-storage" (a dynamic id, unbind,
//              bind); the kernel leaves those it cannot drive unbound.
class CDriverChoice {
public:
    using Writer = std::function<bool(const std::string& path, const std::string& value)>;

    static constexpr const char* DeviceKey = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\USB\\Vid_9e3c&Pid_6502";
    static constexpr const char* Composite = "usbccgp";
    static constexpr const char* MassStorage = "USBSTOR";

    CDriverChoice(CKeyStore store, CSysfs sysfs, bool applyToKernel, Writer writer = CSysfs::WriteAttribute);

    void Set(const std::string& service) const;

    // Canonical sysfs directories of the present 9e3c:6502 USB devices.
    std::vector<std::string> PresentDevices() const;
    static std::string InstanceName(const std::string& devicePath);

private:
    void BindSerialInterfaces(const std::vector<std::string>& devices) const;
    void BindMassStorage(const std::vector<std::string>& devices) const;
    // Moves one interface to the driver directory unless it is already there.
    void MoveInterface(const std::string& interfacePath, const std::string& driverDirectory) const;

    CKeyStore m_store;
    CSysfs m_sysfs;
    bool m_applyToKernel;
    Writer m_write;
};

}  // namespace brivex
