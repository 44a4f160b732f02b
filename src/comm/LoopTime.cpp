/*
 * Scales real elapsed time by a speed factor. Monotonic multiplies the steady-clock time since
 * construction by speed. Now adds that scaled span to the wall time taken at construction. The
 * sleeps divide their durations by speed.
 */
#include "comm/LoopTime.h"

#include <algorithm>
#include <thread>

namespace comm {

// A speed of zero or below falls back to 1.0, so the divisions by speed_ in the sleeps never see
// zero or a negative.
LoopTime::LoopTime(double speed)
    : speed_(speed > 0 ? speed : 1.0), realStart_(std::chrono::steady_clock::now()),
      wallStart_(platform::SystemClock().Now())
{
}

LoopTime::~LoopTime() = default;

platform::MonoTime LoopTime::Monotonic() const
{
    const std::chrono::duration<double> real = std::chrono::steady_clock::now() - realStart_;
    return platform::MonoTime{} + std::chrono::duration_cast<platform::MonoTime::duration>(real * speed_);
}

vb::OleDate LoopTime::Now() const
{
    const std::chrono::duration<double> elapsed = Monotonic() - platform::MonoTime{};
    // OleDate counts days, so scaled seconds are divided by 86400: for example, 43200 s adds 0.5.
    return wallStart_ + elapsed.count() / 86400.0;
}

void LoopTime::Sleep(platform::Millis duration)
{
    if (duration.count() > 0)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(duration.count() / speed_));
}

bool LoopTime::SleepUntilReadable(int fd, platform::Millis duration)
{
    return platform::WaitReadable(
        fd, std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double, std::milli>(
                std::max<double>(static_cast<double>(duration.count()), 0.0) / speed_)));
}

platform::TimeServices LoopTime::Services()
{
    return platform::TimeServices{this, this, nullptr};
}

} // namespace comm
