// A logger pulled out in the middle of a download that was started from its
// Download button (by its access key or a click), in the real main window
// with charts open: the disabled button hands the focus to the chart in
// front, so keys typed after the failure box was answered never reach the
// data-folder field, and the program ends with the data folder it had.

#include <QApplication>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "comm/PortDirectory.h"
#include "comm/SerialTermios.h"
#include "logger/LoggerControl.h"
#include "logger/LoggerPanels.h"
#include "logger/core/LoggerDevices.h"
#include "logger/core/LoggerSession.h"
#include "logger/fake_host_support.h"
#include "logger/rez500_rig_support.h"
#include "mainwindow/frmMain.h"
#include "platform/FakeTime.h"
#include "platform/ProgramPaths.h"
#include "platform/SettingsStore.h"
#include "platform/qt/Ui.h"
#include "shell/ShellSettings.h"
#include "sim/rez128/SimFtdiBackend.h"
#include "sim/rez500/Rez500Session.h"
#include "support/RunEvents.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

const testsupport::IsolatedUser kUser;

bool RunUntil(const std::function<bool()>& done)
{
    return testsupport::RunEventsUntil(done, std::chrono::seconds(60));
}

// A simulated logger the window finds, the Download button of its panel, and
// a fault that pulls it out once its download has begun.
class Bench {
public:
    virtual ~Bench() = default;
    virtual logger::LoggerDevices Devices() = 0;
    virtual QPushButton* Download(logger::LoggerControl& control) = 0;
    virtual void PullDuringTheDownload() = 0;
    // What is left of the logger once it is gone (the adapter's trace).
    virtual void Gone() {}

    testsupport::TempDir dir;
    loggertest::RigTime time{8};
};

// A REZ 128 holding 300 readings; pulled out at the first memory request.
class Rez128Bench final : public Bench {
public:
    Rez128Bench()
    {
        std::vector<sim::rez128::Reading> readings;
        for (std::size_t k = 0; k < 300; ++k)
            readings.push_back(sim::rez128::Rez128Model::GeneratedReading(k));
        const vb::OleDate start = vb::DateSerial(2026, 12, 5);
        model_->LoadStopped(start, 3, 1, std::move(readings), start + 300.0 / 1440);
        fs::create_directories(dir.path() / "sys");
    }
    logger::LoggerDevices Devices() override
    {
        logger::LoggerDevices devices;
        devices.cp210x = comm::Cp210xSysfs(dir.path() / "sys", std::nullopt, comm::PortDirectory());
        devices.ftdi = &backend_;
        return devices;
    }
    QPushButton* Download(logger::LoggerControl& control) override { return control.frameControl->cbDownload; }
    void PullDuringTheDownload() override { model_->InjectFault(sim::rez128::Fault::Unplug, 'N', 1); }

private:
    std::shared_ptr<sim::rez128::Rez128Model> model_ = std::make_shared<sim::rez128::Rez128Model>(time);
    sim::rez128::SimFtdiBackend backend_{model_, time, time};
};

// A REZ 500 holding 2000 readings; pulled out at its fifth block.
class Rez500Bench final : public Bench {
public:
    Rez500Bench()
    {
        rez500sim::Rez500SimOptions options;
        options.device = loggertest::StoppedLogger(2000);
        options.sysfsDir = dir.path() / "sys";
        std::string error;
        session_ = rez500sim::Rez500Session::Start(options, time, &error);
        if (!session_)
            throw std::runtime_error("the simulated REZ 500 does not start: " + error);
        ports_ = comm::PortDirectory::Parse(session_->ComPortsEntry());
        opener_ = std::make_unique<comm::TermiosOpener>(ports_);
        counting_ = std::make_unique<loggertest::CountingOpener>(*opener_);
        time.HoldWhile(loggertest::Rez500Debt(*counting_, session_->Host()));
    }
    ~Rez500Bench() override { time.HoldWhile({}); }
    logger::LoggerDevices Devices() override
    {
        return {counting_.get(), comm::Cp210xSysfs(session_->SysfsRoot(), std::nullopt, ports_), ports_};
    }
    QPushButton* Download(logger::LoggerControl& control) override { return control.frameControl5->cbDownload5; }
    void PullDuringTheDownload() override
    {
        session_->Host().Model().AddFault({rez500sim::FaultKind::Unplug, 'F', 5, 1});
    }
    void Gone() override
    {
        std::error_code ignored;
        fs::remove(session_->SysfsRoot() / "class/tty/ttyUSB0", ignored);
    }

private:
    std::unique_ptr<rez500sim::Rez500Session> session_;
    comm::PortDirectory ports_;
    std::unique_ptr<comm::TermiosOpener> opener_;
    std::unique_ptr<loggertest::CountingOpener> counting_;
};

// A key as the window system delivers it to the window with the focus.
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow* focused = QGuiApplication::focusWindow();
    ASSERT_NE(focused, nullptr) << "no window has the focus";
    QTest::keyClick(focused, key, modifiers);
}

