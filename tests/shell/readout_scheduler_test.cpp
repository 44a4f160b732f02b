// The read-out scheduler on fake time against a fake logger session: the
// next-date rule, and the stop, download and restart around the target with
// the failures that must not restart (and so erase) the logger.

#include <gtest/gtest.h>

#include "platform/FakeTime.h"
#include "platform/SettingsStore.h"
#include "shell/MainOptions.h"
#include "shell/ReadoutScheduler.h"
#include "shell/ShellSettings.h"
#include "shell/fake_scheduler_logger_support.h"
#include "support/TestSupport.h"

using namespace shell;
using namespace std::chrono_literals;

namespace {

vb::OleDate At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return vb::DateSerial(year, month, day) + vb::TimeSerial(hour, minute, second);
}

std::string Text(vb::OleDate date)
{
    return IsoDateTimeText(date);
}

using schedulertest::FakeLogger;

// ------------------------------------------------------------ next date

struct NextCase {
    const char* what;
    ReadoutPeriod period;
    int hour;
    vb::OleDate now;
    vb::OleDate next;
};

TEST(NextReadoutDateTest, FollowsThePeriodFromTheMomentSeen)
{
    using P = ReadoutPeriod;
    // 1 July 2024 is a Monday.
    const NextCase cases[] = {
        {"daily, before the hour", P::Daily, 12, At(2024, 7, 3, 11, 0), At(2024, 7, 3, 12)},
        {"daily, a second before", P::Daily, 12, At(2024, 7, 3, 11, 59, 59), At(2024, 7, 3, 12)},
        {"daily, exactly at the hour", P::Daily, 12, At(2024, 7, 3, 12), At(2024, 7, 4, 12)},
        {"daily, hour 0 at midnight", P::Daily, 0, At(2024, 7, 3), At(2024, 7, 4)},
        {"daily, hour 23 at year end", P::Daily, 23, At(2024, 12, 31, 23, 30), At(2025, 1, 1, 23)},
        {"daily, into a leap day", P::Daily, 23, At(2024, 2, 28, 23), At(2024, 2, 29, 23)},
        {"weekly, on a Wednesday", P::Weekly, 12, At(2024, 7, 3, 10), At(2024, 7, 8, 12)},
        {"weekly, Monday before", P::Weekly, 12, At(2024, 7, 1, 11), At(2024, 7, 1, 12)},
        {"weekly, Monday at the hour", P::Weekly, 12, At(2024, 7, 1, 12), At(2024, 7, 8, 12)},
        {"weekly, Sunday night", P::Weekly, 0, At(2024, 7, 7, 23, 59, 59), At(2024, 7, 8)},
        {"weekly, across the year end", P::Weekly, 12, At(2024, 12, 31, 9), At(2025, 1, 6, 12)},
        {"monthly, the 1st before", P::Monthly, 12, At(2024, 7, 1, 11), At(2024, 7, 1, 12)},
        {"monthly, the 1st at the hour", P::Monthly, 12, At(2024, 7, 1, 12), At(2024, 8, 1, 12)},
        {"monthly, mid-month", P::Monthly, 12, At(2024, 7, 15, 8), At(2024, 8, 1, 12)},
        {"monthly, December", P::Monthly, 0, At(2024, 12, 1, 0, 0, 1), At(2025, 1, 1)},
        {"monthly, on a leap day", P::Monthly, 23, At(2024, 2, 29, 10), At(2024, 3, 1, 23)},
        // Clocks go forward at 02:00 on 31 March 2024: the hour that does not
        // exist still names a moment, which has passed once the clock shows 03:00.
        {"daily, spring-forward day", P::Daily, 2, At(2024, 3, 31, 1, 30), At(2024, 3, 31, 2)},
        {"daily, after the jump", P::Daily, 2, At(2024, 3, 31, 3), At(2024, 4, 1, 2)},
        {"no period, passed", P::TodayOnly, 12, At(2024, 7, 3, 13), At(2024, 7, 3, 12)},
    };
    for (const NextCase& c : cases)
        EXPECT_EQ(Text(NextReadoutDate(c.period, c.hour, c.now)), Text(c.next)) << c.what;
}

// ------------------------------------------------------------ the sequence

