// A full REZ 128 memory (131,072 bytes: 65,536 readings in temperature
// mode) downloaded from the simulated logger behind the simulated FTDI
// chip, paced at the line rate on the real clock. The wire alone needs
// about 37.5 s (38400 baud, 8 data bits, even parity, a stop bit: 11 bits
// a byte); the report gives the measured time and its ratio to that.
//
// Runs once; it takes about a minute.

#include <benchmark/benchmark.h>

#include <chrono>

#include "logger/core/Rez128Conversation.h"
#include "sim/rez128/SimFtdiBackend.h"

namespace {

constexpr double kMemoryBytes = 131072.0;
constexpr double kWireSeconds = kMemoryBytes * 11.0 / 38400.0;

void BM_Rez128FullDownloadAtLineRate(benchmark::State& state)
{
    for (auto _ : state) {
        platform::SystemClock clock;
        platform::ThreadSleeper sleeper;
        auto model = std::make_shared<sim::rez128::Rez128Model>(clock);
        const std::size_t count = sim::rez128::Rez128Model::Capacity(2);
        std::vector<sim::rez128::Reading> readings;
        for (std::size_t k = 0; k < count; ++k)
            readings.push_back(sim::rez128::Rez128Model::GeneratedReading(k));
        const vb::OleDate start = vb::DateSerial(2026, 1, 1);
        const vb::OleDate stop = start + static_cast<double>(count) / 1440.0;
        model->LoadStopped(start, 2, 1, readings, stop);
        sim::rez128::SimFtdiBackend backend(model, clock, sleeper);
        const logger::rez128::Rez128Port port{clock, sleeper, &backend};

        const auto from = std::chrono::steady_clock::now();
        const logger::rez128::DownloadResult result =
            logger::rez128::DownloadREZ(port, {static_cast<std::uint32_t>(count), 2, start, stop});
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        if (result.status != logger::rez128::LinkStatus::Ok || result.series.DatCount() != count) {
            state.SkipWithError(logger::rez128::LinkStatusText(result.status));
            return;
        }
        const double commands = static_cast<double>(model->CommandLog().size());
        state.SetIterationTime(seconds);
        state.counters["seconds"] = seconds;
        state.counters["wire_seconds"] = kWireSeconds;
        state.counters["ratio_to_wire"] = seconds / kWireSeconds;
        state.counters["commands"] = commands;
        state.counters["ms_per_command"] = seconds * 1000.0 / commands;
    }
}

BENCHMARK(BM_Rez128FullDownloadAtLineRate)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
