#pragma once
// The CP210x USB serial adapters plugged in now: whether the driver is
// installed, how many devices it serves, and for each its port number, USB
// vendor and product ID, serial number, product name and manufacturer. The
// REZ 500 is the device whose product name contains "REZ500". Reads only;
// opens no port.
//
// The lists hold one entry more than there are devices (the last stays
// empty); DeviceCount is -1 when there is none. A member without a Device
// argument answers for the selected device (DeviceIndex).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "comm/Cp210xSysfs.h"

namespace comm {

class clsCP210xL {
public:
    // Reads the device list at once.
    explicit clsCP210xL(Cp210xSysfs source = Cp210xSysfs::FromEnvironment());

    // Reads the device list again.
    void Refresh();

    bool IsInstalled() const { return installed_; }
    std::int32_t DeviceCount() const { return deviceCount_; }
    std::int32_t DeviceIndex() const { return deviceCount_ >= 0 ? selected_ : -1; }
    void DeviceIndex(std::int32_t index) { selected_ = deviceCount_ >= 0 ? index : -1; }

    // 0 or an empty text when there is no such device.
    std::int16_t ComPort(std::optional<std::int32_t> Device = std::nullopt) const;
    std::int32_t VID(std::optional<std::int32_t> Device = std::nullopt) const;
    std::int32_t PID(std::optional<std::int32_t> Device = std::nullopt) const;
    std::string PSerial(std::optional<std::int32_t> Device = std::nullopt) const;
    std::string pName(std::optional<std::int32_t> Device = std::nullopt) const;
    std::string Manufacturer(std::optional<std::int32_t> Device = std::nullopt) const;

private:
    struct Entry {
        std::int32_t vid = 0;
        std::int32_t pid = 0;
        std::string serial;
        std::string name;
        std::int16_t port = 0;
        std::string manufacturer;
    };
    // The entry a member answers for, or nullptr.
    const Entry* Find(std::optional<std::int32_t> device) const;

    Cp210xSysfs source_;
    bool installed_ = false;
    std::int32_t deviceCount_ = -1;
    std::int32_t selected_ = 0;
    std::vector<Entry> entries_;
};

} // namespace comm
