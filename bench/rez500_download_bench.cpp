// A full REZ 500 memory (2048 blocks in mode 0, 262,144 readings) downloaded
// by the logger session, as the program does it: the conversation on the
// session's device thread over termios, the simulated logger on a
// pseudo-terminal replying at the real line rate of 115200 baud, the
// events arriving on this (the window's) thread. The wire alone needs
// about 46.6 s (2049 exchanges of a 5-byte request and a 257-byte block, 10
// bits a byte); the report gives the transfer's time and its ratio to that,
// the whole command with the save of the ".rez" and CSV files, the
// longest time this thread's event loop went without running (a 1 ms timer
// measures it), and the processor time the program (this process: the
// window thread and the session's device thread) used during the command,
// also split by thread.
// The simulated logger runs in a child process so that its own pacing does
// not count as the program's.
//
// Runs once; it takes about a minute.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
    void FileNotWritten(logger::UnwrittenFile, const std::string&) override {}
    void CommandEnded() override { ended = true; }
    void DownloadSaved(const logger::SavedDownloadEvent& event) override { readings = event.readings; }
    void DownloadFailed(logger::DownloadFailure) override {}
    std::string AskDeviceId(const std::string&) override { return "Bench"; }
    logger::SaveRetry AskSaveRetry(const data::DataError&) override { return {}; }

    bool ended = false;
    std::optional<Clock::time_point> transferEnded;
    std::size_t readings = 0;
    int progressEvents = 0;
};

// The processor time (user and system) this process (or this thread) has
// used, in seconds.
double CpuSeconds(int who = RUSAGE_SELF)
{
    rusage usage{};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The simulated logger in a child process: it serves until it is killed.
// The parent learns where to find it (the port table entry and the fake
// sysfs root) through a pipe.
struct ChildLogger {
    pid_t pid = -1;
    std::string comPorts;
    std::filesystem::path sysfsRoot;
    std::string error;

    explicit ChildLogger(const rez500sim::Rez500SimOptions& simulator)
    {
        int facts[2];
        if (::pipe(facts) != 0) {
            error = "pipe";
            return;
        }
        pid = ::fork();
        if (pid == 0) {
            ::close(facts[0]);
            static platform::SystemClock clock;
            std::string failure;
            auto logger = rez500sim::Rez500Session::Start(simulator, clock, &failure);
            const std::string message = logger ? logger->ComPortsEntry() + "\n" + logger->SysfsRoot().string() + "\n"
                                               : "!" + failure + "\n";
            (void)!::write(facts[1], message.data(), message.size());
            ::close(facts[1]);
            for (;;)
                ::pause();
        }
        ::close(facts[1]);
        std::string message;
        char buffer[512];
        for (ssize_t n; (n = ::read(facts[0], buffer, sizeof buffer)) > 0;)
            message.append(buffer, static_cast<std::size_t>(n));
        ::close(facts[0]);
        const std::size_t first = message.find('\n');
        if (message.empty() || message[0] == '!' || first == std::string::npos) {
            error = message.empty() ? "the simulator did not start" : message.substr(1);
            return;
        }
        comPorts = message.substr(0, first);
        sysfsRoot = message.substr(first + 1, message.find('\n', first + 1) - first - 1);
    }
    ~ChildLogger()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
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
        const ChildLogger logger(simulator);
        if (!logger.error.empty()) {
            state.SkipWithError(logger.error.c_str());
            return;
        }
        const comm::PortDirectory ports = comm::PortDirectory::Parse(logger.comPorts);
        comm::TermiosOpener opener(ports);
        logger::LoggerSession session(clock, sleeper,
                                      {&opener, comm::Cp210xSysfs(logger.sysfsRoot, std::nullopt, ports), ports},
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
        const double cpuBefore = CpuSeconds();
        const double windowCpuBefore = CpuSeconds(RUSAGE_THREAD);
        const auto start = Clock::now();
        session.DownloadREZ500(options);
        const double stallMs = RunUntilEnded(events);
        const double cpu = CpuSeconds() - cpuBefore;
        const double windowCpu = CpuSeconds(RUSAGE_THREAD) - windowCpuBefore;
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
        state.counters["program_cpu_s"] = cpu;
        state.counters["program_cpu_percent"] = 100.0 * cpu / total;
        // This (the window's) thread runs the 1 ms timer that measures the
        // stalls; the rest is the session's device thread.
        state.counters["window_thread_cpu_s"] = windowCpu;
        state.counters["device_thread_cpu_s"] = cpu - windowCpu;
    }
}

BENCHMARK(BM_Rez500FullDownloadThroughTheSession)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
