/*
 * Keeps a gate's state under one mutex and wakes every waiter through one condition variable on
 * each change. Pass counts itself in waiting_ for its stage before it blocks, and Held reads those
 * counts, so WaitUntilHeld returns only once a load actually sits at a closed step.
 */
#include "chart/model/ChartLoadGate.h"

#include <algorithm>

namespace chart {

void ChartLoadGate::Close(std::optional<LoadPhase> phase)
{
    const std::lock_guard lock(mutex_);
    closed_ = true;
    phase_ = phase;
    changed_.notify_all();
}

void ChartLoadGate::Open()
{
    const std::lock_guard lock(mutex_);
    closed_ = false;
    changed_.notify_all();
}

bool ChartLoadGate::WaitUntilHeld(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return Held(); });
}

void ChartLoadGate::Pass(LoadPhase phase, const std::atomic<bool>& cancelled)
{
    std::unique_lock lock(mutex_);
    // An open gate costs a load nothing: it neither counts itself nor waits.
    if (!ClosedFor(phase))
        return;
    int& waiting = waiting_[static_cast<std::size_t>(phase)];
    ++waiting;
    // Lets WaitUntilHeld see that a load now waits.
    changed_.notify_all();
    changed_.wait(lock, [&] { return !ClosedFor(phase) || cancelled.load(); });
    --waiting;
}

void ChartLoadGate::Wake()
{
    // Under the lock: a load that has just found its flag clear is then
    // already waiting and hears this.
    const std::lock_guard lock(mutex_);
    changed_.notify_all();
}

bool ChartLoadGate::ClosedFor(LoadPhase phase) const
{
    // No phase means closed for every stage.
    return closed_ && (!phase_ || *phase_ == phase);
}

bool ChartLoadGate::Held() const
{
    if (!closed_)
        return false;
    // Closed for one stage, only loads waiting at that stage count.
    if (phase_)
        return waiting_[static_cast<std::size_t>(*phase_)] > 0;
    return std::any_of(waiting_.begin(), waiting_.end(), [](int waiting) { return waiting > 0; });
}

} // namespace chart