class SchedulerTest : public ::testing::Test {
protected:
    SchedulerTest()
    {
        options.menus.SetChecked(menu::mnTimer, 0, true);
        Choose(11, 12);  // daily at 12:00
        scheduler.SetLogger(&logger);
    }
    void Choose(int period, int hour)
    {
        for (int item : {11, 12, 13})
            options.menus.SetChecked(menu::mnTimer, item, item == period);
        options.menus.UncheckAll(menu::mnHour);
        options.menus.SetChecked(menu::mnHour, hour, true);
    }
    SchedulerWindow Window()
    {
        SchedulerWindow window;
        window.StartupDone = [this] { return startupDone; };
        window.ShowNext = [this](vb::OleDate next) { shown.push_back(Text(next)); };
        window.Tell = [this](strMsg::Item message, const std::vector<std::string>&) { told.push_back(message); };
        window.Untell = [this] { ++untold; };
        return window;
    }
    // A scheduler of its own for one case, on that logger, set at 11:59 on
    // 1 July for that day's read-out; nothing told yet.
    std::unique_ptr<ReadoutScheduler> Fresh(FakeLogger& logger)
    {
        auto own = std::make_unique<ReadoutScheduler>(options.menus, settings, time, region, Window());
        own->SetLogger(&logger);
        time.SetNow(At(2024, 7, 1, 11, 59));
        own->SetTimerNext();
        told.clear();
        untold = 0;
        return own;
    }
    // The window's tick: one test a second (of the fixture's scheduler, or
    // of one a test made).
    void RunUntil(vb::OleDate until) { RunUntil(until, scheduler); }
    void RunUntil(vb::OleDate until, ReadoutScheduler& which)
    {
        while (time.Now() < until - 0.5 / 86400) {
            time.Advance(1s);
            which.ChkTimer();
        }
    }
    std::string Stored() { return settings.Get(setting::TimerDate); }
    // The day's read-out saves the readings at 11:59:57, and the logger is
    // pulled out before its restart.
    void PullAfterTheSave()
    {
        scheduler.SetTimerNext();
        RunUntil(At(2024, 7, 1, 11, 59, 57));
        logger.FinishDownload(true);
        logger.connected = false;
    }
    // Seconds of the window's tick, each download that runs ending saved.
    void RunSaving(ReadoutScheduler& which, FakeLogger& logger, int seconds)
    {
        for (int second = 0; second < seconds; ++second) {
            time.Advance(1s);
            if (logger.busy)
                logger.FinishDownload(true);
            which.ChkTimer();
        }
    }
    // A logger's commands as one line: "stop 11:59:55,download 11:59:56".
    static std::string Joined(const std::vector<std::string>& log)
    {
        std::string joined;
        for (const std::string& entry : log)
            joined += (joined.empty() ? "" : ",") + entry;
        return joined;
    }
    // The last entry of a record, or a failure (and "") when it has none,
    // so that a fault fails the test instead of ending the program.
    static std::string Last(const std::vector<std::string>& entries)
    {
        if (entries.empty()) {
            ADD_FAILURE() << "nothing recorded";
            return {};
        }
        return entries.back();
    }

    testsupport::TempDir dir;
    platform::SettingsStore store{dir.file("registry")};
    ShellSettings settings{store};
    MainOptions options;
    platform::FakeTime time{At(2024, 7, 1, 11, 59)};
    vb::RegionalFormat region = vb::RegionalFormat::English();
    bool startupDone = true;
    std::vector<std::string> shown;
    std::vector<strMsg::Item> told;
    int untold = 0;  // messages taken back
    FakeLogger logger{time};
    ReadoutScheduler scheduler{options.menus, settings, time, region, Window()};
};

TEST_F(SchedulerTest, ReadsOutBeforeTheTargetAndRestartsAtIt)
{
    scheduler.SetTimerNext();
    EXPECT_EQ(Stored(), "2024-07-01");
    EXPECT_EQ(Last(shown), "2024-07-01T12:00:00");

    RunUntil(At(2024, 7, 1, 11, 59, 54));
    EXPECT_TRUE(logger.log.empty()) << "not before five seconds ahead";
    RunUntil(At(2024, 7, 1, 11, 59, 56));
    EXPECT_EQ(logger.log, (std::vector<std::string>{"stop 11:59:55", "download 11:59:56"}));
    logger.FinishDownload(true);
    EXPECT_TRUE(scheduler.TimerReadout());

    RunUntil(At(2024, 7, 1, 11, 59, 59));
    EXPECT_EQ(logger.log.size(), 2U) << "no restart before the target";
    RunUntil(At(2024, 7, 1, 12));
    ASSERT_FALSE(logger.log.empty());
    EXPECT_EQ(Last(logger.log), "start 12:00:00");
    EXPECT_EQ(scheduler.CurrentPhase(), ReadoutScheduler::Phase::Confirming) << "until the status shows it";
    RunUntil(At(2024, 7, 1, 12, 0, 1));
    EXPECT_FALSE(scheduler.TimerReadout());
    EXPECT_EQ(Stored(), "2024-07-02");

    // The next day the same again.
    RunUntil(At(2024, 7, 2, 11, 59, 57));
    logger.FinishDownload(true);
    RunUntil(At(2024, 7, 2, 12, 0, 1));
    const std::vector<std::string> day{"stop 11:59:55", "download 11:59:56", "start 12:00:00"};
    std::vector<std::string> twoDays = day;
    twoDays.insert(twoDays.end(), day.begin(), day.end());
    EXPECT_EQ(logger.log, twoDays);
    EXPECT_EQ(Stored(), "2024-07-03");
    EXPECT_TRUE(told.empty());
}

// Settings that take nothing: the schedule holds in memory, the person is
// told once, and nothing is done twice.
TEST_F(SchedulerTest, ASettingsFileThatCannotBeWrittenDoesNotRepeatTheReadout)
{
    testsupport::WriteFileBytes(dir.file("plain"), "x");
    platform::SettingsStore unwritable(dir.file("plain/registry"));  // below a file: every write fails
    ShellSettings failing(unwritable);
    ReadoutScheduler unstored(options.menus, failing, time, region, Window());
    unstored.SetLogger(&logger);
    unstored.SetTimerNext();
    for (int second = 0; second < 600; ++second) {
        time.Advance(1s);
        if (logger.busy)
            logger.FinishDownload(true);
        unstored.ChkTimer();
    }
    EXPECT_EQ(logger.log.size(), 3U) << "stop, download, start, and no more";
    EXPECT_EQ(IsoDateText(unstored.TimerDate()), "2024-07-02");
    EXPECT_EQ(told, std::vector<strMsg::Item>{strMsg::SchedulerNotStored}) << "told at once, and once";
}

