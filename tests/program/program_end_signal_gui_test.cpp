// A log-out or shut-down ends the program with SIGTERM, a terminal that goes
// with SIGHUP, Ctrl+C in it with SIGINT. Each ends the program as its close
// does: the settings are saved, nobody is asked anything (a box that is
// open is closed as a cancel), and the exit status is 0.

#include <QAction>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

#include "platform/ProgramPaths.h"
#include "program/EndSignals.h"
#include "program/end_signal_support.h"
#include "program/program_support.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

testsupport::IsolatedUser user;

using programtest::DefaultSignals;
using programtest::RunUntil;
using programtest::Setting;
using programtest::SignalAtTheFirstBox;

// The real program, as a log-out, its terminal's hang-up or Ctrl+C ends it.
// A CSV separator that the administrator's INI file gives this run is what
// its close writes into the settings: the next start reads it from there.
TEST(EndSignal, TheProgramEndsWithStatusZeroAndItsSettingsSaved)
{
    const fs::path programFiles = mExeName::ProgPath();
    fs::create_directories(programFiles);
    testsupport::WriteFileBytes(programFiles / "varomet.ini", "[Program]\r\nCSV.Separator=|\r\n");
    const std::string settingsFile = platform::SettingsStore::DefaultPath();
    for (const int signal : program::EndSignals::kSignals) {
        SCOPED_TRACE(program::SignalName(signal));
        fs::remove(settingsFile);
        testsupport::RunningChild child(REZ_PROGRAM_PATH, {});
        ASSERT_TRUE(child.Started());
        // The start-up writes the settings file (the program's version)
        // after the program has taken the signals over.
        ASSERT_TRUE(child.RunUntil([&] { return fs::exists(settingsFile); }, 60s)) << "no start-up";
        child.Signal(signal);
        const testsupport::ChildResult result = child.Wait(60s);
        EXPECT_TRUE(result.exited) << "ended by the signal itself\n" << result.err;
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(Setting(settingsFile, "CSV.Separator"), "|") << "the close's settings were not saved";
    }
    fs::remove(programFiles / "varomet.ini");
}

// "Timer enabled" ticked in a run that a shut-down ends is ticked at the
// next start.
TEST(EndSignal, ATickOfTheRunHoldsAtTheNextStart)
{
    const DefaultSignals defaults;
    testsupport::TempDir dir;
    const std::string settingsFile = dir.file("registry");
    {
        programtest::ComposedProgram program("", settingsFile);
        ASSERT_EQ(program->Start(), std::nullopt);
        shell::frmMain& window = program->Window();
        QAction* enabled = window.MenuAction("mnTimer", 0);
        enabled->trigger();
        ASSERT_TRUE(enabled->isChecked());
        ::kill(::getpid(), SIGTERM);
        EXPECT_TRUE(RunUntil([&] { return !window.isVisible(); })) << "the window did not close";
        EXPECT_EQ(program.ui.Questions().size(), 0U) << "something was asked or told";
    }
    programtest::ComposedProgram next("", settingsFile);
    ASSERT_EQ(next->Start(), std::nullopt);
    EXPECT_TRUE(next->Window().MenuAction("mnTimer", 0)->isChecked());
}

// A signal that comes before the window is up waits for it; one that comes
// while a box of the start-up is open (here: the language files cannot be
// written, a folder stands in place of one) closes the box, the start-up
// runs through, and then the window closes. Either way the close writes the
// settings.
TEST(EndSignal, ASignalBeforeOrDuringTheStartUpEndsTheProgramOnceItIsUp)
{
    const DefaultSignals defaults;
    for (const bool duringStartUp : {false, true}) {
        SCOPED_TRACE(duringStartUp ? "at a box of the start-up" : "before the start-up");
        testsupport::TempDir dir;
        const std::string settingsFile = dir.file("registry");
        const fs::path languageFile = mExeName::ProgBase() + "English.lng";
        fs::remove_all(languageFile);
        if (duringStartUp)
            fs::create_directories(languageFile);
        programtest::ComposedProgram program("", settingsFile);
        std::optional<SignalAtTheFirstBox> signal;
        if (duringStartUp) {
            platform::SetUi(nullptr);
            signal.emplace();
        } else {
            ::kill(::getpid(), SIGTERM);
        }
        ASSERT_EQ(program->Start(), std::nullopt);
        shell::frmMain& window = program->Window();
        const shell::StartupResult& startup = window.LastStartup();
        EXPECT_EQ(startup.ran.size() + startup.absent.size(), window.StartupTable().size()) << "the start-up broke off";
        EXPECT_TRUE(RunUntil([&] { return !window.isVisible(); })) << "the window did not close";
        if (signal) {
            EXPECT_EQ(signal->box, QStringLiteral("QMessageBox"));
            EXPECT_FALSE(signal->outlived) << "the box held the start-up";
        }
        EXPECT_NE(Setting(settingsFile, "WinWidth"), "(none)") << "the close's settings were not saved";
        fs::remove_all(languageFile);
    }
}

// Started by nohup (SIGHUP ignored), the program runs on when its terminal
// goes; the signals it was not started to ignore are its own.
TEST(EndSignal, ASignalIgnoredAtTheStartStaysIgnored)
{
    const DefaultSignals defaults;
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGHUP, &ignore, nullptr);
    programtest::ComposedProgram program("");
    struct sigaction now = {};
    ::sigaction(SIGHUP, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_NE(now.sa_handler, SIG_DFL);
}

} // namespace
