/*
 * Tests Basic-style dates stored as doubles: the whole part counts days from 30 December 1899 and
 * the fraction is the time of day, also for earlier dates. DateSerial and TimeSerial build values
 * and roll out-of-range parts over. SplitDate and its accessors round to the nearest second and
 * clamp to years 100 to 9999. DateAdd and DateDiff work by named intervals, and FormatDate renders
 * patterns or named formats through a RegionalFormat. At builds test dates and ExpectParts checks
 * them field by field.
 */
#include "platform/Dates.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vb;

namespace {

// Plain sum of day and time; it matches the stored form only from 30 Dec 1899 on, since earlier
// the fraction counts away from zero: 29 Dec 06:00 is -1.25, not -1 + 0.25.
OleDate At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return DateSerial(y, mo, d) + TimeSerial(h, mi, s);
}

// Each field gets its own check, with the date streamed so a failure shows which value it came
// from.
void ExpectParts(OleDate date, DateParts expected)
{
    const DateParts p = SplitDate(date);
    EXPECT_EQ(p.year, expected.year) << date;
    EXPECT_EQ(p.month, expected.month) << date;
    EXPECT_EQ(p.day, expected.day) << date;
    EXPECT_EQ(p.hour, expected.hour) << date;
    EXPECT_EQ(p.minute, expected.minute) << date;
    EXPECT_EQ(p.second, expected.second) << date;
}

// Monday, 1 February 2021, 13:05:09.
const OleDate kMonday = At(2021, 2, 1, 13, 5, 9);

} // namespace

TEST(DateSerial, DayCountsAndRollOver)
{
    // Day 0 is 30 Dec 1899. Month 13 is January of the next year, day 0 the last day of the
    // previous month (29 Feb in 2024, 28 in 2023), month 0 December of the year before, and
    // negative months or days count further back.
    EXPECT_EQ(DateSerial(1899, 12, 30), 0);
    EXPECT_EQ(DateSerial(2024, 1, 1), 45292);
    EXPECT_EQ(DateSerial(100, 1, 1), -657434);
    EXPECT_EQ(DateSerial(2023, 13, 1), DateSerial(2024, 1, 1));
    EXPECT_EQ(DateSerial(2024, 3, 0), DateSerial(2024, 2, 29));
    EXPECT_EQ(DateSerial(2023, 3, 0), DateSerial(2023, 2, 28));
    EXPECT_EQ(DateSerial(2024, 0, 1), DateSerial(2023, 12, 1));
    EXPECT_EQ(DateSerial(2024, -1, 15), DateSerial(2023, 11, 15));
    EXPECT_EQ(DateSerial(2024, -12, 1), DateSerial(2022, 12, 1));
    EXPECT_EQ(DateSerial(2024, 1, 32), DateSerial(2024, 2, 1));
    EXPECT_EQ(DateSerial(2024, 1, -30), DateSerial(2023, 12, 1));
    // Two-digit years: 0..29 are 2000..2029, 30..99 are 1930..1999.
    EXPECT_EQ(DateSerial(0, 1, 1), DateSerial(2000, 1, 1));
    EXPECT_EQ(DateSerial(29, 12, 31), DateSerial(2029, 12, 31));
    EXPECT_EQ(DateSerial(30, 1, 1), DateSerial(1930, 1, 1));
    // The two-digit mapping comes before month roll-over: 99 becomes 1999, then month 13 rolls to
    // January 2000.
    EXPECT_EQ(DateSerial(99, 13, 1), DateSerial(2000, 1, 1));
    // TimeSerial rolls over too and may exceed one day: 25 h minus 30 min is 24.5 h, one day plus
    // half an hour.
    EXPECT_DOUBLE_EQ(TimeSerial(25, -30, 0), 1 + 0.5 / 24);
}

