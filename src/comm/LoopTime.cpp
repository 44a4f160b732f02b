#include "comm/LoopTime.h"

#include <thread>
#include <vector>

namespace comm {

class LoopTimer final : public platform::PeriodicTimer {
public:
    LoopTimer(LoopTime& owner, int id) : owner_(owner), id_(id) {}
    ~LoopTimer() override { owner_.timers_.erase(id_); }
    void Start(platform::Millis interval, std::function<void()> tick) override
    {
        auto& entry = owner_.timers_[id_];
        entry.interval = std::max(interval, platform::Millis(1));
        entry.due = owner_.Monotonic() + entry.interval;
        entry.tick = std::move(tick);
        entry.active = true;
    }
    void Stop() override
    {
        if (auto it = owner_.timers_.find(id_); it != owner_.timers_.end())
            it->second.active = false;
    }
    bool IsActive() const override
    {
        auto it = owner_.timers_.find(id_);
        return it != owner_.timers_.end() && it->second.active;
    }

private:
    LoopTime& owner_;
    int id_;
};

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

void LoopTime::DoEvents()
{
    // A tick may start, stop or delete timers: collect the due ones first
    // and look each one up again before it fires.
    const auto now = Monotonic();
    std::vector<int> due;
    for (const auto& [id, entry] : timers_) {
        if (entry.active && entry.due <= now)
            due.push_back(id);
    }
    for (int id : due) {
        auto it = timers_.find(id);
        if (it == timers_.end() || !it->second.active)
            continue;
        // A late timer fires once, not once per missed interval.
        it->second.due = now + it->second.interval;
        auto tick = it->second.tick;
        tick();
    }
}

std::unique_ptr<platform::PeriodicTimer> LoopTime::CreateTimer()
{
    const int id = nextId_++;
    timers_[id] = TimerEntry{};
    return std::make_unique<LoopTimer>(*this, id);
}

platform::TimeServices LoopTime::Services()
{
    return platform::TimeServices{this, this, this, this};
}

} // namespace comm
