// A full REZ 500 memory (2048 blocks in mode 0, 262,144 readings) downloaded
// over termios from the simulated logger on a pseudo-terminal, which replies
// at the real line rate of 115200 baud. The wire alone needs about 46.6 s
// (2049 exchanges of a 5-byte request and a 257-byte block, 10 bits a byte);
// the report gives the measured time and its ratio to that.
//
// Runs once; it takes a minute or two.

#include <benchmark/benchmark.h>

#include <chrono>

#include "comm/LoopTime.h"
#include "comm/SerialTermios.h"
#include "comm/clsREZ500.h"
#include "sim/rez500/Rez500PtyHost.h"

namespace {

constexpr double kWireSeconds = 2049.0 * 262.0 / 11520.0;

void BM_Rez500FullDownloadAtLineRate(benchmark::State& state)
{
    for (auto _ : state) {
        rez500sim::Rez500Config config;
        config.mode = 0;
        config.records = rez500sim::Rez500Model::Capacity(0);
        config.startDate = vb::DateSerial(2026, 3, 1);
        const platform::SystemClock clock;
        rez500sim::Rez500PtyHost host(config, clock, /*paced=*/true);
        std::string error;
        if (!host.Start(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        comm::LoopTime time;
        comm::TermiosOpener opener(comm::PortDirectory::Parse("1=" + host.DevicePath()));
        comm::clsREZ500 t5(time.Services(), &opener);
        if (!t5.OpenPort(1) || t5.Records() != config.records) {
            state.SkipWithError("the simulated logger did not answer");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool ok = t5.ReadData();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok) {
            state.SkipWithError("the download failed");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["seconds"] = seconds;
        state.counters["wire_seconds"] = kWireSeconds;
        state.counters["ratio_to_wire"] = seconds / kWireSeconds;
        state.counters["ms_per_block"] = seconds * 1000.0 / 2049.0;
    }
}

BENCHMARK(BM_Rez500FullDownloadAtLineRate)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
