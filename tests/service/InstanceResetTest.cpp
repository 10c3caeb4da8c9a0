/*
 * Tests the reset of the modem's device record in a scratch key store and the re-authorisation of
 * its USB device in a scratch sysfs tree. AddUsbDevice builds each device under sys/devices and
 * links it, with one interface, from sys/bus/usb/devices, the way sysfs does. Each test builds a
 * CInstanceReset from a CKeyStore and a CSysfs over the same directory. One test also passes a
 * writer that records each path and value instead of writing them, so the order of the writes can
 * be checked.
 */
#include "support/TempDir.h"

#include "service/CInstanceReset.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace brivex {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Instance keys are sub-keys of this vendor and product key, each named by a device serial.
constexpr const char* DeviceKey = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\USB\\Vid_9e3c&Pid_6502";

// A USB device in a sysfs-shaped tree.
void AddUsbDevice(const TempDir& dir, const std::string& port, const std::string& serial,
                  const std::string& vendor = "9e3c", const std::string& product = "6502")
{
    // The device sits under a PCI-shaped path, so a reset that reaches it through the bus link
    // writes to the resolved path, which is the one the rebind test expects.
    const std::string device = "sys/devices/pci0000:00/0000:00:14.0/usb1/" + port;
    dir.write(device + "/serial", serial + "\n");
    dir.write(device + "/idVendor", vendor + "\n");
    dir.write(device + "/idProduct", product + "\n");
    dir.write(device + "/authorized", "1\n");
    dir.write(device + "/" + port + ":1.2/bInterfaceNumber", "02\n");
    fs::create_directories(dir / "sys/bus/usb/devices");
    // The relative target climbs three levels from sys/bus/usb/devices to sys, so the link
    // resolves inside the scratch tree wherever it lives.
    fs::create_symlink("../../../devices/pci0000:00/0000:00:14.0/usb1/" + port, dir / "sys/bus/usb/devices" / port);
    fs::create_symlink("../../../devices/pci0000:00/0000:00:14.0/usb1/" + port + "/" + port + ":1.2",
                       dir / "sys/bus/usb/devices" / (port + ":1.2"));
}

TEST(InstanceReset, DeletesOnlyTheModemInstanceWithItsSubKeys)
{
    TempDir dir;
    const CKeyStore store(dir.str());
    const std::string instance = std::string(DeviceKey) + "\\055505200000";
    ASSERT_TRUE(store.WriteValue(instance, "Service", "USBSTOR"));
    ASSERT_TRUE(store.WriteValue(instance + "\\Device Parameters", "PortName", "COM3"));
    // Serial 055505200001 differs only in its last digit, so it must survive the reset.
    ASSERT_TRUE(store.WriteValue(std::string(DeviceKey) + "\\055505200001", "Service", "USBSTOR"));
    // This serial is the modem's serial with one more digit, so a prefix match would wrongly
    // delete it; it must survive.
    ASSERT_TRUE(store.WriteValue(std::string(DeviceKey) + "\\0555052000000", "Service", "USBSTOR"));
    // The same serial under Pid_6501 must survive as well, so deletion stays confined to the
    // Pid_6502 key.
    ASSERT_TRUE(store.WriteValue("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\USB\\Vid_9e3c&Pid_6501\\055505200000",
                                 "Service", "usbccgp"));

    CInstanceReset(store, CSysfs(dir.str() + "/sys"), false).Run();

    EXPECT_FALSE(store.KeyExists(instance));
    // The expected list is in byte order: the two names agree for eleven characters, and at the
    // twelfth '0' comes before '1'.
    EXPECT_EQ(store.SubKeys(DeviceKey), (std::vector<std::string>{"0555052000000", "055505200001"}));
    EXPECT_TRUE(store.KeyExists("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\USB\\Vid_9e3c&Pid_6501\\055505200000"));
}

TEST(InstanceReset, AbsentRecordIsNoError)
{
    TempDir dir;
    const CInstanceReset reset(CKeyStore(dir.str()), CSysfs(dir.str() + "/sys"), true);
    // With no record and no sysfs tree at all, DeleteRecord still reports success and Rebind
    // returns 0.
    EXPECT_TRUE(reset.DeleteRecord());
    EXPECT_EQ(reset.Rebind(), 0);
}

TEST(InstanceReset, RebindReauthorisesOnlyTheModemWithTheSerial)
{
    TempDir dir;
    // Vendor "9E3C" is upper-case yet this is the device expected to be rebound, so the vendor
    // comparison ignores case.
    AddUsbDevice(dir, "1-2", "055505200000", "9E3C");
    // 1-3 differs by serial, 1-4 by vendor and 1-5 by product; none of them may be written.
    AddUsbDevice(dir, "1-3", "123");
    AddUsbDevice(dir, "1-4", "055505200000", "1234");
    AddUsbDevice(dir, "1-5", "055505200000", "9e3c", "6501");
    std::vector<std::pair<std::string, std::string>> writes;
    const CInstanceReset reset(CKeyStore(dir.str()), CSysfs(dir.str() + "/sys"), true,
                               [&](const std::string& path, const std::string& value) {
                                   writes.emplace_back(fs::relative(path, dir.path()).string(), value);
                                   return true;
                               });
    reset.Run();
    const std::string authorized = "sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/authorized";
    // Exactly two writes, to the one matching device's resolved authorized file: first 0, then 1.
    EXPECT_EQ(writes, (std::vector<std::pair<std::string, std::string>>{{authorized, "0"}, {authorized, "1"}}));
}

}  // namespace
}  // namespace brivex
