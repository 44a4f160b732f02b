#pragma once
// Facts about the FTDI driver the REZ 128 needs: whether it is installed,
// and its provider, description, version and date.
//
// On Linux the REZ 128 is served by libftdi1 over libusb, so "installed"
// means the library initialises, whether or not a logger is plugged in (a
// logger plugged in later must still be found). The device that the facts
// describe is chosen from the FTDI devices on the bus by an ID list, in its
// order: an attached REZ 128 first, then the others. There is no driver date
// (DrvDate is 0; show it as empty, never as a date).
//
// Each query scans anew, so a device plugged in meanwhile is seen.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Dates.h"

namespace DRV {

// One FTDI device as its USB descriptors show it.
struct FtdiUsbDevice {
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::string serialNumber;  // empty when it could not be read
    std::string description;   // the USB product text; empty when unreadable
    bool attached = true;
};

struct FtdiLibraryFacts {
    bool initialises = false;
    std::string provider;
    std::string version;
};

// Where the facts come from: the USB bus and libftdi1 in the program, a
// fixture in tests, the simulated REZ 128 in demo mode.
class FtdiDriverSource {
public:
    virtual ~FtdiDriverSource() = default;
    virtual FtdiLibraryFacts Library() = 0;
    // The FTDI devices (vendor 0403) in bus order.
    virtual std::vector<FtdiUsbDevice> Devices() = 0;
};

// The facts of one scan; before a match: not found, texts empty, date 0.
struct DrvInfo {
    bool found = false;
    bool linked = false;  // the chosen device is attached
    std::string ProviderName;
    std::string DriverDesc;
    std::string DriverVersion;
    vb::OleDate DriverDate = 0;
};

// Matched, without regard to case, as parts of a device's instance id.
inline constexpr std::array<std::string_view, 3> kIdList = {"VID_0403&PID_E0EC", "35f564d4", "VID_0403&PID_6001"};

// "USB\VID_0403&PID_E0EC\" + serial, the id the ID list is matched against.
std::string DrvInstanceId(const FtdiUsbDevice& device);
DrvInfo DrvScan(FtdiDriverSource& source);

// All the facts of one scan of the installed source. The scan opens FTDI
// devices to read their texts, so it can take as long as a slow device: keep
// it off the window thread.
DrvInfo DrvFacts();

bool DrvInstalled();
std::string DrvProvider();
std::string DrvDesc();
std::string DrvVersion();
vb::OleDate DrvDate();

// The source the five queries scan; nullptr goes back to the USB bus.
void SetDriverSource(std::shared_ptr<FtdiDriverSource> source);
// The USB bus through libusb, with the facts of libftdi1.
std::shared_ptr<FtdiDriverSource> MakeUsbDriverSource();

} // namespace DRV
