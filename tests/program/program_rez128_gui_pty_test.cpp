// The whole program as main() composes it, offscreen, with the simulated
// REZ 128 of the demo mode (reached by the session's device thread through
// the process-wide FTDI library): the logger is found by the once-a-second
// detection, and a click on Download ends in a real chart window on the new
// measurement file. With both simulated loggers, the REZ 128 (whose half of
// the detection runs first) keeps the side bar.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>

#include "logger/LoggerControl.h"
#include "logger/LoggerPanels.h"
#include "program/program_support.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

testsupport::IsolatedUser user;

using programtest::Rez128Shown;
using programtest::RunUntil;

TEST(ComposedProgram, DownloadsTheSimulatedRez128IntoAChartWindow)
{
    programtest::ComposedProgram program("rez128");
    program.ui.AnswerText("Demo lab");  // the device ID of the new logger
    ASSERT_EQ(program->Start(), std::nullopt);
    shell::frmMain& window = program->Window();
    ASSERT_TRUE(RunUntil([&] { return Rez128Shown(*program); })) << "the simulated logger was not found";
    logger::LoggerControl& logger = window.Logger();
    EXPECT_EQ(logger.Shown().deviceId, "Demo lab");
    EXPECT_FALSE(logger.frameControl->isHidden());
    EXPECT_TRUE(logger.frameControl5->isHidden());
    EXPECT_FALSE(logger.frameControl->lMaxRecordDays->text().isEmpty());

    QPushButton* download = logger.frameControl->cbDownload;
    const std::optional<fs::path> file = programtest::DownloadIntoChart(*program, download);
    ASSERT_TRUE(file);
    ASSERT_TRUE(fs::exists(*file));
    EXPECT_EQ(testsupport::ReadFileBytes(file->string()).substr(0, 8), "REZ128A:");
    EXPECT_EQ(fs::file_size(*file), 104U + 1440U * 13U) << "a day of readings a minute apart";
    EXPECT_EQ(file->filename().string().rfind("Demo lab (", 0), 0U) << *file;
    EXPECT_FALSE(window.PlotBusy());
    EXPECT_EQ(window.HoldCountNow(), 0);
    EXPECT_TRUE(download->isEnabled());
    EXPECT_EQ(program.ui.Unanswered(), 0);
}

TEST(ComposedProgram, WithBothSimulatedLoggersTheRez128KeepsTheSideBar)
{
    programtest::ComposedProgram program("rez500,rez128");
    program.ui.AnswerText("Demo lab");
    ASSERT_EQ(program->Start(), std::nullopt);
    ASSERT_TRUE(RunUntil([&] { return Rez128Shown(*program); }));
    // A few more passes: the REZ 500 stays unnoticed.
    const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    RunUntil([&] { return std::chrono::steady_clock::now() > later; });
    EXPECT_EQ(program->Session().State().kind, logger::LoggerKind::Rez128);
    EXPECT_TRUE(program->Window().Logger().frameControl5->isHidden());
    for (const platform::ScriptedUi::Question& question : program.ui.Questions())
        EXPECT_NE(question.text.indexOf("SIM12801"), -1) << "only the REZ 128 is asked for its device ID";
}

// After a download the focus is on Start, outside the new chart in front;
// Ctrl+F4, sent as the window system sends it, closes that chart all the
// same.
TEST(ComposedProgram, CtrlF4ClosesTheChartOfADownloadWhileStartHoldsTheFocus)
{
    programtest::ComposedProgram program("rez128");
    program.ui.AnswerText("Demo lab");
    ASSERT_EQ(program->Start(), std::nullopt);
    shell::frmMain& window = program->Window();
    window.activateWindow();
    ASSERT_TRUE(RunUntil([&] { return QApplication::activeWindow() == &window && Rez128Shown(*program); }));
    logger::LoggerControl& logger = window.Logger();
    ASSERT_TRUE(programtest::DownloadIntoChart(*program, logger.frameControl->cbDownload));
    ASSERT_TRUE(RunUntil([&] { return QApplication::focusWidget() == logger.frameControl->cbStart; }))
        << "the focus is not on Start after the download";
    ASSERT_EQ(window.ChartCount(), 1);
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(RunUntil([&] { return window.ChartCount() == 0; })) << "Ctrl+F4 closed nothing";
    EXPECT_EQ(QApplication::focusWidget(), logger.frameControl->cbStart);
}

} // namespace
