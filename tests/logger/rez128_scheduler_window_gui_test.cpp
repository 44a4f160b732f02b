// The read-out scheduler as the program runs it (program_window_support.h):
// whatever phase the window's two timers have against the clock's seconds,
// the logger is stopped five seconds before the target, read out, and
// started again at the target, day after day; and what becomes of a
// read-out whose logger is pulled out, slow, or ahead of the clock.

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include "comm/PortDirectory.h"
#include "data/ReadRez.h"
#include "logger/LoggerControl.h"
#include "logger/Rez128Control.h"
#include "logger/core/DeviceIdList.h"
#include "logger/core/LoggerDevices.h"
#include "logger/core/LoggerSession.h"
#include "logger/program_window_support.h"
#include "mainwindow/frmMain.h"
#include "platform/FakeTime.h"
#include "platform/ProgramPaths.h"
#include "platform/SettingsStore.h"
#include "platform/qt/Ui.h"
#include "shell/ReadoutScheduler.h"
#include "shell/ShellSettings.h"
#include "shell/StringTables.h"
#include "sim/rez128/SimFtdiBackend.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const testsupport::IsolatedUser kUser;

vb::OleDate At(int day, int hour, int minute, int second)
{
    return vb::DateSerial(2026, 12, day) + vb::TimeSerial(hour, minute, second);
}

using windowtest::kSecond;

double Days(platform::Millis span)
{
    return static_cast<double>(span.count()) / 86'400'000.0;
}

// The REZ 128 plugged in when the program starts, and the options it
// starts with.
struct StartState {
    // Recording since then (every 5 minutes, temperature and humidity)...
    vb::OleDate recordingSince = At(7, 10, 0, 0);
    // ... unless it is stopped, holding the readings of the day before it.
    bool stoppedWithADay = false;
    // "Automatically download and save data" and "Start automatically after
    // download" ticked.
    bool autoReadAndStart = false;
    // The language chosen (nothing: the system's).
    std::string language;
    // Settings values the last run left, over the usual ones.
    shell::ShellSettings::Values kept;
};

// A daily read-out at 12:00 stored in the settings, last due today, a
// REZ 128 plugged in (recording since 10:00 unless the setup says
// otherwise), and the program started at `startAt` (shortly before noon
// unless a test says otherwise).
class ScheduledWindow : public windowtest::ProgramInTheWindow {
public:
    // clockPhase: how far into its second the clock is when the window's
    // timers start.
    explicit ScheduledWindow(platform::Millis clockPhase, vb::OleDate startAt = At(7, 11, 59, 50),
                             const StartState& setup = {})
    {
        platform::SetUi(&ui);
        // A logger the program has not met: its first detection asks for
        // its device ID, and the window sees the pass's states before its end.
        for (const char* list : {"dat", "id"})
            fs::remove(mExeName::ProgBase() + list);
        ui.AnswerText("Lab 7");
        if (setup.stoppedWithADay) {
            std::vector<sim::rez128::Reading> day;
            for (std::size_t k = 0; k < 288; ++k)
                day.push_back(sim::rez128::Rez128Model::GeneratedReading(k));
            model->LoadStopped(startAt - 1 - 1.0 / 24, 3, 5, std::move(day), startAt - 1.0 / 24);
        } else {
            clock.SetNow(setup.recordingSince);
            model->Start(clock.Now(), 3, 5);
        }
        clock.SetNow(startAt);
        const std::string automatic = setup.autoReadAndStart ? "1" : "0";
        EXPECT_TRUE(shell::ShellSettings(store).SaveAll({{"TimerEnabled", "1"},
                                                         {"TimerInterval", "D"},
                                                         {"TimerHour", "12"},
                                                         {"TimerDate", "2026-12-07"},
                                                         {"ChartDisplay", "0"},
                                                         {"LoggerAutoRead", automatic},
                                                         {"LoggerAutoStart", automatic},
                                                         {"DataPath", DataFolder().string() + "/"}}));
        if (!setup.language.empty()) {
            EXPECT_TRUE(shell::ShellSettings(store).SaveAll({{"Language", setup.language}}));
        }
        EXPECT_TRUE(shell::ShellSettings(store).SaveAll(setup.kept));
        // The action log goes into this run's own folder.
        fs::create_directories(mExeName::ProgPath());
        testsupport::WriteFileBytes(mExeName::ProgPath() + "varomet.ini",
                                    "[Program]\r\nLogPath=" + (dir.path() / "log").string() + "\r\n");
        StartProgram();
        // The timers started at the end of the start-up, when their own time
        // was 0; the first detection has taken some of the clock's.
        clock.SetNow(startAt + Days(clockPhase));
    }
    ScheduledWindow(const ScheduledWindow&) = delete;
    ScheduledWindow& operator=(const ScheduledWindow&) = delete;

    // As RunUntil, but stepped from a timer of the event loop, so that time
    // goes on while a real modal box runs its own loop: nobody answers it
    // until `until`, when `atEnd` looks at the screen and answers.
    void RunUnansweredUntil(vb::OleDate until, const std::function<void()>& watch, const std::function<void()>& atEnd)
    {
        QEventLoop loop;
        QTimer stepper;
        bool ended = false;
        const auto limit = std::chrono::steady_clock::now() + 120s;
        QObject::connect(&stepper, &QTimer::timeout, [&] {
            if (ended || (!session->Idle() && std::chrono::steady_clock::now() < limit))
                return;
            if (clock.Now() >= until || std::chrono::steady_clock::now() >= limit) {
                ended = true;
                EXPECT_GE(clock.Now(), until) << "the program stood still";
                atEnd();
                loop.quit();
                return;
            }
            clock.Advance(10ms);
            ticks.Advance(10ms);
            if (watch)
                watch();
        });
        stepper.start(0);
        loop.exec();
        Settle();
    }

    // One read-out whose target is `target`, from well before it to just
    // after it, each step made by `run`: the stop and the restart as the
    // logger got them.
    using Steps = std::function<void(vb::OleDate until, const std::function<void()>& watch)>;
    void ReadOut(vb::OleDate target, const Steps& run)
    {
        run(target - 10 * kSecond, {});
        ASSERT_TRUE(model->IsRecording()) << "recording before the read-out";
        // When the logger was seen stopped and recording again, by the clock.
        std::optional<vb::OleDate> stopped, restarted;
        run(target + 3 * kSecond, [&] {
            if (!stopped && !model->IsRecording()) {
                stopped = clock.Now();
                heldAtStop.push_back(model->Memory().size());
            }
            if (stopped && !restarted && model->IsRecording())
                restarted = clock.Now();
        });
        ASSERT_TRUE(stopped) << "no stop";
        EXPECT_GE(*stopped, target - 5 * kSecond) << shell::IsoDateTimeText(*stopped);
        EXPECT_LT(*stopped, target - 4 * kSecond) << "the stop comes five seconds ahead, not later";
        ASSERT_TRUE(restarted) << "not started again";
        EXPECT_GE(*restarted, target) << "not before the target: " << (*restarted - target) / kSecond << " s";
        EXPECT_LT(*restarted, target + 2 * kSecond) << "at the target";
        EXPECT_NEAR(model->StartTime(), target, 1.5 * kSecond);
        EXPECT_EQ(window->Scheduler().CurrentPhase(), shell::ReadoutScheduler::Phase::Waiting);
    }
    void ReadOut(vb::OleDate target)
    {
        ReadOut(target, [this](vb::OleDate until, const std::function<void()>& watch) { RunUntil(until, watch); });
    }

