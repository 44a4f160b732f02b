/*
 * Tests daylight saving support in four layers. POSIX TZ strings are parsed into a TzRule with
 * start and end TransitionRules, and each rule is turned into the OLE date of its transition in a
 * given year. The rule is found in compiled TZif zone files and looked up from TZ, zone names,
 * paths or the local zone file. DayLightTime is then driven through a counting FakeRules source
 * and a FakeTime clock, and DaylightChangeCheck, built on a DayLightTime, reports each change as
 * +1 or -1.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/DaylightSaving.h"
#include "data/TzRule.h"
#include "platform/Dates.h"
#include "platform/FakeTime.h"
#include "support/TestSupport.h"

namespace {

using data::TransitionRule;
using data::TzRule;
using Form = TransitionRule::Form;

// OleDate counts days, so the time is added as a fraction of a day: At(2023, 3, 26, 2) is the
// serial of 26 March plus 2/24.
vb::OleDate At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return vb::DateSerial(y, mo, d) + vb::TimeSerial(h, mi, s);
}

// Used to probe one second before a boundary, since dates here are whole days plus fractions.
constexpr double kSecond = 1.0 / 86400;

// Prints all six fields so a failed comparison shows the whole rule, not just that two structs
// differ.
std::string Describe(const TransitionRule& r)
{
    return std::to_string(static_cast<int>(r.form)) + ":" + std::to_string(r.month) + "." + std::to_string(r.week) +
           "." + std::to_string(r.weekday) + " day " + std::to_string(r.day) + " at " + std::to_string(r.seconds);
}

TEST(TzRuleParse, AcceptsThePosixForms)
{
    // Rule fields are form, month, week, weekday, day, seconds. With no "/time" the start is 7200
    // (2:00), and "/3" gives 10800, "/-1" gives -3600, "J60/1:30" gives 5400 and "300/2:00:30"
    // gives 7230. Plain "EST5EDT" is expected to take M3.2.0 and M11.1.0.
    const struct {
        const char* tz;
        bool daylight;
        TransitionRule start, end;
    } cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", true, {Form::MonthWeekDay, 3, 5, 0, 0, 7200}, {Form::MonthWeekDay, 10, 5, 0, 0, 10800}},
        {"EST5EDT,M3.2.0,M11.1.0", true, {Form::MonthWeekDay, 3, 2, 0, 0, 7200}, {Form::MonthWeekDay, 11, 1, 0, 0, 7200}},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", true, {Form::MonthWeekDay, 10, 1, 0, 0, 7200}, {Form::MonthWeekDay, 4, 1, 0, 0, 10800}},
        {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", true, {Form::MonthWeekDay, 3, 5, 0, 0, -3600}, {Form::MonthWeekDay, 10, 5, 0, 0, 0}},
        {"IST-2IDT,M3.4.4/26,M10.5.0", true, {Form::MonthWeekDay, 3, 4, 4, 0, 26 * 3600}, {Form::MonthWeekDay, 10, 5, 0, 0, 7200}},
        {"NZST-12:00:00NZDT-13:00:00,M9.5.0,M4.1.0/3", true, {Form::MonthWeekDay, 9, 5, 0, 0, 7200}, {Form::MonthWeekDay, 4, 1, 0, 0, 10800}},
        {"XST3XDT,J60/1:30,300/2:00:30", true, {Form::JulianNoLeap, 0, 0, 0, 60, 5400}, {Form::ZeroBasedDay, 0, 0, 0, 300, 7230}},
        {"EST5EDT", true, {Form::MonthWeekDay, 3, 2, 0, 0, 7200}, {Form::MonthWeekDay, 11, 1, 0, 0, 7200}},
        {"UTC0", false, {}, {}},
        {"<+03>-3", false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        const auto rule = data::ParseTzRule(c.tz);
        ASSERT_TRUE(rule.has_value());
        EXPECT_EQ(rule->hasDaylightTime, c.daylight);
        // Zones without daylight time are only checked for the flag; their start and end are not
        // compared.
        if (c.daylight) {
            EXPECT_EQ(Describe(rule->start), Describe(c.start));
            EXPECT_EQ(Describe(rule->end), Describe(c.end));
        }
    }
}

TEST(TzRuleParse, RefusesWhatIsNoRule)
{
    // Each string lacks a required part or has a field out of range: month 0 or 13, week 6,
    // weekday 7, J0, day 366, a 168-hour time, trailing text, a huge offset, minute 60, a
    // bracketed name under three characters, an unclosed bracket or a trailing comma.
    for (const char* tz : {"", "Europe/Berlin", ":Europe/Berlin", "UTC", "CET", "CE-1", "CET-1CEST,M3.5.0",
                           "CET-1CEST,M13.5.0,M10.5.0", "CET-1CEST,M3.6.0,M10.5.0", "CET-1CEST,M3.5.7,M10.5.0",
                           "CET-1CEST,M0.5.0,M10.5.0", "CET-1CEST,J0,J300", "CET-1CEST,366,J300",
                           "CET-1CEST,M3.5.0,M10.5.0/168", "CET-1CEST,M3.5.0,M10.5.0/3x", "CET99999", "CET-1:60",
                           "<+0>-3", "<+03-3", "CET-1CEST,M3.5.0,M10.5.0,"}) {
        SCOPED_TRACE(tz);
        EXPECT_FALSE(data::ParseTzRule(tz).has_value());
    }
}

TEST(TransitionDate, FindsTheDayOfEachRule)
{
    // Two traced cases: M3.4.4 in 2023 is Thursday 23 March, plus 26 hours gives 24 March 02:00.
    // The last Sunday, 26 March, minus one hour gives 25 March 23:00.
    const struct {
        int year;
        TransitionRule rule;
        vb::OleDate expected;
    } cases[] = {
        // 1 March 2015 is a Sunday: the second Sunday is the 8th.
        {2015, {Form::MonthWeekDay, 3, 2, 0, 0, 7200}, At(2015, 3, 8, 2)},
        // 1 November 2015 is a Sunday: the first Sunday is that day.
        {2015, {Form::MonthWeekDay, 11, 1, 0, 0, 7200}, At(2015, 11, 1, 2)},
        // The last Sunday of March, in a March with five and with four Sundays.
        {2015, {Form::MonthWeekDay, 3, 5, 0, 0, 7200}, At(2015, 3, 29, 2)},
        {2017, {Form::MonthWeekDay, 3, 5, 0, 0, 7200}, At(2017, 3, 26, 2)},
        // The last Sunday of December stays in December.
        {2015, {Form::MonthWeekDay, 12, 5, 0, 0, 7200}, At(2015, 12, 27, 2)},
        {2019, {Form::MonthWeekDay, 12, 5, 0, 0, 7200}, At(2019, 12, 29, 2)},
        // Times before midnight and past a day.
        {2023, {Form::MonthWeekDay, 3, 5, 0, 0, -3600}, At(2023, 3, 25, 23)},
        {2023, {Form::MonthWeekDay, 3, 4, 4, 0, 26 * 3600}, At(2023, 3, 24, 2)},
        // Jn never counts 29 February, n does.
        {2024, {Form::JulianNoLeap, 0, 0, 0, 60, 0}, At(2024, 3, 1)},
        {2023, {Form::JulianNoLeap, 0, 0, 0, 60, 0}, At(2023, 3, 1)},
        {2024, {Form::ZeroBasedDay, 0, 0, 0, 59, 0}, At(2024, 2, 29)},
        {2023, {Form::ZeroBasedDay, 0, 0, 0, 59, 0}, At(2023, 3, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Describe(c.rule) + " in " + std::to_string(c.year));
        // A tolerance of 1e-9 days is under a tenth of a millisecond, so any whole-second error
        // fails.
        EXPECT_NEAR(data::TransitionDate(c.year, c.rule), c.expected, 1e-9);
    }
}

// A compiled zone file with one local time type and no transitions, and
// the given footer (none for version 1).
std::string TzifBytes(char version, const std::string& footer)
{
    // Layout is "TZif", the version byte and 15 reserved bytes, then six 4-byte big-endian counts,
    // 44 bytes in all. The six zero bytes that follow are the single local time type.
    std::string header = std::string("TZif") + version + std::string(15, '\0');
    for (int count : {0, 0, 0, 0, 1, 0})  // isutcnt isstdcnt leapcnt timecnt typecnt charcnt
        header += std::string{'\0', '\0', '\0', static_cast<char>(count)};
    const std::string block = header + std::string(6, '\0');
    if (version == '1')
        return block;
    // Versions 2 and up repeat the block for 64-bit data and end with the footer between two
    // newlines. With no transitions both blocks are 50 bytes.
    return block + block + "\n" + footer + "\n";
}

TEST(TzifFooter, TakesTheRuleAfterTheSecondBlock)
{
    EXPECT_EQ(data::TzifFooter(TzifBytes('2', "EST5EDT,M3.2.0,M11.1.0")), "EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(data::TzifFooter(TzifBytes('3', "<+03>-3")), "<+03>-3");
    EXPECT_FALSE(data::TzifFooter(TzifBytes('1', "x")).has_value());
    EXPECT_FALSE(data::TzifFooter(TzifBytes('2', "")).has_value());
    const std::string good = TzifBytes('2', "EST5EDT");
    EXPECT_FALSE(data::TzifFooter(good.substr(0, good.size() - 1)).has_value());  // no closing line end
    // Sixty bytes stops inside the second block, which runs from byte 50 to 99.
    EXPECT_FALSE(data::TzifFooter(good.substr(0, 60)).has_value());
    // Byte 32 is the most significant byte of timecnt (bytes 32..35), so 0x7F there makes it
    // 0x7F000000.
    std::string huge = good;
    huge[32] = '\x7F';  // timecnt far beyond the file
    EXPECT_FALSE(data::TzifFooter(huge).has_value());
    // Text without the "TZif" magic gives no footer.
    EXPECT_FALSE(data::TzifFooter("not a zone file at all, not at all, not at all").has_value());
}

TEST(TzifFooter, ReadsTheSystemZoneFiles)
{
    const std::filesystem::path berlin = "/usr/share/zoneinfo/Europe/Berlin";
    // Skipped where the machine has no zone database, so the test only runs against real system
    // data.
    if (!std::filesystem::exists(berlin))
        GTEST_SKIP() << "no zone files on this machine";
    EXPECT_EQ(data::TzifFooter(testsupport::ReadFileBytes(berlin)), "CET-1CEST,M3.5.0,M10.5.0/3");
}

TEST(SystemTimeZoneRules, LooksUpTheRuleAsTheCLibraryDoes)
{
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.path() / "Test");
    // The two files differ in their start month, 3 for Test/Zone and 10 for localtime, so the
    // month shows which one was read.
    testsupport::WriteFileBytes(dir.path() / "Test" / "Zone", TzifBytes('2', "EST5EDT,M3.2.0,M11.1.0"));
    testsupport::WriteFileBytes(dir.path() / "localtime", TzifBytes('2', "AEST-10AEDT,M10.1.0,M4.1.0/3"));
    const auto rule = [&](std::optional<std::string> tz) {
        // Fields are the TZ value (nullopt when unset), the local zone file, and the directory
        // that zone names are resolved in.
        data::SystemTimeZoneRules source({tz, dir.file("localtime"), dir.path().string()});
        return source.Rule();
    };
    // Gives 0 when there is no rule or no daylight time, so 3 and 10 identify the file without
    // confusion.
    const auto startMonth = [](const std::optional<TzRule>& r) { return r && r->hasDaylightTime ? r->start.month : 0; };

    EXPECT_EQ(startMonth(rule(std::nullopt)), 10);                        // the local zone file
    EXPECT_EQ(startMonth(rule("CET-1CEST,M3.5.0,M10.5.0/3")), 3);         // a rule in TZ
    EXPECT_EQ(startMonth(rule("Test/Zone")), 3);                          // a zone name
    EXPECT_EQ(startMonth(rule(":Test/Zone")), 3);
    EXPECT_EQ(startMonth(rule(dir.file("localtime"))), 10);               // an absolute path
    // An empty TZ gives a rule without daylight time rather than no rule.
    ASSERT_TRUE(rule("").has_value());                                    // empty TZ is UTC
    EXPECT_FALSE(rule("")->hasDaylightTime);
    EXPECT_FALSE(rule("No/Such/Zone").has_value());
    // With TZ unset and no local zone file there is no rule at all.
    data::SystemTimeZoneRules missing({std::nullopt, dir.file("absent"), dir.path().string()});
    EXPECT_FALSE(missing.Rule().has_value());
}

// A rule source that counts its lookups and may fail.
class FakeRules : public data::TimeZoneRuleSource {
public:
    explicit FakeRules(std::optional<TzRule> rule) : rule_(std::move(rule)) {}
    std::optional<TzRule> Rule() override
    {
        ++lookups;
        return rule_;
    }
    int lookups = 0;

private:
    std::optional<TzRule> rule_;
};

// Dereferences without a check, so it is only given strings the parse test accepts.
TzRule RuleOf(const char* tz) { return *data::ParseTzRule(tz); }

TEST(DayLightTime, NorthernBoundariesAreStartInclusiveEndExclusive)
{
    FakeRules rules(RuleOf("CET-1CEST,M3.5.0,M10.5.0/3"));
    platform::FakeTime clock(At(2023, 6, 1));
    mDayLightTime::DayLightTime dst(rules, clock);
    // The last Sundays of March and October 2023 are the 26th and the 29th. The start is at 02:00
    // and the end at 03:00, as the rule's "/3" sets.
    const vb::OleDate start = At(2023, 3, 26, 2), end = At(2023, 10, 29, 3);
    EXPECT_FALSE(dst.IsDayLightTime(start - kSecond));
    EXPECT_TRUE(dst.IsDayLightTime(start));
    EXPECT_TRUE(dst.IsDayLightTime(end - kSecond));
    EXPECT_FALSE(dst.IsDayLightTime(end));
    EXPECT_FALSE(dst.IsDayLightTime(At(2023, 1, 15)));
    EXPECT_NEAR(dst.DSTStart(), start, 1e-9);
    EXPECT_NEAR(dst.DSTEnd(), end, 1e-9);
    // All dates lie in 2023, and the rule is read only once for it.
    EXPECT_EQ(rules.lookups, 1);  // one year, one lookup
}

TEST(DayLightTime, SouthernDaylightTimeSpansTheNewYear)
{
    FakeRules rules(RuleOf("AEST-10AEDT,M10.1.0,M4.1.0/3"));
    platform::FakeTime clock(At(2023, 6, 1));
    mDayLightTime::DayLightTime dst(rules, clock);
    // Daylight time runs from 1 January until 2 April 03:00, the first Sunday of April 2023. It
    // starts again on 1 October 02:00, itself a Sunday, and lasts to the year's end.
    EXPECT_TRUE(dst.IsDayLightTime(At(2023, 1, 15)));
    EXPECT_TRUE(dst.IsDayLightTime(At(2023, 4, 2, 3) - kSecond));
    EXPECT_FALSE(dst.IsDayLightTime(At(2023, 4, 2, 3)));
    EXPECT_FALSE(dst.IsDayLightTime(At(2023, 7, 1)));
    EXPECT_FALSE(dst.IsDayLightTime(At(2023, 10, 1, 2) - kSecond));
    EXPECT_TRUE(dst.IsDayLightTime(At(2023, 10, 1, 2)));
    EXPECT_TRUE(dst.IsDayLightTime(At(2023, 12, 31, 23, 59, 59)));
}

TEST(DayLightTime, ZonesWithoutDaylightTimeOrRuleNeverReportIt)
{
    platform::FakeTime clock(At(2023, 6, 1));
    FakeRules utc(RuleOf("UTC0"));
    mDayLightTime::DayLightTime noDst(utc, clock);
    EXPECT_FALSE(noDst.IsDayLightTime(At(2023, 7, 1)));
    // Date 0 stands for the clock's now, here 1 June 2023.
    EXPECT_FALSE(noDst.IsDayLightTime(0));

    // A rule that cannot be read leaves the last year's range, which must
    // not be applied to another year.
    FakeRules south(RuleOf("AEST-10AEDT,M10.1.0,M4.1.0/3"));
    mDayLightTime::DayLightTime dst(south, clock);
    EXPECT_TRUE(dst.IsDayLightTime(At(2023, 12, 1)));
    FakeRules failing(std::nullopt);
    mDayLightTime::DayLightTime broken(failing, clock);
    // With no rule, nothing is reported as daylight time and DSTStart stays 0.
    EXPECT_FALSE(broken.IsDayLightTime(At(2023, 12, 1)));
    EXPECT_EQ(broken.DSTStart(), 0);
}

TEST(DayLightTime, YearZeroAndDateZeroMeanNowAndEachNewYearIsLookedUp)
{
    FakeRules rules(RuleOf("CET-1CEST,M3.5.0,M10.5.0/3"));
    platform::FakeTime clock(At(2023, 7, 1, 12));
    mDayLightTime::DayLightTime dst(rules, clock);
    // Passing 0 takes the year from the clock, 2023.
    dst.CalcDayLightTime(0);
    EXPECT_NEAR(dst.DSTStart(), At(2023, 3, 26, 2), 1e-9);
    EXPECT_TRUE(dst.IsDayLightTime(0));
    clock.SetNow(At(2023, 12, 1));
    // Moving the clock within 2023 changes the answer but does not trigger another lookup.
    EXPECT_FALSE(dst.IsDayLightTime(0));
    EXPECT_EQ(rules.lookups, 1);
    dst.IsDayLightTime(At(2024, 7, 1));
    dst.IsDayLightTime(At(2023, 7, 1));
    // Only one year's range is kept, so 2024 and then 2023 each read the rule again, 1 + 2 = 3.
    EXPECT_EQ(rules.lookups, 3);  // alternating years look the rule up again
}

TEST(DltOfsChk, ReportsEachChangeOnceBetweenConsecutiveReadings)
{
    FakeRules rules(RuleOf("CET-1CEST,M3.5.0,M10.5.0/3"));
    platform::FakeTime clock(At(2023, 1, 10));  // the first reading compares with now: winter
    mDayLightTime::DayLightTime dst(rules, clock);
    data::DaylightChangeCheck check(dst);
    std::vector<int> spring;
    for (int h = 0; h <= 4; ++h)
        spring.push_back(check.DltOfsChk(At(2023, 3, 26, h)));
    // The change is reported by the first reading at or after 02:00, the start being inclusive,
    // and only once.
    EXPECT_EQ(spring, (std::vector<int>{0, 0, 1, 0, 0}));
    std::vector<int> autumn;
    for (int h = 1; h <= 4; ++h)
        autumn.push_back(check.DltOfsChk(At(2023, 10, 29, h)));
    // The end at 03:00 gives -1 at the third reading (h = 3).
    EXPECT_EQ(autumn, (std::vector<int>{0, 0, -1, 0}));

    clock.SetNow(At(2023, 7, 1));  // summer now: a first winter reading is an end
    data::DaylightChangeCheck fresh(dst);
    // A new check compares its first reading with the state at now, July in daylight time, so
    // winter gives -1.
    EXPECT_EQ(fresh.DltOfsChk(At(2023, 12, 1)), -1);
}

} // namespace
