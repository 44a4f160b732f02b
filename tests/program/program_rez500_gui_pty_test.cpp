// The whole program as main() composes it, offscreen, with the simulated
// REZ 500 of the demo mode: the logger is found by the once-a-second
// detection, and a click on Download ends in a real chart window on the
// new measurement file.

#include <QApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <filesystem>
#include <gtest/gtest.h>

#include "chart/frmPlot.h"
#include "logger/LoggerControl.h"
#include "platform/SettingsStore.h"
#include "platform/qt/Ui.h"
#include "program/Program.h"
#include "shell/MainOptions.h"
#include "program/program_support.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// A user of the test's own: the settings, data folder and program files
// of the program go to a temporary tree.
testsupport::IsolatedUser user;

using programtest::RunUntil;

TEST(ComposedProgram, DownloadsTheSimulatedRez500IntoAChartWindow)
{
    testsupport::TempDir dir;
    platform::ScriptedUi ui;
    platform::SetUi(&ui);
    ui.AnswerText("Demo cellar");  // the device ID of the new logger
    platform::SettingsStore store(dir.file("registry"));
    {
        program::Program program({&store, dir.file("instance.lock"), std::string("rez500")});
        ASSERT_EQ(program.Start(), std::nullopt);
        shell::frmMain& window = program.Window();
        ASSERT_TRUE(RunUntil([&] { return program.Session().State().present && !program.Session().Busy(); }))
            << "the simulated logger was not found";
        EXPECT_EQ(window.Logger().Shown().deviceId, "Demo cellar");
        const std::string list = testsupport::ReadFileBytes(window.Files().DatFile.toStdString());
        EXPECT_NE(list.find("Demo cellar"), std::string::npos) << "the new logger is in the device-ID list";

        window.Options().menus.SetChecked(shell::menu::mnLogger, 13, true);  // show the chart afterwards
        QPushButton* download = window.Logger().frameControl5->cbDownload5;
        ASSERT_TRUE(download->isEnabled());
        download->click();
        EXPECT_TRUE(window.PlotBusy()) << "the download runs on the session's thread";
        ASSERT_TRUE(RunUntil([&] { return window.ChartCount() == 1 && !program.Session().Busy(); }));

        auto* chart = qobject_cast<chart::frmPlot*>(window.ActiveChart()->widget());
        ASSERT_NE(chart, nullptr);
        const fs::path file = chart->ChartFile().toStdString();
        EXPECT_EQ(file.extension(), ".rez");
        EXPECT_TRUE(fs::exists(file));
        EXPECT_EQ(file.filename().string().rfind("Demo cellar (", 0), 0U) << file;
        EXPECT_FALSE(window.PlotBusy());
        EXPECT_EQ(window.HoldCountNow(), 0);
        EXPECT_EQ(ui.Unanswered(), 0);
    }
    platform::SetUi(nullptr);
}

} // namespace
