#pragma once
// The program as one object: the simulated loggers of the demo mode (only
// when REZ_SIMULATE asks for them), the logger session on its device
// thread, the chart factory and the main window, wired together, and the
// signals of a log-out or shut-down, which end it as its close does. main()
// makes one and starts it; tests make one the same way (offscreen, with
// their own settings store and lock file).

#include <memory>
#include <optional>
#include <string>

#include "chart/frmPlotFactory.h"
#include "logger/core/LoggerSession.h"
#include "platform/Seams.h"
#include "mainwindow/frmMain.h"
#include "program/EndSignals.h"

namespace program {

struct ProgramOptions {
    platform::SettingsStore* store = nullptr;  // null: the user's settings store
    std::string lockPath;                      // empty: the user's instance lock
    // REZ_SIMULATE's value: "rez500", "rez128", "rez500,rez128"; nothing:
    // the environment's.
    std::optional<std::string> simulate;
};

class Program {
public:
    // A QApplication must exist.
    explicit Program(const ProgramOptions& options = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The start-up: the exit code when the process must end at once (a
    // second start that handed its file over, an installed update).
    std::optional<int> Start();

    shell::frmMain& Window() { return *window_; }
    logger::LoggerSession& Session() { return *session_; }
    chart::frmPlotFactory& Charts() { return charts_; }

private:
    struct SimulatedLoggers;

    // First: a signal that comes while the rest is made waits for the window.
    EndSignals endSignals_;
    platform::SystemClock clock_;
    platform::ThreadSleeper sleeper_;
    std::unique_ptr<SimulatedLoggers> simulated_;
    std::unique_ptr<logger::LoggerSession> session_;
    chart::frmPlotFactory charts_;
    std::unique_ptr<shell::frmMain> window_;
};

// The whole program run: a display check, the application object, the
// program and its event loop. Returns the process's exit code.
int Main(int argc, char* argv[]);

} // namespace program
