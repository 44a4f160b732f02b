#include "platform/Seams.h"

#include <ctime>
#include <thread>

namespace platform {

vb::OleDate SystemClock::Now() const
{
    const auto now = std::chrono::system_clock::now();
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

void ThreadSleeper::Sleep(Millis duration)
{
    if (duration.count() > 0)
        std::this_thread::sleep_for(duration);
}

} // namespace platform
