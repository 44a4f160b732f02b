#pragma once
// The FTDI interface over libftdi1, for real REZ 128 loggers.
//
// A REZ 128 is an FTDI chip with vendor 0403 and product E0EC (older units:
// the generic 6001); libftdi only finds the products it is asked for, so
// both are searched, E0EC first. The device is picked by its USB product
// text. While a device is open, libftdi detaches the kernel's serial driver
// and re-attaches it at close, so a /dev/ttyUSB node of a generic FTDI
// adapter comes back afterwards.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "comm/FtdiDevice.h"
#include "platform/Seams.h"

namespace comm {

class FtdiLibftdiBackend final : public FtdiLibrary {
public:
    // Waits use the monotonic clock and the sleeper given (the system's
    // when none is given).
    FtdiLibftdiBackend();
    FtdiLibftdiBackend(const platform::Clock& clock, platform::Sleeper& sleeper);
    ~FtdiLibftdiBackend() override;
    FtdiLibftdiBackend(const FtdiLibftdiBackend&) = delete;
    FtdiLibftdiBackend& operator=(const FtdiLibftdiBackend&) = delete;

    static constexpr std::uint16_t kVendor = 0x0403;
    // The products searched, in this order.
    static constexpr std::uint16_t kProducts[] = {0xE0EC, 0x6001};

    // A device the search found, with its USB texts (empty when they could
    // not be read, e.g. for lack of access rights).
    struct Candidate {
        std::uint16_t product = 0;
        std::string manufacturer;
        std::string description;
        std::string serialNumber;
        // This user may not open the device; its product text then comes
        // from sysfs, which everyone may read (empty when that fails too).
        bool noAccess = false;
        std::string sysfsProduct;
    };
    // Every device of the searched products; opens none of them for use.
    // Also false/empty when the library cannot initialise.
    bool FindCandidates(std::vector<Candidate>& found);

    bool IsUsable() override;
    // kFtNoAccess when the only device of that description (or, when its
    // text cannot be read at all, a device of the REZ 128's own product
    // number) may not be opened by this user.
    FtStatusValue Open(std::string_view description, FtHandleValue& handle) override;
    FtStatusValue Close(FtHandleValue handle) override;
    FtStatusValue SetBaudRate(FtHandleValue handle, std::uint32_t baud) override;
    FtStatusValue SetDataCharacteristics(FtHandleValue handle, std::uint8_t dataBits, std::uint8_t stopBits,
                                         std::uint8_t parity) override;
    FtStatusValue SetFlowControl(FtHandleValue handle, std::uint16_t flow, std::uint8_t xon,
                                 std::uint8_t xoff) override;
    FtStatusValue SetTimeouts(FtHandleValue handle, std::uint32_t readMs, std::uint32_t writeMs) override;
    FtStatusValue Read(FtHandleValue handle, std::string& out, std::size_t maxBytes,
                       const FtReadComplete& complete = {}) override;
    FtStatusValue Write(FtHandleValue handle, std::string_view bytes, std::uint32_t& written) override;
    FtStatusValue Purge(FtHandleValue handle) override;
    // The texts the chip reports from its EEPROM as its USB strings: three
    // short requests instead of reading the whole EEPROM image, which
    // matters because the connection check asks every second.
    FtStatusValue ReadEepromStrings(FtHandleValue handle, FtEepromStrings& strings) override;
    // The same texts decoded from the EEPROM image itself (slow; used to
    // check on a real logger that both agree).
    FtStatusValue ReadEepromImageStrings(FtHandleValue handle, FtEepromStrings& strings);

private:
    struct OpenDevice;
    OpenDevice* Find(FtHandleValue handle);

    const platform::Clock& clock_;
    platform::Sleeper& sleeper_;
    std::mutex mutex_;
    FtHandleValue nextHandle_ = 1;
    std::map<FtHandleValue, std::unique_ptr<OpenDevice>> open_;
};

} // namespace comm
