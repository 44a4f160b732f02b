#pragma once
// Fake time for tests and simulations: one object that is the clock, the
// sleeper and the timer factory. Sleep and Advance move time forward and
// fire the timers that fall due, so a 2.5 s time-out runs in
// microseconds. Thread-safe for readers of the clock (simulator threads).

#include <functional>
#include <map>
#include <mutex>

#include "platform/Seams.h"

namespace platform {

class FakeTime final : public Clock, public Sleeper, public TimerFactory {
public:
    explicit FakeTime(vb::OleDate start = 45292.0 /* 1 Jan 2024 */);
    ~FakeTime() override;

    vb::OleDate Now() const override;
    MonoTime Monotonic() const override;
    void Sleep(Millis duration) override;
    // Input that is there already wakes it; otherwise the fake time passes.
    bool SleepUntilReadable(int fd, Millis duration) override;
    std::unique_ptr<PeriodicTimer> CreateTimer() override;

    // Moves time forward, firing each due timer at its due time, in order.
    void Advance(Millis duration);
    // Sets the wall clock; the monotonic clock is not touched.
    void SetNow(vb::OleDate now);
    Millis Elapsed() const;      // monotonic time since construction
    // Called at every Sleep, before time moves (bytes that arrive while a
    // device wait blocks).
    void SetSleepHook(std::function<void()> hook);

    TimeServices Services();

private:
    friend class FakeTimer;
    struct TimerEntry {
        Millis interval{0};
        Millis due{0};
        std::function<void()> tick;
        bool active = false;
        bool firing = false;
    };
    int Register();
    void Unregister(int id);
    void StartTimer(int id, Millis interval, std::function<void()> tick);
    void StopTimer(int id);
    bool TimerActive(int id) const;

    mutable std::recursive_mutex mutex_;
    vb::OleDate startDate_;
    Millis elapsed_{0};
    double wallOffsetDays_ = 0;
    std::function<void()> sleepHook_;
    int nextId_ = 1;
    std::map<int, TimerEntry> timers_;
};

} // namespace platform
