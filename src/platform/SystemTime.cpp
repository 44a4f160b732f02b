/*
 * System-backed time seams: local wall-clock and monotonic time, waiting on a descriptor with
 * ppoll, and sleeping the calling thread, none of which needs an event loop.
 */
#include "platform/Seams.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <poll.h>
#include <thread>

namespace platform {

vb::OleDate SystemClock::Now() const
{
    const auto now = std::chrono::system_clock::now();
    // to_time_t keeps whole seconds, which localtime_r splits by the local zone, with tm_year
    // counted from 1900 and tm_mon from 0.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    return vb::DateSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)
         + vb::TimeSerial(local.tm_hour, local.tm_min, local.tm_sec);
}

MonoTime SystemClock::Monotonic() const
{
    return std::chrono::steady_clock::now();
}

bool WaitReadable(int fd, std::chrono::nanoseconds timeout)
{
    // A negative time-out is clamped to 0, so ppoll only looks; 1500 ms gives 1 s and 500000000
    // ns.
    const std::int64_t ns = std::max<std::int64_t>(timeout.count(), 0);
    const timespec wait{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    pollfd p{fd, POLLIN, 0};
    int ready = 0;
    // An interrupted wait (EINTR) is started again instead of being reported as no input.
    do {
        ready = ::ppoll(&p, 1, &wait, nullptr);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

bool Sleeper::SleepUntilReadable(int fd, Millis duration)
{
    return WaitReadable(fd, duration);
}

void ThreadSleeper::Sleep(Millis duration)
{
    if (duration.count() > 0)
        std::this_thread::sleep_for(duration);
}

} // namespace platform
