// The whole program as main() composes it, offscreen, with the simulated
// REZ 500 of the demo mode: the logger is found by the once-a-second
// detection, and a click on Download ends in a real chart window on the
// new measurement file.

#include <QPushButton>
#include <gtest/gtest.h>

#include "logger/LoggerControl.h"
#include "program/program_support.h"

namespace {

namespace fs = std::filesystem;
using programtest::RunUntil;

// A user of the test's own: the settings, data folder and program files
// of the program go to a temporary tree.
testsupport::IsolatedUser user;

TEST(ComposedProgram, DownloadsTheSimulatedRez500IntoAChartWindow)
{
    programtest::ComposedProgram program("rez500");
    program.ui.AnswerText("Demo cellar");  // the device ID of the new logger
    ASSERT_EQ(program->Start(), std::nullopt);
    shell::frmMain& window = program->Window();
    ASSERT_TRUE(RunUntil([&] { return program->Session().State().present && program->Session().Idle(); }))
        << "the simulated logger was not found";
    EXPECT_EQ(window.Logger().Shown().deviceId, "Demo cellar");
    const std::string list = testsupport::ReadFileBytes(window.Files().DatFile.toStdString());
    EXPECT_NE(list.find("Demo cellar"), std::string::npos) << "the new logger is in the device-ID list";

    const std::optional<fs::path> file = programtest::DownloadIntoChart(*program, window.Logger().frameControl5->cbDownload5);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->extension(), ".rez");
    EXPECT_TRUE(fs::exists(*file));
    EXPECT_EQ(file->filename().string().rfind("Demo cellar (", 0), 0U) << *file;
    EXPECT_FALSE(window.PlotBusy());
    EXPECT_EQ(window.HoldCountNow(), 0);
    EXPECT_EQ(program.ui.Unanswered(), 0);
}

} // namespace
