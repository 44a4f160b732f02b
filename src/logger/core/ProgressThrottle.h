#pragma once
// Long loops (a download of 262,144 readings, saving them) report their
// progress to the window, but not for every reading: an event and a repaint
// per reading would cost more than the work. The throttle says when the next
// report is due.

#include <chrono>

#include "platform/Seams.h"

namespace logger {

class ProgressThrottle {
public:
    static constexpr platform::Millis kEvery{50};

    explicit ProgressThrottle(const platform::Clock& clock, platform::Millis every = kEvery)
        : clock_(clock), every_(every)
    {
    }

    // True at the first call, then once `every` has passed since the last
    // true answer.
    bool Due()
    {
        const platform::MonoTime now = clock_.Monotonic();
        if (started_ && now - last_ < every_)
            return false;
        started_ = true;
        last_ = now;
        return true;
    }

private:
    const platform::Clock& clock_;
    platform::Millis every_;
    platform::MonoTime last_{};
    bool started_ = false;
};

} // namespace logger
