#pragma once
// The program as it runs, for the tests of its unattended paths: the real
// main window with its once-a-second logger poll and its half-second
// scheduler tick, the real logger session and the simulated REZ 128, on a
// clock the test moves. The window's timers fire as the test moves their own
// time; the session's device thread and the simulator share the clock, and a
// device wait moves it on. Started and ended as often as a test likes, on
// the same settings and files.

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

#include "comm/PortDirectory.h"
#include "logger/LoggerControl.h"
#include "logger/core/LoggerDevices.h"
#include "logger/core/LoggerSession.h"
#include "mainwindow/frmMain.h"
#include "platform/FakeTime.h"
#include "platform/SettingsStore.h"
#include "platform/qt/Ui.h"
#include "sim/rez128/SimFtdiBackend.h"
#include "support/TestSupport.h"

namespace windowtest {

inline constexpr double kSecond = 1.0 / 86400;

class ProgramInTheWindow {
public:
    // The settings file at settingsPath (empty: one of the test's own).
    explicit ProgramInTheWindow(const std::string& settingsPath = {})
        : store(settingsPath.empty() ? dir.file("registry") : settingsPath)
    {
        // No CP210x adapter: the REZ 500 half of the pass finds nothing.
        std::filesystem::create_directories(dir.path() / "sys");
    }
    virtual ~ProgramInTheWindow()
    {
        if (window)
            EndProgram(/*closed=*/false);
        platform::SetUi(nullptr);
    }
    ProgramInTheWindow(const ProgramInTheWindow&) = delete;
    ProgramInTheWindow& operator=(const ProgramInTheWindow&) = delete;

    // The program as it starts, on the settings and files of the last run;
    // settle: the events of its start-up run (its first detection ends)
    // before it returns.
    void StartProgram(bool settle = true)
    {
        logger::LoggerDevices devices;
        devices.cp210x = comm::Cp210xSysfs(dir.path() / "sys", std::nullopt, comm::PortDirectory());
        devices.ftdi = &backend;
        session = std::make_unique<logger::LoggerSession>(clock, clock, std::move(devices),
                                                          vb::RegionalFormat::English());
        shell::frmMain::Environment environment;
        environment.time = {&clock, &clock, &ticks};
        environment.store = &store;
        environment.lockPath = dir.file("instance.lock");
        environment.session = session.get();
        // Wired as the program wires them (the charts are stand-ins).
        window = std::make_unique<shell::frmMain>(environment);
        window->SetSchedulerLogger(&window->Logger().Scheduler());
        EXPECT_EQ(window->MDIForm_Load(), std::nullopt);
        if (settle)
            Settle();
    }
    // closed: shut down as the person closes it (its settings saved);
    // otherwise ended as a killed program is, with nothing written.
    void EndProgram(bool closed)
    {
        if (closed) {
            EXPECT_TRUE(window->MDIForm_Unload());
            Settle();
        }
        session->Stop();
        window.reset();
        session.reset();
    }

    // Moves both times on in small steps, the window's timers firing as
    // they fall due; after each step the session's work and events run
    // to their end, and `watch` looks at the logger.
    void RunUntil(vb::OleDate until, const std::function<void()>& watch = {})
    {
        using namespace std::chrono_literals;
        while (clock.Now() < until) {
            clock.Advance(10ms);
            ticks.Advance(10ms);
            Settle();
            if (watch)
                watch();
        }
    }
    void Settle()
    {
        QCoreApplication::processEvents();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (session && !session->Idle() && std::chrono::steady_clock::now() < limit) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::yield();
        }
        QCoreApplication::processEvents();
    }

    // The files saved into the data folder.
    std::size_t SavedFiles() const
    {
        std::size_t files = 0;
        std::error_code none;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder, none))
            files += entry.is_regular_file() ? 1 : 0;
        return files;
    }

    testsupport::TempDir dir;
    std::filesystem::path dataFolder = dir.path() / "Daten";
    platform::FakeTime clock;  // the program's clock, the device thread's and the simulator's
    platform::FakeTime ticks;  // only the window's timers
    std::shared_ptr<sim::rez128::Rez128Model> model = std::make_shared<sim::rez128::Rez128Model>(clock);
    sim::rez128::SimFtdiBackend backend{model, clock, clock};
    platform::SettingsStore store;
    std::unique_ptr<logger::LoggerSession> session;
    std::unique_ptr<shell::frmMain> window;
};

} // namespace windowtest