TEST(SplitDate, RoundsToTheSecond)
{
    // Splitting rounds to the whole second first, so 45292.99999999, under a millisecond before
    // midnight, becomes the next day, while 86399.4 s rounds down to 23:59:59.
    ExpectParts(45292.5, {2024, 1, 1, 12, 0, 0});
    ExpectParts(kMonday, {2021, 2, 1, 13, 5, 9});
    ExpectParts(45292.99999999, {2024, 1, 2, 0, 0, 0});        // 23:59:59.999 is the next day
    ExpectParts(45292 + 86399.4 / 86400, {2024, 1, 1, 23, 59, 59});
    ExpectParts(At(2023, 12, 31, 23, 59, 59) + 0.6 / 86400, {2024, 1, 1, 0, 0, 0});
    // Before 30 Dec 1899 the fraction is still the time of day.
    ExpectParts(-1.25, {1899, 12, 29, 6, 0, 0});
    ExpectParts(-0.5, {1899, 12, 30, 12, 0, 0});
    // Day -1 (29 Dec) plus a fraction that rounds to a full day carries forward to 30 Dec 00:00.
    ExpectParts(-1.99999999, {1899, 12, 30, 0, 0, 0});
    // Outside Basic's range: no crash, the nearest end.
    ExpectParts(1e300, {9999, 12, 31, 23, 59, 59});
    ExpectParts(-1e300, {100, 1, 1, 23, 59, 59});
    // NaN splits as day 0 at midnight.
    ExpectParts(std::nan(""), {1899, 12, 30, 0, 0, 0});
    EXPECT_EQ(Year(kMonday), 2021);
    EXPECT_EQ(Second(kMonday), 9);
    // DatePart and TimePart round the same way as SplitDate; for -1.25 they give -1 and a positive
    // 0.25.
    EXPECT_EQ(DatePart(45292.99999999), 45293);
    EXPECT_EQ(TimePart(45292.99999999), 0);
    EXPECT_EQ(DatePart(kMonday), DateSerial(2021, 2, 1));
    EXPECT_DOUBLE_EQ(TimePart(kMonday), TimeSerial(13, 5, 9));
    EXPECT_EQ(DatePart(-1.25), -1);
    EXPECT_DOUBLE_EQ(TimePart(-1.25), 0.25);
}

TEST(Weekday, CountsFromTheFirstDay)
{
    // Sunday is day 1 by default; the second argument picks the first day (vbMonday, 7 for
    // Saturday), and 0 falls back to Sunday. Day 0 is a Saturday, and -1.5 is 29 Dec, a Friday.
    EXPECT_EQ(Weekday(kMonday), 2);
    EXPECT_EQ(Weekday(kMonday, vbMonday), 1);
    EXPECT_EQ(Weekday(DateSerial(2021, 1, 31)), 1);          // Sunday
    EXPECT_EQ(Weekday(DateSerial(2021, 1, 31), vbMonday), 7);
    EXPECT_EQ(Weekday(DateSerial(2021, 2, 6), 7), 1);        // Saturday first
    EXPECT_EQ(Weekday(0), 7);                                 // 30 Dec 1899, a Saturday
    EXPECT_EQ(Weekday(-1.5), 6);                              // 29 Dec 1899, a Friday
    EXPECT_EQ(Weekday(kMonday, 0), 2);                        // out of range: Sunday
}

TEST(DateAdd, MonthsClampTheDay)
{
    // Month steps keep the day where it exists and otherwise clamp to the month's last day; "q"
    // adds three months, interval names ignore case, and the time of day is kept.
    EXPECT_EQ(DateAdd("m", 1, DateSerial(2024, 1, 31)), DateSerial(2024, 2, 29));
    EXPECT_EQ(DateAdd("m", 1, DateSerial(2023, 1, 31)), DateSerial(2023, 2, 28));
    EXPECT_EQ(DateAdd("m", -1, DateSerial(2023, 3, 31)), DateSerial(2023, 2, 28));
    EXPECT_EQ(DateAdd("m", 13, DateSerial(2023, 12, 15)), DateSerial(2025, 1, 15));
    EXPECT_EQ(DateAdd("q", 1, DateSerial(2023, 1, 31)), DateSerial(2023, 4, 30));
    EXPECT_EQ(DateAdd("yyyy", 1, DateSerial(2024, 2, 29)), DateSerial(2025, 2, 28));
    EXPECT_EQ(DateAdd("YYYY", -4, DateSerial(2024, 2, 29)), DateSerial(2020, 2, 29));
    EXPECT_DOUBLE_EQ(DateAdd("m", 1, At(2024, 1, 31, 18, 30)), At(2024, 2, 29, 18, 30)); // time kept
}

