// A log-out or shut-down comes while a box is open that nobody answers:
// the box is closed as a cancel, and the program ends as its close does.
// A test program of their own: the simulated REZ 128 stays the process's
// FTDI library after the program that chose it has gone, and a later
// program without it would reach for a logger that is gone.

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

#include "logger/LoggerControl.h"
#include "logger/LoggerPanels.h"
#include "platform/ProgramPaths.h"
#include "program/end_signal_support.h"
#include "program/program_support.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

testsupport::IsolatedUser user;

using programtest::RunUntil;
using programtest::Setting;

// Nobody answers at a shut-down: a real box still open when the signal
// comes is closed as a cancel, and the program ends with its settings
// saved. The question for a new logger's ID is asked for the session,
// which ends first and stores no answer; the question before a start is a
// message box of Yes and No.
TEST(EndSignal, AnOpenBoxNobodyAnswersDoesNotHoldTheEnd)
{
    const programtest::DefaultSignals defaults;
    struct Row {
        const char* what;
        bool startQuestion;
        const char* box;
    };
    const Row rows[] = {
        {"the question for a new logger's ID", false, "QInputDialog"},
        {"the question before a start", true, "QMessageBox"},
    };
    const std::string idList = mExeName::ProgBase() + "dat";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove(idList);
        testsupport::TempDir dir;
        const std::string settingsFile = dir.file("registry");
        programtest::ComposedProgram program("rez128", settingsFile);
        if (row.startQuestion)
            program.ui.AnswerText("Demo lab");
        else
            platform::SetUi(nullptr);
        ASSERT_EQ(program->Start(), std::nullopt);
        shell::frmMain& window = program->Window();
        // Ticked before the logger is seen: nothing asked yet.
        window.MenuAction("mnTimer", 0)->trigger();
        if (row.startQuestion) {
            ASSERT_TRUE(RunUntil([&] { return programtest::Rez128Shown(*program); }));
            platform::SetUi(nullptr);
            QTimer::singleShot(0, window.Logger().frameControl->cbStart, &QPushButton::click);
        }
        const programtest::SignalAtTheFirstBox signal;
        EXPECT_TRUE(RunUntil([&] { return !window.isVisible(); })) << "the window did not close";
        EXPECT_EQ(signal.box, QString::fromLatin1(row.box));
        EXPECT_FALSE(signal.outlived) << "the box held the end";
        EXPECT_EQ(Setting(settingsFile, "TimerEnabled"), "1");
        if (!row.startQuestion) {
            EXPECT_EQ(testsupport::ReadFileBytes(idList).find("SIM12801"), std::string::npos)
                << "the closed question was taken for an answer";
        }
    }
}

// A download runs when the end comes: the session ends it within one block
// (nothing is saved, the logger keeps its readings), nothing is asked, and
// the window closes once the download's end has come back.
TEST(EndSignal, ADownloadUnderWayEndsWithTheProgram)
{
    const programtest::DefaultSignals defaults;
    testsupport::TempDir dir;
    const std::string settingsFile = dir.file("registry");
    programtest::ComposedProgram program("rez128", settingsFile);
    program.ui.AnswerText("Demo lab");
    ASSERT_EQ(program->Start(), std::nullopt);
    shell::frmMain& window = program->Window();
    ASSERT_TRUE(RunUntil([&] { return programtest::Rez128Shown(*program); }));
    QAction* chartAfterwards = window.MenuAction("mnLogger", 13);
    chartAfterwards->trigger();
    const std::string ticked = chartAfterwards->isChecked() ? "1" : "0";
    window.Logger().frameControl->cbDownload->click();
    ASSERT_TRUE(program->Session().Busy());
    ::kill(::getpid(), SIGTERM);
    EXPECT_TRUE(RunUntil([&] { return !window.isVisible(); })) << "the window did not close";
    EXPECT_EQ(window.HoldCountNow(), 0);
    EXPECT_EQ(program.ui.Unanswered(), 0) << "something was asked";
    EXPECT_EQ(Setting(settingsFile, "ChartDisplay"), ticked);
}

} // namespace
