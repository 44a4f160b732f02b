// The read-out scheduler as the program runs it (scheduled_window_support.h):
// whatever phase the window's two timers have against the clock's seconds,
// the logger is stopped five seconds before the target, read out, and
// started again at the target, day after day, also when it is pulled out
// for a moment at any point of the read-out.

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
#include "logger/scheduled_window_support.h"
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

using namespace schedwindow;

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

// A log-out or shut-down in the middle of a read-out, the logger plugged in
// throughout: the end asks nothing and keeps the read-out, and the next
// start finishes it where it was. The logger is read out once and records
// again from the target.
TEST(SchedulerInTheWindow, AReadoutUnderWayOutlivesAnEndUnasked)
{
    using Phase = shell::ReadoutScheduler::Phase;
    struct Row {
        const char* what;
        Phase phase;
    };
    const Row rows[] = {
        {"stopped, not yet read out", Phase::Stopping},
        {"saved, the start waiting for the target", Phase::RestartPending},
    };
    const vb::OleDate target = At(7, 12, 0, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScheduledWindow run{platform::Millis(0)};
        std::optional<vb::OleDate> ended;
        run.RunUntil(target + 5 * kSecond, [&] {
            if (ended || run.window->Scheduler().CurrentPhase() != row.phase || run.model->IsRecording())
                return;
            ended = run.clock.Now();
            run.window->EndUnasked();
            EXPECT_FALSE(run.window->isVisible()) << "nothing ran: the window closes at once";
            EXPECT_NE(shell::ShellSettings(run.store).Find("TimerWaiting"), std::nullopt) << "the read-out was dropped";
            run.EndProgram(/*closed=*/false);
            run.StartProgram();
        });
        ASSERT_TRUE(ended) << "the read-out never came to that point";
        EXPECT_LT(*ended, target);
        EXPECT_TRUE(run.model->IsRecording()) << "left stopped";
        EXPECT_GE(run.model->StartTime(), target - 0.5 * kSecond) << "started before the target";
        EXPECT_LT(run.model->StartTime(), target + 2 * kSecond);
        EXPECT_EQ(run.Logged("DOWNLOAD:"), 1U) << "read out once";
        EXPECT_EQ(run.SavedFiles(), 2U);
        EXPECT_EQ(shell::ShellSettings(run.store).Get("TimerEnabled", "0"), "1");
        EXPECT_EQ(shell::ShellSettings(run.store).Find("TimerWaiting"), std::nullopt);
        EXPECT_EQ(run.window->Scheduler().CurrentPhase(), Phase::Waiting);
        EXPECT_EQ(run.ui.Unanswered(), 0);
    }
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

} // namespace
