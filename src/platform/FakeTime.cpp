/*
 * A simulated clock and timer service in which time moves only when Sleep or Advance is called.
 * Wall time is the start date plus an adjustable offset in days plus the elapsed milliseconds;
 * monotonic time is the elapsed milliseconds alone. FakeTimer is a handle that registers an id on
 * construction and unregisters it on destruction, and it passes Start, Stop and IsActive on to its
 * FakeTime. Advance fires each timer that falls due, earliest first. One recursive mutex guards
 * all state, and each tick runs with that mutex released.
 */
#include "platform/FakeTime.h"

#include <algorithm>
#include <optional>

namespace platform {

class FakeTimer final : public PeriodicTimer {
public:
    explicit FakeTimer(FakeTime& time) : time_(time), id_(time.Register()) {}
    ~FakeTimer() override { time_.Unregister(id_); }
    void Start(Millis interval, std::function<void()> tick) override
    {
        time_.StartTimer(id_, interval, std::move(tick));
    }
    void Stop() override { time_.StopTimer(id_); }
    bool IsActive() const override { return time_.TimerActive(id_); }

private:
    FakeTime& time_;
    // Key into the owner's timer map, fixed for the handle's lifetime; the handle must not outlive
    // the FakeTime it refers to.
    int id_;
};

FakeTime::FakeTime(vb::OleDate start) : startDate_(start) {}
FakeTime::~FakeTime() = default;

vb::OleDate FakeTime::Now() const
{
    std::lock_guard lock(mutex_);
    // Elapsed milliseconds become days: with a start of 45292.0, no offset and 43'200'000 ms
    // elapsed, Now is 45292.5.
    return startDate_ + wallOffsetDays_ + static_cast<double>(elapsed_.count()) / 86'400'000.0;
}

MonoTime FakeTime::Monotonic() const
{
    std::lock_guard lock(mutex_);
    return MonoTime{} + elapsed_;
}

Millis FakeTime::Elapsed() const
{
    std::lock_guard lock(mutex_);
    return elapsed_;
}

void FakeTime::SetNow(vb::OleDate now)
{
    std::lock_guard lock(mutex_);
    // Solves Now's formula for the offset, so Now returns `now` at once and then keeps moving with
    // elapsed time. For example, start 100, one day elapsed and SetNow(200) give an offset of 99.
    wallOffsetDays_ = now - startDate_ - static_cast<double>(elapsed_.count()) / 86'400'000.0;
}

void FakeTime::SetSleepHook(std::function<void()> hook)
{
    std::lock_guard lock(mutex_);
    sleepHook_ = std::move(hook);
}

bool FakeTime::SleepUntilReadable(int fd, Millis duration)
{
    // Only input that is already waiting counts; otherwise the fake duration passes through Sleep
    // and the result is false.
    if (WaitReadable(fd, std::chrono::nanoseconds(0)))
        return true;
    Sleep(duration);
    return false;
}

void FakeTime::Sleep(Millis duration)
{
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        // The hook is copied under the lock and called outside it, so a hook that replaces itself
        // does not destroy the function that is running.
        hook = sleepHook_;
    }
    if (hook)
        hook();
    Advance(duration);
}

void FakeTime::Advance(Millis duration)
{
    Millis target;
    {
        std::lock_guard lock(mutex_);
        // Negative durations count as zero, so the target never lies before the current time.
        target = elapsed_ + std::max(duration, Millis(0));
    }
    for (;;) {
        std::function<void()> tick;
        int firingId = 0;
        {
            std::lock_guard lock(mutex_);
            std::optional<std::pair<Millis, int>> next;
            for (auto& [id, t] : timers_) {
                // A timer whose tick is running is skipped, so a tick that calls Advance does not
                // re-enter itself. The strict < keeps the lowest id among equal due times, because
                // the map iterates in id order.
                if (t.active && !t.firing && t.due <= target && (!next || t.due < next->first))
                    next = std::make_pair(t.due, id);
            }
            if (!next) {
                elapsed_ = std::max(elapsed_, target);
                return;
            }
            // max keeps elapsed_ from moving back when a timer's due time already lies behind it.
            elapsed_ = std::max(elapsed_, next->first);
            TimerEntry& t = timers_[next->second];
            // Rescheduled from its own due time, so a 100 ms timer fires at 100, 200 and 300
            // during Advance(350). An interval of 0 counts as 1 ms, so such a timer cannot fire
            // endlessly at one instant.
            t.due = elapsed_ + std::max(t.interval, Millis(1));
            t.firing = true;
            tick = t.tick;
            firingId = next->second;
        }
        tick();
        std::lock_guard lock(mutex_);
        // The tick may have destroyed its own handle, which erases the entry, so the entry is
        // looked up again by id.
        if (auto it = timers_.find(firingId); it != timers_.end())
            it->second.firing = false;
    }
}

std::unique_ptr<PeriodicTimer> FakeTime::CreateTimer()
{
    return std::make_unique<FakeTimer>(*this);
}

TimeServices FakeTime::Services()
{
    return TimeServices{this, this, this};
}

int FakeTime::Register()
{
    std::lock_guard lock(mutex_);
    const int id = nextId_++;
    timers_[id] = TimerEntry{};
    return id;
}

void FakeTime::Unregister(int id)
{
    std::lock_guard lock(mutex_);
    timers_.erase(id);
}

void FakeTime::StartTimer(int id, Millis interval, std::function<void()> tick)
{
    std::lock_guard lock(mutex_);
    TimerEntry& t = timers_[id];
    t.interval = interval;
    // Restarting resets the phase: the first tick comes one interval after the current elapsed
    // time.
    t.due = elapsed_ + std::max(interval, Millis(1));
    t.tick = std::move(tick);
    t.active = true;
}

void FakeTime::StopTimer(int id)
{
    std::lock_guard lock(mutex_);
    if (auto it = timers_.find(id); it != timers_.end())
        it->second.active = false;
}

bool FakeTime::TimerActive(int id) const
{
    std::lock_guard lock(mutex_);
    auto it = timers_.find(id);
    return it != timers_.end() && it->second.active;
}

} // namespace platform