    fs::path DataFolder() const { return dataFolder; }
    // The measurement files saved, in the order of their readings.
    std::vector<data::ChartData> SavedReadings() const
    {
        std::vector<data::ChartData> files;
        std::error_code none;
        for (const auto& entry : fs::recursive_directory_iterator(DataFolder(), none)) {
            if (entry.path().extension() != ".rez")
                continue;
            auto read = data::ReadREZ(entry.path().string(), vb::RegionalFormat::English());
            EXPECT_TRUE(read.ok()) << entry.path();
            if (read.ok())
                files.push_back(std::move(read.value()));
        }
        std::sort(files.begin(), files.end(), [](const data::ChartData& a, const data::ChartData& b) {
            return a.FirstReading < b.FirstReading;
        });
        return files;
    }
    // The keywords of the logger's own action log, in order.
    std::vector<std::string> LogKeywords() const
    {
        const fs::path file = dir.path() / "log" / "REZ128_SIM12801.TXT";
        std::vector<std::string> keywords;
        if (!fs::exists(file))
            return keywords;
        const std::string text = testsupport::ReadFileBytes(file.string());
        for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            if (end > start)
                keywords.push_back(text.substr(start, text.find(':', start) + 1 - start));
        return keywords;
    }
    std::size_t Logged(std::string_view keyword) const
    {
        const std::vector<std::string> keywords = LogKeywords();
        return static_cast<std::size_t>(std::count(keywords.begin(), keywords.end(), keyword));
    }
    // The commands the logger received.
    std::string Letters() const
    {
        std::string letters;
        for (const sim::rez128::LoggedFrame& frame : model->CommandLog())
            letters += frame.letter;
        return letters;
    }

    // How many readings the logger held at each stop a read-out made.
    std::vector<std::size_t> heldAtStop;

    platform::ScriptedUi ui;
};

// The scheduler's messages as the person would find them: each one shown,
// in order, and the one still open.
struct Notices {
    std::vector<QString> shown;
    std::optional<QString> open;
};

Notices NoticesSince(const platform::ScriptedUi& ui, std::size_t asked)
{
    Notices notices;
    for (std::size_t i = asked; i < ui.Questions().size(); ++i)
        if (ui.Questions()[i].kind == platform::ScriptedUi::Kind::Notice &&
            ui.Questions()[i].defaultText.startsWith(QStringLiteral("Scheduler")))
            notices.shown.push_back(ui.Questions()[i].text);
    notices.open = ui.OpenNotice(QStringLiteral("SchedulerNotice"));
    return notices;
}

QString MessageText(shell::strMsg::Item item)
{
    return QString::fromStdString(shell::MsgCL(shell::Strings()[item]));
}

// A status line of the side bar in the window's language.
QString StateText(shell::strStates::Item item)
{
    return QString::fromStdString(shell::Strings()[item]);
}

// The timers start together; where their ticks fall against the clock's
// seconds decides whether the scheduler's test comes right after a poll
// posted its detection pass. Every phase, in steps of 50 ms.
TEST(SchedulerInTheWindow, EveryPhaseOfTheTimersStopsAheadAndRestartsAtTheTarget)
{
    for (int phase = 0; phase < 1000; phase += 50) {
        SCOPED_TRACE(phase);
        ScheduledWindow run{platform::Millis(phase)};
        ASSERT_TRUE(run.window->MenuAction("mnTimer", 0)->isChecked()) << "the stored tick survives the start";
        run.ReadOut(At(7, 12, 0, 0));
        EXPECT_EQ(run.SavedFiles(), 2U) << "the measurement file and its CSV";
        EXPECT_EQ(shell::IsoDateText(run.window->Scheduler().TimerDate()), "2026-12-08");
        EXPECT_TRUE(run.window->MenuAction("mnTimer", 0)->isChecked());
        EXPECT_EQ(run.window->HoldCountNow(), 0);
        EXPECT_EQ(run.ui.Unanswered(), 0);
    }
}

// When both timers fall due at once, Qt runs them in one turn: the poll
// posts its detection pass and the scheduler's test comes before the pass
// has ended. Every second so, the read-out still happens on time.
TEST(SchedulerInTheWindow, ATestRightAfterThePollPostedItsPassStillActs)
{
    ScheduledWindow run{platform::Millis(0)};
    run.ReadOut(At(7, 12, 0, 0), [&run](vb::OleDate until, const std::function<void()>& watch) {
        while (run.clock.Now() < until) {
            run.clock.SetNow(std::floor(run.clock.Now() / kSecond + 1.001) * kSecond);
            run.window->Timer1_Timer();
            run.window->Timer2_Timer();
            run.Settle();
            if (watch)
                watch();
        }
    });
    EXPECT_EQ(run.SavedFiles(), 2U);
}

// The program was not running at the read-out's time: the tick of "Timer
// enabled" survives the start-up, and the read-out is made as soon as the
// first detection has found the recording logger; its restart follows at
// once, since the target has passed.
TEST(SchedulerInTheWindow, AReadoutMissedWhileTheProgramWasNotRunningIsMadeAtOnce)
{
    const vb::OleDate started = At(7, 13, 30, 0);
    ScheduledWindow run{platform::Millis(0), started};
    ASSERT_TRUE(run.window->MenuAction("mnTimer", 0)->isChecked());
    std::optional<vb::OleDate> stopped;
    run.RunUntil(started + 5 * kSecond, [&] {
        if (!stopped)
            stopped = run.model->StopTime();
    });
    ASSERT_TRUE(stopped) << "no read-out";
    EXPECT_LT(*stopped, started + 2 * kSecond);
    EXPECT_TRUE(run.model->IsRecording()) << "started again";
    EXPECT_GT(run.model->StartTime(), *stopped);
    EXPECT_EQ(run.SavedFiles(), 2U);
    EXPECT_EQ(shell::IsoDateText(run.window->Scheduler().TimerDate()), "2026-12-08");
    EXPECT_TRUE(run.window->MenuAction("mnTimer", 0)->isChecked());
    // It recorded until the read-out and records again: nothing to say.
    run.RunUntil(started + 15 * kSecond);
    EXPECT_EQ(run.window->Scheduler().CurrentPhase(), shell::ReadoutScheduler::Phase::Waiting);
    EXPECT_EQ(NoticesSince(run.ui, 0).shown, std::vector<QString>{});
    EXPECT_EQ(run.ui.Unanswered(), 0);
}

