/*
 * Sets up the REZ_SIMULATE=rez128 demo. It looks for an exact "rez128" item in the comma list and
 * fills a new model with a stopped one-day recording. It then installs a backend over that model
 * as the process-wide FTDI library, with a driver source over the same model, so detection and I/O
 * see one logger.
 */
#include "sim/rez128/Rez128Simulation.h"

#include "comm/DRV.h"
#include "comm/FtdiDevice.h"

namespace sim::rez128 {

bool WantsSimulatedRez128(const char* simulateValue)
{
    if (!simulateValue)
        return false;
    std::string_view rest(simulateValue);
    // Items are compared whole, so "rez128 " with a space does not match; a trailing comma leaves
    // an empty rest and ends the loop.
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        if (item == "rez128")
            return true;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return false;
}

void LoadDemoRecording(Rez128Model& model, vb::OleDate now)
{
    constexpr std::size_t kReadings = 1440;
    constexpr double kMinute = 1.0 / 1440.0;
    // Whole minutes, so that the stop time falls on a reading.
    const vb::OleDate stop = vb::DateAdd("n", -60, vb::DateAdd("s", -vb::Second(now), now));
    // For now = 14:37:25 the stop is 13:37:00 and the start is 1440 minutes earlier, 13:37:00 the
    // day before.
    const vb::OleDate start = stop - static_cast<double>(kReadings) * kMinute;
    std::vector<Reading> readings;
    for (std::size_t i = 0; i < kReadings; ++i)
        readings.push_back(Rez128Model::GeneratedReading(i));
    model.LoadStopped(start, 3, 1, std::move(readings), stop);
}

std::shared_ptr<SimFtdiBackend> SelectSimulatedRez128(const platform::Clock& clock, platform::Sleeper& sleeper)
{
    auto model = std::make_shared<Rez128Model>(clock);
    // The recording is loaded before the backend is installed, so the first detection pass already
    // finds it.
    LoadDemoRecording(*model, clock.Now());
    auto backend = std::make_shared<SimFtdiBackend>(model, clock, sleeper);
    comm::SetProcessFtdiLibrary(backend);
    DRV::SetDriverSource(std::make_shared<SimDriverSource>(model));
    return backend;
}

} // namespace sim::rez128
