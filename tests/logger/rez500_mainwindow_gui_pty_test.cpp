// The real main window with its timers, offscreen, against the simulated
// REZ 500 found the way the program finds it (REZ_COM_PORTS and
// REZ_SYSFS_ROOT): the start-up's first detection, the once-a-second poll
// for a few seconds, and pulling the logger out.

#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

#include "logger/LoggerControl.h"
#include "logger/LoggerPanels.h"
#include "logger/core/LoggerDevices.h"
#include "logger/core/LoggerSession.h"
#include "logger/fake_host_support.h"
#include "logger/rez500_rig_support.h"
#include "platform/ProgramPaths.h"
#include "platform/SettingsStore.h"
#include "platform/qt/Regional.h"
#include "platform/qt/Ui.h"
#include "shell/ShellSettings.h"
#include "shell/StringTables.h"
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

// How many descriptors of this process are open on the file at path (the
// simulator holds one of its terminal side itself).
int OpenDescriptors(const std::string& path)
{
    int open = 0;
    std::error_code error;
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code unreadable;
        if (fs::read_symlink(fd.path(), unreadable) == path)
            ++open;
    }
    return open;
}

// Answers as a person would (the device ID "Cellar", OK to every message)
// and notes, at each message, how many descriptors hold the logger's port.
class PortWatchingUi final : public platform::Ui {
public:
    explicit PortWatchingUi(std::string port) : port_(std::move(port)) {}
    int MsgBox(const QString& text, int, const QString&) override
    {
        messages.push_back({text, OpenDescriptors(port_)});
        return platform::MsgResult::Ok;
    }
    QString InputBox(const QString&, const QString&, const QString&) override { return QStringLiteral("Cellar"); }
    QString OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString FolderName(const QString&, const QString&) override { return {}; }
    bool PrintDialog(QPrinter&, QWidget*, const platform::PrintDialogPlan&) override { return false; }
    bool OpenUrl(const QString&) override { return false; }
    void Beep() override {}

    struct Message {
        QString text;
        int portDescriptors;
    };
    std::vector<Message> messages;

private:
    std::string port_;
};

// The main window on the user's files, through its start-up, with a logger
// session on the devices the simulator announces, made as the program makes
// its own. The session's clock is real time, except that it stands still
// while the simulated logger owes an answer.
struct StartedWindow {
    StartedWindow(platform::SettingsStore& store, const rez500sim::Rez500PtyHost& logger)
    {
        time.HoldWhile(loggertest::Rez500Debt(counting, logger, [] { return platform::SystemClock().Monotonic(); }));
        shell::frmMain::Environment environment;
        environment.store = &store;
        environment.lockPath = kUser.dir.file("instance.lock");
        environment.session = &loggerSession;
        window = std::make_unique<shell::frmMain>(environment);
        EXPECT_EQ(window->MDIForm_Load(), std::nullopt);
    }

    ~StartedWindow()
    {
        window.reset();
        time.HoldWhile({});
    }

    loggertest::RigTime time{1.0};
    loggertest::CountingOpener counting{comm::TermiosOpenerFromEnvironment()};
    logger::LoggerSession loggerSession{time, time, logger::LoggerDevices{&counting, std::nullopt, std::nullopt, nullptr},
                                        platform::SystemRegionalFormat()};
    std::unique_ptr<shell::frmMain> window;
};

void RunFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Lets events run until done, or for 30 s when it never comes (a bound for
// a hang, not for a slow machine).
bool RunUntil(const std::function<bool()>& done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < limit)
        RunFor(10);
    return done();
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
    StartedWindow started(store, session->Host());
    std::unique_ptr<shell::frmMain>& window = started.window;
    ASSERT_TRUE(window->StartupDone());
    logger::LoggerControl& control = window->Logger();

    const std::string log = logFolder + "/REZ500_R5000123.TXT";
    // Found, asked for its device ID, read, logged, and its status read out:
    // until the pass after the first read the state says it is being checked.
    EXPECT_TRUE(RunUntil([&] {
        return control.State() == QString("Recording stopped") &&
               control.frameData->lRecords->text() == QString("2000") &&
               control.frameInfo->tDeviceID->text() == QString("Cellar") &&
               !control.frameData->lCurDate->text().isEmpty() &&
               testsupport::ReadFileBytes(log).find("CONNECT:") != std::string::npos;
    }));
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
    EXPECT_NE(testsupport::ReadFileBytes(log).find("CONNECT:"), std::string::npos);

    session->Host().Unplug();
    fs::remove(session->SysfsRoot() / "class/tty/ttyUSB0");
    EXPECT_TRUE(RunUntil([&] {
        return control.State() == QString("No devices found.") && control.frameInfo->tSerial->text().isEmpty() &&
               testsupport::ReadFileBytes(log).find("DISCONNECT:") != std::string::npos;
    }));
    EXPECT_EQ(control.State(), QString("No devices found."));
    EXPECT_TRUE(control.frameInfo->tSerial->text().isEmpty());
    EXPECT_NE(testsupport::ReadFileBytes(log).find("DISCONNECT:"), std::string::npos);
    EXPECT_TRUE(window->TimersRunning());

    EXPECT_TRUE(window->MDIForm_Unload());
    window.reset();
    platform::SetUi(nullptr);
}