// A stop that does not show holds the read-out ten seconds at most: a
// logger that has stopped meanwhile is downloaded; one whose status still
// shows it recording did not take the stop, and the person is told that the
// read-out was not made (its readings stay in it).
TEST_F(SchedulerTest, AStopThatDoesNotShowHoldsTheDownloadTenSecondsAtMost)
{
    for (const bool recordsOn : {false, true}) {
        SCOPED_TRACE(recordsOn);
        FakeLogger fresh(time);
        fresh.stopShows = false;
        fresh.statusAfterStop = recordsOn;
        const std::unique_ptr<ReadoutScheduler> scheduled = Fresh(fresh);
        ReadoutScheduler& own = *scheduled;
        RunUntil(At(2024, 7, 1, 12, 0, 4), own);
        EXPECT_EQ(fresh.log, (std::vector<std::string>{"stop 11:59:55"}));
        RunUntil(At(2024, 7, 1, 12, 0, 5), own);
        if (recordsOn) {
            EXPECT_EQ(fresh.log.size(), 1U) << "nothing downloaded, nothing started";
            EXPECT_EQ(told, std::vector<strMsg::Item>{strMsg::SchedulerNotStopped});
            EXPECT_EQ(own.CurrentPhase(), ReadoutScheduler::Phase::Waiting);
            EXPECT_EQ(Stored(), "2024-07-02");
            EXPECT_EQ(settings.Find(setting::TimerWaiting), std::nullopt);
        } else {
            // Its status was not read again: it may have stopped.
            EXPECT_EQ(Last(fresh.log), "download 12:00:05");
            EXPECT_TRUE(told.empty());
            fresh.FinishDownload(true);
        }
    }
}

// A command of the person's that runs over the target holds the read-out
// until it has ended; the passed target still stands.
TEST_F(SchedulerTest, NothingHappensWhileTheLoggerIsBusy)
{
    scheduler.SetTimerNext();
    logger.busy = true;
    RunUntil(At(2024, 7, 1, 12, 1));
    EXPECT_TRUE(logger.log.empty());
    logger.busy = false;
    RunUntil(At(2024, 7, 1, 12, 1, 1));
    EXPECT_EQ(logger.log, (std::vector<std::string>{"stop 12:01:01"}));
}

