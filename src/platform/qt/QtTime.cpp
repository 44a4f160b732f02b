/*
 * Supplies Qt-backed time services: each timer the factory makes wraps a precise QTimer whose
 * timeout calls the tick callback most recently given to Start.
 */
#include "platform/qt/QtTime.h"

#include <QTimer>

namespace platform {

namespace {
class QtPeriodicTimer final : public PeriodicTimer {
public:
    QtPeriodicTimer()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (tick_)
                tick_();
        });
    }
    void Start(Millis interval, std::function<void()> tick) override
    {
        // Start replaces the callback and restarts the timer.
        tick_ = std::move(tick);
        timer_.start(static_cast<int>(interval.count()));
    }
    void Stop() override { timer_.stop(); }
    bool IsActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> tick_;
};
} // namespace

std::unique_ptr<PeriodicTimer> QtTimerFactory::CreateTimer()
{
    return std::make_unique<QtPeriodicTimer>();
}

TimeServices QtTimeServices()
{
    static SystemClock clock;
    static ThreadSleeper sleeper;
    static QtTimerFactory timers;
    // The services point at function-local statics, so they outlive any caller holding the
    // returned pointers.
    return TimeServices{&clock, &sleeper, &timers};
}

} // namespace platform
