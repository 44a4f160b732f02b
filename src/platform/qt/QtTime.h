#pragma once
// Qt implementations of the event pump and the periodic timer for the program.

#include "platform/Seams.h"

namespace platform {

class QtEventPump final : public EventPump {
public:
    void DoEvents() override;
};

class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<PeriodicTimer> CreateTimer() override;
};

// The program's time services: system clock, real sleeps, Qt events and timers.
TimeServices QtTimeServices();

} // namespace platform
