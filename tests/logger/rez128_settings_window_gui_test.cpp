// Settings out of the program's reach, as the program runs: the real main
// window with its real boxes, the real logger session and the simulated
// REZ 128, on a clock the test moves, and nobody at the PC. Settings that
// cannot be read (a link into a share that is not mounted) or a settings
// folder the program may not write hold neither the start-up nor the
// scheduler: the person finds one notice about them beside the window, the
// logger is found and read out when its read-out is due, and nothing is
// written over the settings, also at the close.

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>

#include "comm/PortDirectory.h"
#include "logger/LoggerControl.h"
#include "logger/core/DeviceIdList.h"
#include "logger/core/LoggerDevices.h"
#include "logger/core/LoggerSession.h"
#include "logger/program_window_support.h"
#include "mainwindow/frmMain.h"
#include "platform/FakeTime.h"
#include "platform/ProgramPaths.h"
#include "platform/SettingsStore.h"
#include "platform/qt/AppFolders.h"
#include "platform/qt/Ui.h"
#include "shell/ReadoutScheduler.h"
#include "shell/ShellSettings.h"
#include "shell/StringTables.h"
#include "sim/rez128/SimFtdiBackend.h"
#include "support/FileFaults.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const testsupport::IsolatedUser kUser;

// Monday, 7 December 2026.
vb::OleDate At(int hour, int minute, int second)
{
    return vb::DateSerial(2026, 12, 7) + vb::TimeSerial(hour, minute, second);
}

using windowtest::kSecond;

const QString kSettingsNotice = QStringLiteral("SettingsNotice");

// Every folder and file below path open to every user, so that the program
// run as another user can write what it writes there.
void OpenToEveryone(const fs::path& path)
{
    fs::permissions(path, fs::perms::all);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path))
        if (!entry.is_symlink())
            fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all
                                                               : fs::perms(0666));
}

// The modal boxes that open, each recorded and then closed, so that a box
// that would hold an unattended PC fails the test instead of hanging it;
// and whether the window was on the screen when the settings' notice came.
class BoxWatch : public QObject {
public:
    explicit BoxWatch(std::function<const QWidget*()> window) : window_(std::move(window))
    {
        qApp->installEventFilter(this);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            while (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                modal.push_back(box->text());
                box->done(QMessageBox::Ok);
            }
        });
        poll_.start(0);
    }
    ~BoxWatch() override { qApp->removeEventFilter(this); }
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;

    std::vector<QString> modal;
    std::vector<bool> settingsNoticeWithWindow;  // one entry per showing

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == kSettingsNotice &&
            qobject_cast<QMessageBox*>(watched) != nullptr)
            settingsNoticeWithWindow.push_back(window_() != nullptr && window_()->isVisible());
        return false;
    }

private:
    std::function<const QWidget*()> window_;
    QTimer poll_;
};

// The program on a REZ 128 that records since 10:00 (every 5 minutes,
// temperature and humidity), known to the device-ID list, its settings at
// `settingsPath`, with the real boxes and nobody to answer them.
class UnattendedWindow : public windowtest::ProgramInTheWindow {
public:
    explicit UnattendedWindow(const std::string& settingsPath) : ProgramInTheWindow(settingsPath)
    {
        platform::SetUi(nullptr);
        dataFolder = platform::DefaultDataFolder();
        clock.SetNow(At(10, 0, 0));
        model->Start(clock.Now(), 3, 5);
        fs::create_directories(mExeName::ProgPath());
        testsupport::WriteFileBytes(mExeName::ProgBase() + "dat", logger::EncodeDeviceIDRecord(
                                                                      logger::DeviceIDRecord::Make("SIM12801", "Lab 7")));
        fs::remove(mExeName::ProgBase() + "id");
        // The action log goes into this run's own folder.
        testsupport::WriteFileBytes(mExeName::ProgPath() + "varomet.ini",
                                    "[Program]\r\nLogPath=" + (dir.path() / "log").string() + "\r\n");
        fs::remove_all(platform::DefaultDataFolder());
    }
    ~UnattendedWindow() override
    {
        // Ended as the user it ran as.
        if (window)
            EndProgram(/*closed=*/false);
        user.reset();
    }
    UnattendedWindow(const UnattendedWindow&) = delete;
    UnattendedWindow& operator=(const UnattendedWindow&) = delete;

