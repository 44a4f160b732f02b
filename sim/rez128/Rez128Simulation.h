#pragma once
// The demo mode REZ_SIMULATE=rez128: the whole program talks to a simulated
// REZ 128 instead of the FTDI library, and the driver check finds it.

#include <memory>
#include <string_view>

#include "platform/Seams.h"
#include "sim/rez128/Rez128Model.h"
#include "sim/rez128/SimFtdiBackend.h"

namespace sim::rez128 {

// Whether a REZ_SIMULATE value ("rez128", "rez500,rez128", ...) asks for
// the simulated REZ 128. A null value asks for nothing.
bool WantsSimulatedRez128(const char* simulateValue);

// A stopped logger that holds one day of readings in temperature and
// humidity mode at 1-minute intervals, ending an hour before `now`.
void LoadDemoRecording(Rez128Model& model, vb::OleDate now);

// Makes a simulated REZ 128 (with the demo recording) the process-wide FTDI
// library and driver source. Call once at start-up, before the first
// detection pass; clock and sleeper must outlive the program's use of it.
// Returns the backend, through which the logger can be reached.
std::shared_ptr<SimFtdiBackend> SelectSimulatedRez128(const platform::Clock& clock, platform::Sleeper& sleeper);

} // namespace sim::rez128
