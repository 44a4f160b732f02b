/*
 * Builds the program the way main() does, on a settings file and instance lock in a temporary
 * folder, with the test's scripted answers installed, and lets its events run until a condition
 * holds. ComposedProgram installs `ui` before the program is made and removes it only after the
 * program is destroyed. DownloadIntoChart ticks the chart option, clicks Download, waits for one
 * chart window and an idle session, then waits for that chart to finish loading.
 */
#include "program/program_support.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <chrono>
#include <gtest/gtest.h>

#include "chart/frmPlot.h"
#include "shell/MainOptions.h"
#include "support/RunEvents.h"

namespace programtest {

bool RunUntil(const std::function<bool()>& done)
{
    return testsupport::RunEventsUntil(done, std::chrono::minutes(1));
}

// dir_ is declared before store_, so the temporary folder exists before the "registry" file in it
// is used.
ComposedProgram::ComposedProgram(const std::string& simulate, const std::string& settingsFile)
    : store_(settingsFile.empty() ? dir_.file("registry") : settingsFile)
{
    platform::SetUi(&ui);
    program_ = std::make_unique<program::Program>(
        program::ProgramOptions{&store_, dir_.file("instance.lock"), simulate});
}

ComposedProgram::~ComposedProgram()
{
    // The program is destroyed first, so `ui` stays installed for the program's whole life.
    program_.reset();
    platform::SetUi(nullptr);
}

bool Rez128Shown(program::Program& program)
{
    const logger::LoggerState state = program.Session().State();
    return state.kind == logger::LoggerKind::Rez128 && state.statusRead && program.Session().Idle();
}

std::optional<std::filesystem::path> DownloadIntoChart(program::Program& program, QPushButton* download)
{
    shell::frmMain& window = program.Window();
    window.Options().menus.SetChecked(shell::menu::mnLogger, 13, true);  // show the chart afterwards
    if (!download->isEnabled()) {
        ADD_FAILURE() << "the Download button is not enabled";
        return std::nullopt;
    }
    download->click();
    EXPECT_TRUE(window.PlotBusy()) << "the download runs on the session's thread";
    // A minute without exactly one chart and an idle session gives nothing back.
    if (!RunUntil([&] { return window.ChartCount() == 1 && program.Session().Idle(); }))
        return std::nullopt;
    auto* chart = qobject_cast<chart::frmPlot*>(window.ActiveChart()->widget());
    // The chart window is there at once; its file loads beside it.
    if (!chart || !RunUntil([&] { return !chart->Loading(); }))
        return std::nullopt;
    return std::filesystem::path(chart->ChartFile().toStdString());
}

} // namespace programtest