    // Started at `startAt`; the events of its start-up run before it
    // returns.
    void StartProgram(vb::OleDate startAt)
    {
        clock.SetNow(startAt);
        ProgramInTheWindow::StartProgram();
    }
    // The text of the open notice of that name over the window.
    std::optional<QString> OpenNotice(const QString& name) const
    {
        const auto* notice = window->findChild<QMessageBox*>(name, Qt::FindDirectChildrenOnly);
        if (notice == nullptr || !notice->isVisible())
            return std::nullopt;
        EXPECT_FALSE(notice->isModal()) << name.toStdString();
        return notice->text();
    }

    BoxWatch boxes{[this] { return static_cast<const QWidget*>(window.get()); }};
    // The program runs as a user other than the owner of the settings.
    std::optional<testsupport::AsAnotherUser> user;
};

QString MessageText(shell::strMsg::Item item)
{
    return QString::fromStdString(shell::MsgCL(shell::Strings()[item]));
}

std::set<std::string> NamesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The settings file is a link into a share that is not mounted: the
// program starts on its defaults without waiting for anyone, says once,
// beside the shown window, which file it cannot read and why, and finds the
// logger. The person ticks "Timer enabled" (weekly, Mondays at 12 by
// default): the read-out at noon is made and the logger records again,
// while the scheduler says that the settings do not take its state. The
// close writes nothing, also once the share is back, and nothing is ever
// made in the link's place, beside it or at its target.
TEST(SettingsOutOfReach, ALinkToNothingHoldsNeitherTheStartNorTheReadout)
{
    testsupport::TempDir config;
    const fs::path link = config.path() / "registry";
    const fs::path share = config.path() / "share";
    fs::create_symlink(share / "registry", link);
    UnattendedWindow run(link.string());
    run.StartProgram(At(11, 59, 0));

    ASSERT_TRUE(run.window->isVisible()) << "the start-up went through";
    const std::optional<QString> notice = run.OpenNotice(kSettingsNotice);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->toStdString(),
              "The settings file \"" + link.string() +
                  "\" cannot be read (it is a link to nothing that is there).  \r\n  \r\nThe settings start from "
                  "their defaults and are not saved into it.  ");
    EXPECT_EQ(run.boxes.settingsNoticeWithWindow, std::vector<bool>{true}) << "shown once, with the window";
    EXPECT_EQ(run.window->Logger().Session().State().serial, "SIM12801") << "the logger was found";

    run.window->MenuAction("mnTimer", 0)->trigger();
    ASSERT_TRUE(run.window->MenuAction("mnTimer", 0)->isChecked());
    std::optional<vb::OleDate> stopped;
    run.RunUntil(At(12, 0, 5), [&] {
        if (!stopped && !run.model->IsRecording())
            stopped = run.clock.Now();
    });
    ASSERT_TRUE(stopped) << "no read-out";
    EXPECT_LT(*stopped, At(12, 0, 0));
    EXPECT_EQ(run.SavedFiles(), 2U) << "the measurement file and its CSV";
    EXPECT_TRUE(run.model->IsRecording()) << "started again";
    EXPECT_GE(run.model->StartTime(), At(12, 0, 0) - 0.5 * kSecond);
    EXPECT_EQ(run.OpenNotice(QStringLiteral("SchedulerStoreNotice")), MessageText(shell::strMsg::SchedulerNotStored));
    EXPECT_EQ(run.boxes.settingsNoticeWithWindow.size(), 1U) << "said once";

    // The share is back before the close: what it holds is the person's,
    // not the defaults this run had.
    fs::create_directories(share);
    testsupport::WriteFileBytes((share / "registry").string(), "the person's settings");
    run.EndProgram(/*closed=*/true);
    EXPECT_EQ(run.boxes.modal, std::vector<QString>{}) << "nothing waited for a person";
    EXPECT_EQ(fs::read_symlink(link), share / "registry");
    EXPECT_EQ(testsupport::ReadFileBytes((share / "registry").string()), "the person's settings");
    EXPECT_EQ(NamesIn(config.path()), (std::set<std::string>{"registry", "share"}));
    EXPECT_EQ(NamesIn(share), std::set<std::string>{"registry"});
}

