#pragma once
// Time services for a thread that has no Qt event loop: the rez-sim tool,
// the tests that talk to a simulator over a pseudo-terminal, benchmarks.
// The clock is the system's and sleeps really sleep; there are no periodic
// timers (nothing would fire them without an event loop).
//
// Time can run faster than real time (speed > 1): every sleep is shorter by
// that factor and the clock runs faster by it, so waits, time-outs and a
// simulator's delays keep their proportions while a 55 s retry sequence
// takes a few seconds. The clock and the sleeper may be shared with a
// simulator thread.

#include "platform/Seams.h"

namespace comm {

class LoopTime final : public platform::Clock, public platform::Sleeper {
public:
    explicit LoopTime(double speed = 1.0);
    ~LoopTime() override;
    LoopTime(const LoopTime&) = delete;
    LoopTime& operator=(const LoopTime&) = delete;

    vb::OleDate Now() const override;
    platform::MonoTime Monotonic() const override;
    void Sleep(platform::Millis duration) override;
    bool SleepUntilReadable(int fd, platform::Millis duration) override;

    platform::TimeServices Services();
    double Speed() const { return speed_; }

private:
    const double speed_;
    const std::chrono::steady_clock::time_point realStart_;
    const vb::OleDate wallStart_;
};

} // namespace comm
