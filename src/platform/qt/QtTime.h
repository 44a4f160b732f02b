#pragma once
// The Qt implementation of the periodic timer for the program.

#include "platform/Seams.h"

namespace platform {

class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<PeriodicTimer> CreateTimer() override;
};

// The program's time services: system clock, real sleeps, Qt timers.
TimeServices QtTimeServices();

} // namespace platform
