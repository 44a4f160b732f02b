// The read-out scheduler in the main window: the stored timer settings at
// start-up, the clock face and its tool tip, the message when a read-out
// could not be saved, and the menu bar's clock.

#include <QAction>
#include <QMenuBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include "logger/LoggerControl.h"
#include "logger/LoggerPanels.h"
#include "logger/Rez128Control.h"
#include "logger/SideBarWidgets.h"
#include "shell/ShellSettings.h"
#include "shell/fake_scheduler_logger_support.h"
#include "shell/frame_test_support.h"

using namespace shell;
using namespace std::chrono_literals;

namespace {

const frametest::IsolatedUser kUser;

vb::OleDate At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return vb::DateSerial(year, month, day) + vb::TimeSerial(hour, minute, second);
}

// A window whose stored settings ask for a daily read-out at 12:00, last
// due on 30 June 2024, started on 1 July 2024 at 09:00 with a recording
// REZ 128 plugged in.
class SchedulerWindowTest : public ::testing::Test {
protected:
    SchedulerWindowTest()
    {
        ShellSettings settings(frame.store);
        EXPECT_TRUE(settings.SaveAll({{"TimerEnabled", "1"}, {"TimerInterval", "D"}, {"TimerHour", "12"},
                                      {"TimerDate", "2024-06-30"}}));
        frame.time.SetNow(At(2024, 7, 1, 9));
        frame->SetSchedulerLogger(&logger);
    }
    std::string Stored() { return frametest::StoredText(frame.store, setting::TimerDate).value_or(""); }
    // What the logger was last told, without the time: the scheduler's tick
    // is restarted after each second's detection pass, so the tests step two
    // seconds to be sure it ran, and it falls anywhere in them.
    std::string LastCommand() const
    {
        if (logger.log.empty()) {
            ADD_FAILURE() << "the logger was told nothing";
            return {};
        }
        return logger.log.back().substr(0, logger.log.back().find(' '));
    }

    frametest::Frame frame;
    schedulertest::FakeLogger logger{frame.time};
};

TEST_F(SchedulerWindowTest, AMissedReadoutRunsAtStartupAndTheClockFaceShowsTheNext)
{
    ASSERT_EQ(frame.Load(), std::nullopt);
    EXPECT_EQ(logger.log, (std::vector<std::string>{"stop 09:00:00"}));
    EXPECT_EQ(Stored(), "2024-07-01");
    const logger::ClockFace* clock = frame->Logger().frameData->lTimer;
    EXPECT_EQ(clock->Hour(), 12);
    EXPECT_TRUE(clock->toolTip().startsWith(" Timer enabled:  ")) << clock->toolTip().toStdString();
    EXPECT_TRUE(clock->toolTip().contains("2024")) << clock->toolTip().toStdString();

    frame.time.Advance(2s);
    EXPECT_EQ(LastCommand(), "download");
    // Ticking the timer again meanwhile asks no start question: the
    // scheduler starts the logger itself.
    frame->Logger().Rez128().StopREZset();
    frame->MenuAction("mnTimer", 0)->trigger();
    frame->MenuAction("mnTimer", 0)->trigger();
    EXPECT_TRUE(frame.ui.Questions().empty());
    EXPECT_TRUE(frame->MenuAction("mnTimer", 0)->isChecked());

    logger.FinishDownload(true);
    EXPECT_TRUE(frame->TimerReadout());
    frame.time.Advance(2s);
    EXPECT_EQ(LastCommand(), "start") << "the missed date has passed: restarted at once";
    EXPECT_FALSE(frame->TimerReadout());
    EXPECT_EQ(Stored(), "2024-07-01");

    frame->MenuAction("mnHour", 7)->trigger();
    EXPECT_EQ(Stored(), "2024-07-02") << "7:00 has passed today";
    EXPECT_EQ(clock->Hour(), 7);
    EXPECT_EQ(frame.ui.Unanswered(), 0);
}

TEST_F(SchedulerWindowTest, AReadoutThatWasNotSavedIsToldAndTheLoggerStaysStopped)
{
    ASSERT_EQ(frame.Load(), std::nullopt);
    frame.time.Advance(2s);
    frame.ui.AnswerMsg(platform::MsgResult::Ok);
    logger.FinishDownload(false);
    ASSERT_EQ(frame.ui.Questions().size(), 1U);
    EXPECT_TRUE(frame.ui.Questions()[0].text.contains("not started again")) << frame.ui.Questions()[0].text.toStdString();
    frame.time.Advance(10s);
    EXPECT_EQ(logger.log.size(), 2U);
    EXPECT_EQ(LastCommand(), "download");
    EXPECT_EQ(Stored(), "2024-07-01") << "today's read-out still stands";
}

TEST_F(SchedulerWindowTest, TickingTheTimerTakesTheNextDateFromNow)
{
    ASSERT_TRUE(ShellSettings(frame.store).Save("TimerEnabled", "0"));
    ASSERT_EQ(frame.Load(), std::nullopt);
    EXPECT_EQ(Stored(), "2024-07-01");
    // Two days later, with the logger recording (so its Start button is off).
    frame.time.SetNow(At(2024, 7, 3, 10));
    frame->MenuAction("mnTimer", 0)->trigger();
    frame.time.Advance(5s);
    EXPECT_TRUE(logger.log.empty()) << "no read-out for the date of two days ago";
    EXPECT_EQ(Stored(), "2024-07-03");
    EXPECT_TRUE(frame.ui.Questions().empty());
}

TEST_F(SchedulerWindowTest, TheMenuBarShowsTheDateAndTime)
{
    ASSERT_EQ(frame.Load(), std::nullopt);
    QAction* item = frame->menuBar()->actions().constLast();
    EXPECT_EQ(item->objectName(), "mnuDateTime");
    frame.time.SetNow(At(2024, 7, 1, 13, 45, 10));
    frame.time.Advance(2s);
    const QString shown = item->text();
    EXPECT_TRUE(shown.contains("2024")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(":45:1")) << shown.toStdString();
    frame.time.Advance(2s);
    EXPECT_NE(item->text(), shown);
}

} // namespace
