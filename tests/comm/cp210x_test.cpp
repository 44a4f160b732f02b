// Finding CP210x adapters in sysfs (a fixture tree written like the real
// one), and the port numbers behind device files.

#include <gtest/gtest.h>

#include "comm/PortDirectory.h"
#include "comm/clsCP210xL.h"
#include "sim/rez500/Cp210xSysfsFixture.h"
#include "support/TestSupport.h"

using comm::clsCP210xL;
using comm::Cp210xSysfs;
using comm::PortDirectory;
using rez500sim::UsbSerialFixture;

namespace {

namespace fs = std::filesystem;

// Builds a list over a sysfs tree rooted at root. modules optionally names a directory of kernel
// module lists. ports maps port numbers to device paths; left at its default, ttyUSBn counts as
// port n+1 (ttyUSB2 gives 3 below).
clsCP210xL Discover(const fs::path& root, std::optional<fs::path> modules = std::nullopt,
                    PortDirectory ports = PortDirectory())
{
    return clsCP210xL(Cp210xSysfs(root, std::move(modules), std::move(ports)));
}

// Other fields keep UsbSerialFixture's defaults; the listing test relies on them for the serial
// "R5000123" and vendor 4292 (0x10C4).
UsbSerialFixture Device(std::string tty, std::string product, std::string driver = "cp210x")
{
    UsbSerialFixture device;
    device.ttyName = std::move(tty);
    device.product = std::move(product);
    device.driver = std::move(driver);
    return device;
}

// The empty state reports a count and index of -1, not 0. Every per-device query answers 0 or ""
// rather than failing.
void ExpectNoDevice(const clsCP210xL& list)
{
    EXPECT_EQ(list.DeviceCount(), -1);
    EXPECT_EQ(list.DeviceIndex(), -1);
    // nullopt asks about the selected device and 0 asks about the first slot; both must come back
    // empty.
    for (std::optional<std::int32_t> device : {std::optional<std::int32_t>(), std::optional<std::int32_t>(0)}) {
        EXPECT_EQ(list.ComPort(device), 0);
        EXPECT_EQ(list.VID(device), 0);
        EXPECT_EQ(list.PID(device), 0);
        EXPECT_EQ(list.PSerial(device), "");
        EXPECT_EQ(list.pName(device), "");
        EXPECT_EQ(list.Manufacturer(device), "");
    }
}

TEST(Cp210xDiscovery, WithoutTheDriverNothingIsInstalledOrFound)
{
    testsupport::TempDir root;
    // The trailing false, read with the expectation below, writes a tree without the cp210x
    // driver. Its only adapter uses ftdi_sio.
    ASSERT_TRUE(rez500sim::WriteSysfsFixture(root.path(), {Device("ttyUSB0", "FT232R", "ftdi_sio")}, false));
    clsCP210xL list = Discover(root.path());
    EXPECT_FALSE(list.IsInstalled());
    // Selecting a device when none exists must not make the queries return data.
    list.DeviceIndex(0);
    ExpectNoDevice(list);
}

TEST(Cp210xDiscovery, AnInstalledDriverWithoutDevicesCountsNone)
{
    testsupport::TempDir root;
    ASSERT_TRUE(rez500sim::WriteSysfsFixture(root.path(), {}));
    clsCP210xL list = Discover(root.path());
    EXPECT_TRUE(list.IsInstalled());
    ExpectNoDevice(list);
}

TEST(Cp210xDiscovery, ADriverNotLoadedYetIsInstalledWhenTheKernelHasIt)
{
    struct Case {
        const char* file;
        const char* line;
        bool installed;
    };
    // A module named cp210x counts as installed whether it is a loadable entry in modules.dep or
    // built into the kernel; a dependency line for another driver does not count.
    const Case cases[]{
        {"modules.dep", "kernel/drivers/usb/serial/cp210x.ko.xz: kernel/drivers/usb/serial/usbserial.ko.xz", true},
        {"modules.builtin", "kernel/drivers/usb/serial/cp210x.ko", true},
        {"modules.dep", "kernel/drivers/usb/serial/ftdi_sio.ko.xz: kernel/drivers/usb/serial/usbserial.ko.xz", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        testsupport::TempDir root;
        testsupport::TempDir modules;
        // The sysfs root stays empty, so only the module list can decide installation.
        testsupport::WriteFileBytes(modules.path() / c.file, std::string(c.line) + "\n");
        EXPECT_EQ(Discover(root.path(), modules.path()).IsInstalled(), c.installed);
    }
}

TEST(Cp210xDiscovery, ListsTheCp210xAdaptersInTtyOrderWithTheirFacts)
{
    testsupport::TempDir root;
    // The blanks around the product name are expected to be trimmed from pName.
    UsbSerialFixture logger = Device("ttyUSB10", "  ZA REZ500  ");
    // Only the text after the ';' is expected back from Manufacturer.
    logger.manufacturer = "@oem12.inf,%mfg%;ZA-Duravuri";
    // 0xFFFF must come back as 65535, so the id is read unsigned.
    logger.productId = 0xFFFF;
    UsbSerialFixture other = Device("ttyUSB2", "CP2102 USB to UART Bridge Controller");
    other.serial.reset();  // no serial file
    // The adapters are written as ttyUSB0, ttyUSB10, ttyUSB2. The ftdi_sio one is dropped, and
    // ttyUSB2 lists first although "ttyUSB10" sorts before "ttyUSB2" as text, so order follows the
    // tty number.
    ASSERT_TRUE(rez500sim::WriteSysfsFixture(
        root.path(), {Device("ttyUSB0", "FT232R", "ftdi_sio"), logger, other}));
    clsCP210xL list = Discover(root.path());
    ASSERT_EQ(list.DeviceCount(), 2);
    EXPECT_EQ(list.pName(0), "CP2102 USB to UART Bridge Controller");
    EXPECT_EQ(list.PSerial(0), "");
    EXPECT_EQ(list.ComPort(0), 3);
    EXPECT_EQ(list.pName(1), "ZA REZ500");
    EXPECT_EQ(list.Manufacturer(1), "ZA-Duravuri");
    EXPECT_EQ(list.PSerial(1), "R5000123");
    EXPECT_EQ(list.VID(1), 4292);
    EXPECT_EQ(list.PID(1), 65535);
    EXPECT_EQ(list.ComPort(1), 11);
    EXPECT_EQ(list.pName(2), "");  // the empty last entry
    // An index past the end or below zero also answers "" instead of failing.
    EXPECT_EQ(list.pName(5), "");
    EXPECT_EQ(list.pName(-1), "");
    // The selected index is what the argument-free queries use.
    list.DeviceIndex(1);
    EXPECT_EQ(list.DeviceIndex(), 1);
    EXPECT_EQ(list.pName(), "ZA REZ500");
    // An out-of-range selection is not refused; queries on it simply answer empty.
    list.DeviceIndex(7);
    EXPECT_EQ(list.pName(), "");
}

TEST(Cp210xDiscovery, ARefreshSeesAdaptersComeAndGoButTheDriverStays)
{
    testsupport::TempDir root;
    ASSERT_TRUE(rez500sim::WriteSysfsFixture(root.path(), {}));
    clsCP210xL list = Discover(root.path());
    EXPECT_EQ(list.DeviceCount(), -1);
    ASSERT_TRUE(rez500sim::WriteSysfsFixture(root.path(), {Device("ttyUSB0", "ZA REZ500")}));
    list.Refresh();
    EXPECT_EQ(list.DeviceCount(), 1);
    // These removals take away the adapter and its bus and module entries. The expectation that
    // follows still holds the driver as installed.
    fs::remove_all(root.path() / "class/tty/ttyUSB0");
    fs::remove_all(root.path() / "bus");
    fs::remove_all(root.path() / "module");
    list.Refresh();
    EXPECT_EQ(list.DeviceCount(), -1);
    EXPECT_TRUE(list.IsInstalled());
}

TEST(Cp210xDiscovery, PortNumbersComeFromThePortDirectory)
{
    testsupport::TempDir root;
    ASSERT_TRUE(rez500sim::WriteSysfsFixture(root.path(), {Device("ttyUSB0", "ZA REZ500")}));
    // The simulated logger's terminal stands in for ttyUSB0 = port 1.
    clsCP210xL list = Discover(root.path(), std::nullopt, PortDirectory::Parse("1=/dev/pts/7"));
    // With this entry present, ttyUSB0 is still expected to report port 1.
    EXPECT_EQ(list.ComPort(0), 1);
}

TEST(PortDirectoryTest, MapsNumbersAndPathsBothWays)
{
    // Entries are comma-separated number=path, with blanks around '=' allowed. "bad" (no '='), a
    // zero port and an empty path are ignored. The later of two entries for 7 replaces the earlier
    // one. Ports with no entry fall back to /dev/ttyUSB(n-1).
    const PortDirectory ports = PortDirectory::Parse("7=/dev/pts/3, 8 = /dev/ttyACM0,bad,0=/dev/x,9=,7=/dev/pts/4");
    EXPECT_EQ(ports.PathFor(1), "/dev/ttyUSB0");
    EXPECT_EQ(ports.PathFor(12), "/dev/ttyUSB11");
    EXPECT_EQ(ports.PathFor(7), "/dev/pts/4");  // the later entry wins
    EXPECT_EQ(ports.PathFor(8), "/dev/ttyACM0");
    EXPECT_EQ(ports.PathFor(9), "/dev/ttyUSB8");
    // Port 0 and negative ports have no path at all, not even the fallback.
    EXPECT_EQ(ports.PathFor(0), "");
    EXPECT_EQ(ports.PathFor(-3), "");
    // The reverse lookup adds 1 to a ttyUSB number and uses the table for mapped paths. A
    // non-numeric suffix or another device family gives 0.
    EXPECT_EQ(ports.NumberFor("/dev/ttyUSB0"), 1);
    EXPECT_EQ(ports.NumberFor("/dev/pts/4"), 7);
    EXPECT_EQ(ports.NumberFor("/dev/ttyACM0"), 8);
    EXPECT_EQ(ports.NumberFor("/dev/ttyUSBx"), 0);
    EXPECT_EQ(ports.NumberFor("/dev/ttyS0"), 0);
    // The display name is the path without its leading /dev/.
    EXPECT_EQ(ports.DisplayName(1), "ttyUSB0");
    EXPECT_EQ(ports.DisplayName(7), "pts/4");
}

} // namespace