// OK on the box that says the download did not complete.
void AnswerTheFailureBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("DownloadFailure") && widget->isVisible())
            static_cast<QMessageBox*>(widget)->button(QMessageBox::Ok)->click();
}

// The main window on the bench's logger, started as the program starts it,
// with the data folder stored and the window in front. Its timers wait for
// the test: the detection passes after the start-up's are the test's.
struct StartedWindow {
    explicit StartedWindow(Bench& bench) : session(bench.time, bench.time, bench.Devices(), vb::RegionalFormat::English())
    {
        platform::SetUi(&ui);
        // A logger the program has not met: asked for its device ID.
        for (const char* list : {"dat", "id"})
            fs::remove(mExeName::ProgBase() + list);
        ui.AnswerText("Lab 1");
        EXPECT_TRUE(shell::ShellSettings(store).SaveAll({{"DataPath", folder}}));
        shell::frmMain::Environment environment;
        environment.time = {&bench.time, &bench.time, &ticks};
        environment.store = &store;
        environment.lockPath = bench.dir.file("instance.lock");
        environment.session = &session;
        window = std::make_unique<shell::frmMain>(environment);
        EXPECT_EQ(window->MDIForm_Load(), std::nullopt);
        window->activateWindow();
    }
    ~StartedWindow()
    {
        session.Stop();
        window.reset();
        platform::SetUi(nullptr);
    }
    StartedWindow(const StartedWindow&) = delete;
    StartedWindow& operator=(const StartedWindow&) = delete;

    bool InFront() const { return QApplication::activeWindow() == window.get(); }

    testsupport::TempDir dir;
    const std::string folder = (dir.path() / "Daten").string() + "/";
    platform::ScriptedUi ui;
    platform::SettingsStore store{dir.file("registry")};
    platform::FakeTime ticks;  // never moved: the window's timers stay still
    logger::LoggerSession session;
    std::unique_ptr<shell::frmMain> window;
};

// Each logger, its download started by the access key and by a click: the
// download ends as pulled out, the next pass finds no logger, and once the
// box is answered, the keys go to the chart in front, which stays the
// active one; the data folder is stored as it was when the window closes.
TEST(PulledLoggerInTheWindow, KeysTypedAfterTheFailureNeverReachTheDataFolder)
{
    struct Logger {
        const char* name;
        std::function<std::unique_ptr<Bench>()> make;
    };
    const Logger loggers[] = {
        {"REZ 128", [] { return std::make_unique<Rez128Bench>(); }},
        {"REZ 500", [] { return std::make_unique<Rez500Bench>(); }},
    };
    struct Way {
        const char* name;
        std::function<void(QPushButton&)> start;
    };
    const Way ways[] = {
        {"Alt+D", [](QPushButton&) { Key(Qt::Key_D, Qt::AltModifier); }},
        {"a click", [](QPushButton& download) { QTest::mouseClick(&download, Qt::LeftButton); }},
    };
    for (const Logger& kind : loggers)
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(kind.name) + ", started by " + way.name);
            std::unique_ptr<Bench> bench = kind.make();
            StartedWindow started(*bench);
            shell::frmMain& window = *started.window;
            logger::LoggerControl& control = window.Logger();
            QPushButton* download = bench->Download(control);
            ASSERT_TRUE(RunUntil([&] { return started.InFront() && started.session.Idle() && download->isEnabled(); }))
                << "the logger was not found";
            for (const char* name : {"Attic.rez", "Cellar.rez"})
                ASSERT_TRUE(window.OpenChart(QString::fromStdString(bench->dir.file(name)), shell::ChartOpenPolicy::Ask));
            QMdiSubWindow* const front = window.ActiveChart();
            ASSERT_NE(front, nullptr);

            bench->PullDuringTheDownload();
            way.start(*download);
            ASSERT_TRUE(RunUntil([&] { return !loggertest::DownloadFailureShown().isEmpty() && started.session.Idle(); }))
                << "the download did not fail";
            bench->Gone();
            control.ChkREZ();
            ASSERT_TRUE(RunUntil([&] { return started.session.Idle() && control.State() == QStringLiteral("No devices found."); }));
            AnswerTheFailureBox();
            // A desktop's window system gives the focus back to the main window.
            window.activateWindow();
            ASSERT_TRUE(RunUntil([&] { return started.InFront(); }));
            for (const Qt::Key key : {Qt::Key_Z, Qt::Key_Z, Qt::Key_Space})
                Key(key);
            QApplication::processEvents();

            EXPECT_EQ(window.Options().tDir, started.folder) << "the keys went into the data folder";
            EXPECT_EQ(window.ActiveChart(), front);
            QWidget* focus = QApplication::focusWidget();
            EXPECT_TRUE(focus && (focus == front || front->isAncestorOf(focus))) << "the focus is not with the front chart";
            ASSERT_TRUE(window.close());
            EXPECT_EQ(shell::ShellSettings(started.store).Find("DataPath"), started.folder);
            EXPECT_EQ(started.ui.Unanswered(), 0);
        }
}

} // namespace
