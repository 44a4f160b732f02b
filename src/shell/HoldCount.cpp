/*
 * A shared State owned by HoldCount holds the count and the callback; each TimerHold token keeps
 * only a weak pointer to it, so a token that outlives its HoldCount locks nothing and releases
 * nothing.
 */
#include "shell/HoldCount.h"

#include <utility>

namespace shell {

struct TimerHold::State {
    int count = 0;
    std::function<void(bool)> changed;
};

TimerHold::~TimerHold()
{
    Release();
}

TimerHold::TimerHold(TimerHold&& other) noexcept : state_(std::exchange(other.state_, {})) {}

TimerHold& TimerHold::operator=(TimerHold&& other) noexcept
{
    if (this != &other) {
        Release();
        state_ = std::exchange(other.state_, {});
    }
    return *this;
}

void TimerHold::Release()
{
    // Emptying state_ before the decrement makes a second Release, or the destructor after one, do
    // nothing.
    const auto state = std::exchange(state_, {}).lock();
    if (!state || state->count <= 0)
        return;
    if (--state->count == 0 && state->changed)
        state->changed(false);
}

HoldCount::HoldCount(std::function<void(bool held)> changed) : state_(std::make_shared<TimerHold::State>())
{
    state_->changed = std::move(changed);
}

HoldCount::~HoldCount() = default;

TimerHold HoldCount::Take()
{
    if (++state_->count == 1 && state_->changed)
        state_->changed(true);
    return TimerHold(state_);
}

int HoldCount::Count() const
{
    return state_->count;
}

} // namespace shell