TEST(DateAdd, DaysWeeksAndTime)
{
    // "d", "y" and "w" each add days and "ww" adds weeks; hours and minutes carry across midnight.
    EXPECT_DOUBLE_EQ(DateAdd("d", 1, kMonday), kMonday + 1);
    EXPECT_DOUBLE_EQ(DateAdd("y", -1, kMonday), kMonday - 1);
    EXPECT_DOUBLE_EQ(DateAdd("w", 3, kMonday), kMonday + 3);
    EXPECT_DOUBLE_EQ(DateAdd("ww", 2, kMonday), kMonday + 14);
    EXPECT_NEAR(DateAdd("h", 11, kMonday), At(2021, 2, 2, 0, 5, 9), 1e-9);
    EXPECT_NEAR(DateAdd("n", -6, kMonday), At(2021, 2, 1, 12, 59, 9), 1e-9);
    EXPECT_EQ(DateDiff("s", kMonday, DateAdd("s", 1, kMonday)), 1);
    // Counts round half to even, so 1.5 and 2.5 both add two days; an unknown interval returns the
    // date unchanged.
    EXPECT_DOUBLE_EQ(DateAdd("d", 1.5, kMonday), kMonday + 2); // numbers round half to even
    EXPECT_DOUBLE_EQ(DateAdd("d", 2.5, kMonday), kMonday + 2);
    EXPECT_DOUBLE_EQ(DateAdd("x", 1, kMonday), kMonday);       // unknown interval
    // Across 30 Dec 1899, where the sign of the count flips.
    EXPECT_DOUBLE_EQ(DateAdd("h", 6, -1.0), -1.25);
    EXPECT_DOUBLE_EQ(DateAdd("d", 1, -1.25), 0.25);
    EXPECT_DOUBLE_EQ(DateAdd("h", -12, 0.25), -1.75);
    // A huge count clamps to year 9999.
    EXPECT_EQ(SplitDate(DateAdd("d", 1e300, 0)).year, 9999);
}

TEST(DateDiff, CountsBoundaries)
{
    struct Case {
        const char* interval;
        OleDate from, to;
        long long expected;
    };
    const OleDate sat = At(2021, 2, 6, 23), sun = At(2021, 2, 7, 1);
    // DateDiff counts boundaries crossed, not whole elapsed spans: one second across New Year is
    // one "yyyy", nearly a year inside 2023 is none, and reversed dates go negative. "w" counts
    // whole seven-day spans (13 days give 1), "ww" counts first days of the week crossed, not the
    // start's own.
    const Case cases[] = {
        {"yyyy", At(2023, 12, 31, 23, 59, 59), At(2024, 1, 1), 1},
        {"yyyy", At(2024, 1, 1), At(2023, 12, 31, 23, 59, 59), -1},
        {"yyyy", At(2023, 1, 1), At(2023, 12, 31), 0},
        {"q", At(2023, 3, 31), At(2023, 4, 1), 1},
        {"q", At(2023, 1, 1), At(2024, 12, 31), 7},
        {"m", At(2023, 1, 31), At(2023, 2, 1), 1},
        {"m", At(2023, 1, 1), At(2023, 1, 31), 0},
        {"d", At(2023, 1, 1, 23), At(2023, 1, 2, 1), 1},
        {"d", At(2023, 1, 1, 1), At(2023, 1, 1, 23), 0},
        {"y", At(2023, 1, 1), At(2024, 1, 1), 365},
        {"w", kMonday, At(2021, 2, 14), 1},      // 13 days
        {"w", kMonday, At(2021, 2, 15), 2},
        {"w", At(2021, 2, 14), kMonday, -1},
        {"ww", sat, sun, 1},                     // a Sunday was crossed
        {"ww", sun, At(2021, 2, 13), 0},         // the start's own Sunday does not count
        {"ww", sun, At(2021, 2, 14), 1},
        {"h", At(2023, 1, 1, 23, 30), At(2023, 1, 2, 0, 30), 1},
        {"h", At(2023, 1, 1, 23, 59, 59), At(2023, 1, 2), 1},
        {"h", At(2023, 1, 1), At(2023, 1, 1, 0, 59, 59), 0},
        {"n", At(2023, 1, 1, 10, 0, 59), At(2023, 1, 1, 10, 1), 1},
        {"n", At(2023, 1, 2), At(2023, 1, 1, 23, 59, 1), -1},
        {"s", At(2023, 1, 1), At(2023, 1, 2), 86400},
        {"h", -1.25, 0.25, 24},                  // 29 Dec 06:00 -> 30 Dec 06:00
        {"d", -1.75, 0.25, 1},
        {"bogus", 0, 100, 0},
    };
    // Each case prints its interval and both dates on failure.
    for (const Case& c : cases)
        EXPECT_EQ(DateDiff(c.interval, c.from, c.to), c.expected) << c.interval << " " << c.from << " -> " << c.to;
    // With Monday first, Saturday to Sunday crosses no week start, Sunday to Monday one.
    EXPECT_EQ(DateDiff("ww", sat, sun, vbMonday), 0);
    EXPECT_EQ(DateDiff("ww", sun, At(2021, 2, 8), vbMonday), 1);
}

