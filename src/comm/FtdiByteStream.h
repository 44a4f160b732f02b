#pragma once
// An open FTDI device as a byte stream, so the REZ 128's conversation is
// written against the same stream as every other logger protocol. The
// stream borrows the handle: whoever opened the device closes it.

#include <cstdint>

#include "comm/ByteStream.h"
#include "comm/FtdiDevice.h"

namespace comm {

class FtdiByteStream final : public ByteStream {
public:
    // `library` and `sleeper` must outlive the stream; writes may take up
    // to writeTimeoutMs.
    FtdiByteStream(FtdiLibrary& library, FtHandleValue handle, platform::Sleeper& sleeper,
                   std::uint32_t writeTimeoutMs = 100);

    IoStatus Read(std::string& out, std::size_t max, platform::Millis timeout) override;
    IoStatus Write(std::string_view bytes) override;
    IoStatus Purge() override;
    void Sleep(platform::Millis duration) override;
    // False once a call found the device lost.
    bool Alive() override;

    // The status of the last FTDI call (0 = success), for a log line.
    FtStatusValue LastStatus() const { return lastStatus_; }

private:
    IoStatus Outcome(FtStatusValue status);

    FtdiLibrary& library_;
    FtHandleValue handle_;
    platform::Sleeper& sleeper_;
    std::uint32_t writeTimeoutMs_;
    FtStatusValue lastStatus_ = kFtOk;
    bool gone_ = false;
};

} // namespace comm
