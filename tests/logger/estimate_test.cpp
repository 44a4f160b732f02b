// What the REZ 500 settings mean (recording time, end of a recording
// started now, battery), the memory's use, the save-point rule and the
// progress throttle.

#include <gtest/gtest.h>

#include "logger/core/ProgressThrottle.h"
#include "logger/core/Rez500Estimates.h"
#include "logger/core/Rez500Link.h"
#include "platform/FakeTime.h"
#include "platform/Numbers.h"
#include "shell/StringTables.h"

using namespace logger;

namespace {

// A fixed start of 5 March 2026, 7:00 AM; the tooltip's end of recording is counted from it.
const vb::OleDate kNow = vb::DateSerial(2026, 3, 5) + vb::TimeSerial(7, 0, 0);

TEST(EstimateTest, RecordingTimeEndAndBatteryForEachChoice)
{
    struct Case {
        std::optional<int> mode;
        int interval;
        const char* modeText;  // nullptr: the label stays
        const char* intervalText;
        const char* days;
        const char* battery;
    };
    // Days are truncated: mode 1 at 60 s is 174079 readings × 60 s ≈ 120.9 days, shown as "120
    // days". With no mode, the 182 days match 262143 readings × 60 s, and no mode text is set. An
    // interval of 0 gives no interval text, "0 days" and an empty battery text.
    const Case cases[] = {
        {0, 10, "Temperature", "10 seconds", "30 days", "~ 190 days"},
        {0, 300, "Temperature", "5 minutes", "910 days", "> 3 years"},
        {1, 60, "Temperature + Humidity", "1 minute", "120 days", "~ 1,5 years"},
        {1, 10, "Temperature + Humidity", "10 seconds", "20 days", "~ 190 days"},
        {std::nullopt, 60, nullptr, "1 minute", "182 days", "~ 1,5 years"},
        {1, 0, "Temperature + Humidity", nullptr, "0 days", ""},
    };
    const shell::StringLists texts;
    for (const Case& c : cases) {
        // Days and interval together tell the failing row apart.
        SCOPED_TRACE(std::string(c.days) + " " + std::to_string(c.interval));
        const Rez500Estimate e = EstimateRecording({c.mode, c.interval}, kNow, texts, vb::RegionalFormat::English());
        EXPECT_EQ(e.modeText.has_value(), c.modeText != nullptr);
        if (c.modeText) {
            EXPECT_EQ(*e.modeText, c.modeText);
        }
        EXPECT_EQ(e.intervalText.has_value(), c.intervalText != nullptr);
        if (c.intervalText) {
            EXPECT_EQ(*e.intervalText, c.intervalText);
        }
        EXPECT_EQ(e.maxDaysText, c.days);
        EXPECT_EQ(e.batteryText, c.battery);
    }
}

TEST(EstimateTest, TheEndIsAFullMemoryOfReadingsFromNow)
{
    const shell::StringLists texts;
    // 262143 readings of 10 s: 30 days, 8 hours, 10 minutes and 30 seconds.
    const Rez500Estimate e = EstimateRecording({0, 10}, kNow, texts, vb::RegionalFormat::English());
    // 7:00 AM plus 30 days, 8:10:30 lands on 4 April at 3:10:30 PM.
    EXPECT_EQ(e.maxDaysTooltip, " Calculated end of recording:  Sat, 04-04-2026 ~ 3:10:30 PM ");
    // Mode 1 fills at 174079 readings, against the 262143 (2048 × 128 − 1) the mode-0 case above
    // uses.
    EXPECT_EQ(Rez500ReadingsToFull(1), 2048 * 85 - 1);
}

TEST(EstimateTest, MemoryUseCountsTheBlocksBegun)
{
    // A single reading still rounds to 0.0 at one decimal.
    EXPECT_EQ(vb::Format(MemoryPercent(1, 0), "##0.0"), "0.0");
    EXPECT_NEAR(MemoryPercent(2000, 1), 1.1495, 0.0001);
    // A memory holding 2048 × 128 − 1 readings counts as exactly full.
    EXPECT_NEAR(MemoryPercent(2048 * 128 - 1, 0), 100.0, 1e-9);
}

TEST(EstimateTest, TheSavePointIsReadAgainAtOneAndFiveSecondsAndFromTenOn)
{
    // The range also covers negative times (never due) and the gaps 2–4 and 6–9.
    for (std::int64_t past = -3; past <= 12; ++past) {
        const bool expected = past == 1 || past == 5 || past >= 10;
        EXPECT_EQ(SavePointDue(past), expected) << past;
    }
}

TEST(EstimateTest, ProgressIsDueAtTheStartAndThenEveryFiftyMilliseconds)
{
    platform::FakeTime time;
    ProgressThrottle throttle(time);
    // The first call is due at once, and each due call restarts the 50 ms count.
    EXPECT_TRUE(throttle.Due());
    EXPECT_FALSE(throttle.Due());
    time.Advance(platform::Millis(49));
    EXPECT_FALSE(throttle.Due());
    // At exactly 50 ms it is due; 49 ms was not enough.
    time.Advance(platform::Millis(1));
    EXPECT_TRUE(throttle.Due());
    EXPECT_FALSE(throttle.Due());
}

} // namespace