TEST(FormatDate, Patterns)
{
    // Pattern letters ignore case. "m" right after an hour, even past a literal, means minutes,
    // but with another field between it means month. "/" becomes the region's date separator.
    // Quoted and backslashed text is literal, and an unclosed quote runs to the end.
    const RegionalFormat en = RegionalFormat::English();
    // The German region gives an empty AM/PM marker, so "AMPM" prints nothing. "q y w" gives
    // quarter, day of year and weekday: 1, 32, and 2 with Sunday first. German counts Monday as 1.
    const RegionalFormat de = RegionalFormat::German();
    struct Case {
        OleDate date;
        const char* pattern;
        const RegionalFormat& region;
        const char* expected;
    };
    // "c" is short date plus long time. Values carry into the next day when rounding to the
    // second, as in the last case.
    const Case cases[] = {
        {kMonday, "ddd, mm-dd-yyyy", en, "Mon, 02-01-2021"},
        {kMonday, "ddd, dd.mm.yyyy", de, "Mo, 01.02.2021"},
        {kMonday, "dd.mm.yyyy hh:nn:ss", en, "01.02.2021 13:05:09"},
        {kMonday, "DD.MM.YYYY  HH:NN:SS", en, "01.02.2021  13:05:09"},
        {kMonday, "YYYY.MM.DD  HH:NN:SS", en, "2021.02.01  13:05:09"},
        {kMonday, "DD.MM.YY HH NN SS", en, "01.02.21 13 05 09"},
        {kMonday, "YYMMDD", en, "210201"},
        {kMonday, "YYYYMMDD-HHNN", en, "20210201-1305"},
        {kMonday, "HH:MM", en, "13:05"},         // minutes right after an hour
        {kMonday, "h:m:s", en, "13:5:9"},
        {kMonday, "hh \"at\" mm", en, "13 at 05"}, // a literal does not break it
        {kMonday, "mm/dd hh", en, "02/01 13"},
        {kMonday, "hh dd mm", en, "13 01 02"},   // another field in between: a month
        {kMonday, "d mmm mmmm, dddd", en, "1 Feb February, Monday"},
        {kMonday, "dddd, d. mmmm yyyy", de, "Montag, 1. Februar 2021"},
        {DateSerial(2021, 3, 1), "mmm mmmm DDD", de, "M\u00E4r M\u00E4rz Mo"},
        {kMonday, "h:nn AM/PM", en, "1:05 PM"},
        {kMonday, "h:nn am/pm", en, "1:05 pm"},
        {kMonday, "h A/P", en, "1 P"},
        {kMonday, "hh AMPM", en, "01 PM"},
        {At(2021, 2, 1, 0, 30), "h:nn AM/PM", en, "12:30 AM"},
        {At(2021, 2, 1, 12, 30), "h:nn a/p", en, "12:30 p"},
        {kMonday, "AMPM", de, ""},
        {kMonday, "q y w", en, "1 32 2"},
        {kMonday, "w", de, "1"},
        {kMonday, "yyyy/mm/dd", en, "2021/02/01"},
        {kMonday, "yyyy/mm/dd", de, "2021.02.01"},
        {kMonday, "\"Date:\" d \\d x!", en, "Date: 1 d x!"},
        {kMonday, "\"open quote d", en, "open quote d"},
        {kMonday, "\u00E4 d", en, "\u00E4 1"},
        {kMonday, "ddddd ttttt", de, "01.02.2021 13:05:09"},
        {kMonday, "c", en, "2/1/2021 1:05:09 PM"},
        {-1.25, "dd.mm.yyyy hh:nn", en, "29.12.1899 06:00"},
        {At(2021, 12, 31, 23, 59, 59) + 0.9 / 86400, "dd.mm.yyyy hh:nn:ss", en, "01.01.2022 00:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDate(c.date, c.pattern, c.region), c.expected) << c.pattern;
}

TEST(FormatDate, WeekNumbersFollowTheFirstDayOfWeek)
{
    // English weeks start on Sunday and week 1 holds 1 January; German uses ISO weeks starting
    // Monday, so Friday 1 Jan 2021 is week 53 of 2020 and Tuesday 31 Dec 2024 is week 1 of 2025.
    const RegionalFormat sundayJan1 = RegionalFormat::English();
    const RegionalFormat iso = RegionalFormat::German();
    struct Case {
        OleDate date;
        const char* sundayWeek;
        const char* isoWeek;
    };
    const Case cases[] = {
        {DateSerial(2021, 1, 1), "1", "53"},   // Friday: ISO counts it to 2020
        {DateSerial(2021, 1, 3), "2", "53"},   // Sunday
        {DateSerial(2021, 1, 4), "2", "1"},    // Monday
        {DateSerial(2024, 12, 31), "53", "1"}, // Tuesday: ISO week 1 of 2025
        {DateSerial(2026, 12, 31), "53", "53"},
        {DateSerial(2023, 1, 1), "1", "52"},   // Sunday
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDate(c.date, "ww", sundayJan1), c.sundayWeek) << c.date;
        EXPECT_EQ(FormatDate(c.date, "WW", iso), c.isoWeek) << c.date;
    }
}

TEST(FormatDate, NamedFormatsUseTheRegion)
{
    const RegionalFormat en = RegionalFormat::English();
    const RegionalFormat de = RegionalFormat::German();
    // Named formats ignore case and take their pattern from the region; "Short Time" is 24-hour
    // even in English, "General Date" drops a midnight time, and an empty pattern on a time-only
    // value gives the long time.
    EXPECT_EQ(FormatDate(kMonday, "Short Date", en), "2/1/2021");
    EXPECT_EQ(FormatDate(kMonday, "Short Date", de), "01.02.2021");
    EXPECT_EQ(FormatDate(kMonday, "Long Time", en), "1:05:09 PM");
    EXPECT_EQ(FormatDate(kMonday, "long time", de), "13:05:09");
    EXPECT_EQ(FormatDate(At(2021, 2, 1, 9, 5, 9), "Long Time", de), "09:05:09");
    EXPECT_EQ(FormatDate(kMonday, "Long Date", en), "Monday, February 1, 2021");
    EXPECT_EQ(FormatDate(kMonday, "Long Date", de), "Montag, 1. Februar 2021");
    EXPECT_EQ(FormatDate(kMonday, "Short Time", en), "13:05");
    EXPECT_EQ(FormatDate(kMonday, "Medium Time", en), "01:05 PM");
    EXPECT_EQ(FormatDate(kMonday, "Medium Date", en), "01-Feb-21");
    EXPECT_EQ(FormatDate(kMonday, "General Date", de), "01.02.2021 13:05:09");
    EXPECT_EQ(FormatDate(DateSerial(2021, 2, 1), "General Date", en), "2/1/2021");
    EXPECT_EQ(FormatDate(TimeSerial(13, 5, 9), "", en), "1:05:09 PM");
    // Just before midnight rounds into the next day, date and time alike.
    EXPECT_EQ(FormatDate(45292.99999999, "Short Date", de) + " " + FormatDate(45292.99999999, "Long Time", de),
              "02.01.2024 00:00:00");
    // A regional pattern that names itself cannot recurse.
    RegionalFormat odd = en;
    // The short date pattern names itself through "ddddd" and "c"; the nested reference expands to
    // nothing, leaving only the literal "|".
    odd.shortDatePattern = "ddddd|c";
    EXPECT_EQ(FormatDate(kMonday, "Short Date", odd), "|");
}

TEST(FormatDate, AnyPatternAndDateIsSafe)
{
    // Patterns built from the characters that mean something, at dates
    // across the whole range and beyond it.
    const std::string alphabet = "dmyhnswqctaAP/:\"\\ .MDHNS%0";
    const RegionalFormat region = RegionalFormat::German();
    const OleDate dates[] = {0, -1.5, -657434.99, 2958465.99999, 1e308, -1e308, std::nan(""), 45292.999999};
    // A fixed seed drives a linear congruential step, so the same 2000 patterns, each 0 to 11
    // characters long, are built on every run.
    unsigned seed = 12345;
    for (int i = 0; i < 2000; ++i) {
        std::string pattern;
        for (int n = static_cast<int>(seed % 12); n > 0; --n) {
            seed = seed * 1103515245u + 12345u;
            pattern += alphabet[(seed >> 16) % alphabet.size()];
        }
        seed = seed * 1103515245u + 12345u;
        const std::string text = FormatDate(dates[i % std::size(dates)], pattern, region);
        // Besides not crashing on NaN and ±1e308, output must stay within 64 characters per
        // pattern character plus 64, so no field can expand without bound.
        EXPECT_LE(text.size(), 64 * pattern.size() + 64) << pattern;
    }
}
