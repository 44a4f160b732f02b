#include "comm/FtdiChipRead.h"

#include <algorithm>
#include <array>

namespace comm {

using namespace std::chrono_literals;

FtStatusValue LibftdiFailure(int result)
{
    switch (result) {
    case kUsbErrorTimeout:
        return kFtOk;
    case kUsbErrorIo:
    case kUsbErrorNoDevice:
    case kFtdiDeviceUnavailable:
        return kFtIoError;
    default:
        return kFtOtherError;
    }
}

int UsbReadTimeoutMs(long long remainingMs, int latencyMs)
{
    return static_cast<int>(std::max<long long>(remainingMs, 2LL * std::max(latencyMs, 1)));
}

FtStatusValue ReadFromChip(FtdiChip& chip, const platform::Clock& clock, platform::Sleeper& sleeper,
                           std::string& pending, std::uint32_t readTimeoutMs, std::string& out, std::size_t maxBytes,
                           const FtReadComplete& complete)
{
    out.clear();
    const platform::MonoTime deadline = clock.Monotonic() + platform::Millis(readTimeoutMs);
    // One byte a call: ftdi_read_data then returns with the first USB
    // transfer that brings data (the rest waits in libftdi's own buffer and
    // comes out with the next calls at once) instead of asking on until an
    // empty packet, a latency period after the last byte.
    std::array<unsigned char, 1> chunk{};
    for (;;) {
        if (TakeReadBytes(pending, out, maxBytes, complete))
            return kFtOk;
        const auto remaining = std::chrono::duration_cast<platform::Millis>(deadline - clock.Monotonic());
        if (remaining <= 0ms)
            return kFtOk;
        const std::size_t want = std::min(chunk.size(), maxBytes - out.size());
        const platform::MonoTime asked = clock.Monotonic();
        const int got = chip.ReadData(chunk.data(), static_cast<int>(want),
                                      UsbReadTimeoutMs(remaining.count(), chip.LatencyMs()));
        if (got < 0) {
            if (const FtStatusValue status = LibftdiFailure(got); status != kFtOk)
                return status;
        } else if (got > 0) {
            pending.append(reinterpret_cast<const char*>(chunk.data()), static_cast<std::size_t>(got));
            continue;
        }
        // Nothing yet. An empty answer normally took the chip a latency
        // period; one that came at once is not asked again at once.
        if (clock.Monotonic() - asked < 1ms)
            sleeper.Sleep(1ms);
    }
}

} // namespace comm
