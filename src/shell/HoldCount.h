#pragma once
// The hold count behind the main window's two working timers (the logger
// poll and the scheduler tick). Every long operation (download, import,
// drawing, scheduled read-out) takes a hold for as long as it runs and gives
// back only its own; the timers run while the count is 0. A plain on/off
// switch would let the first operation that ends switch the timers on under
// another one that still runs.

#include <functional>
#include <memory>

namespace shell {

class HoldCount;

// One operation's hold: released when the token is destroyed or Release()
// is called, whichever comes first, and never twice. Movable, not copyable.
// A token outliving its count releases nothing.
class TimerHold {
public:
    TimerHold() = default;
    ~TimerHold();
    TimerHold(TimerHold&& other) noexcept;
    TimerHold& operator=(TimerHold&& other) noexcept;
    TimerHold(const TimerHold&) = delete;
    TimerHold& operator=(const TimerHold&) = delete;

    void Release();
    bool IsHeld() const { return !state_.expired(); }

private:
    friend class HoldCount;
    struct State;
    explicit TimerHold(std::weak_ptr<State> state) : state_(std::move(state)) {}
    std::weak_ptr<State> state_;
};

class HoldCount {
public:
    // changed(held) runs when the count goes from 0 to 1 (true) and from 1
    // back to 0 (false).
    explicit HoldCount(std::function<void(bool held)> changed = {});
    ~HoldCount();
    HoldCount(const HoldCount&) = delete;
    HoldCount& operator=(const HoldCount&) = delete;

    [[nodiscard]] TimerHold Take();
    int Count() const;

private:
    std::shared_ptr<TimerHold::State> state_;
};

} // namespace shell