// The settings file is a link to a file in a synchronised folder: the
// program reads it, "Timer enabled" ticked in the run reaches that file at
// the close, and the link stays a link. Nothing is said.
TEST(SettingsOutOfReach, ALinkToASettingsFileElsewhereIsWrittenThrough)
{
    testsupport::TempDir config;
    const fs::path link = config.path() / "registry";
    const fs::path synced = config.path() / "synced" / "registry";
    fs::create_directories(synced.parent_path());
    platform::SettingsStore elsewhere(synced.string());
    ASSERT_TRUE(shell::ShellSettings(elsewhere).SaveAll({{"TimerInterval", "D"}, {"ChartDisplay", "0"}}));
    fs::remove(synced.string() + ".lock");
    fs::create_symlink(synced, link);
    UnattendedWindow run(link.string());
    run.StartProgram(At(9, 0, 0));
    ASSERT_TRUE(run.window->MenuAction("mnTimer", 11)->isChecked()) << "read through the link";
    ASSERT_FALSE(run.window->MenuAction("mnTimer", 0)->isChecked());
    run.window->MenuAction("mnTimer", 0)->trigger();
    run.RunUntil(At(9, 0, 5));
    run.EndProgram(/*closed=*/true);

    EXPECT_EQ(fs::read_symlink(link), synced) << "still the link";
    EXPECT_EQ(shell::ShellSettings(elsewhere).Get("TimerEnabled", "0"), "1");
    EXPECT_EQ(shell::ShellSettings(elsewhere).Get("TimerInterval", ""), "D");
    EXPECT_EQ(NamesIn(synced.parent_path()), std::set<std::string>{"registry"});
    EXPECT_EQ(run.boxes.modal, std::vector<QString>{});
    EXPECT_TRUE(run.boxes.settingsNoticeWithWindow.empty()) << "nothing to say";
}

// The settings lie in a folder the program may not write (its owner is
// another user): they are read, and the read-out missed while the program
// was not running is made within 40 s of its start, nobody answering any
// box. That the settings cannot be saved is said once beside the window,
// naming the file; the scheduler's state stays in memory and it says so;
// the close says nothing more, and the settings stay as they were.
TEST(SettingsOutOfReach, AFolderThatCannotBeWrittenHoldsNeitherTheStartNorTheMissedReadout)
{
    const fs::path folder = fs::path(kUser.Root()) / "shared-config";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string file = (folder / "registry").string();
    UnattendedWindow run(file);
    EXPECT_TRUE(shell::ShellSettings(run.store).SaveAll({{"TimerEnabled", "1"},
                                                         {"TimerInterval", "D"},
                                                         {"TimerHour", "12"},
                                                         {"TimerDate", "2026-12-07"},
                                                         {"ChartDisplay", "0"},
                                                         {"DataPath", (run.dir.path() / "Daten").string() + "/"}}));
    run.dataFolder = run.dir.path() / "Daten";
    fs::remove(file + ".lock");
    const std::string settings = testsupport::ReadFileBytes(file);
    OpenToEveryone(kUser.Root());
    OpenToEveryone(run.dir.path());
    fs::permissions(folder, fs::perms(0555));
    fs::permissions(file, fs::perms(0644));
    run.user.emplace();

    const vb::OleDate started = At(13, 30, 0);
    run.StartProgram(started);
    ASSERT_TRUE(run.window->isVisible()) << "the start-up went through";
    ASSERT_TRUE(run.window->MenuAction("mnTimer", 0)->isChecked()) << "the settings were read";
    std::optional<vb::OleDate> stopped;
    run.RunUntil(started + 40 * kSecond, [&] {
        if (!stopped && !run.model->IsRecording())
            stopped = run.clock.Now();
    });
    ASSERT_TRUE(stopped) << "no read-out";
    EXPECT_EQ(run.SavedFiles(), 2U) << "the measurement file and its CSV";
    EXPECT_TRUE(run.model->IsRecording()) << "started again";
    EXPECT_GT(run.model->StartTime(), *stopped);
    EXPECT_EQ(shell::IsoDateText(run.window->Scheduler().TimerDate()), "2026-12-08");

    const std::optional<QString> notice = run.OpenNotice(kSettingsNotice);
    ASSERT_TRUE(notice);
    const std::string why = "Cannot create the lock file \"" + file + ".lock\": " + std::strerror(EACCES);
    EXPECT_EQ(notice->toStdString(), shell::MsgText(shell::Strings(), shell::strMsg::SettingsNotSaved, {why}));
    EXPECT_EQ(run.boxes.settingsNoticeWithWindow, std::vector<bool>{true}) << "shown once, with the window";
    EXPECT_EQ(run.OpenNotice(QStringLiteral("SchedulerStoreNotice")), MessageText(shell::strMsg::SchedulerNotStored));

    run.EndProgram(/*closed=*/true);
    run.user.reset();
    EXPECT_EQ(run.boxes.modal, std::vector<QString>{}) << "nothing waited for a person";
    EXPECT_EQ(run.boxes.settingsNoticeWithWindow.size(), 1U) << "said once";
    EXPECT_EQ(testsupport::ReadFileBytes(file), settings);
    EXPECT_EQ(NamesIn(folder), std::set<std::string>{"registry"});
    fs::permissions(folder, fs::perms::all);
}

} // namespace
