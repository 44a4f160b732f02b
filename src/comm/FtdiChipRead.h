#pragma once
// Reading an FTDI chip the way the driver the logger code was written for
// reads it: wait until the bytes asked for are in, or a complete unit is,
// or the read time-out has passed.
//
// The chip hands its received bytes to the host in USB packets: at once
// when a packet is full, otherwise when its latency timer runs out (16 ms
// unless set otherwise), and then also with nothing in it. libftdi's
// ftdi_read_data asks for packets until a short one comes. When its USB
// time-out runs out first it returns -7 and the bytes of that call are
// gone. So the USB time-out is kept at twice the latency period or more,
// however little is left of the read time-out: a live chip always answers
// within it. A -7 that happens all the same means "nothing yet", never
// "unplugged"; only the errors of a lost device do.

#include <cstdint>
#include <string>

#include "comm/FtdiDevice.h"
#include "platform/Seams.h"

namespace comm {

// libftdi's answers that matter here (libusb's numbers, and libftdi's own
// for a context without a device).
inline constexpr int kUsbErrorIo = -1;
inline constexpr int kUsbErrorNoDevice = -4;
inline constexpr int kUsbErrorTimeout = -7;
inline constexpr int kFtdiDeviceUnavailable = -666;

// The latency the driver sets on the chip when it opens it: the tail of a
// reply waits at most this long in the chip. The chip's own default (16 ms)
// would add up to 16 ms to every command of a download.
inline constexpr int kChipLatencyMs = 2;

// One open chip, seen as libftdi sees it.
class FtdiChip {
public:
    virtual ~FtdiChip() = default;
    // ftdi_read_data with this USB read time-out: bytes read (0 when the
    // chip had none), or a negative libftdi/libusb error.
    virtual int ReadData(unsigned char* buffer, int size, int usbTimeoutMs) = 0;
    // The chip's latency period in milliseconds.
    virtual int LatencyMs() const = 0;
};

// The status a failed ftdi_read_data or ftdi_write_data stands for:
// kFtIoError when the device is lost, kFtOk for a USB time-out (nothing
// moved yet), kFtOtherError otherwise.
FtStatusValue LibftdiFailure(int result);

// The USB read time-out for a read with `remainingMs` left.
int UsbReadTimeoutMs(long long remainingMs, int latencyMs);

// Reads as FtdiLibrary::Read describes: `pending` holds bytes read from the
// chip but not yet handed out (kept between calls).
FtStatusValue ReadFromChip(FtdiChip& chip, const platform::Clock& clock, platform::Sleeper& sleeper,
                           std::string& pending, std::uint32_t readTimeoutMs, std::string& out, std::size_t maxBytes,
                           const FtReadComplete& complete);

} // namespace comm
