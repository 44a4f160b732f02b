#pragma once
// A serial port as a byte stream: a read blocks until the first byte is on
// the device (in poll() on its descriptor, for the sleeper's time, so
// sped-up test clocks keep their proportions), and takes a reply the moment
// it arrives without waking for nothing in between.

#include "comm/ByteStream.h"
#include "comm/SerialBackend.h"

namespace comm {

class SerialByteStream final : public ByteStream {
public:
    // The device, clock and sleeper must outlive the stream. wakeAt: how
    // many bytes a waiting read wants before it wakes (when the caller
    // knows the size of what it waits for); it still returns with fewer
    // once its time is up.
    SerialByteStream(SerialDevice& device, const platform::Clock& clock, platform::Sleeper& sleeper,
                     std::size_t wakeAt = 1);

    IoStatus Read(std::string& out, std::size_t max, platform::Millis timeout) override;
    IoStatus Write(std::string_view bytes) override;
    IoStatus Purge() override;
    void Sleep(platform::Millis duration) override;
    bool Alive() override;

private:
    SerialDevice& device_;
    const platform::Clock& clock_;
    platform::Sleeper& sleeper_;
    std::size_t wakeAt_;
};

} // namespace comm
