// The REZ 500 protocol object against the simulated logger on a port inside
// the process, on fake time: commands, the cache, the clock offset, replies
// that come late or in pieces, and the one-command-at-a-time rule.

#include <gtest/gtest.h>

#include "rez500_support.h"

using namespace rez500test;
using rez500sim::FaultKind;
using rez500sim::FaultRule;

namespace {

// Dates are OLE day counts, so one second is 1/86400 of a day; 0.1 * kSecond is a tolerance of a
// tenth of a second.
constexpr double kSecond = 1.0 / 86400.0;

TEST(Rez500Protocol, ReadsTheLoggerInformationOnceIntoTheCache)
{
    StreamRig rig;
    ASSERT_TRUE(rig.t5.OpenPort(kPort));
    EXPECT_EQ(rig.t5.Version(), "REZ500 V1.07");
    EXPECT_EQ(rig.t5.Mode(), 1);
    EXPECT_EQ(rig.t5.Interval(), 0);
    EXPECT_EQ(rig.t5.IntervalSec(), 10);
    EXPECT_EQ(rig.t5.Records(), 2000);
    EXPECT_NEAR(rig.t5.StartDate(), ExampleStart(), 0.1 * kSecond);
    // 2000 records at 10 s each (interval code 0) put the stop date 20000 s after the start.
    EXPECT_NEAR(rig.t5.StopDate(), ExampleStart() + 20000 * kSecond, 0.1 * kSecond);
    EXPECT_FALSE(rig.t5.IsTimeOut());
    // Seven getters ran, yet only the three reads made while opening reached the logger, so all of
    // them answered from the cache.
    EXPECT_EQ(rig.Model().Requests(), (std::vector<std::string>{"v", "o", "d"}));
}

TEST(Rez500Protocol, OpensOnlyExistingPortsInRangeAndOnlyOnce)
{
    StreamRig rig;
    // Both 0 and 256 are refused as lying outside the port range.
    EXPECT_FALSE(rig.t5.OpenPort(0));
    EXPECT_FALSE(rig.t5.OpenPort(256));
    EXPECT_FALSE(rig.t5.OpenPort(kPort + 1));  // nothing there
    EXPECT_FALSE(rig.t5.IsOpen());
    ASSERT_TRUE(rig.t5.OpenPort(kPort));
    // A second open of the same port fails and leaves the first one open.
    EXPECT_FALSE(rig.t5.OpenPort(kPort));
    EXPECT_TRUE(rig.t5.IsOpen());
    EXPECT_FALSE(rig.t5.ClosePort());
    EXPECT_FALSE(rig.t5.IsOpen());
    EXPECT_TRUE(rig.t5.OpenPort(kPort));  // the device was given back
}

TEST(Rez500Protocol, SendCmdOnAClosedPortAnswersNothingAtOnceWithoutATimeOut)
{
    StreamRig rig;
    // The closed port is noticed before anything is sent, so no wait runs: the fake clock stays at
    // zero and no time-out is flagged.
    EXPECT_EQ(rig.t5.SendCmd("a"), "");
    EXPECT_FALSE(rig.t5.IsTimeOut());
    EXPECT_EQ(rig.time.Elapsed().count(), 0);
}

TEST(Rez500Protocol, AsksWhetherTheLoggerRecords)
{
    auto config = ExampleConfig();
    config.recording = true;
    config.startDate.reset();  // a recording that runs now
    StreamRig rig(config);
    ASSERT_TRUE(rig.t5.OpenPort(kPort));
    EXPECT_TRUE(rig.t5.IsActive());
    // A recording logger answers 'a' with the flag 1, echoed after the letter and ended by CR LF.
    EXPECT_EQ(rig.t5.SendCmd("a"), "a1\r\n");
    // With the 'a' reply silenced, IsActive waits about 2.5 s on the fake clock, then reports
    // false and sets the time-out flag.
    rig.Model().AddFault({FaultKind::Silent, 'a', -1, 1});
    const double before = rig.ElapsedSeconds();
    EXPECT_FALSE(rig.t5.IsActive());
    EXPECT_TRUE(rig.t5.IsTimeOut());
    EXPECT_NEAR(rig.ElapsedSeconds() - before, 2.5, 0.05);
}

TEST(Rez500Protocol, SettingsReachTheLoggerAndInvalidateTheCache)
{
    StreamRig rig;
    ASSERT_TRUE(rig.t5.OpenPort(kPort));
    ASSERT_EQ(rig.t5.Mode(), 1);
    // Mode(0) goes out at once as "0C" and Interval(2) as "2I"; each setting empties the cache
    // rather than updating it.
    rig.t5.Mode(0);
    rig.t5.Interval(2);
    EXPECT_FALSE(rig.t5.IsTimeOut());
    EXPECT_EQ(rig.Model().Mode(), 0);
    EXPECT_EQ(rig.Model().IntervalCode(), 2);
    EXPECT_EQ(rig.t5.Interval(), 2);  // read again: v, o, d
    // Interval code 2 means 300 s between records, where code 0 meant 10 s.
    EXPECT_EQ(rig.t5.IntervalSec(), 300);
    EXPECT_EQ(rig.Model().Requests(),
              (std::vector<std::string>{"v", "o", "d", "0C", "2I", "v", "o", "d"}));
}

TEST(Rez500Protocol, ClearingEmptiesTheMemoryAndTheNextCountSaysSo)
{
    StreamRig rig;
    ASSERT_TRUE(rig.t5.OpenPort(kPort));
    ASSERT_EQ(rig.t5.Records(), 2000);
    const double before = rig.ElapsedSeconds();
    rig.t5.ClearData();
    EXPECT_GE(rig.ElapsedSeconds() - before, 1.0);  // the clear waits a second first
    // The argument true makes the logger be asked again, since the cached count would still say
    // 2000.
    EXPECT_EQ(rig.t5.Records(true), 0);
    // Once emptied, the logger reports its start date as a fixed default.
    EXPECT_EQ(rig.t5.StartDate(), vb::DateSerial(2015, 1, 1));
    EXPECT_EQ(rig.Model().StoredCount(), 0);
}

TEST(Rez500Protocol, KeepsTheLoggerClockAsAnOffsetFromThePcClock)
{
    auto config = ExampleConfig();
    config.clockOffsetSeconds = 3600;
    StreamRig rig(config);
    ASSERT_TRUE(rig.t5.OpenPort(kPort));
    // CurrentDate asks the logger and keeps the answer as an offset from the PC clock, here about
    // an hour ahead.
    const vb::OleDate logger = rig.t5.CurrentDate();
    EXPECT_NEAR(logger, rig.time.Now() + 3600 * kSecond, 1.5 * kSecond);
    rig.time.Sleep(platform::Millis(60'000));
    // A minute later CurDateCalc still tracks the hour ahead by adding the stored offset to the PC
    // clock, with no request sent.
    EXPECT_NEAR(rig.t5.CurDateCalc(), rig.time.Now() + 3600 * kSecond, 1.5 * kSecond);

    // Setting the clock 30 s ahead of the PC: the calculated clock follows
    // without asking, and the logger really runs 30 s ahead.
    const vb::OleDate target = vb::DateAdd("s", 30, rig.time.Now());
    // The number of requests so far, so that the one the setter sends can be picked out next.
    const std::size_t asked = rig.Model().Requests().size();
    rig.t5.CurrentDate(target);
    const std::string request = rig.Model().Requests().at(asked);
    // The setting goes out as eighteen characters: dd.mm.yy hh mm ss followed by the letter T.
    EXPECT_EQ(request.size(), 18u);
    EXPECT_EQ(request.back(), 'T');
    EXPECT_NEAR(rig.t5.CurDateCalc(), rig.time.Now() + 30 * kSecond, 1.5 * kSecond);
    EXPECT_NEAR(rig.Model().LoggerClock(), rig.time.Now() + 30 * kSecond, 1.5 * kSecond);
    EXPECT_NEAR(rig.t5.CurDateCalc(true), rig.time.Now() + 30 * kSecond, 1.5 * kSecond);
}

TEST(Rez500Protocol, SettingCommandsGoOutWithTheArgumentFirstAndTheLetterLast)
{
    platform::FakeTime time;
    comm::StreamOpener opener;
    auto peer = std::make_shared<ScriptedPeer>();
    // The scripted peer answers only these exact strings, so any other wire form would go
    // unanswered.
    peer->answers = {{"1C", "C\r\n"}, {"2I", "I\r\n"}, {"24.12.26 18 05 30T", "T\r\n"}, {"R", "R\r\n"}};
    opener.Attach(kPort, peer);
    comm::clsREZ500 t5(time.Services(), &opener);
    ASSERT_TRUE(t5.OpenPort(kPort));
    t5.Mode(1);
    t5.Interval(2);
    // This date and time must come out as "24.12.26 18 05 30T": two-digit day, month and year
    // joined by dots, then hour, minute and second separated by spaces.
    t5.CurrentDate(vb::DateSerial(2026, 12, 24) + vb::TimeSerial(18, 5, 30));
    t5.ClearData();
    EXPECT_FALSE(t5.IsTimeOut());
    EXPECT_EQ(peer->requests, (std::vector<std::string>{"1C", "2I", "24.12.26 18 05 30T", "R"}));
}

TEST(Rez500Protocol, ALateReplyIsNotTakenAsTheAnswerToTheNextCommand)
{
    StreamRig rig;
    ASSERT_TRUE(rig.t5.OpenPort(kPort));
    rig.Model().AddFault({FaultKind::Late, 'o', -1, 1});  // 3 s late
    // With the 'o' reply delayed, CurrentDate gives 0 and flags a time-out.
    EXPECT_EQ(rig.t5.CurrentDate(), 0);
    EXPECT_TRUE(rig.t5.IsTimeOut());
    rig.time.Sleep(platform::Millis(1000));  // the late "o" reply arrives meanwhile
    // The late "o" reply is already waiting when "d" goes out; the count still comes back 2000, so
    // the stale bytes were dropped rather than read as the answer.
    EXPECT_EQ(rig.t5.Records(true), 2000);
    EXPECT_FALSE(rig.t5.IsTimeOut());
}

TEST(Rez500Protocol, AReplyInPiecesIsTakenWhole)
{
    auto config = ExampleConfig();
    config.faultTiming.splitGap = platform::Millis(20);  // pieces across ticks, within a poll interval
    StreamRig rig(config);
    ASSERT_TRUE(rig.t5.OpenPort(kPort));
    rig.Model().AddFault({FaultKind::Split, 'd', -1, 1});
    // The reply holds the record count in six digits (002000), then the start date in the same
    // dd.mm.yy hh mm ss form as a clock setting.
    EXPECT_EQ(rig.t5.SendCmd("d"), "d002000 05.03.26 07 08 50\r\n");
}

TEST(Rez500Protocol, AReplyCutByALongPauseChangesNothingAndIsGoneByTheNextPass)
{
    auto config = ExampleConfig();
    // A 200 ms gap between pieces is long enough that the reply is cut rather than joined.
    config.faultTiming.splitGap = platform::Millis(200);
    StreamRig rig(config);
    ASSERT_TRUE(rig.t5.OpenPort(kPort));
    ASSERT_EQ(rig.t5.Records(), 2000);
    rig.Model().AddFault({FaultKind::Split, 'd', -1, 1});
    EXPECT_EQ(rig.t5.Records(true), 2000);  // a third of a reply changes nothing
    EXPECT_FALSE(rig.t5.IsTimeOut());
    rig.time.Sleep(platform::Millis(1000));  // the program's next pass, a second on
    // The leftover pieces of the cut "d" reply are gone, so "a" gets its own answer and nothing
    // else.
    EXPECT_EQ(rig.t5.SendCmd("a"), "a0\r\n");
}

TEST(Rez500Protocol, ATimeOutWhileReadingTheInformationClosesTheFlagAndAReopenWorks)
{
    StreamRig rig;
    ASSERT_TRUE(rig.t5.OpenPort(kPort));
    // The silent 'v' makes the version read fail, which both sets the time-out and drops the open
    // flag.
    rig.Model().AddFault({FaultKind::Silent, 'v', -1, 1});
    EXPECT_EQ(rig.t5.Version(), "");
    EXPECT_TRUE(rig.t5.IsTimeOut());
    EXPECT_FALSE(rig.t5.IsOpen());
    EXPECT_EQ(rig.t5.SendCmd("a"), "");  // closed for commands until reopened
    // The old port object still holds the device; the reopen must let it go
    // first, or the exclusive open fails.
    ASSERT_TRUE(rig.t5.OpenPort(kPort));
    EXPECT_EQ(rig.t5.Version(), "REZ500 V1.07");
}

TEST(Rez500Protocol, ACommandIssuedDuringAnotherCommandsWaitIsRefusedWithoutTraffic)
{
    StreamRig rig;
    ASSERT_TRUE(rig.t5.OpenPort(kPort));
    int nested = 0;
    bool nestedActive = true;
    bool nestedClose = true;
    // OnComm fires while the outer Version command waits; only the first call, counted by nested,
    // tries the nested commands.
    rig.t5.OnComm = [&](std::int32_t, std::int32_t) {
        if (nested++ == 0) {
            nestedActive = rig.t5.IsActive();
            nestedClose = rig.t5.IsOpen() && rig.t5.ClosePort();
        }
    };
    EXPECT_EQ(rig.t5.Version(), "REZ500 V1.07");
    ASSERT_GT(nested, 0);
    // The nested IsActive answers false and the nested ClosePort is refused while a command is in
    // flight.
    EXPECT_FALSE(nestedActive);
    EXPECT_FALSE(nestedClose);
    EXPECT_TRUE(rig.t5.IsOpen());
    EXPECT_FALSE(rig.t5.IsTimeOut());  // the outer command's own outcome
    // No 'a' was ever sent, so the nested IsActive was refused before any traffic.
    EXPECT_EQ(rig.CountRequests('a'), 0);
}

TEST(Rez500Protocol, TransferLampsFollowTheTicks)
{
    StreamRig rig;
    ASSERT_TRUE(rig.t5.OpenPort(kPort));
    std::vector<std::pair<int, int>> lamps;
    rig.t5.OnComm = [&](std::int32_t in, std::int32_t out) { lamps.emplace_back(in, out); };
    rig.t5.SendCmd("a");
    // Pairs are (bytes in, bytes out): the one-byte "a" leaves, the four-byte "a0\r\n" arrives,
    // then both sides read empty.
    const std::vector<std::pair<int, int>> expected{{0, 1}, {4, 0}, {0, 0}, {0, 0}};
    EXPECT_EQ(lamps, expected);  // output, reply, input empty, output empty
}

} // namespace
