// What the read-out scheduler judges as the program runs it
// (scheduled_window_support.h): a read-out kept from the last run, a time
// ahead of the clock, a logger that acknowledges a command it does not
// take, or takes a moment to show a start, or is pulled out before it could.

#include <QString>
#include <algorithm>
#include <gtest/gtest.h>

#include "logger/LoggerControl.h"
#include "logger/Rez128Control.h"
#include "logger/core/DeviceIdList.h"
#include "logger/scheduled_window_support.h"
#include "platform/ProgramPaths.h"
#include "support/TestSupport.h"

namespace {

using namespace schedwindow;

const testsupport::IsolatedUser kUser;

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
