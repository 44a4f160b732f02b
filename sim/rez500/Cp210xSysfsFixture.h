#pragma once
// Writes a small fake /sys into a folder, laid out as Linux lays out USB
// serial adapters, so that discovery pointed at it (REZ_SYSFS_ROOT) finds
// the simulated logger:
//   class/tty/<tty> -> devices/.../usbN/N-1/N-1:1.0/<tty>/tty/<tty>
//   .../<tty>/tty/<tty>/device -> the port folder .../N-1:1.0/<tty>
//   .../N-1:1.0/<tty>/driver -> bus/usb-serial/drivers/<driver>
//   .../N-1/{idVendor,idProduct,product,manufacturer,serial}
//   bus/usb-serial/drivers/cp210x/ and module/cp210x/ (the driver is there)

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rez500sim {

struct UsbSerialFixture {
    std::string ttyName = "ttyUSB0";
    std::string driver = "cp210x";
    std::uint16_t vendorId = 0x10C4;   // Silicon Labs
    std::uint16_t productId = 0xEA60;  // the CP210x default
    std::string product = "ZA REZ500";
    std::string manufacturer = "ZA-Duravuri";
    std::optional<std::string> serial = "R5000123";  // nothing: no serial file
};

// false (with a reason in error) when the folder cannot be written.
bool WriteSysfsFixture(const std::filesystem::path& root, const std::vector<UsbSerialFixture>& devices,
                       bool cp210xDriver = true, std::string* error = nullptr);

} // namespace rez500sim