// Day after day, with the timers' phase left to whatever the commands'
// holds make of it: not one read-out is missed, and every read-out ends
// with the logger recording again, also the first one of a logger started
// just before it (it holds nothing to save yet). Across them every reading
// the logger took is saved once: each file holds all the readings of one
// recording, in order, and the next one begins where it ended.
TEST(SchedulerInTheWindow, TwentyReadoutsInARowMissNone)
{
    struct Row {
        const char* what;
        vb::OleDate recordingSince;
        std::size_t firstSaved;  // files of the first read-out
    };
    const Row rows[] = {
        {"recording since 10:00", At(7, 10, 0, 0), 2},
        {"an empty logger, started just before", At(7, 11, 58, 0), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StartState start;
        start.recordingSince = row.recordingSince;
        ScheduledWindow run{platform::Millis(0), At(7, 11, 59, 50), start};
        for (int day = 7; day < 27; ++day) {
            SCOPED_TRACE(day);
            run.clock.SetNow(At(day, 11, 59, 45) + Days(platform::Millis((day * 137) % 1000)));
            ASSERT_NO_FATAL_FAILURE(run.ReadOut(At(day, 12, 0, 0)));
            EXPECT_EQ(run.SavedFiles(), row.firstSaved + 2U * static_cast<std::size_t>(day - 7));
            EXPECT_EQ(run.window->Scheduler().TimerDate(), vb::DatePart(At(day + 1, 0, 0, 0)));
        }
        EXPECT_EQ(run.window->HoldCountNow(), 0);
        EXPECT_EQ(run.ui.Unanswered(), 0);

        // The files against what the logger held at each stop.
        std::vector<std::size_t> held = run.heldAtStop;
        std::erase_if(held, [](std::size_t readings) { return readings < 2; });
        const std::vector<data::ChartData> files = run.SavedReadings();
        ASSERT_EQ(files.size(), held.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(files[i].ChartCount(), held[i]) << "every reading the logger held";
            for (std::size_t k = 0; k < held[i]; ++k)
                ASSERT_NEAR(files[i].ChartTemp[k], sim::rez128::Rez128Model::GeneratedReading(k).tenths / 10.0, 0.01)
                    << "reading " << k << " in its place, once";
            if (i > 0) {
                const double gap = (files[i].FirstReading - files[i - 1].LastReading) / kSecond;
                EXPECT_GT(gap, 300.0) << "the next recording's first reading comes after the last one";
                EXPECT_LT(gap, 320.0) << "a reading's time apart: nothing between them";
            }
        }
    }
}

// A logger pulled out during the scheduled download keeps its readings and
// is not started again; the person is told once, by the scheduler, in the
// window's language (the download's own failure box stays away).
TEST(SchedulerInTheWindow, ALoggerPulledDuringTheReadoutIsToldOnceInTheWindowsLanguage)
{
    StartState start;
    start.language = "Deutsch";
    ScheduledWindow run{platform::Millis(0), At(7, 11, 59, 50), start};
    run.model->InjectFault(sim::rez128::Fault::Unplug, 'R');
    const std::size_t asked = run.ui.Questions().size();
    run.RunUntil(At(7, 12, 0, 5));
    EXPECT_FALSE(run.model->IsRecording());
    EXPECT_EQ(run.model->Memory().size(), 23U) << "a reading every 5 minutes from 10:05 to 11:55";
    EXPECT_EQ(run.SavedFiles(), 0U);
    ASSERT_EQ(run.ui.Questions().size(), asked + 1) << "nothing else was asked or told";
    const Notices notices = NoticesSince(run.ui, asked);
    ASSERT_EQ(notices.shown.size(), 1U);
    EXPECT_TRUE(notices.shown[0].startsWith(QString::fromUtf8(
        "Der REZ 128 wurde w\u00e4hrend der geplanten Auslesung abgezogen, bevor seine Messwerte gespeichert waren")))
        << notices.shown[0].toStdString();
    EXPECT_EQ(notices.open, notices.shown[0]) << "left open for the person";
    EXPECT_EQ(run.window->findChild<QMessageBox*>(QStringLiteral("DownloadFailure")), nullptr);
    EXPECT_EQ(shell::IsoDateText(run.window->Scheduler().TimerDate()), "2026-12-08");
    EXPECT_EQ(run.ui.Unanswered(), 0);
}

// What a person finds on the screen with the real boxes, looked at after
// each step: every scheduler notice as it appears, every modal box as it
// opens, and the window that was active when the first box opened.
class Screen {
public:
    void Look(const QWidget& window)
    {
        const auto* notice = window.findChild<QMessageBox*>(QStringLiteral("SchedulerNotice"),
                                                            Qt::FindDirectChildrenOnly);
        if (notice != nullptr && notice != lastNotice_) {
            notices.push_back(notice->text());
            lastNotice_ = notice;
        }
        for (const QMessageBox* box : window.findChildren<QMessageBox*>(QStringLiteral("SchedulerNotice")))
            noticeHeldTheWindow = noticeHeldTheWindow || box->isModal();
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            const QWidget* active = QApplication::activeWindow();
            activeBeforeBox_ = active ? active->objectName() : QString();
        } else if (box != lastBox_) {
            boxes.push_back(box->text());
            if (boxes.size() == 1)
                activeAtFirstBox = activeBeforeBox_;
            lastBox_ = box;
        }
    }
    // Every box on screen answered, as the person back at the PC does.
    static void AnswerAll()
    {
        while (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->done(QMessageBox::Ok);
    }
    static std::optional<QString> OpenNotice(const QWidget& window)
    {
        const auto* notice = window.findChild<QMessageBox*>(QStringLiteral("SchedulerNotice"),
                                                            Qt::FindDirectChildrenOnly);
        return notice ? std::optional<QString>(notice->text()) : std::nullopt;
    }

    std::vector<QString> notices;
    std::vector<QString> boxes;
    QString activeAtFirstBox;
    bool noticeHeldTheWindow = false;

private:
    QPointer<const QMessageBox> lastNotice_;
    QPointer<const QMessageBox> lastBox_;
    QString activeBeforeBox_;
};

// A logger pulled out for a moment at any point of a read-out (a loose
// cable, a hub, a logger moved on the bench), on a PC nobody watches: no
// message is ever answered. The read-out is finished once the logger is
// back, also when the program was ended meanwhile and started again: the
// logger records again within seconds of its return, never before the
// target, every reading it held is saved once, and the person finds a
// message that says so when one about the loss was shown, or that the
// read-out was made late; none otherwise. A start the logger refuses or
// leaves unanswered is told by its own message, never as done. "Timer
// enabled" stays on throughout and is stored on at exit, also by a program
// closed while the logger is away.
enum class Moment { At, AtTheStop, AfterTheStop, AtTheDownload, AfterTheSave, AfterTheStart };
// How the program goes through the logger's absence.
enum class Program { RunsOn, Closed, Killed };
struct Drop {
    const char* what;
    Moment moment;
    vb::OleDate at;  // for Moment::At
    double away;     // seconds
    std::vector<shell::strMsg::Item> notices;
    std::size_t readings = 23;  // held at the stop: every 5 minutes from 10:05 to 11:55
    vb::OleDate startAt = At(7, 11, 59, 50);
    // "Automatically download and save data" and "Start automatically
    // after download" ticked when it goes: its return is a new
    // connection, which the read-out being finished keeps to itself.
    bool automatic = false;
    Program program = Program::RunsOn;
    // How the logger answers the restart: BareNak refuses it, Silence
    // leaves it unanswered; either is told by the logger's own box.
    std::optional<sim::rez128::Fault> startFault = std::nullopt;
    vb::OleDate backAt = 0;  // instead of `away`
};

const vb::OleDate kDropTarget = At(7, 12, 0, 0);

const Drop kDrops[] = {
    {"before the stop", Moment::At, At(7, 11, 59, 51), 2, {}},
    // It records on: what is said of it does not call it stopped.
    {"as the stop arrives", Moment::AtTheStop, 0, 2,
     {shell::strMsg::SchedulerPulledOutUnstopped, shell::strMsg::SchedulerFinished}},
    {"right after the stop", Moment::AfterTheStop, 0, 2,
     {shell::strMsg::SchedulerPulledOut, shell::strMsg::SchedulerFinished}},
    {"right after the stop, back after the hour", Moment::AfterTheStop, 0, 15,
     {shell::strMsg::SchedulerPulledOut, shell::strMsg::SchedulerFinished}},
    {"right after the stop, read out automatically on connection", Moment::AfterTheStop, 0, 2,
     {shell::strMsg::SchedulerPulledOut, shell::strMsg::SchedulerFinished}, 23, At(7, 11, 59, 50), true},
    {"right after the stop, the program killed while it is away", Moment::AfterTheStop, 0, 3,
     {shell::strMsg::SchedulerPulledOut, shell::strMsg::SchedulerFinished}, 23, At(7, 11, 59, 50), false,
     Program::Killed},
    {"right after the stop, the program closed while it is away, back after the hour", Moment::AfterTheStop, 0, 20,
     {shell::strMsg::SchedulerPulledOut, shell::strMsg::SchedulerFinished}, 23, At(7, 11, 59, 50), false,
     Program::Closed},
    {"during the download", Moment::AtTheDownload, 0, 2,
     {shell::strMsg::SchedulerPulledOut, shell::strMsg::SchedulerFinished}},
    {"after the save, back 2 s before the hour", Moment::AfterTheSave, 0, 0,
     {shell::strMsg::SchedulerNotRestarted, shell::strMsg::SchedulerFinished}, 23, At(7, 11, 59, 50), false,
     Program::RunsOn, std::nullopt, At(7, 11, 59, 58)},
    // What was saved is kept: back, it is started, never read out again.
    {"after the save, the program killed while it is away", Moment::AfterTheSave, 0, 2,
     {shell::strMsg::SchedulerNotRestarted, shell::strMsg::SchedulerFinished}, 23, At(7, 11, 59, 50), false,
     Program::Killed},
    {"after the start", Moment::AfterTheStart, 0, 2, {}},
    {"long before the hour", Moment::At, At(7, 11, 0, 0), 2, {}, 23, At(7, 10, 59, 50)},
    // Stopped after 12:00: the reading of 12:00 is taken too.
    {"across the hour", Moment::At, At(7, 11, 59, 52), 15, {shell::strMsg::SchedulerLate}, 24},
    {"across the hour, the start refused", Moment::At, At(7, 11, 59, 52), 15, {}, 24, At(7, 11, 59, 50), false,
     Program::RunsOn, sim::rez128::Fault::BareNak},
    {"right after the stop, back 2 s later, the start refused", Moment::AfterTheStop, 0, 2,
     {shell::strMsg::SchedulerPulledOut}, 23, At(7, 11, 59, 50), false, Program::RunsOn, sim::rez128::Fault::BareNak},
    {"after the save, the start refused", Moment::AfterTheSave, 0, 2, {shell::strMsg::SchedulerNotRestarted}, 23,
     At(7, 11, 59, 50), false, Program::RunsOn, sim::rez128::Fault::BareNak},
    {"after the save, the start unanswered", Moment::AfterTheSave, 0, 2, {shell::strMsg::SchedulerNotRestarted}, 23,
     At(7, 11, 59, 50), false, Program::RunsOn, sim::rez128::Fault::Silence},
    {"after the save, the start acknowledged but not taken", Moment::AfterTheSave, 0, 2,
     {shell::strMsg::SchedulerNotRestarted}, 23, At(7, 11, 59, 50), false, Program::RunsOn,
     sim::rez128::Fault::Ignored},
};

// The logger's own boxes when its start fails: a refusal, or the status
// that shows it did not start (over a start left unanswered, whose notice
// it closes).
std::vector<shell::strMsg::Item> OwnBoxes(const Drop& drop)
{
    using enum shell::strMsg::Item;
    if (!drop.startFault)
        return {};
    return {*drop.startFault == sim::rez128::Fault::BareNak ? StartRefused : StartFailed};
}

// Whether the program shows its boxes through the scripted answerer or as
// the real Qt boxes, with nobody answering them until the end.
enum class Boxes { Scripted, Real };

void RunDrop(const Drop& drop, Boxes boxes)
{
    using shell::strMsg::Item;
    const vb::OleDate target = kDropTarget;
    ScheduledWindow run{platform::Millis(0), drop.startAt};
    const std::size_t asked = run.ui.Questions().size();
    if (boxes == Boxes::Real)
        platform::SetUi(nullptr);
    if (drop.startFault)
        run.model->InjectFault(*drop.startFault, 'S');
    // The only boxes that ask for OK: the logger's own.
    if (boxes == Boxes::Scripted)
        for (std::size_t box = 0; box < OwnBoxes(drop).size(); ++box)
            run.ui.AnswerMsg(platform::MsgResult::Ok);
    if (drop.moment == Moment::AtTheStop)
        run.model->InjectFault(sim::rez128::Fault::Unplug, 'E');
    if (drop.moment == Moment::AtTheDownload)
        run.model->InjectFault(sim::rez128::Fault::Unplug, 'R');
    std::optional<vb::OleDate> pulled, back;
    const auto pullNow = [&] {
        switch (drop.moment) {
        case Moment::At: return run.clock.Now() >= drop.at;
        case Moment::AfterTheStop: return !run.model->IsRecording();
        case Moment::AtTheStop:
        case Moment::AtTheDownload: return !run.model->IsPlugged();
        case Moment::AfterTheSave: return run.SavedFiles() == 2 && !run.model->IsRecording();
        case Moment::AfterTheStart: return run.SavedFiles() == 2 && run.model->IsRecording();
        }
        return false;
    };
    const vb::OleDate awayFor = drop.away * kSecond;
    Screen screen;
    const auto watch = [&] {
        if (boxes == Boxes::Real)
            screen.Look(*run.window);
        if (!pulled && pullNow()) {
            run.model->Unplug();
            pulled = run.clock.Now();
            for (int automatic : {11, 12})
                run.window->Options().menus.SetChecked(shell::menu::mnLogger, automatic, drop.automatic);
        } else if (pulled && !back && run.clock.Now() >= (drop.backAt != 0 ? drop.backAt : *pulled + awayFor)) {
            if (drop.program != Program::RunsOn) {
                // Ended with the logger away (its loss on screen), and
                // started again once it is back.
                run.EndProgram(drop.program == Program::Closed);
                if (drop.program == Program::Closed) {
                    EXPECT_EQ(shell::ShellSettings(run.store).Get("TimerEnabled", "0"), "1")
                        << "closed with no REZ 128 connected";
                }
                run.model->Plug();
                back = run.clock.Now();
                run.StartProgram();
            } else {
                run.model->Plug();
                back = run.clock.Now();
            }
        }
    };
    // What is on screen when the person comes back, before they answer.
    std::optional<QString> modalAtEnd, noticeAtEnd;
    const auto atEnd = [&] {
        if (const auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            modalAtEnd = box->text();
        noticeAtEnd = Screen::OpenNotice(*run.window);
        Screen::AnswerAll();
    };
    if (drop.at != 0 && drop.at < target - 60 * kSecond) {
        // The hour in between passes at once.
        run.RunUntil(drop.at + (drop.away + 10) * kSecond, watch);
        run.clock.SetNow(target - 15 * kSecond);
    }
    if (boxes == Boxes::Real)
        run.RunUnansweredUntil(target + 30 * kSecond, watch, atEnd);
    else
        run.RunUntil(target + 30 * kSecond, watch);
    ASSERT_TRUE(back) << "the logger was never pulled";

    const std::vector<data::ChartData> files = run.SavedReadings();
    ASSERT_EQ(files.size(), 1U) << "read out once";
    EXPECT_EQ(files[0].ChartCount(), drop.readings) << "every reading held at the stop";
    EXPECT_EQ(run.SavedFiles(), 2U) << "the measurement file and its CSV";
    if (drop.startFault) {
        EXPECT_FALSE(run.model->IsRecording()) << "not started";
    } else {
        EXPECT_TRUE(run.model->IsRecording()) << "recording again";
        const vb::OleDate started = run.model->StartTime();
        EXPECT_GE(started, target - 0.5 * kSecond) << "never before the target";
        EXPECT_LT(started, std::max(target, *back) + 5 * kSecond)
            << "within seconds of its return: " << shell::IsoDateTimeText(started);
    }
    // The logger's own action log: the download once (twice when the
    // first broke off), and a loss and the finish that mended it.
    EXPECT_EQ(run.Logged("DOWNLOAD:"), drop.moment == Moment::AtTheDownload ? 2U : 1U);
    const bool lost = std::any_of(drop.notices.begin(), drop.notices.end(), [](Item item) {
        return item == Item::SchedulerPulledOut || item == Item::SchedulerPulledOutUnstopped ||
               item == Item::SchedulerNotRestarted;
    });
    EXPECT_EQ(run.Logged("TIMER LOST:"), lost ? 1U : 0U);
    EXPECT_EQ(run.Logged("TIMER DONE:"), lost && !drop.startFault ? 1U : 0U);
    EXPECT_EQ(run.window->Scheduler().CurrentPhase(), shell::ReadoutScheduler::Phase::Waiting);
    EXPECT_EQ(shell::IsoDateText(run.window->Scheduler().TimerDate()), "2026-12-08");
    EXPECT_TRUE(run.window->MenuAction("mnTimer", 0)->isChecked()) << "the tick is back";
    EXPECT_EQ(shell::ShellSettings(run.store).Find("TimerWaiting"), std::nullopt) << "nothing waits any more";

    std::vector<QString> expected;
    for (const Item item : drop.notices)
        expected.push_back(MessageText(item));
    // A message about the loss has given way to the one that says it was
    // finished, and stays for the person; one whose promise a failed start
    // broke is gone.
    const bool stays = !drop.notices.empty() && !drop.startFault;
    const std::optional<QString> left = stays ? std::optional<QString>(expected.back()) : std::nullopt;
    if (boxes == Boxes::Scripted) {
        const Notices notices = NoticesSince(run.ui, asked);
        EXPECT_EQ(notices.shown, expected);
        EXPECT_EQ(notices.open, left);
        EXPECT_EQ(run.ui.Unanswered(), 0) << "nothing waited for a person";
        EXPECT_EQ(run.ui.PendingAnswers(), 0U);
    } else {
        EXPECT_EQ(screen.notices, expected);
        EXPECT_EQ(noticeAtEnd, left);
        EXPECT_FALSE(screen.noticeHeldTheWindow) << "a notice was modal";
        // The logger's own boxes, and nothing else that holds the window.
        const std::vector<Item> own = OwnBoxes(drop);
        ASSERT_EQ(screen.boxes.size(), own.size());
        for (std::size_t i = 0; i < own.size(); ++i)
            EXPECT_TRUE(screen.boxes[i].startsWith(MessageText(own[i]))) << screen.boxes[i].toStdString();
        if (!own.empty()) {
            EXPECT_EQ(modalAtEnd, screen.boxes.back()) << "still on screen for the person";
            if (!drop.notices.empty()) {
                // The scheduler's notice, or the one of the unanswered start
                // that this box closes as it opens.
                EXPECT_TRUE(screen.activeAtFirstBox == QStringLiteral("SchedulerNotice") ||
                            screen.activeAtFirstBox == logger::kStartUnansweredNotice)
                    << "opened while a notice was the active window: " << screen.activeAtFirstBox.toStdString();
            }
        }
    }
    // A start left unanswered was said so, and that message went once the
    // status showed that the start did not take.
    if (boxes == Boxes::Scripted) {
        const auto& questions = run.ui.Questions();
        EXPECT_EQ(std::count_if(questions.begin(), questions.end(),
                                [](const platform::ScriptedUi::Question& question) {
                                    return question.defaultText == logger::kStartUnansweredNotice;
                                }),
                  drop.startFault == sim::rez128::Fault::Silence ? 1 : 0);
        EXPECT_FALSE(run.ui.OpenNotice(logger::kStartUnansweredNotice));
    } else {
        EXPECT_EQ(run.window->findChild<QMessageBox*>(logger::kStartUnansweredNotice), nullptr);
    }
    EXPECT_EQ(run.window->HoldCountNow(), 0);

    EXPECT_TRUE(run.window->MDIForm_Unload());
    EXPECT_EQ(shell::ShellSettings(run.store).Get("TimerEnabled", "0"), "1");
}

TEST(SchedulerInTheWindow, AShortDropAtAnyMomentEndsWithTheLoggerRecording)
{
    for (const Drop& drop : kDrops) {
        SCOPED_TRACE(drop.what);
        RunDrop(drop, Boxes::Scripted);
    }
}

// The same with the real boxes, where the logger's own box opens while the
// scheduler's notice is the active window and that notice then goes: the
// box stays on screen until the person answers it, and the program runs on
// and closes. A notice that held the window would show among the boxes.
TEST(SchedulerInTheWindow, TheLoggersOwnBoxOutlivesTheNoticeItOpenedOver)
{
    for (const Drop& drop : kDrops) {
        if (!drop.startFault)
            continue;
        SCOPED_TRACE(drop.what);
        RunDrop(drop, Boxes::Real);
    }
}

// A logger lost right after the stop and back only the next day, after
// that day's read-out time: its readings are saved, it is started at once,
// and the person is told so; the logger's own action log notes the loss
// and the finish.
TEST(SchedulerInTheWindow, ALoggerBackOnlyAfterTheNextReadoutIsReadOutAndStarted)
{
    using enum shell::strMsg::Item;
    ScheduledWindow run{platform::Millis(0)};
    bool pulled = false;
    run.RunUntil(At(7, 12, 0, 5), [&] {
        if (!pulled && !run.model->IsRecording()) {
            run.model->Unplug();
            pulled = true;
        }
    });
    ASSERT_TRUE(pulled);
    run.clock.SetNow(At(8, 13, 0, 0));
    run.RunUntil(At(8, 13, 0, 10));
    EXPECT_EQ(run.window->Scheduler().CurrentPhase(), shell::ReadoutScheduler::Phase::Interrupted)
        << "still waiting for it";
    run.model->Plug();
    run.RunUntil(At(8, 13, 0, 40));

    const std::vector<data::ChartData> files = run.SavedReadings();
    ASSERT_EQ(files.size(), 1U);
    EXPECT_EQ(files[0].ChartCount(), 23U);
    EXPECT_TRUE(run.model->IsRecording());
    EXPECT_GE(run.model->StartTime(), At(8, 13, 0, 10));
    const Notices notices = NoticesSince(run.ui, 0);
    EXPECT_EQ(notices.shown, (std::vector<QString>{MessageText(SchedulerPulledOut), MessageText(SchedulerFinished)}));
    EXPECT_EQ(notices.open, MessageText(SchedulerFinished));
    EXPECT_EQ(run.Logged("TIMER LOST:"), 1U);
    EXPECT_EQ(run.Logged("TIMER DONE:"), 1U);
    EXPECT_EQ(shell::IsoDateText(run.window->Scheduler().TimerDate()), "2026-12-09");
    EXPECT_EQ(shell::ShellSettings(run.store).Find("TimerWaiting"), std::nullopt);
    EXPECT_EQ(run.ui.Unanswered(), 0);
}

// A program killed once the read-out has saved the readings, the logger
// still connected: started again, it starts the logger at the target and
// never reads it out a second time.
TEST(SchedulerInTheWindow, AProgramKilledAfterTheSaveOnlyStartsTheLogger)
{
    ScheduledWindow run{platform::Millis(0)};
    while (!(run.SavedFiles() == 2 && !run.model->IsRecording()) && run.clock.Now() < At(7, 11, 59, 59))
        run.RunUntil(run.clock.Now() + 0.01 * kSecond);
    ASSERT_LT(run.clock.Now(), At(7, 12, 0, 0)) << "saved before the target";
    run.EndProgram(/*closed=*/false);
    run.StartProgram();
    run.RunUntil(At(7, 12, 0, 10));
    EXPECT_TRUE(run.model->IsRecording());
    EXPECT_GE(run.model->StartTime(), At(7, 12, 0, 0));
    EXPECT_EQ(run.Logged("DOWNLOAD:"), 1U) << "read out once";
    EXPECT_EQ(run.SavedFiles(), 2U);
    EXPECT_TRUE(NoticesSince(run.ui, 0).shown.empty());
    EXPECT_EQ(shell::ShellSettings(run.store).Find("TimerWaiting"), std::nullopt);
    EXPECT_EQ(shell::IsoDateText(run.window->Scheduler().TimerDate()), "2026-12-08");
}

// A read-out whose next date the settings did not take (the date on disk
// still names it) is not made again at the next start: the logger records
// since the start the program sent it at the target, so it holds nothing of
// that read-out.
TEST(SchedulerInTheWindow, AReadoutWhoseDateWasNotStoredIsNotMadeTwice)
{
    ScheduledWindow run{platform::Millis(0)};
    run.ReadOut(At(7, 12, 0, 0));
    run.EndProgram(/*closed=*/false);
    ASSERT_TRUE(shell::ShellSettings(run.store).SaveAll({{"TimerDate", "2026-12-07"}}));
    run.clock.SetNow(At(7, 13, 0, 0));
    run.model->ClearCommandLog();
    run.StartProgram();
    run.RunUntil(At(7, 13, 0, 10));
    EXPECT_EQ(run.Letters().find('E'), std::string::npos) << "never stopped again: " << run.Letters();
    EXPECT_TRUE(run.model->IsRecording());
    EXPECT_EQ(run.SavedFiles(), 2U);
    EXPECT_EQ(shell::IsoDateText(run.window->Scheduler().TimerDate()), "2026-12-08");
    EXPECT_EQ(run.ui.Unanswered(), 0);
}

// What the last run kept, judged against the clock by a program started an
// hour after the read-out's hour, nobody answering: a read-out kept from
// yesterday is finished however late its logger is back, and does not hide
// today's missed one; a kept target ahead of the clock never leaves a logger
// stopped; a schedule switched off meanwhile ends it, and says so.
TEST(SchedulerInTheWindow, AKeptReadoutIsJudgedAgainstTheClockAtStartup)
{
    using enum shell::strMsg::Item;
    struct Row {
        const char* what;
        std::string waiting;  // the kept read-out
        bool stopped;         // the logger stopped with a day of readings, else recording since yesterday noon
        std::vector<shell::strMsg::Item> notices;
        std::size_t readings;  // saved
        bool enabled = true;
    };
    const Row rows[] = {
        {"kept from yesterday, its logger back stopped with its readings", "2026-12-07T12:00:00;0;1;;SIM12801", true,
         {SchedulerFinished}, 288},
        {"kept from yesterday, saved, today's read-out missed",
         "2026-12-07T12:00:00;1;1;2026-12-06T12:00:00;SIM12801", false, {SchedulerFinished}, 300},
        {"a target tomorrow, the logger recording", "2026-12-09T12:00:00;0;0;;SIM12801", false, {}, 300},
        {"a target in the year 9999, the logger stopped", "9999-12-31T12:00:00;0;0;;SIM12801", true, {}, 288},
        {"the schedule switched off meanwhile", "2026-12-07T12:00:00;0;1;;SIM12801", true, {SchedulerLeftStopped}, 0,
         false},
    };
    const vb::OleDate startAt = At(8, 13, 0, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StartState start;
        start.stoppedWithADay = row.stopped;
        start.recordingSince = At(7, 12, 0, 0);
        start.kept = {{"TimerWaiting", row.waiting}, {"TimerDate", "2026-12-08"}, {"TimerEnabled", row.enabled ? "1" : "0"}};
        ScheduledWindow run{platform::Millis(0), startAt, start};
        run.RunUntil(startAt + 40 * kSecond);

        const std::vector<data::ChartData> files = run.SavedReadings();
        ASSERT_EQ(files.size(), row.readings != 0 ? 1U : 0U);
        if (!files.empty()) {
            EXPECT_EQ(files[0].ChartCount(), row.readings);
            EXPECT_TRUE(run.model->IsRecording()) << "never left stopped";
            EXPECT_GE(run.model->StartTime(), startAt);
            EXPECT_EQ(shell::IsoDateText(run.window->Scheduler().TimerDate()), "2026-12-09");
        } else {
            EXPECT_FALSE(run.model->IsRecording()) << "left as it is";
        }
        std::vector<QString> expected;
        for (const shell::strMsg::Item item : row.notices)
            expected.push_back(MessageText(item));
        EXPECT_EQ(NoticesSince(run.ui, 0).shown, expected);
        EXPECT_EQ(run.Logged("TIMER DONE:"), row.notices == std::vector{SchedulerFinished} ? 1U : 0U);
        EXPECT_EQ(run.window->Scheduler().CurrentPhase(), shell::ReadoutScheduler::Phase::Waiting);
        EXPECT_EQ(shell::ShellSettings(run.store).Find("TimerWaiting"), std::nullopt);
        EXPECT_EQ(run.ui.Unanswered(), 0);
    }
}

// A program ended while its first detection still asks for a new logger's
// ID leaves the read-out it missed stored: the next start makes it once the
// question is answered.
TEST(SchedulerInTheWindow, AMissedReadoutOutlivesAProgramEndedBeforeItsFirstDetection)
{
    ScheduledWindow run{platform::Millis(0), At(7, 11, 0, 0)};
    run.EndProgram(/*closed=*/false);
    for (const char* list : {"dat", "id"})
        fs::remove(mExeName::ProgBase() + list);
    run.clock.SetNow(At(7, 13, 30, 0));
    run.StartProgram(/*settle=*/false);
    run.EndProgram(/*closed=*/false);
    EXPECT_EQ(shell::ShellSettings(run.store).Get("TimerDate", ""), "2026-12-07") << "the missed date is kept";
    EXPECT_EQ(run.SavedFiles(), 0U);

    run.ui.AnswerText("Lab 7");
    run.StartProgram();
    run.RunUntil(At(7, 13, 30, 10));
    EXPECT_EQ(run.SavedFiles(), 2U) << "the missed read-out";
    EXPECT_TRUE(run.model->IsRecording());
    EXPECT_EQ(shell::ShellSettings(run.store).Get("TimerDate", ""), "2026-12-08");
    EXPECT_EQ(run.ui.Unanswered(), 0);
}

// A logger that acknowledges the scheduler's stop or start and does not act
// on it is not taken at its word: a stop it did not take is said (nothing
// is read out, its readings stay in it); a start it did not take is found
// by the next detection pass, which says so with the logger's own message,
// and the read-out ends without a word of its own.
TEST(SchedulerInTheWindow, ACommandTheLoggerAcknowledgesButDoesNotTakeIsNotToldAsDone)
{
    using enum shell::strMsg::Item;
    for (const char letter : {'E', 'S'}) {
        SCOPED_TRACE(letter);
        ScheduledWindow run{platform::Millis(0)};
        run.model->InjectFault(sim::rez128::Fault::Ignored, letter);
        if (letter == 'S')
            run.ui.AnswerMsg(platform::MsgResult::Ok);  // the logger's own box
        const std::size_t asked = run.ui.Questions().size();
        run.RunUntil(At(7, 12, 0, 30));
        const Notices notices = NoticesSince(run.ui, asked);
        if (letter == 'E') {
            EXPECT_TRUE(run.model->IsRecording()) << "it records on";
            EXPECT_EQ(run.SavedFiles(), 0U);
            EXPECT_EQ(notices.shown, std::vector<QString>{MessageText(SchedulerNotStopped)});
            EXPECT_EQ(notices.open, MessageText(SchedulerNotStopped));
        } else {
            EXPECT_FALSE(run.model->IsRecording());
            EXPECT_EQ(run.SavedFiles(), 2U);
            EXPECT_TRUE(notices.shown.empty());
            const auto& questions = run.ui.Questions();
            EXPECT_TRUE(std::any_of(questions.begin() + static_cast<std::ptrdiff_t>(asked), questions.end(),
                                    [](const platform::ScriptedUi::Question& question) {
                                        return question.text.startsWith(MessageText(StartFailed));
                                    }))
                << "the logger's own message";
            const std::vector<std::string> log = run.LogKeywords();
            ASSERT_GE(log.size(), 2U);
            EXPECT_EQ(log[log.size() - 2], "TIMER START:");
            EXPECT_EQ(log.back(), "ERROR:");
        }
        EXPECT_EQ(run.window->Scheduler().CurrentPhase(), shell::ReadoutScheduler::Phase::Waiting);
        EXPECT_EQ(shell::IsoDateText(run.window->Scheduler().TimerDate()), "2026-12-08");
        EXPECT_EQ(shell::ShellSettings(run.store).Find("TimerWaiting"), std::nullopt);
        EXPECT_EQ(run.ui.Unanswered(), 0);
        EXPECT_EQ(run.ui.PendingAnswers(), 0U);
    }
}

// The read-out's time passes with no REZ 128 connected; then a stopped
// logger is plugged in and the person starts it by hand. It holds nothing
// of the missed read-out: it is neither stopped nor read out for it, and
// the next read-out waits for its own time.
TEST(SchedulerInTheWindow, ALoggerStartedByHandAfterAMissedTimeIsLeftRecording)
{
    ScheduledWindow run{platform::Millis(0), At(7, 11, 58, 0)};
    run.RunUntil(At(7, 11, 58, 30));
    run.model->Unplug();
    run.RunUntil(At(7, 12, 0, 10));
    std::vector<sim::rez128::Reading> day;
    for (std::size_t k = 0; k < 288; ++k)
        day.push_back(sim::rez128::Rez128Model::GeneratedReading(k));
    run.model->LoadStopped(At(6, 11, 0, 0), 3, 5, std::move(day), At(7, 11, 0, 0));
    run.model->Plug();
    run.RunUntil(At(7, 12, 0, 20));
    run.model->ClearCommandLog();
    ASSERT_TRUE(run.window->Logger().Rez128().PostStart()) << "the Start button's command";
    run.RunUntil(At(7, 12, 1, 0));
    EXPECT_TRUE(run.model->IsRecording());
    EXPECT_EQ(run.Letters().find('E'), std::string::npos) << "never stopped: " << run.Letters();
    EXPECT_EQ(run.SavedFiles(), 0U);
    EXPECT_EQ(NoticesSince(run.ui, 0).shown, std::vector<QString>{});
    EXPECT_EQ(shell::IsoDateText(run.window->Scheduler().TimerDate()), "2026-12-08");
    EXPECT_EQ(run.window->Scheduler().CurrentPhase(), shell::ReadoutScheduler::Phase::Waiting);
    EXPECT_EQ(run.ui.Unanswered(), 0);
}

// While a read-out waits for the logger it lost, another REZ 128 plugged in
// gets what any connected logger gets: with the automatic download and
// start ticked, its readings are saved and it records again. The read-out
// goes on waiting for its own logger.
TEST(SchedulerInTheWindow, AnotherLoggerWhileOneIsAwayIsReadOutAutomatically)
{
    ScheduledWindow run{platform::Millis(0)};
    bool pulled = false;
    const auto watch = [&run, &pulled] {
        if (!pulled && !run.model->IsRecording()) {
            run.model->Unplug();
            pulled = true;
        }
    };
    run.RunUntil(At(7, 11, 59, 58), watch);
    ASSERT_FALSE(run.model->IsPlugged()) << "pulled right after the stop";
    ASSERT_EQ(run.window->Scheduler().CurrentPhase(), shell::ReadoutScheduler::Phase::Interrupted);
    for (int automatic : {11, 12})
        run.window->Options().menus.SetChecked(shell::menu::mnLogger, automatic, true);
    run.model->SetEeprom({.serialNumber = "SIM12802"});
    std::vector<sim::rez128::Reading> day;
    for (std::size_t k = 0; k < 100; ++k)
        day.push_back(sim::rez128::Rez128Model::GeneratedReading(k));
    run.model->LoadStopped(At(7, 3, 0, 0), 3, 5, std::move(day), At(7, 11, 20, 0));
    run.ui.AnswerText("Lab 8");  // a logger the program has not met
    run.model->Plug();
    run.RunUntil(At(7, 12, 0, 30));
    const std::vector<data::ChartData> files = run.SavedReadings();
    ASSERT_EQ(files.size(), 1U) << "the other logger's readings";
    EXPECT_EQ(files[0].ChartCount(), 100U);
    EXPECT_EQ(files[0].ChartSerial, "SIM12802");
    EXPECT_TRUE(run.model->IsRecording()) << "started again after its download";
    EXPECT_EQ(run.window->Scheduler().CurrentPhase(), shell::ReadoutScheduler::Phase::Interrupted)
        << "still waiting for its own logger";
    EXPECT_EQ(run.ui.Unanswered(), 0);
}

// The program starts after a missed read-out, with the automatic download
// and start ticked, and finds the logger stopped: the automatic read-out
// saves its readings and starts it, and the scheduler does not take the
// logger the program has just started for one it must catch up with. One
// read-out, and the logger records at the end.
TEST(SchedulerInTheWindow, TheAutomaticReadoutAtStartupIsTheOnlyReadout)
{
    const vb::OleDate started = At(7, 13, 30, 0);
    StartState start;
    start.stoppedWithADay = true;
    start.autoReadAndStart = true;
    ScheduledWindow run{platform::Millis(0), started, start};
    run.RunUntil(started + 10 * kSecond);
    const std::string letters = run.Letters();
    EXPECT_EQ(std::count(letters.begin(), letters.end(), 'R'), 1) << letters;
    EXPECT_EQ(letters.find('E'), std::string::npos) << "never stopped: " << letters;
    EXPECT_EQ(std::count(letters.begin(), letters.end(), 'S'), 1) << letters;
    EXPECT_TRUE(run.model->IsRecording());
    EXPECT_EQ(run.SavedFiles(), 2U);
    EXPECT_EQ(run.window->Scheduler().CurrentPhase(), shell::ReadoutScheduler::Phase::Waiting);
    EXPECT_EQ(shell::IsoDateText(run.window->Scheduler().TimerDate()), "2026-12-08");
    EXPECT_TRUE(run.window->MenuAction("mnTimer", 0)->isChecked());
    EXPECT_EQ(run.ui.Unanswered(), 0);

    // The next day's read-out, as usual.
    run.clock.SetNow(At(8, 11, 59, 45));
    ASSERT_NO_FATAL_FAILURE(run.ReadOut(At(8, 12, 0, 0)));
    EXPECT_EQ(run.SavedFiles(), 4U);
}

// A logger takes a moment to show the recording it was started on, by the
// scheduler or by hand: it is checked at each pass meanwhile, and told as
// not started only when it still shows its earlier recording 10 s after it
// acknowledged the start. A read-out it takes is finished without a word.
TEST(SchedulerInTheWindow, AStartIsJudgedOnlyOnceTheLoggerHasHadTime)
{
    using enum shell::strMsg::Item;
    struct Row {
        const char* what;
        int delayMs;
        bool byHand;
        bool started;
    };
    const Row rows[] = {
        {"the scheduler's, taken 1.5 s after the answer", 1500, false, true},
        {"the scheduler's, taken 3 s after the answer", 3000, false, true},
        {"the scheduler's, taken 12 s after the answer", 12000, false, false},
        {"by hand, taken 1.5 s after the answer", 1500, true, true},
        {"by hand, taken 3 s after the answer", 3000, true, true},
        {"by hand, taken 12 s after the answer", 12000, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StartState start;
        start.stoppedWithADay = row.byHand;
        // By hand well before the read-out's hour, which then finds the
        // logger recording since before it and reads it out as usual.
        const vb::OleDate startAt = row.byHand ? At(7, 10, 0, 0) : At(7, 11, 59, 50);
        ScheduledWindow run{platform::Millis(0), startAt, start};
        run.model->SetStartDelay(platform::Millis(row.delayMs));
        if (!row.started)
            run.ui.AnswerMsg(platform::MsgResult::Ok);  // the logger's own box
        const std::size_t asked = run.ui.Questions().size();
        if (row.byHand) {
            ASSERT_TRUE(run.window->Logger().Rez128().PostStart()) << "the Start button's command";
        }
        // Judged, and before a logger that takes 12 s begins after all.
        const vb::OleDate until = (row.byHand ? startAt : At(7, 12, 0, 0)) + 11.5 * kSecond;
        std::vector<QString> lines;
        run.RunUntil(until, [&] {
            const QString line = run.window->Logger().State();
            if (lines.empty() || lines.back() != line)
                lines.push_back(line);
        });
        EXPECT_EQ(run.model->IsRecording(), row.started);
        EXPECT_EQ(run.Logged("ERROR:"), row.started ? 0U : 1U);
        const auto& questions = run.ui.Questions();
        const bool toldNotStarted =
            std::any_of(questions.begin() + static_cast<std::ptrdiff_t>(asked), questions.end(),
                        [](const platform::ScriptedUi::Question& question) {
                            return question.text.startsWith(MessageText(StartFailed));
                        });
        EXPECT_EQ(toldNotStarted, !row.started);
        EXPECT_NE(std::find(lines.begin(), lines.end(), StateText(shell::strStates::Checking)), lines.end())
            << "said while it is checked";
        EXPECT_EQ(lines.back(), StateText(row.started ? shell::strStates::Recording : shell::strStates::NotStarted));
        EXPECT_EQ(NoticesSince(run.ui, asked).shown, std::vector<QString>{}) << "the read-out says nothing";
        EXPECT_EQ(run.window->Scheduler().CurrentPhase(), shell::ReadoutScheduler::Phase::Waiting);
        EXPECT_EQ(shell::ShellSettings(run.store).Find("TimerWaiting"), std::nullopt);
        EXPECT_EQ(run.ui.Unanswered(), 0);
        EXPECT_EQ(run.ui.PendingAnswers(), 0U);
        if (row.byHand && row.started) {
            // The day's read-out finds it recording since before its hour.
            run.clock.SetNow(At(7, 11, 59, 45));
            run.model->SetStartDelay(platform::Millis(0));
            ASSERT_NO_FATAL_FAILURE(run.ReadOut(At(7, 12, 0, 0)));
            EXPECT_EQ(run.SavedFiles(), 2U);
        }
    }
}

// The scheduler's start acknowledged but not taken, the logger pulled out
// before a pass could show it: not taken as started. Back a moment later,
// stopped with the recording the read-out saved, it is started, and the
// read-out ends as if nothing had happened.
TEST(SchedulerInTheWindow, AStartNotTakenByALoggerGoneBeforeItWasCheckedIsMadeOnceItIsBack)
{
    ScheduledWindow run{platform::Millis(0)};
    run.model->InjectFault(sim::rez128::Fault::Ignored, 'S');
    std::optional<vb::OleDate> pulled;
    run.RunUntil(At(7, 12, 0, 30), [&] {
        if (!pulled && run.Letters().find('S') != std::string::npos) {
            ASSERT_EQ(run.window->Scheduler().CurrentPhase(), shell::ReadoutScheduler::Phase::Confirming);
            run.model->Unplug();
            pulled = run.clock.Now();
        } else if (pulled && !run.model->IsPlugged() && run.clock.Now() > *pulled + 3 * kSecond) {
            run.model->Plug();
        }
    });
    ASSERT_TRUE(pulled);
    EXPECT_TRUE(run.model->IsRecording()) << "started once it was back";
    EXPECT_GT(run.model->StartTime(), *pulled + 3 * kSecond);
    const std::string letters = run.Letters();
    EXPECT_EQ(std::count(letters.begin(), letters.end(), 'S'), 2) << letters;
    EXPECT_EQ(run.Logged("DOWNLOAD:"), 1U) << "what was saved is not read out again";
    EXPECT_EQ(run.Logged("ERROR:"), 0U);
    EXPECT_EQ(NoticesSince(run.ui, 0).shown, std::vector<QString>{});
    EXPECT_EQ(run.window->Scheduler().CurrentPhase(), shell::ReadoutScheduler::Phase::Waiting);
    EXPECT_EQ(shell::IsoDateText(run.window->Scheduler().TimerDate()), "2026-12-08");
    EXPECT_EQ(shell::ShellSettings(run.store).Find("TimerWaiting"), std::nullopt);
    EXPECT_EQ(run.ui.Unanswered(), 0);
}

// The device-ID list's last start of the logger, the earliest its present
// recording can have begun, lies ahead of the clock (a start made while the
// clock was ahead, another PC's clock, a damaged record): it is not known,
// and no read-out owed is skipped, on time or made at start-up.
TEST(SchedulerInTheWindow, ALastStartAheadOfTheClockSkipsNoReadout)
{
    struct Row {
        const char* what;
        vb::OleDate lastStart;
        bool missed;  // the program starts after the hour
    };
    const Row rows[] = {
        {"a minute ahead", At(7, 12, 0, 50), false},
        {"a day ahead", At(8, 11, 59, 50), false},
        {"in 2099", vb::DateSerial(2099, 1, 1), false},
        {"a day ahead, the read-out missed", At(8, 13, 30, 0), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScheduledWindow run{platform::Millis(0), At(7, 11, 0, 0)};
        run.EndProgram(/*closed=*/false);
        ASSERT_TRUE(logger::DeviceIdList(mExeName::ProgBase() + "dat", "").UpdateStart("SIM12801", row.lastStart, 3, 5));
        if (row.missed) {
            const vb::OleDate started = At(7, 13, 30, 0);
            run.clock.SetNow(started);
            run.StartProgram();
            run.RunUntil(started + 10 * kSecond);
            EXPECT_GT(run.model->StartTime(), started) << "read out and started again";
            EXPECT_EQ(shell::IsoDateText(run.window->Scheduler().TimerDate()), "2026-12-08");
        } else {
            run.clock.SetNow(At(7, 11, 59, 45));
            run.StartProgram();
            ASSERT_NO_FATAL_FAILURE(run.ReadOut(At(7, 12, 0, 0)));
        }
        EXPECT_TRUE(run.model->IsRecording());
        EXPECT_EQ(run.SavedFiles(), 2U);
        EXPECT_EQ(NoticesSince(run.ui, 0).shown, std::vector<QString>{});
        EXPECT_EQ(run.ui.Unanswered(), 0);
    }
}

// A read-out kept under way that the program cannot read back (a damaged
// field, a date in another form, the earlier four-field form) is dropped,
// and said once: the REZ 128 it stopped may still be stopped, holding its
// readings, named by its serial where the value still gives it. Nothing is
// done to the stopped logger.
TEST(SchedulerInTheWindow, AKeptReadoutThatCannotBeReadIsSaid)
{
    using enum shell::strMsg::Item;
    struct Row {
        const char* what;
        std::string waiting;
        std::string serial;  // named in the message; empty: none
    };
    const Row rows[] = {
        {"a damaged field", "2026-12-07T12:00:00;yes;SIM12801", ""},
        {"a date in another form", "07.12.2026 12:00:00;0;1;;SIM12801", "SIM12801"},
        {"the earlier four-field form", "2026-12-07T12:00:00;0;1;SIM12801", "SIM12801"},
        {"no field at all", "garbage", ""},
    };
    const vb::OleDate startAt = At(8, 13, 0, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StartState start;
        start.stoppedWithADay = true;
        start.kept = {{"TimerWaiting", row.waiting}, {"TimerDate", "2026-12-08"}};
        ScheduledWindow run{platform::Millis(0), startAt, start};
        run.RunUntil(startAt + 20 * kSecond);
        const QString said = row.serial.empty()
                                 ? MessageText(SchedulerKeptUnreadable)
                                 : QString::fromStdString(shell::MsgText(shell::Strings(), SchedulerKeptUnreadableOf,
                                                                         {row.serial}));
        const Notices notices = NoticesSince(run.ui, 0);
        EXPECT_EQ(notices.shown, std::vector<QString>{said});
        EXPECT_EQ(notices.open, said) << "left open for the person";
        EXPECT_FALSE(run.model->IsRecording()) << "left as it is";
        EXPECT_EQ(run.SavedFiles(), 0U);
        EXPECT_EQ(shell::ShellSettings(run.store).Find("TimerWaiting"), std::nullopt) << "dropped";
        EXPECT_EQ(run.ui.Unanswered(), 0);
    }
}

} // namespace
