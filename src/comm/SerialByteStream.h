#pragma once
// A serial port as a byte stream: reads wait for the first byte on the
// device, in steps of a millisecond of the given clock, so a reply is taken
// the moment it arrives and sped-up test clocks keep their proportions.

#include "comm/ByteStream.h"
#include "comm/SerialBackend.h"

namespace comm {

class SerialByteStream final : public ByteStream {
public:
    // The device, clock and sleeper must outlive the stream.
    SerialByteStream(SerialDevice& device, const platform::Clock& clock, platform::Sleeper& sleeper);

    IoStatus Read(std::string& out, std::size_t max, platform::Millis timeout) override;
    IoStatus Write(std::string_view bytes) override;
    IoStatus Purge() override;
    void Sleep(platform::Millis duration) override;
    bool Alive() override;

private:
    SerialDevice& device_;
    const platform::Clock& clock_;
    platform::Sleeper& sleeper_;
};

} // namespace comm
