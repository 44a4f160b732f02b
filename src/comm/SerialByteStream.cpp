#include "comm/SerialByteStream.h"

#include <algorithm>

namespace comm {

namespace {

// How often a waiting read looks at the device's input queue.
constexpr platform::Millis kLookInterval{1};

} // namespace

SerialByteStream::SerialByteStream(SerialDevice& device, const platform::Clock& clock, platform::Sleeper& sleeper)
    : device_(device), clock_(clock), sleeper_(sleeper)
{
}

IoStatus SerialByteStream::Read(std::string& out, std::size_t max, platform::Millis timeout)
{
    const platform::MonoTime deadline = clock_.Monotonic() + timeout;
    for (;;) {
        const auto queued = device_.InputQueue();
        if (!queued)
            return device_.IsAlive() ? IoStatus::Error : IoStatus::Gone;
        if (*queued > 0 && max > 0) {
            const auto bytes = device_.ReadAvailable(std::min(*queued, max));
            if (!bytes)
                return device_.IsAlive() ? IoStatus::Error : IoStatus::Gone;
            out += *bytes;
            if (!bytes->empty())
                return IoStatus::Ok;
        }
        const auto left = deadline - clock_.Monotonic();
        if (left <= platform::MonoTime::duration::zero())
            return IoStatus::Timeout;
        sleeper_.Sleep(std::min(kLookInterval, std::chrono::ceil<platform::Millis>(left)));
    }
}

IoStatus SerialByteStream::Write(std::string_view bytes)
{
    if (device_.WriteAll(bytes))
        return IoStatus::Ok;
    return device_.IsAlive() ? IoStatus::Error : IoStatus::Gone;
}

IoStatus SerialByteStream::Purge()
{
    if (device_.DiscardInput())
        return IoStatus::Ok;
    return device_.IsAlive() ? IoStatus::Error : IoStatus::Gone;
}

void SerialByteStream::Sleep(platform::Millis duration)
{
    sleeper_.Sleep(duration);
}

bool SerialByteStream::Alive()
{
    return device_.IsAlive();
}

} // namespace comm
