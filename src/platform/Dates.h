#pragma once
// Dates as 8-byte day counts since 30 Dec 1899 (whole part the day, fraction
// the time of day), naive local time: every day has 24 hours. The helpers
// follow the semantics of the classic Basic date functions.
//
// Before 30 Dec 1899 the count is negative and, as in Basic, its fraction is
// still the time of day: -1.25 is 29 Dec 1899 06:00. DateAdd handles this;
// plain addition of a day count and a time does not. Counts outside 1 Jan
// 100 .. 31 Dec 9999 (Basic's range) are taken as the nearest end of it,
// NaN as 0.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vb {

using OleDate = double;

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};

// First day of the week for Weekday/DateDiff("ww")/FormatDate("ww"):
// 1 = Sunday (the default) ... 2 = Monday ... 7 = Saturday.
constexpr int vbSunday = 1;
constexpr int vbMonday = 2;

// Day count of a calendar date; months and days roll over (month 13 is
// January of the next year, day 0 the last day of the previous month).
// Years 0..29 mean 2000..2029, 30..99 mean 1930..1999.
OleDate DateSerial(int year, int month, int day);
// Fraction of a day; hours, minutes and seconds roll over (may exceed a day
// or be negative).
double TimeSerial(int hour, int minute, int second);

// The parts of a day count, the time rounded to the nearest second (so
// 23:59:59.6 is 00:00:00 of the next day, for every helper below).
DateParts SplitDate(OleDate date);
int Year(OleDate date);
int Month(OleDate date);
int Day(OleDate date);
int Hour(OleDate date);
int Minute(OleDate date);
int Second(OleDate date);
OleDate DatePart(OleDate date);   // the day, time of day dropped
double TimePart(OleDate date);    // the time of day, 0 <= t < 1

// 1..7, counted from firstDayOfWeek.
int Weekday(OleDate date, int firstDayOfWeek = vbSunday);

// interval: "yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s" (any case).
// number is rounded to a whole number (half to even) as Basic does.
// Adding months clamps the day to the end of a shorter month. An unknown
// interval returns the date unchanged (Basic raises an error there).
OleDate DateAdd(std::string_view interval, double number, OleDate date);
// Counts the unit boundaries crossed from d1 to d2 (negative when d2 < d1):
// DateDiff("yyyy", 31 Dec 2023, 1 Jan 2024) is 1; "ww" counts the
// firstDayOfWeek days after d1 up to d2; "w" is whole weeks (days / 7,
// toward zero). An unknown interval gives 0.
std::int64_t DateDiff(std::string_view interval, OleDate d1, OleDate d2,
                      int firstDayOfWeek = vbSunday);

// The user's regional date and time format, as the named formats and the
// day/month names of date patterns need it. Built from a QLocale by
// platform/qt/Regional.h; the built-in ones serve tests and fall-backs.
struct RegionalFormat {
    std::array<std::string, 7> dayNames;        // Sunday first
    std::array<std::string, 7> abbrDayNames;
    std::array<std::string, 12> monthNames;
    std::array<std::string, 12> abbrMonthNames;
    std::string shortDatePattern = "m/d/yyyy";  // a Basic pattern, four-digit year
    std::string longDatePattern = "dddd, mmmm d, yyyy";
    std::string longTimePattern = "h:nn:ss AMPM";
    std::string shortTimePattern = "hh:nn";
    std::string amDesignator = "AM";
    std::string pmDesignator = "PM";           // both empty with a 24-hour clock
    std::string dateSeparator = "/";           // written for "/" in a pattern
    std::string timeSeparator = ":";           // written for ":" in a pattern
    int firstDayOfWeek = vbSunday;

    static RegionalFormat English();  // United States
    // Germany: dd.mm.yyyy, hh:nn:ss, weeks from Monday; the abbreviations
    // are those of the German locale without a point ("Mo", "Mär"), since
    // the program writes its own point after an abbreviated day name.
    static RegionalFormat German();
};

// Formats a day count with a Basic date pattern (letters in any case): "d",
// "dd", "ddd", "dddd", "ddddd" (short date), "dddddd" (long date), "m"/"mm"
// (the minute when right after an "h"/"hh", separators between allowed),
// "mmm", "mmmm", "yy", "yyyy", "y" (day of the year), "q", "h", "hh", "n",
// "nn", "s", "ss", "ttttt" (long time), "c" (general date), "w" (weekday
// from the region's first day), "ww" (ISO week when weeks start on Monday,
// else the week holding 1 January is week 1), "AM/PM", "am/pm", "A/P",
// "a/p" (these three and "AMPM" switch hours to the 12-hour clock), "AMPM"
// (the region's designator), "/" and ":" (the region's separators), quoted
// literals and "\x"; other characters are literal. Also the named formats
// "General Date" (also an empty pattern), "Short Date", "Medium Date",
// "Long Date", "Short Time", "Medium Time", "Long Time". No time zones.
std::string FormatDate(OleDate date, std::string_view pattern, const RegionalFormat& region);

} // namespace vb
