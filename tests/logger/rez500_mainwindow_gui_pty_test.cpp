// The real main window with its timers, offscreen, against the simulated
// REZ 500 found the way the program finds it (REZ_COM_PORTS and
// REZ_SYSFS_ROOT): the start-up's first detection, the once-a-second poll
// for a few seconds, and pulling the logger out.

#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "logger/LoggerControl.h"
#include "logger/LoggerPanels.h"
#include "platform/ProgramPaths.h"
#include "platform/SettingsStore.h"
#include "platform/qt/Ui.h"
#include "mainwindow/frmMain.h"
#include "sim/rez500/Rez500Session.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// HOME and the XDG folders in a temporary tree for the whole program, set
// before anything reads them.
struct OwnUser {
    testsupport::TempDir dir;
    OwnUser()
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            const fs::path folder = dir.path() / name;
            fs::create_directories(folder);
            fs::permissions(folder, fs::perms::owner_all);
            ::setenv(name, folder.c_str(), 1);
        }
    }
};
const OwnUser kUser;

void RunFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(Rez500MainWindow, TheRunningWindowFindsShowsAndLosesTheLogger)
{
    std::string error;
    auto session = rez500sim::StartEmbeddedRez500Sim({}, &error);
    ASSERT_TRUE(session) << error;
    const std::string logFolder = (kUser.dir.path() / "log").string();
    fs::create_directories(mExeName::ProgPath());
    testsupport::WriteFileBytes(mExeName::ProgPath() + "varomet.ini", "[Program]\r\nLogPath=" + logFolder + "\r\n");

    platform::ScriptedUi ui;
    platform::SetUi(&ui);
    ui.AnswerText("Cellar");
    platform::SettingsStore store(kUser.dir.file("registry"));
    shell::frmMain::Environment environment;
    environment.store = &store;
    environment.lockPath = kUser.dir.file("instance.lock");
    auto window = std::make_unique<shell::frmMain>(environment);
    ASSERT_EQ(window->MDIForm_Load(), std::nullopt);
    logger::LoggerControl& control = window->Logger();

    RunFor(3000);
    EXPECT_EQ(control.State(), QString("Recording stopped"));
    EXPECT_EQ(control.frameInfo->tSerial->text(), QString("R5000123"));
    EXPECT_EQ(control.frameInfo->tDeviceID->text(), QString("Cellar"));
    EXPECT_TRUE(control.frameControl5->isVisible());
    EXPECT_FALSE(control.frameControl->isVisible());
    EXPECT_FALSE(control.frameData->lCurDate->text().isEmpty()) << "the logger's clock runs";
    EXPECT_EQ(control.frameData->lRecords->text(), QString("2000"));
    EXPECT_TRUE(window->TimersRunning());
    EXPECT_EQ(window->HoldCountNow(), 0);
    EXPECT_EQ(ui.Questions().size(), 1U);
    const std::string log = logFolder + "/REZ500_R5000123.TXT";
    EXPECT_NE(testsupport::ReadFileBytes(log).find("CONNECT:"), std::string::npos);

    session->Host().Unplug();
    fs::remove(session->SysfsRoot() / "class/tty/ttyUSB0");
    RunFor(2500);
    EXPECT_EQ(control.State(), QString("No devices found."));
    EXPECT_TRUE(control.frameInfo->tSerial->text().isEmpty());
    EXPECT_NE(testsupport::ReadFileBytes(log).find("DISCONNECT:"), std::string::npos);
    EXPECT_TRUE(window->TimersRunning());

    EXPECT_TRUE(window->MDIForm_Unload());
    window.reset();
    platform::SetUi(nullptr);
}

} // namespace
