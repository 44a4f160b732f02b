/*
 * Implements a timed read over a SerialDevice. It looks at the input queue, reads what is there,
 * and otherwise waits through AwaitInput until a deadline taken from the clock. Write, Purge and
 * Alive pass straight to the device. Each failure becomes Error or Gone depending on whether the
 * device still reports itself alive.
 */
#include "comm/SerialByteStream.h"

#include <algorithm>

namespace comm {

namespace {

// How often a waiting read looks at a device it cannot block on.
constexpr platform::Millis kLookInterval{1};

} // namespace

bool SerialDevice::AwaitInput(platform::Sleeper& sleeper, platform::Millis timeout, std::size_t /*wakeAt*/)
{
    // This default ignores wakeAt and returns false, so the reader's hang-up check after a wake-up
    // is not reached from it. A timeout under a millisecond sleeps only that long.
    sleeper.Sleep(std::min(kLookInterval, timeout));
    return false;
}

SerialByteStream::SerialByteStream(SerialDevice& device, const platform::Clock& clock, platform::Sleeper& sleeper,
                                   std::size_t wakeAt)
    : device_(device), clock_(clock), sleeper_(sleeper), wakeAt_(std::max<std::size_t>(wakeAt, 1))
{
}

IoStatus SerialByteStream::Read(std::string& out, std::size_t max, platform::Millis timeout)
{
    const platform::MonoTime deadline = clock_.Monotonic() + timeout;
    bool woke = false;
    for (;;) {
        const auto queued = device_.InputQueue();
        if (!queued)
            return device_.IsAlive() ? IoStatus::Error : IoStatus::Gone;
        if (*queued > 0 && max > 0) {
            const auto bytes = device_.ReadAvailable(std::min(*queued, max));
            if (!bytes)
                return device_.IsAlive() ? IoStatus::Error : IoStatus::Gone;
            out += *bytes;
            // An empty read (the termios device gives one on EAGAIN or EINTR) is not a result, and
            // the loop waits again.
            if (!bytes->empty())
                return IoStatus::Ok;
        }
        // Woken with nothing to read: the line hung up (a logger pulled out).
        if (woke && !device_.IsAlive())
            return IoStatus::Gone;
        const auto left = deadline - clock_.Monotonic();
        if (left <= platform::MonoTime::duration::zero())
            return IoStatus::Timeout;
        // The remaining time is rounded up to whole milliseconds. For example, 0.3 ms left waits 1
        // ms rather than 0.
        woke = device_.AwaitInput(sleeper_, std::chrono::ceil<platform::Millis>(left), wakeAt_);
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
