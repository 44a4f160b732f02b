/*
 * Lays out a sysfs-shaped directory tree under a given root for made-up USB serial devices. For
 * each device it writes a USB device directory with vendor, product and text attribute files, a
 * port directory under an interface directory, and relative symlinks. These links tie the port to
 * a usb-serial driver directory, and the tty class entry and the tty's device link to the port.
 * Any filesystem exception stops the whole run and is reported as false with its text.
 */
#include "sim/rez500/Cp210xSysfsFixture.h"

#include <cstdio>
#include <fstream>

namespace rez500sim {

namespace fs = std::filesystem;

namespace {

void WriteAttribute(const fs::path& file, const std::string& value)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // Each attribute ends with a newline, the way sysfs attribute files read.
    out << value << '\n';
    if (!out)
        throw fs::filesystem_error("cannot write", file, std::make_error_code(std::errc::io_error));
}

void Link(const fs::path& target, const fs::path& link)
{
    fs::remove(link);
    // The existing link is removed first because creating a symlink fails when one exists. The
    // target is made relative to the link's directory, so the tree still resolves if the root is
    // moved.
    fs::create_directory_symlink(fs::relative(target, link.parent_path()), link);
}

std::string Hex4(std::uint16_t value)
{
    char text[8];
    // Four lowercase hex digits with leading zeros: 0x2a gives "002a".
    std::snprintf(text, sizeof text, "%04x", value);
    return text;
}

void WriteDevice(const fs::path& root, const UsbSerialFixture& device, int index)
{
    // Device index 0 becomes "1-1", with interface "1-1:1.0".
    const std::string usbName = "1-" + std::to_string(index + 1);
    const fs::path usb = root / "devices/pci0000:00/0000:00:14.0/usb1" / usbName;
    const fs::path port = usb / (usbName + ":1.0") / device.ttyName;
    const fs::path classDevice = port / "tty" / device.ttyName;
    const fs::path driver = root / "bus/usb-serial/drivers" / device.driver;
    fs::create_directories(classDevice);
    fs::create_directories(driver);
    fs::create_directories(root / "class/tty");
    WriteAttribute(usb / "idVendor", Hex4(device.vendorId));
    WriteAttribute(usb / "idProduct", Hex4(device.productId));
    WriteAttribute(usb / "product", device.product);
    WriteAttribute(usb / "manufacturer", device.manufacturer);
    // Without a serial, no serial file is written at all, rather than an empty one.
    if (device.serial)
        WriteAttribute(usb / "serial", *device.serial);
    Link(driver, port / "driver");
    Link(port, classDevice / "device");
    Link(classDevice, root / "class/tty" / device.ttyName);
}

} // namespace

bool WriteSysfsFixture(const fs::path& root, const std::vector<UsbSerialFixture>& devices, bool cp210xDriver,
                       std::string* error)
{
    try {
        fs::create_directories(root / "class/tty");
        if (cp210xDriver) {
            fs::create_directories(root / "bus/usb-serial/drivers/cp210x");
            fs::create_directories(root / "module/cp210x");
        }
        for (std::size_t i = 0; i < devices.size(); ++i)
            WriteDevice(root, devices[i], static_cast<int>(i));
        return true;
    } catch (const std::exception& e) {
        // The error text is optional; a null pointer just gets the false result.
        if (error)
            *error = e.what();
        return false;
    }
}

} // namespace rez500sim
