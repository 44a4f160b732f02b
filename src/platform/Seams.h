#pragma once
// The seams through which code waits for the clock, sleeps and gets
// periodic ticks. The program uses the system and Qt implementations; tests
// use FakeTime, which moves time without waiting. There is deliberately no
// way to let pending events run from inside a call: work that must wait
// goes to a thread of its own or comes back through the event loop.

#include <chrono>
#include <functional>
#include <memory>

#include "platform/Dates.h"

namespace platform {

using Millis = std::chrono::milliseconds;
using MonoTime = std::chrono::steady_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    // Local wall-clock date and time as a day count (naive local time).
    virtual vb::OleDate Now() const = 0;
    // Monotonic time for waits and time-outs (never jumps at midnight).
    virtual MonoTime Monotonic() const = 0;
};

class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void Sleep(Millis duration) = 0;
    // Sleeps until the descriptor has input (or hangs up, or fails) or
    // `duration` has passed, whichever comes first; true when it woke for
    // the descriptor. The system's way (poll) unless a sleeper's time runs
    // differently from the system's.
    virtual bool SleepUntilReadable(int fd, Millis duration);
};

// Blocks in poll() until the descriptor has input (or hangs up, or fails) or
// the time-out (real time) has passed; true when it woke for the descriptor.
bool WaitReadable(int fd, std::chrono::nanoseconds timeout);

class PeriodicTimer {
public:
    virtual ~PeriodicTimer() = default;
    // Calls tick every interval until Stop(); starting again replaces the
    // interval and the callback.
    virtual void Start(Millis interval, std::function<void()> tick) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<PeriodicTimer> CreateTimer() = 0;
};

// The three seams together, as most users need all of them.
struct TimeServices {
    Clock* clock = nullptr;
    Sleeper* sleeper = nullptr;
    TimerFactory* timers = nullptr;
};

// System clock and a sleeper that really sleeps. They need no event loop.
class SystemClock final : public Clock {
public:
    vb::OleDate Now() const override;
    MonoTime Monotonic() const override;
};

class ThreadSleeper final : public Sleeper {
public:
    void Sleep(Millis duration) override;
};

} // namespace platform