// At shut-down the loggers are let go before the settings are written: by
// the time a failed write is told, the REZ 500's port is closed.
TEST(Rez500MainWindow, TheShutDownClosesThePortBeforeItWritesTheSettings)
{
    std::string error;
    auto session = rez500sim::StartEmbeddedRez500Sim({}, &error);
    ASSERT_TRUE(session) << error;
    PortWatchingUi ui(session->DevicePath());
    platform::SetUi(&ui);
    platform::SettingsStore store(kUser.dir.file("registry"));
    StartedWindow started(store, session->Host());
    std::unique_ptr<shell::frmMain>& window = started.window;
    ASSERT_TRUE(window->StartupDone());
    // The serial number comes from the adapter before the port is opened:
    // the status read from the logger says the port is open.
    ASSERT_TRUE(RunUntil([&] {
        return window->Logger().frameInfo->tSerial->text() == QString("R5000123") &&
               window->Logger().Shown().statusRead;
    }));
    EXPECT_EQ(OpenDescriptors(session->DevicePath()), 2) << "the simulator's and the program's";

    // The settings can no longer be written: their folder is a file.
    testsupport::WriteFileBytes(kUser.dir.path() / "blocked", "x");
    platform::SettingsStore unwritable(kUser.dir.file("blocked/registry"));
    window->Settings() = shell::ShellSettings(unwritable);
    EXPECT_TRUE(window->MDIForm_Unload());
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_TRUE(ui.messages[0].text.startsWith("The settings could not be saved"));
    EXPECT_EQ(ui.messages[0].portDescriptors, 1) << "the program's descriptor was closed first";
    window.reset();
    platform::SetUi(nullptr);
}

// Closing while a full download runs at the real line rate: the first close
// waits for it, a second one stops it within a block as a pulled logger
// would end it (no file, the logger keeps its readings), and the program
// ends. The logger holds the download on its way (block 20's first try gets
// no answer) while the window is closed; what it is asked after the second
// close is what the stop let through.
TEST(Rez500MainWindow, ASecondCloseStopsARunningDownloadAndTheProgramEnds)
{
    constexpr int kFull = 2048 * 85;
    constexpr int kHeldBlock = 20;
    rez500sim::Rez500SimOptions options;
    options.paced = true;
    options.device.records = kFull;
    std::string error;
    auto session = rez500sim::StartEmbeddedRez500Sim(options, &error);
    ASSERT_TRUE(session) << error;
    rez500sim::Rez500Model& logger = session->Host().Model();
    logger.AddFault({rez500sim::FaultKind::Silent, 'F', kHeldBlock, 1});
    platform::ScriptedUi ui;
    platform::SetUi(&ui);
    ui.AnswerText("Cellar");
    platform::SettingsStore store(kUser.dir.file("registry"));
    StartedWindow started(store, session->Host());
    std::unique_ptr<shell::frmMain>& window = started.window;
    logger::LoggerControl& control = window->Logger();
    ASSERT_TRUE(RunUntil([&] { return control.frameControl5->cbDownload5->isEnabled(); }));
    const fs::path dataFolder = control.frameDir->tDir->text().toStdString();

    control.frameControl5->cbDownload5->click();
    ASSERT_TRUE(RunUntil([&] { return control.Shown().downloading && logger.BlockRequestCount() > kHeldBlock; }));
    EXPECT_FALSE(window->close()) << "the first close waits for the download";
    EXPECT_EQ(window->statusBar()->currentMessage().toStdString(),
              shell::Strings()[shell::strMsg::ClosesAfterLoggerOperation])
        << "the first close says that a second one stops the download";
    RunFor(500);
    ASSERT_TRUE(window->isVisible());
    ASSERT_TRUE(control.Shown().downloading);

    const int askedBeforeTheStop = logger.BlockRequestCount();
    ASSERT_EQ(askedBeforeTheStop, kHeldBlock + 1) << "the download is held at its block";
    window->close();
    ASSERT_TRUE(RunUntil([&] { return !window->isVisible(); })) << "the program ends";
    EXPECT_LE(logger.BlockRequestCount() - askedBeforeTheStop, 1) << "the stop ends the download within a block";
    std::error_code none;
    for (const auto& entry : fs::recursive_directory_iterator(dataFolder, none))
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    EXPECT_EQ(session->Host().Model().StoredCount(), kFull) << "the logger keeps its readings";
    EXPECT_TRUE(loggertest::DownloadFailureShown().isEmpty()) << "a stop is nobody's failure";
    EXPECT_EQ(ui.Unanswered(), 0);
    window.reset();
    platform::SetUi(nullptr);
}

} // namespace
