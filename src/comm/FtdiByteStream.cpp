/*
 * Adapts FtdiLibrary calls on a borrowed handle to ByteStream results. Every library status passes
 * through Outcome, which records it for LastStatus. Outcome also latches gone_ once the device is
 * lost or closed. After that, Read, Write and Purge answer Gone without calling the library.
 */
#include "comm/FtdiByteStream.h"

#include <algorithm>

namespace comm {

FtdiByteStream::FtdiByteStream(FtdiLibrary& library, FtHandleValue handle, platform::Sleeper& sleeper,
                               std::uint32_t writeTimeoutMs)
    : library_(library), handle_(handle), sleeper_(sleeper), writeTimeoutMs_(writeTimeoutMs)
{
}

IoStatus FtdiByteStream::Outcome(FtStatusValue status)
{
    lastStatus_ = status;
    switch (status) {
    case kFtOk:
        return IoStatus::Ok;
    case kFtIoError:       // the chip is lost
    case kFtInvalidHandle: // or was closed under us
        // gone_ is never cleared, so the stream stays dead once it is set.
        gone_ = true;
        return IoStatus::Gone;
    default:
        return IoStatus::Error;
    }
}

IoStatus FtdiByteStream::Read(std::string& out, std::size_t max, platform::Millis timeout)
{
    if (gone_)
        return IoStatus::Gone;
    // A negative time-out is clamped to 0 before it reaches the library.
    const auto readMs = static_cast<std::uint32_t>(std::max<long long>(timeout.count(), 0));
    if (const IoStatus status = Outcome(library_.SetTimeouts(handle_, readMs, writeTimeoutMs_));
        status != IoStatus::Ok)
        return status;
    // Hand over whatever has come as soon as anything has.
    std::string bytes;
    const IoStatus status = Outcome(library_.Read(handle_, bytes, max,
                                                  [](std::string_view received) { return received.size(); }));
    if (status != IoStatus::Ok)
        return status;
    out += bytes;
    return bytes.empty() ? IoStatus::Timeout : IoStatus::Ok;
}

IoStatus FtdiByteStream::Write(std::string_view bytes)
{
    if (gone_)
        return IoStatus::Gone;
    std::uint32_t written = 0;
    const IoStatus status = Outcome(library_.Write(handle_, bytes, written));
    if (status != IoStatus::Ok)
        return status;
    // A short write reports Timeout, as the library does on a time-out.
    return written == bytes.size() ? IoStatus::Ok : IoStatus::Timeout;
}

IoStatus FtdiByteStream::Purge()
{
    return gone_ ? IoStatus::Gone : Outcome(library_.Purge(handle_));
}

void FtdiByteStream::Sleep(platform::Millis duration)
{
    sleeper_.Sleep(duration);
}

bool FtdiByteStream::Alive()
{
    return !gone_;
}

} // namespace comm
