#pragma once
// CP210x USB serial adapters as Linux shows them in sysfs.
//
// A tty whose device is bound to the kernel driver "cp210x" is one of them;
// its USB device (the nearest folder above with an idVendor file) gives the
// vendor and product IDs, the serial number, the product name and the
// manufacturer. The folder that stands for /sys can be moved with
// REZ_SYSFS_ROOT (tests, simulation); the moved folder then stands for the
// whole machine.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "comm/PortDirectory.h"

namespace comm {

struct Cp210xDevice {
    std::string ttyName;  // "ttyUSB0"
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string serial;  // empty when the device reports none
    std::string product;
    std::string manufacturer;
    int port = 0;  // the port number of the tty; 0 when none maps to it
};

class Cp210xSysfs {
public:
    // modulesDir: the kernel's module folder (/lib/modules/<release>), or
    // nothing when only the sysfs folder is to be asked.
    Cp210xSysfs(std::filesystem::path sysfsRoot, std::optional<std::filesystem::path> modulesDir,
                PortDirectory ports);
    // /sys and the running kernel's modules, or REZ_SYSFS_ROOT alone; the
    // port numbers of REZ_COM_PORTS.
    static Cp210xSysfs FromEnvironment();

    // The driver is there to serve a device when one is plugged in: bound
    // or loaded now, built into the kernel, or installed as a module.
    bool DriverAvailable() const;
    // The adapters plugged in now, in the order of their tty numbers.
    std::vector<Cp210xDevice> Devices() const;

private:
    std::optional<Cp210xDevice> ReadDevice(const std::filesystem::path& ttyEntry) const;
    bool ModuleListed(const std::string& listFile) const;

    std::filesystem::path root_;
    std::optional<std::filesystem::path> modulesDir_;
    PortDirectory ports_;
};

} // namespace comm
