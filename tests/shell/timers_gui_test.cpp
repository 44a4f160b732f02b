// The main window's timers on fake time: the PC clock, the once-a-second
// logger poll, the scheduler's blinking clock, their holds, and the Timer
// menu's ticks.

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "logger/LoggerControl.h"
#include "logger/LoggerPanels.h"
#include "logger/Rez128Control.h"
#include "logger/SideBarWidgets.h"
#include "shell/ShellSettings.h"
#include "shell/StringTables.h"
#include "shell/frame_test_support.h"

using namespace shell;
using namespace std::chrono_literals;

namespace {

const frametest::IsolatedUser kUser;

// Until the window's logger session has ended its detection pass.
void WaitIdle(frametest::Frame& frame)
{
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (!frame->Logger().Session().Idle() && std::chrono::steady_clock::now() < limit)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The poll takes a file handed over by a second start; while operations
// hold the timers it waits, and the PC clock goes on.
TEST(TimersTest, TheLoggerPollRunsOnlyWithoutHolds)
{
    frametest::Frame frame;
    const auto handOver = [&frame](const char* name) {
        const std::string file = frametest::MakeFile(frame.dir.path(), name, "REZ128A: ");
        EXPECT_TRUE(frame.store.Write(SettingsKeyPath(), "OpenFile", file));
        return QString::fromStdString(file);
    };
    EXPECT_FALSE(frame->TimersRunning());
    ASSERT_EQ(frame.Load(), std::nullopt);
    EXPECT_TRUE(frame->TimersRunning());
    const QString first = handOver("first.rez");
    frame.time.Advance(1s);
    EXPECT_EQ(frame.charts.requested, QStringList{first});

    // Two operations overlap; the timers wait for both.
    QLabel* time = frame->Logger().frameData->lSysTime;
    TimerHold download = frame->HoldTimers();
    TimerHold drawing = frame->HoldTimers();
    EXPECT_FALSE(frame->TimersRunning());
    const QString second = handOver("second.rez");
    const QString before = time->text();
    frame.time.Advance(3s);
    EXPECT_EQ(frame.charts.requested, QStringList{first});
    EXPECT_NE(time->text(), before) << "the PC clock goes on";
    download.Release();
    EXPECT_FALSE(frame->TimersRunning());
    drawing.Release();
    EXPECT_TRUE(frame->TimersRunning());
    EXPECT_EQ(frame->HoldCountNow(), 0);
    frame.time.Advance(2s);
    EXPECT_EQ(frame.charts.requested, (QStringList{first, second}));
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
    ASSERT_EQ(frame.Load(), std::nullopt);
    logger::ClockFace* clock = frame->Logger().frameData->lTimer;
    frame.time.Advance(1s);
    EXPECT_TRUE(clock->isHidden());

    frame->Options().menus.SetChecked("mnTimer", 0, true);
    std::vector<QColor> colours;
    for (int i = 0; i < 4; ++i) {
        frame.time.Advance(500ms);
        colours.push_back(clock->TextColor());
    }
    EXPECT_FALSE(clock->isHidden());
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

// Ticking "Timer enabled" starts a stopped REZ 128 (after its question);
// when it is not started the tick is taken back.
TEST(TimerMenuTest, TickingTheTimerStartsTheLoggerOrIsTakenBack)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    logger::Rez128Control& rez128 = frame->Logger().Rez128();
    const auto ticked = [&frame] { return frame->Options().menus.Checked("mnTimer", 0); };

    WaitIdle(frame);
    rez128.StopREZset();  // a stopped logger: Start is offered
    frame.ui.AnswerMsg(platform::MsgResult::No);
    frame->mnTimer_Click(0);
    ASSERT_EQ(frame.ui.Questions().size(), 1U);
    EXPECT_EQ(frame.ui.Questions()[0].text.toStdString(), MsgCL(Strings()[strMsg::ConfirmStart]));
    EXPECT_FALSE(ticked()) << "the logger was not started";

    // No stopped REZ 128: the tick stays, only the date is new.
    rez128.DisableREZ();
    frame->mnTimer_Click(0);
    EXPECT_TRUE(ticked());
    EXPECT_EQ(frame.ui.Questions().size(), 1U);
}

TEST(TimerMenuTest, PeriodAndHourAreOneTickEach)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    logger::FrameControl& panel = *frame->Logger().frameControl;
    frame->Options().interval128 = 1;
    frame->Logger().Rez128().ShowChoices();
    EXPECT_TRUE(panel.opInterval1->isChecked());

    frame->MenuAction("mnTimer", 13)->trigger();
    EXPECT_TRUE(frame->MenuAction("mnTimer", 13)->isChecked());
    EXPECT_FALSE(frame->MenuAction("mnTimer", 12)->isChecked());
    EXPECT_EQ(frame->Options().interval128, 5) << "a month needs the 5-minute interval";
    EXPECT_TRUE(panel.opInterval5->isChecked());
    frame->MenuAction("mnTimer", 13)->trigger();  // clicking the ticked one keeps it
    EXPECT_TRUE(frame->MenuAction("mnTimer", 13)->isChecked());

    frame->MenuAction("mnHour", 7)->trigger();
    EXPECT_TRUE(frame->MenuAction("mnHour", 7)->isChecked());
    EXPECT_FALSE(frame->MenuAction("mnHour", 12)->isChecked());
    EXPECT_EQ(frame->Logger().frameData->lTimer->Hour(), 7);
}

} // namespace
