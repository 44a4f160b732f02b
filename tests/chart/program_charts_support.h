#pragma once
// The whole program, main window and all, for tests of chart windows in
// their chart area: each test has its own folder and settings, a scripted
// message box, and a load gate it can close to hold a chart's load at the
// stage it needs.

#include <QApplication>
#include <QMdiSubWindow>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <gtest/gtest.h>

#include "chart/frmPlot.h"
#include "chart/model/ChartLoadGate.h"
#include "fake_host_support.h"
#include "platform/Dates.h"
#include "platform/SettingsStore.h"
#include "platform/qt/Ui.h"
#include "program/Program.h"
#include "support/RunEvents.h"

namespace charttest {

// Lets the program's events run until done(); false when the limit (there
// only to end a test that hangs) passed first.
inline bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    return testsupport::RunEventsUntil(done, limit);
}

inline chart::frmPlot* ChartOf(QMdiSubWindow* sub)
{
    return sub ? qobject_cast<chart::frmPlot*>(sub->widget()) : nullptr;
}

class ProgramCharts : public ::testing::Test {
protected:
    ProgramCharts() : store_(dir_.file("registry"))
    {
        platform::SetUi(&ui_);
        program_ = std::make_unique<program::Program>(
            program::ProgramOptions{&store_, dir_.file("instance.lock"), std::string()});
        EXPECT_EQ(program_->Start(), std::nullopt);
        program_->Charts().Environment().loadGate = gate_;
    }
    ~ProgramCharts() override
    {
        gate_->Open();
        program_.reset();
        platform::SetUi(nullptr);
    }

    shell::frmMain& Window() { return program_->Window(); }

    // Opens a week of minute readings as File > Open would, until drawn.
    QMdiSubWindow* Open(const char* name, vb::OleDate start = vb::DateSerial(2026, 3, 2),
                        const std::string& deviceId = "Cellar")
    {
        const std::string file = WriteRezFile(dir_.file(name), start, 60, 7 * 1440, deviceId);
        if (!Window().OpenChart(QString::fromStdString(file), shell::ChartOpenPolicy::Ask))
            return nullptr;
        QMdiSubWindow* sub = Window().ActiveChart();
        chart::frmPlot* chart = ChartOf(sub);
        if (!chart || !RunUntil([&] { return chart->ChartReady() && chart->Redraws() > 0; }))
            return nullptr;
        return sub;
    }

    std::shared_ptr<chart::ChartLoadGate> gate_ = std::make_shared<chart::ChartLoadGate>();
    testsupport::TempDir dir_;
    platform::SettingsStore store_;
    platform::ScriptedUi ui_;
    std::unique_ptr<program::Program> program_;
};

} // namespace charttest
