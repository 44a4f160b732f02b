// The main window's timers on fake time: the PC clock, the once-a-second
// logger poll, the scheduler's blinking clock, their holds, and the Timer
// menu's ticks.

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <gtest/gtest.h>

#include "logger/LoggerControl.h"
#include "logger/SideBarWidgets.h"
#include "shell/frame_test_support.h"

using namespace shell;
using namespace std::chrono_literals;

namespace {

const frametest::IsolatedUser kUser;

std::int64_t SecondOf(vb::OleDate now)
{
    return std::llround(now * 86400.0);
}

TEST(TimersTest, TheLoggerPollRunsOnceASecondAndOnlyWithoutHolds)
{
    frametest::Frame frame;
    std::vector<std::int64_t> seconds;
    frame->Hooks().DetectionPass = [&] { seconds.push_back(SecondOf(frame.time.Now())); };
    EXPECT_FALSE(frame->TimersRunning());
    ASSERT_EQ(frame.Load(), std::nullopt);
    EXPECT_TRUE(frame->TimersRunning());

    frame.time.Advance(10s);
    ASSERT_GE(seconds.size(), 9U);
    for (std::size_t i = 1; i < seconds.size(); ++i)
        EXPECT_EQ(seconds[i], seconds[i - 1] + 1);

    // Two operations overlap; the timers wait for both.
    QLabel* time = frame->Logger().frameData->lSysTime;
    TimerHold download = frame->HoldTimers();
    TimerHold drawing = frame->HoldTimers();
    EXPECT_FALSE(frame->TimersRunning());
    const std::size_t polls = seconds.size();
    const QString before = time->text();
    frame.time.Advance(3s);
    EXPECT_EQ(seconds.size(), polls);
    EXPECT_NE(time->text(), before) << "the PC clock goes on";
    download.Release();
    EXPECT_FALSE(frame->TimersRunning());
    drawing.Release();
    EXPECT_TRUE(frame->TimersRunning());
    EXPECT_EQ(frame->HoldCountNow(), 0);
    frame.time.Advance(2s);
    EXPECT_GT(seconds.size(), polls);
}

// Holds keep the logger poll and the scheduler from starting work under an
// operation (or a question waiting for its answer); the clocks only show
// the time and go on.
TEST(TimersTest, TheMenuBarClockRunsOnUnderAHold)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    const QAction* clock = frame->findChild<QAction*>(QStringLiteral("mnuDateTime"));
    ASSERT_NE(clock, nullptr);
    TimerHold question = frame->HoldTimers();
    frame.time.SetNow(45474.5);  // 1 Jul 2024, 12:00
    frame.time.Advance(1s);
    const QString shown = clock->text();
    EXPECT_TRUE(shown.contains("12:00:01")) << shown.toStdString();
    frame.time.Advance(2s);
    EXPECT_TRUE(clock->text().contains("12:00:03")) << clock->text().toStdString();
}

TEST(TimersTest, ThePcClockShowsTheSideBarFormats)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    frame.time.SetNow(45474.5);  // 1 Jul 2024, 12:00
    frame.time.Advance(1s);
    const logger::FrameData& data = *frame->Logger().frameData;
    EXPECT_TRUE(data.lSysDate->text().endsWith("07-01-2024")) << data.lSysDate->text().toStdString();
    EXPECT_TRUE(data.lSysTime->text().contains("12:00:01")) << data.lSysTime->text().toStdString();
}

TEST(TimersTest, TheSchedulersClockBlinksWhileTheTimerIsOn)
{
    frametest::Frame frame;
    int checks = 0;
    frame->Hooks().ChkTimer = [&] { ++checks; };
    ASSERT_EQ(frame.Load(), std::nullopt);
    checks = 0;
    logger::ClockFace* clock = frame->Logger().frameData->lTimer;
    frame.time.Advance(1s);
    EXPECT_TRUE(clock->isHidden());
    EXPECT_EQ(checks, 0);

    frame->Options().menus.SetChecked("mnTimer", 0, true);
    std::vector<QColor> colours;
    for (int i = 0; i < 4; ++i) {
        frame.time.Advance(500ms);
        colours.push_back(clock->TextColor());
    }
    EXPECT_FALSE(clock->isHidden());
    EXPECT_EQ(checks, 4);
    const QColor red(255, 0, 0), dark(128, 0, 0);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        EXPECT_TRUE(colours[i] == red || colours[i] == dark);
        if (i > 0) {
            EXPECT_NE(colours[i], colours[i - 1]) << "it blinks";
        }
    }

    frame->Options().menus.SetChecked("mnTimer", 0, false);
    frame.time.Advance(500ms);
    EXPECT_TRUE(clock->isHidden());
}

TEST(TimerMenuTest, TickingTheTimerStartsTheLoggerOrIsTakenBack)
{
    frametest::Frame frame;
    QStringList calls;
    bool startWorks = false;
    QPushButton* start = frame->Logger().frameControl->cbStart;
    frame->Hooks().SetTimerNext = [&] { calls << "SetTimerNext"; };
    frame->Hooks().cbStart_Click = [&] {
        calls << "cbStart_Click";
        if (startWorks)
            start->setEnabled(false);  // a started logger disables its start button
    };
    ASSERT_EQ(frame.Load(), std::nullopt);
    calls.clear();

    start->setEnabled(true);
    frame->MenuAction("mnTimer", 0)->trigger();
    EXPECT_EQ(calls, (QStringList{"SetTimerNext", "cbStart_Click"}));
    EXPECT_FALSE(frame->MenuAction("mnTimer", 0)->isChecked()) << "the logger was not started";

    startWorks = true;
    frame->MenuAction("mnTimer", 0)->trigger();
    EXPECT_TRUE(frame->MenuAction("mnTimer", 0)->isChecked());

    frame->MenuAction("mnTimer", 0)->trigger();  // off
    calls.clear();
    start->setEnabled(false);  // no stopped REZ 128: the tick stays, only the date is new
    frame->MenuAction("mnTimer", 0)->trigger();
    EXPECT_TRUE(frame->MenuAction("mnTimer", 0)->isChecked());
    EXPECT_EQ(calls, QStringList{"SetTimerNext"});
}

TEST(TimerMenuTest, PeriodAndHourAreOneTickEach)
{
    frametest::Frame frame;
    int nextDates = 0;
    frame->Hooks().SetTimerNext = [&] { ++nextDates; };
    ASSERT_EQ(frame.Load(), std::nullopt);
    nextDates = 0;
    logger::FrameControl& panel = *frame->Logger().frameControl;
    panel.opInterval1->setChecked(true);

    frame->MenuAction("mnTimer", 13)->trigger();
    EXPECT_TRUE(frame->MenuAction("mnTimer", 13)->isChecked());
    EXPECT_FALSE(frame->MenuAction("mnTimer", 12)->isChecked());
    EXPECT_TRUE(panel.opInterval5->isChecked()) << "a month needs the 5-minute interval";
    frame->MenuAction("mnTimer", 13)->trigger();  // clicking the ticked one keeps it
    EXPECT_TRUE(frame->MenuAction("mnTimer", 13)->isChecked());

    frame->MenuAction("mnHour", 7)->trigger();
    EXPECT_TRUE(frame->MenuAction("mnHour", 7)->isChecked());
    EXPECT_FALSE(frame->MenuAction("mnHour", 12)->isChecked());
    EXPECT_EQ(frame->Logger().frameData->lTimer->Hour(), 7);
    EXPECT_EQ(nextDates, 3);
}

} // namespace
