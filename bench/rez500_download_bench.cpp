// A full REZ 500 memory (2048 blocks in mode 0, 262,144 readings) downloaded
// by the logger session, as the program does it: the conversation on the
// session's device thread over termios, the simulated logger on a
// pseudo-terminal replying at the real line rate of 115200 baud, the
// events arriving on this (the window's) thread. The wire alone needs
// about 46.6 s (2049 exchanges of a 5-byte request and a 257-byte block, 10
// bits a byte); the report gives the transfer's time and its ratio to that,
// the whole command with the save of the ".rez" and CSV files, and the
// longest time this thread's event loop went without running (a 1 ms timer
// measures it).
//
// Runs once; it takes about a minute.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>

#include "comm/PortDirectory.h"
#include "comm/SerialTermios.h"
#include "logger/core/LoggerDevices.h"
#include "logger/core/LoggerSession.h"
#include "sim/rez500/Rez500Session.h"
#include "support/TestSupport.h"

namespace {

constexpr double kWireSeconds = 2049.0 * 262.0 / 11520.0;

using Clock = std::chrono::steady_clock;

// Listens as the side bar would, and notes when the transfer ended.
class BenchEvents final : public logger::SessionEvents {
public:
    void StateChanged(const logger::LoggerState& state) override
    {
        if (state.line.shown && state.line.item == shell::strStates::Calculating && !transferEnded)
            transferEnded = Clock::now();
    }
    void Progress(std::int64_t, std::int64_t) override { ++progressEvents; }
    void Lamps(bool, bool) override {}
    void Beep() override {}
    void StatusLine(const std::string&) override {}
    void CommandEnded() override { ended = true; }
    void DownloadSaved(const logger::SavedDownloadEvent& event) override { readings = event.readings; }
    void DownloadFailed(bool) override {}
    std::string AskDeviceId(const std::string&) override { return "Bench"; }
    logger::SaveRetry AskSaveRetry(const data::DataError&) override { return {}; }

    bool ended = false;
    std::optional<Clock::time_point> transferEnded;
    std::size_t readings = 0;
    int progressEvents = 0;
};

// Runs this thread's events until the command ends; the longest gap
// between two ticks of a 1 ms timer is the longest stall.
double RunUntilEnded(BenchEvents& events)
{
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    sinceTick.start();
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
    tick.start(1);
    while (!events.ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return static_cast<double>(longest);
}

void BM_Rez500FullDownloadThroughTheSession(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "rez500_download_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    for (auto _ : state) {
        testsupport::TempDir dir;
        rez500sim::Rez500SimOptions simulator;
        simulator.device.mode = 0;
        simulator.device.records = rez500sim::Rez500Model::Capacity(0);
        simulator.device.startDate = vb::DateSerial(2026, 3, 1);
        simulator.paced = true;
        simulator.sysfsDir = dir.path() / "sys";
        platform::SystemClock clock;
        platform::ThreadSleeper sleeper;
        std::string error;
        auto logger = rez500sim::Rez500Session::Start(simulator, clock, &error);
        if (!logger) {
            state.SkipWithError(error.c_str());
            return;
        }
        const comm::PortDirectory ports = comm::PortDirectory::Parse(logger->ComPortsEntry());
        comm::TermiosOpener opener(ports);
        logger::LoggerSession session(clock, sleeper,
                                      {&opener, comm::Cp210xSysfs(logger->SysfsRoot(), std::nullopt, ports), ports},
                                      vb::RegionalFormat::English());
        BenchEvents events;
        session.SetEvents(&events);
        logger::SessionOptions options;
        options.save.DataFolder = (dir.path() / "Daten").string();
        options.save.ExportCsv = true;
        session.ChkREZ(options);
        RunUntilEnded(events);
        if (!session.State().present) {
            state.SkipWithError("the simulated logger was not found");
            return;
        }

        events.ended = false;
        const auto start = Clock::now();
        session.DownloadREZ500(options);
        const double stallMs = RunUntilEnded(events);
        const double total = std::chrono::duration<double>(Clock::now() - start).count();
        if (!events.transferEnded || events.readings != static_cast<std::size_t>(simulator.device.records)) {
            state.SkipWithError("the download failed");
            return;
        }
        const double transfer = std::chrono::duration<double>(*events.transferEnded - start).count();
        state.SetIterationTime(transfer);
        state.counters["transfer_s"] = transfer;
        state.counters["wire_s"] = kWireSeconds;
        state.counters["ratio_to_wire"] = transfer / kWireSeconds;
        state.counters["with_save_s"] = total;
        state.counters["longest_stall_ms"] = stallMs;
        state.counters["progress_events"] = events.progressEvents;
    }
}

BENCHMARK(BM_Rez500FullDownloadThroughTheSession)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