// A read-out that ends without saved readings never restarts the logger
// (that would erase them); the person is told, and the next read-out is the
// one after this target.
TEST_F(SchedulerTest, NoRestartWhenTheReadingsAreNotSaved)
{
    struct Case {
        const char* what;
        bool stopShows;
        std::function<void(FakeLogger&)> fault;  // at 11:59:56
        std::string log;
        strMsg::Item told;
    };
    const Case cases[] = {
        {"the save fails", true, [](FakeLogger& l) { l.FinishDownload(false); }, "stop 11:59:55,download 11:59:56",
         strMsg::SchedulerNotSaved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLogger fresh(time);
        fresh.stopShows = c.stopShows;
        scheduler.SetLogger(&fresh);
        time.SetNow(At(2024, 7, 1, 11, 59));
        scheduler.SetTimerNext();
        told.clear();
        RunUntil(At(2024, 7, 1, 11, 59, 56));
        c.fault(fresh);
        RunUntil(At(2024, 7, 1, 12, 5));
        const std::string log = Joined(fresh.log);
        EXPECT_EQ(log, c.log) << "no start";
        EXPECT_EQ(told, std::vector<strMsg::Item>{c.told});
        EXPECT_EQ(Stored(), "2024-07-02");
        EXPECT_EQ(scheduler.CurrentPhase(), ReadoutScheduler::Phase::Waiting);
    }
}

TEST_F(SchedulerTest, UntickingFreezesTheReadoutWhereItIs)
{
    logger.stopShows = false;
    scheduler.SetTimerNext();
    RunUntil(At(2024, 7, 1, 11, 59, 56));
    options.menus.SetChecked(menu::mnTimer, 0, false);
    RunUntil(At(2024, 7, 1, 12, 30));
    EXPECT_EQ(logger.log, (std::vector<std::string>{"stop 11:59:55"})) << "frozen while stopping";

    logger.recording = false;  // the stop has shown meanwhile
    options.menus.SetChecked(menu::mnTimer, 0, true);
    RunUntil(At(2024, 7, 1, 12, 30, 1));
    ASSERT_FALSE(logger.log.empty());
    EXPECT_EQ(Last(logger.log), "download 12:30:01");
    options.menus.SetChecked(menu::mnTimer, 0, false);
    logger.FinishDownload(true);  // a result still arrives
    RunUntil(At(2024, 7, 1, 13));
    EXPECT_EQ(logger.log.size(), 2U) << "frozen before the restart";
    EXPECT_TRUE(scheduler.TimerReadout());

    options.menus.SetChecked(menu::mnTimer, 0, true);
    RunUntil(At(2024, 7, 1, 13, 0, 2));
    EXPECT_EQ(Last(logger.log), "start 13:00:01");
    EXPECT_EQ(Stored(), "2024-07-02");
}

// While a read-out is under way nothing starts a second one, and choosing
// another hour moves the next read-out but not the restart of this one.
TEST_F(SchedulerTest, AReadoutKeepsItsTargetAndRunsOnce)
{
    scheduler.SetTimerNext();
    RunUntil(At(2024, 7, 1, 11, 59, 56));
    for (int i = 0; i < 3; ++i) {
        time.Advance(400ms);
        scheduler.SetTimerNext();  // the person changes the period
        scheduler.ChkTimer();
    }
    Choose(11, 15);
    scheduler.SetTimerNext();
    EXPECT_EQ(Stored(), "2024-07-01");
    EXPECT_EQ(Last(shown), "2024-07-01T15:00:00");
    logger.FinishDownload(true);
    RunUntil(At(2024, 7, 1, 12));
    ASSERT_EQ(logger.log, (std::vector<std::string>{"stop 11:59:55", "download 11:59:56", "start 12:00:00"}));
    RunUntil(At(2024, 7, 1, 14, 59, 55));
    EXPECT_EQ(Last(logger.log), "stop 14:59:55") << "the new hour's read-out";
}

TEST_F(SchedulerTest, ALoggerStartedByHandMeanwhileIsNotStartedAgain)
{
    scheduler.SetTimerNext();
    RunUntil(At(2024, 7, 1, 11, 59, 57));
    logger.FinishDownload(true);
    logger.recording = true;  // the person has started it
    RunUntil(At(2024, 7, 1, 12, 0, 5));
    EXPECT_EQ(logger.log.size(), 2U);
    EXPECT_EQ(scheduler.CurrentPhase(), ReadoutScheduler::Phase::Waiting);
    EXPECT_EQ(Stored(), "2024-07-02");
    EXPECT_TRUE(told.empty());
}

// A read-out that loses its logger between the stop and the start is told
// once (and written to the logger's action log), and finished when the
// same logger is back: what was not saved is downloaded, and the logger is
// started, never before the target; the person is then told that it was
// finished (and the action log notes it). What is told of the loss is what
// is known: a stop the logger never confirmed may not have reached it. A
// read-out whose target passes with no logger is made when one is back,
// and told as late.
TEST_F(SchedulerTest, AReadoutThatLostItsLoggerIsFinishedWhenItIsBack)
{
    struct Step {
        vb::OleDate at;
        std::function<void(FakeLogger&)> act;
    };
    const auto pull = [](FakeLogger& l) { l.connected = false; };
    const auto back = [](FakeLogger& l) { l.connected = true; };
    const auto saved = [](FakeLogger& l) { l.FinishDownload(true); };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::string log;
        std::vector<strMsg::Item> told;
        int lost;  // action-log lines
        bool stopShows = true;
    };
    using enum strMsg::Item;
    const Case cases[] = {
        {"pulled right after the stop",
         {{At(2024, 7, 1, 11, 59, 55), pull}, {At(2024, 7, 1, 11, 59, 57), back}, {At(2024, 7, 1, 11, 59, 59), saved}},
         "stop 11:59:55,download 11:59:58,start 12:00:00", {SchedulerPulledOut, SchedulerFinished}, 1},
        {"pulled before its stop was confirmed, back recording",
         {{At(2024, 7, 1, 11, 59, 55), pull},
          {At(2024, 7, 1, 11, 59, 57),
           [](FakeLogger& l) {
               l.connected = true;
               l.stopShows = true;
           }},
          {At(2024, 7, 1, 11, 59, 59), saved}},
         "stop 11:59:55,stop 11:59:58,download 11:59:59,start 12:00:00",
         {SchedulerPulledOutUnstopped, SchedulerFinished}, 1, false},
        {"pulled during the download",
         {{At(2024, 7, 1, 11, 59, 56),
           [](FakeLogger& l) {
               l.connected = false;
               l.FinishDownload(DownloadOutcome::LoggerGone);
           }},
          {At(2024, 7, 1, 11, 59, 57), back},
          {At(2024, 7, 1, 11, 59, 59), saved}},
         "stop 11:59:55,download 11:59:56,download 11:59:58,start 12:00:00", {SchedulerPulledOut, SchedulerFinished},
         1},
        {"pulled after the save, back before the target",
         {{At(2024, 7, 1, 11, 59, 57), saved}, {At(2024, 7, 1, 11, 59, 57), pull}, {At(2024, 7, 1, 11, 59, 58), back}},
         "stop 11:59:55,download 11:59:56,start 12:00:00", {SchedulerNotRestarted, SchedulerFinished}, 1},
        {"pulled after the save, back after the target",
         {{At(2024, 7, 1, 11, 59, 57), saved}, {At(2024, 7, 1, 11, 59, 57), pull}, {At(2024, 7, 1, 12, 0, 30), back}},
         "stop 11:59:55,download 11:59:56,start 12:00:31", {SchedulerNotRestarted, SchedulerFinished}, 1},
        {"no logger at the target",
         {{At(2024, 7, 1, 11, 59, 50), pull}, {At(2024, 7, 1, 12, 0, 9), back}, {At(2024, 7, 1, 12, 0, 12), saved}},
         "stop 12:00:10,download 12:00:11,start 12:00:13", {SchedulerLate}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLogger fresh(time);
        fresh.stopShows = c.stopShows;
        scheduler.SetLogger(&fresh);
        time.SetNow(At(2024, 7, 1, 11, 59));
        scheduler.SetTimerNext();
        told.clear();
        for (const Step& step : c.steps) {
            RunUntil(step.at);
            step.act(fresh);
        }
        RunUntil(At(2024, 7, 1, 12, 5));
        const std::string log = Joined(fresh.log);
        EXPECT_EQ(log, c.log);
        EXPECT_TRUE(fresh.recording);
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(fresh.lostLogged, c.lost);
        EXPECT_EQ(fresh.finishLogged, c.lost) << "the finish of a loss is logged";
        EXPECT_FALSE(fresh.underWay);
        EXPECT_EQ(settings.Find(setting::TimerWaiting), std::nullopt) << "nothing waits any more";
        EXPECT_EQ(Stored(), "2024-07-02");
        EXPECT_EQ(scheduler.CurrentPhase(), ReadoutScheduler::Phase::Waiting);
    }
}

// A read-out waits for its logger however late it comes back: readings not
// saved are downloaded first (those of the recording it stopped, or of one
// made and stopped elsewhere meanwhile), and the logger is started at once;
// a logger back recording holds nothing of it unless the stop never reached
// it, and is read out for the schedule's own read-out that fell due
// meanwhile when it has recorded since before that.
TEST_F(SchedulerTest, AReadoutWaitsForItsLoggerHoweverLate)
{
    using enum strMsg::Item;
    struct Case {
        const char* what;
        bool savedFirst;  // pulled after the save, else during the download
        std::function<void(FakeLogger&)> back;  // as it comes back, on 3 July at 9:00
        std::string log;  // from its return on
        std::vector<strMsg::Item> told;
        bool untold = false;  // the message about the loss went without a word
    };
    const auto stopped = [](FakeLogger&) {};
    const Case cases[] = {
        {"stopped with its readings", false, stopped, "download 09:00:01,start 09:00:02",
         {SchedulerPulledOut, SchedulerFinished}},
        {"stopped with the readings saved", true, stopped, "start 09:00:01", {SchedulerNotRestarted, SchedulerFinished}},
        {"stopped with another recording made elsewhere", true,
         [](FakeLogger& l) { l.stoppedRecording += 1.5; }, "download 09:00:01,start 09:00:02",
         {SchedulerNotRestarted, SchedulerFinished}},
        {"recording since a start elsewhere after the next read-out", true,
         [](FakeLogger& l) {
             l.recording = true;
             l.recordingSince = At(2024, 7, 2, 18);
         },
         "", {SchedulerNotRestarted}, true},
        {"recording since before the next read-out", false,
         [](FakeLogger& l) {
             l.recording = true;
             l.recordingSince = At(2024, 7, 1, 18);
         },
         "stop 09:00:01,download 09:00:02,start 09:00:03", {SchedulerPulledOut, SchedulerFinished}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLogger fresh(time);
        const std::unique_ptr<ReadoutScheduler> scheduled = Fresh(fresh);
        ReadoutScheduler& own = *scheduled;
        RunUntil(At(2024, 7, 1, 11, 59, 57), own);
        if (c.savedFirst)
            fresh.FinishDownload(true);
        fresh.connected = false;
        if (!c.savedFirst)
            fresh.FinishDownload(DownloadOutcome::LoggerGone);
        RunUntil(At(2024, 7, 3, 9), own);
        EXPECT_EQ(own.CurrentPhase(), ReadoutScheduler::Phase::Interrupted) << "still waiting";
        fresh.log.clear();
        fresh.connected = true;
        c.back(fresh);
        RunSaving(own, fresh, 5);
        const std::string log = Joined(fresh.log);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(untold, c.untold ? 1 : 0);
        EXPECT_TRUE(fresh.recording);
        EXPECT_EQ(own.CurrentPhase(), ReadoutScheduler::Phase::Waiting);
        EXPECT_EQ(Stored(), "2024-07-03") << "that day's read-out";
        EXPECT_EQ(settings.Find(setting::TimerWaiting), std::nullopt);
    }
}

// Another REZ 128 that the schedule's next read-out finds recording while a
// read-out still waits for its own logger takes that logger's place: the
// person is told once that the waiting one may still be stopped, and the
// new one is read out as usual. Before that time it is left to itself, and a
// date computed anew meanwhile does not make the lost read-out's own target
// the next.
TEST_F(SchedulerTest, AnotherLoggerAtTheNextReadoutTakesTheWaitingOnesPlace)
{
    scheduler.SetTimerNext();
    RunUntil(At(2024, 7, 1, 11, 59, 56));
    logger.connected = false;
    logger.FinishDownload(DownloadOutcome::LoggerGone);
    RunUntil(At(2024, 7, 1, 11, 59, 57));
    scheduler.SetTimerNext();  // the language is changed: today's 12:00 is ahead again
    RunUntil(At(2024, 7, 1, 12, 1));
    logger.serial = "SIM12802";
    logger.connected = true;
    logger.recording = true;
    RunUntil(At(2024, 7, 2, 11, 59, 54));
    EXPECT_EQ(logger.log, (std::vector<std::string>{"stop 11:59:55", "download 11:59:56"}));
    EXPECT_EQ(scheduler.CurrentPhase(), ReadoutScheduler::Phase::Interrupted);
    RunUntil(At(2024, 7, 2, 11, 59, 55));
    ASSERT_EQ(logger.log.size(), 3U);
    EXPECT_EQ(logger.log[2], "stop 11:59:55") << "the next read-out";
    EXPECT_EQ(told, (std::vector<strMsg::Item>{strMsg::SchedulerPulledOut, strMsg::SchedulerLeftStopped}));
    EXPECT_EQ(scheduler.KeptTarget(), At(2024, 7, 2, 12));
}

TEST_F(SchedulerTest, ALoggerGoneAtTheRestartIsReported)
{
    PullAfterTheSave();
    RunUntil(At(2024, 7, 1, 12, 0, 5));
    EXPECT_EQ(logger.log.size(), 2U);
    EXPECT_EQ(told, std::vector<strMsg::Item>{strMsg::SchedulerNotRestarted});
    EXPECT_EQ(Stored(), "2024-07-02");
}

// A logger that held too few readings to download has nothing to lose: it
// is started again at the target like one whose readings were saved, and
// nobody is told anything.
TEST_F(SchedulerTest, ALoggerWithNothingToSaveIsStartedAgainAtTheTarget)
{
    for (const DownloadOutcome outcome : {DownloadOutcome::Saved, DownloadOutcome::NothingToSave}) {
        SCOPED_TRACE(static_cast<int>(outcome));
        FakeLogger fresh(time);
        scheduler.SetLogger(&fresh);
        time.SetNow(At(2024, 7, 1, 11, 59));
        scheduler.SetTimerNext();
        RunUntil(At(2024, 7, 1, 11, 59, 57));
        fresh.FinishDownload(outcome);
        EXPECT_TRUE(scheduler.TimerReadout());
        RunUntil(At(2024, 7, 1, 12, 0, 1));
        EXPECT_EQ(fresh.log, (std::vector<std::string>{"stop 11:59:55", "download 11:59:56", "start 12:00:00"}));
        EXPECT_TRUE(fresh.recording);
        EXPECT_TRUE(told.empty());
        EXPECT_EQ(Stored(), "2024-07-02");
    }
}

// At start-up a read-out date that passed while the program was not running
// is caught up once the first detection has found a recording logger, and
// the logger is started again right after, not at the next date. A logger
// the first detection did not find, or found stopped (and the automatic
// read-out has started since), waits for its next date.
TEST_F(SchedulerTest, AMissedReadoutIsCaughtUpAtStartup)
{
    struct Case {
        const char* what;
        int detectedAfter;  // seconds after start-up: the first detection ends
        int pluggedAfter;   // the logger is there
        bool recording;
        bool readOut;
        bool recordingWhenDetected = true;
    };
    const Case cases[] = {
        {"found recording at once", 0, 0, true, true},
        {"a first detection that waits for the person", 40, 0, true, true},
        {"found stopped", 0, 0, false, false, false},
        {"found stopped, started since", 0, 0, true, false, false},
        {"plugged in after the first detection", 2, 5, true, false},
    };
    Choose(12, 12);  // weekly
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLogger fresh(time);
        fresh.detected = fresh.connected = false;
        fresh.recording = c.recording;
        fresh.recordingWhenDetected = c.recordingWhenDetected;
        ReadoutScheduler restarted(options.menus, settings, time, region, Window());
        restarted.SetLogger(&fresh);
        ASSERT_TRUE(settings.Save(setting::TimerDate, "2024-06-24"));  // last Monday
        // The last case's program ended during its read-out: not this one's.
        ASSERT_TRUE(settings.Delete(setting::TimerWaiting));
        time.SetNow(At(2024, 7, 1, 9));

        restarted.ArmCatchUp();
        restarted.ChkTimer();
        restarted.SetTimerNext();
        EXPECT_EQ(Stored(), "2024-06-24") << "the missed date is kept until the first detection has ended";
        for (int second = 1; second <= 60; ++second) {
            time.Advance(1s);
            fresh.detected = second >= c.detectedAfter;
            fresh.connected = second >= c.pluggedAfter;
            if (second == std::max(c.detectedAfter, 1) + 2 && c.readOut)
                fresh.FinishDownload(true);
            restarted.ChkTimer();
        }
        EXPECT_EQ(Stored(), "2024-07-01") << "the regular read-out stays";
        if (c.readOut) {
            ASSERT_EQ(fresh.log.size(), 3U);
            EXPECT_EQ(fresh.log[2].substr(0, 5), "start");
        } else {
            EXPECT_TRUE(fresh.log.empty());
        }
        // Later on, only the regular read-out.
        fresh.recording = true;
        time.SetNow(At(2024, 7, 1, 11, 59, 50));
        for (int second = 0; second < 5; ++second) {
            time.Advance(1s);
            restarted.ChkTimer();
        }
        ASSERT_FALSE(fresh.log.empty());
        EXPECT_EQ(fresh.log.back(), "stop 11:59:55");
    }
}

// Past its time, a read-out is made late only for a REZ 128 that has been
// recording since before that time; one that is stopped, or that began
// recording after it (started by hand), is left as it is, and the next
// read-out waits for its own time.
TEST_F(SchedulerTest, AMissedReadoutIsMadeOnlyOfALoggerRecordingSinceBeforeIt)
{
    struct Case {
        const char* what;
        bool connectedAtTheTarget;
        bool recording;       // when it is seen after the target
        bool startedByHand;   // the program saw it begin then; else since before it was connected
        bool readOut;
    };
    const Case cases[] = {
        {"connected late, recording since before", false, true, false, true},
        {"connected late, stopped", false, false, false, false},
        {"connected late, started by hand after the target", false, true, true, false},
        {"stopped at the target, started by hand after it", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLogger fresh(time);
        fresh.connected = c.connectedAtTheTarget;
        fresh.recording = false;
        scheduler.SetLogger(&fresh);
        time.SetNow(At(2024, 7, 1, 11, 59));
        scheduler.SetTimerNext();
        told.clear();
        RunUntil(At(2024, 7, 1, 12, 0, 50));
        fresh.connected = true;
        fresh.recording = c.recording;
        fresh.recordingSince = c.startedByHand ? time.Now() : 0.0;
        RunUntil(At(2024, 7, 1, 12, 1, 10));
        if (c.readOut) {
            ASSERT_EQ(fresh.log.size(), 2U);
            fresh.FinishDownload(true);
            RunUntil(At(2024, 7, 1, 12, 1, 20));
            EXPECT_EQ(told, std::vector<strMsg::Item>{strMsg::SchedulerLate});
        } else {
            EXPECT_TRUE(fresh.log.empty()) << fresh.log.front();
            EXPECT_TRUE(told.empty());
        }
        EXPECT_EQ(Stored(), "2024-07-02") << "the next read-out waits for its time";
        EXPECT_EQ(scheduler.CurrentPhase(), ReadoutScheduler::Phase::Waiting);
    }
}

// A start the logger does not take ends the read-out: its own message says
// so, and the scheduler says nothing false beside it (no "made late", no
// "finished"); a message about the loss, whose promise no longer holds,
// goes. The next read-out is the one after this target.
TEST_F(SchedulerTest, AStartTheLoggerDoesNotTakeIsNeverToldAsDone)
{
    // Refused, unanswered, and acknowledged but shown stopped by the next
    // status read-out.
    for (const StartOutcome outcome : {StartOutcome::Refused, StartOutcome::Unanswered, StartOutcome::Acknowledged}) {
        for (const bool lostMeanwhile : {false, true}) {
            SCOPED_TRACE(static_cast<int>(outcome) * 10 + (lostMeanwhile ? 1 : 0));
            FakeLogger fresh(time);
            fresh.startTakes = outcome;
            fresh.startRecords = false;
            const std::unique_ptr<ReadoutScheduler> scheduled = Fresh(fresh);
            ReadoutScheduler& own = *scheduled;
            RunUntil(At(2024, 7, 1, 11, 59, 57), own);
            fresh.FinishDownload(true);
            if (lostMeanwhile) {
                fresh.connected = false;
                RunUntil(At(2024, 7, 1, 11, 59, 58), own);
                fresh.connected = true;
            }
            RunUntil(At(2024, 7, 1, 12, 0, 5), own);
            ASSERT_FALSE(fresh.log.empty());
            EXPECT_EQ(fresh.log.back(), "start 12:00:00");
            EXPECT_EQ(told, lostMeanwhile ? std::vector<strMsg::Item>{strMsg::SchedulerNotRestarted}
                                          : std::vector<strMsg::Item>{});
            EXPECT_EQ(untold, lostMeanwhile ? 1 : 0);
            EXPECT_EQ(fresh.finishLogged, 0);
            EXPECT_EQ(own.CurrentPhase(), ReadoutScheduler::Phase::Waiting);
            EXPECT_EQ(Stored(), "2024-07-02");
            EXPECT_FALSE(fresh.underWay);
        }
    }
}

// A read-out under way is kept in the settings from its stop to its end, so
// that a program ended meanwhile (killed, or shut down with its message
// open) finishes it at its next start once the logger is back, however
// late. A kept value is judged against the clock: one from an earlier
// read-out does not hide today's missed one, a target ahead of the clock is
// due now (it never keeps a logger stopped), and one that cannot be read is
// dropped. With the schedule switched off meanwhile it ends, and that is
// told.
TEST_F(SchedulerTest, AReadoutUnderWayOutlivesTheProgram)
{
    scheduler.SetTimerNext();
    RunUntil(At(2024, 7, 1, 11, 59, 55));
    EXPECT_EQ(settings.Get(setting::TimerWaiting), "2024-07-01T12:00:00;0;0;;SIM12801") << "kept from the stop";
    logger.connected = false;
    RunUntil(At(2024, 7, 1, 11, 59, 57));
    EXPECT_EQ(settings.Get(setting::TimerWaiting), "2024-07-01T12:00:00;0;1;;SIM12801");
    EXPECT_EQ(told, std::vector<strMsg::Item>{strMsg::SchedulerPulledOut});
    const std::string kept = settings.Get(setting::TimerWaiting);
    const std::string recording = IsoDateTimeText(FakeLogger(time).stoppedRecording);

    struct Case {
        const char* what;
        std::string stored;
        std::string serial;  // of the logger connected at the restart
        vb::OleDate restartAt;
        std::string log;
        std::vector<strMsg::Item> told;
        bool recording = false;  // else the stop had reached it
        bool enabled = true;
    };
    using enum strMsg::Item;
    const Case cases[] = {
        {"back before the target", kept, "SIM12801", At(2024, 7, 1, 11, 59, 58), "download 11:59:58,start 12:00:00",
         {SchedulerFinished}},
        {"back after the target", kept, "SIM12801", At(2024, 7, 1, 14), "download 14:00:00,start 14:00:01",
         {SchedulerFinished}},
        {"back after the next read-out's time", kept, "SIM12801", At(2024, 7, 2, 12, 30),
         "download 12:30:00,start 12:30:01", {SchedulerFinished}},
        {"saved before it ended", "2024-07-01T12:00:00;1;1;" + recording + ";SIM12801", "SIM12801",
         At(2024, 7, 1, 14), "start 14:00:00", {SchedulerFinished}},
        {"saved, ended before anything was told, started two hours late", "2024-07-01T12:00:00;1;0;" + recording + ";SIM12801", "SIM12801",
         At(2024, 7, 1, 14), "start 14:00:00", {SchedulerStartedLate}},
        {"ended before anything was told, a serial with a ';'", "2024-07-01T12:00:00;0;0;;SIM;801", "SIM;801",
         At(2024, 7, 1, 14), "download 14:00:00,start 14:00:01", {SchedulerStartedLate}},
        {"another logger connected", kept, "SIM12802", At(2024, 7, 1, 14), "", {}},
        {"yesterday's, today's read-out missed with the logger recording since before it",
         "2024-07-01T12:00:00;1;1;" + recording + ";SIM12801", "SIM12801", At(2024, 7, 2, 14),
         "stop 14:00:00,download 14:00:01,start 14:00:02", {SchedulerFinished}, true},
        {"a target tomorrow, the logger recording", "2024-07-02T12:00:00;0;0;;SIM12801", "SIM12801",
         At(2024, 7, 1, 14), "stop 14:00:00,download 14:00:01,start 14:00:02", {}, true},
        {"a target in the year 9999, the logger stopped", "9999-12-31T12:00:00;0;0;;SIM12801", "SIM12801",
         At(2024, 7, 1, 14), "download 14:00:00,start 14:00:01", {}},
        {"unreadable", "2024-07-01T12:00:00;yes;SIM12801", "SIM12801", At(2024, 7, 1, 14), "", {SchedulerKeptUnreadable}},
        {"the earlier four-field form", "2024-07-01T12:00:00;0;0;SIM12801", "SIM12801", At(2024, 7, 1, 14), "",
         {SchedulerKeptUnreadableOf}},
        {"the schedule switched off meanwhile", kept, "SIM12801", At(2024, 7, 1, 14), "", {SchedulerLeftStopped},
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(settings.SaveAll({{std::string(setting::TimerWaiting), c.stored}, {"TimerDate", "2024-07-02"}}));
        options.menus.SetChecked(menu::mnTimer, 0, c.enabled);
        time.SetNow(c.restartAt);
        FakeLogger back(time);
        back.serial = c.serial;
        back.recording = c.recording;
        back.recordingWhenDetected = c.recording;
        told.clear();
        ReadoutScheduler restarted(options.menus, settings, time, region, Window());
        restarted.SetLogger(&back);
        restarted.ArmCatchUp();
        restarted.ChkTimer();
        restarted.SetTimerNext();
        RunSaving(restarted, back, 5);
        const std::string log = Joined(back.log);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(back.finishLogged, !c.told.empty() && c.told.back() == SchedulerFinished ? 1 : 0);
        const bool waitsOn = c.serial == "SIM12802";
        EXPECT_EQ(settings.Find(setting::TimerWaiting).has_value(), waitsOn) << "kept until finished or dropped";
        EXPECT_EQ(restarted.CurrentPhase(),
                  waitsOn ? ReadoutScheduler::Phase::Interrupted : ReadoutScheduler::Phase::Waiting);
        if (!log.empty()) {
            EXPECT_TRUE(back.recording) << "never left stopped";
            EXPECT_GT(restarted.TimerDate(), vb::DatePart(c.restartAt) - 0.5) << "the next date is not in the past";
        }
        if (waitsOn) {
            EXPECT_EQ(back.readoutFor, "SIM12801") << "that logger's automatic read-out is left to the scheduler";
            // Back, the logger it waits for.
            back.serial = "SIM12801";
            time.SetNow(At(2024, 7, 2, 11, 59));
            restarted.ChkTimer();
            EXPECT_EQ(back.log, std::vector<std::string>{"download 11:59:00"});
        }
    }
    options.menus.SetChecked(menu::mnTimer, 0, true);
}

// The person's own stop of the logger a read-out waits to start (possible
// once "Timer enabled" is unticked) ends that read-out: it is told once that
// the logger may still be stopped, and nothing is kept for it.
TEST_F(SchedulerTest, APersonsOwnStopEndsTheReadoutThatWaitsForTheLogger)
{
    PullAfterTheSave();
    RunUntil(At(2024, 7, 1, 11, 59, 58));
    ASSERT_EQ(scheduler.CurrentPhase(), ReadoutScheduler::Phase::Interrupted);
    options.menus.SetChecked(menu::mnTimer, 0, false);
    scheduler.StoppedByHand("SIM12802");
    EXPECT_EQ(scheduler.CurrentPhase(), ReadoutScheduler::Phase::Interrupted) << "another logger's stop";
    scheduler.StoppedByHand("SIM12801");
    EXPECT_EQ(scheduler.CurrentPhase(), ReadoutScheduler::Phase::Waiting);
    EXPECT_EQ(told, (std::vector<strMsg::Item>{strMsg::SchedulerNotRestarted, strMsg::SchedulerLeftStopped}));
    EXPECT_EQ(settings.Find(setting::TimerWaiting), std::nullopt);
    options.menus.SetChecked(menu::mnTimer, 0, true);
    logger.connected = true;
    RunUntil(At(2024, 7, 1, 12, 1));
    EXPECT_EQ(logger.log.size(), 2U) << "not started";
}

// A stored date beyond the next read-out (the clock was put back since, or
// the value is damaged) would skip every read-out until it came: it is taken
// back to the next read-out as seen now, and that one is made.
TEST_F(SchedulerTest, AStoredDateAheadOfTheClockIsTakenBackToTheNextReadout)
{
    for (const char* stored : {"2024-07-05", "2099-12-31"}) {
        SCOPED_TRACE(stored);
        ASSERT_TRUE(settings.Save(setting::TimerDate, stored));
        ASSERT_TRUE(settings.Delete(setting::TimerWaiting));  // the last row's read-out under way
        time.SetNow(At(2024, 7, 1, 11));
        FakeLogger fresh(time);
        ReadoutScheduler restarted(options.menus, settings, time, region, Window());
        restarted.SetLogger(&fresh);
        restarted.ArmCatchUp();
        EXPECT_EQ(Stored(), "2024-07-01");
        restarted.ChkTimer();
        restarted.SetTimerNext();
        RunUntil(At(2024, 7, 1, 11, 59, 56), restarted);
        ASSERT_FALSE(fresh.log.empty());
        EXPECT_EQ(fresh.log.front(), "stop 11:59:55");
    }
}

} // namespace
