#pragma once
// Time services for a thread that has no Qt event loop: the rez-sim tool,
// the tests that talk to a simulator over a pseudo-terminal, benchmarks.
// The clock is the system's, sleeps really sleep, and timers fire when the
// owner lets events run (DoEvents), on the owner's thread.
//
// Time can run faster than real time (speed > 1): every sleep is shorter by
// that factor and the clock runs faster by it, so waits, time-outs and a
// simulator's delays keep their proportions while a 55 s retry sequence
// takes a few seconds. The clock and the sleeper may be shared with a
// simulator thread; timers belong to the owner's thread.

#include <map>

#include "platform/Seams.h"

namespace comm {

class LoopTime final : public platform::Clock,
                       public platform::Sleeper,
                       public platform::EventPump,
                       public platform::TimerFactory {
public:
    explicit LoopTime(double speed = 1.0);
    ~LoopTime() override;
    LoopTime(const LoopTime&) = delete;
    LoopTime& operator=(const LoopTime&) = delete;

    vb::OleDate Now() const override;
    platform::MonoTime Monotonic() const override;
    void Sleep(platform::Millis duration) override;
    bool SleepUntilReadable(int fd, platform::Millis duration) override;
    void DoEvents() override;
    std::unique_ptr<platform::PeriodicTimer> CreateTimer() override;

    platform::TimeServices Services();
    double Speed() const { return speed_; }

private:
    friend class LoopTimer;
    struct TimerEntry {
        platform::Millis interval{0};
        platform::MonoTime due{};
        std::function<void()> tick;
        bool active = false;
    };

    const double speed_;
    const std::chrono::steady_clock::time_point realStart_;
    const vb::OleDate wallStart_;
    int nextId_ = 1;
    std::map<int, TimerEntry> timers_;
};

} // namespace comm
