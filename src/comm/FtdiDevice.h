#pragma once
// A small interface shaped like the FTDI D2XX calls the REZ 128 code needs:
// open by description, line settings, time-outs, read, write, close and the
// EEPROM strings. Every call answers with a D2XX-style status (0 = success)
// so the logger code above it reads like the calls it was designed around.
//
// Two implementations: FtdiLibftdiBackend (real devices through libftdi1)
// and the simulated REZ 128 in sim/rez128/. The program uses one of them
// process-wide (ProcessFtdiLibrary).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace comm {

// Status values in the D2XX numbering. Callers rely only on 0 = success;
// the others say what went wrong when someone reads a log.
using FtStatusValue = std::int32_t;
inline constexpr FtStatusValue kFtOk = 0;
inline constexpr FtStatusValue kFtInvalidHandle = 1;
inline constexpr FtStatusValue kFtDeviceNotFound = 2;
inline constexpr FtStatusValue kFtDeviceNotOpened = 3;
inline constexpr FtStatusValue kFtIoError = 4;
inline constexpr FtStatusValue kFtInsufficientResources = 5;
inline constexpr FtStatusValue kFtInvalidParameter = 6;
inline constexpr FtStatusValue kFtInvalidBaudRate = 7;
inline constexpr FtStatusValue kFtEepromReadFailed = 11;
inline constexpr FtStatusValue kFtOtherError = 18;
// Not a D2XX number: the device is there, but this user may not open it
// (no udev rule gives the user the USB device).
inline constexpr FtStatusValue kFtNoAccess = 0x100;

// A handle of an open device; 0 is never a valid handle.
using FtHandleValue = std::uint32_t;

// The three texts of the device's EEPROM, as bytes (the chip stores
// 8-bit text), without padding.
struct FtEepromStrings {
    std::string manufacturer;
    std::string description;
    std::string serialNumber;
};

// Tells Read that what has arrived so far is complete: returns the length of
// a complete unit at the start of `received`, or 0 while it is not complete.
// Bytes past that length stay queued for the next Read.
using FtReadComplete = std::function<std::size_t(std::string_view received)>;

// For implementations of Read: moves bytes from the front of `pending` to
// `out` until out holds maxBytes or `complete` finds a complete unit (then
// out is cut to it and the rest goes back to pending). True when the read
// is done.
bool TakeReadBytes(std::string& pending, std::string& out, std::size_t maxBytes, const FtReadComplete& complete);

class FtdiLibrary {
public:
    virtual ~FtdiLibrary() = default;

    // Whether the library can be used at all (it initialises); opens nothing.
    virtual bool IsUsable() = 0;

    // Opens the device whose USB product text equals description exactly;
    // an empty description opens the first device found. On success the
    // handle is non-zero.
    virtual FtStatusValue Open(std::string_view description, FtHandleValue& handle) = 0;
    virtual FtStatusValue Close(FtHandleValue handle) = 0;

    virtual FtStatusValue SetBaudRate(FtHandleValue handle, std::uint32_t baud) = 0;
    // Codes as D2XX numbers them: parity 0 none, 1 odd, 2 even, 3 mark,
    // 4 space; stop bits 0 = 1, 1 = 1.5, 2 = 2.
    virtual FtStatusValue SetDataCharacteristics(FtHandleValue handle, std::uint8_t dataBits,
                                                 std::uint8_t stopBits, std::uint8_t parity) = 0;
    virtual FtStatusValue SetFlowControl(FtHandleValue handle, std::uint16_t flow, std::uint8_t xon,
                                         std::uint8_t xoff) = 0;
    virtual FtStatusValue SetTimeouts(FtHandleValue handle, std::uint32_t readMs, std::uint32_t writeMs) = 0;

    // Reads up to maxBytes into `out` (replaced). Waits until maxBytes have
    // arrived or the read time-out has passed, and returns kFtOk with what
    // came (possibly nothing) in either case. With `complete` it also
    // returns as soon as that says a complete unit is in.
    // A status of kFtIoError means the device is lost (unplugged); the
    // handle is then of no further use but must still be closed.
    virtual FtStatusValue Read(FtHandleValue handle, std::string& out, std::size_t maxBytes,
                               const FtReadComplete& complete = {}) = 0;
    virtual FtStatusValue Write(FtHandleValue handle, std::string_view bytes, std::uint32_t& written) = 0;
    // Drops what the chip has received and not yet handed out.
    virtual FtStatusValue Purge(FtHandleValue handle) = 0;

    virtual FtStatusValue ReadEepromStrings(FtHandleValue handle, FtEepromStrings& strings) = 0;
};

// The library the program talks to: libftdi1 unless something else was
// installed (the simulated REZ 128 in demo mode, a test double).
FtdiLibrary& ProcessFtdiLibrary();
// Replaces the process-wide library; nullptr goes back to libftdi1. Call it
// before any REZ 128 operation runs, on the thread that runs them.
void SetProcessFtdiLibrary(std::shared_ptr<FtdiLibrary> library);

} // namespace comm
