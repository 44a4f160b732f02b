/*
 * Implements Basic-style date helpers over OLE day counts. Every input is first clamped to Basic's
 * range with NaN mapped to 0. It then takes one of two routes: a Moment (day number plus the
 * second of the day, rounded) for reading parts and counting differences, or a continuous linear
 * scale for arithmetic, turned back with FromLinear. Calendar conversions use Hinnant's day
 * counting, shifted so that day 0 is 30 Dec 1899. FormatDate tokenizes a pattern and renders each
 * token against one context that holds the parts computed once; regional and named patterns are
 * formatted one level deep with nested set.
 */
#include "platform/Dates.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace vb {

namespace {

constexpr long long kSecondsPerDay = 86400;

// Rounds the quotient toward negative infinity, where C++ division truncates toward zero: subtract
// one when there is a remainder and the signs differ. FloorDiv(-7, 12) is 0 - 1 = -1. b must not
// be 0.
long long FloorDiv(long long a, long long b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The remainder takes the sign of b: FloorMod(-7, 12) = -7 - (-1 * 12) = 5, so months and weekdays
// stay in range for negative inputs.
long long FloorMod(long long a, long long b)
{
    return a - FloorDiv(a, b) * b;
}

// Days from 1 Jan 1970 of a proleptic Gregorian date and back (H. Hinnant's
// algorithms).
constexpr long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // Starts the year in March so that a leap day falls at the end of the year; January and
    // February count as part of the previous year.
    y -= m <= 2;
    // Eras of 400 years repeat exactly (146097 days); the subtraction makes the division floor for
    // negative years.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: March 1 gives (153 * 0 + 2) / 5 + 0 = 0, and February 29 gives
    // 365.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day count from 1 Mar 0000 to 1 Jan 1970. For example, DaysFromCivil(1899, 12,
    // 30) is -25569, which matches kOleEpochFrom1970.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

struct Civil {
    long long year;
    unsigned month, day;
};

Civil CivilFromDays(long long z)
{
    z += 719468;
    // Same floor trick as in DaysFromCivil, on eras of 146097 days.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Removes the leap days inside the era before dividing by 365, so the last day of a leap year
    // still lands in that year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February (m <= 2) belong to the civil year after the March-based one.
    return {static_cast<long long>(yoe) + era * 400 + (m <= 2), m, d};
}

constexpr long long kOleEpochFrom1970 = -25569; // 30 Dec 1899

// The OLE day number: DayNumber(1899, 12, 30) is 0 and DayNumber(1970, 1, 1) is 25569.
constexpr long long DayNumber(long long year, unsigned month, unsigned day)
{
    return DaysFromCivil(year, month, day) - kOleEpochFrom1970;
}

Civil CivilOfDay(long long dayNumber)
{
    return CivilFromDays(dayNumber + kOleEpochFrom1970);
}

// Day number of the first of a month, months rolling over into years.
long long FirstOfMonth(long long year, long long month)
{
    // Months roll over through floor division: FirstOfMonth(2023, 13) is 1 Jan 2024, and
    // FirstOfMonth(2024, 0) is 1 Dec 2023 (FloorDiv(-1, 12) = -1, FloorMod = 11).
    const long long m0 = month - 1;
    return DayNumber(year + FloorDiv(m0, 12), static_cast<unsigned>(FloorMod(m0, 12) + 1), 1);
}

unsigned DaysInMonth(long long year, unsigned month)
{
    // The gap between two consecutive firsts of a month; month + 1 = 13 rolls over into January,
    // so December needs no special case. February 2024 gives 29.
    return static_cast<unsigned>(FirstOfMonth(year, month + 1) - FirstOfMonth(year, month));
}

// The range Basic dates cover (1 Jan 100 to 31 Dec 9999 23:59:59); values
// beyond it are clamped so that no conversion overflows.
constexpr double kMinDate = static_cast<double>(DayNumber(100, 1, 1)) - 86399.0 / 86400.0;
// Subtracting the fraction in kMinDate is needed because, before the epoch, the fraction still
// adds time away from zero: DayNumber(100, 1, 1) minus 0.99999 is 1 Jan 100 23:59:59.
constexpr double kMaxDate = static_cast<double>(DayNumber(9999, 12, 31)) + 86399.0 / 86400.0;

OleDate ClampDate(OleDate date)
{
    // Comparisons with NaN are false, so std::clamp would hand NaN back unchanged; it is mapped to
    // 0 (30 Dec 1899 00:00) first.
    if (std::isnan(date))
        return 0;
    return std::clamp(date, kMinDate, kMaxDate);
}

// A day count as a point on a continuous scale. Before 30 Dec 1899 the
// fraction is still the time of day (-1.25 is 29 Dec 1899 06:00, -0.75 on
// the scale), so arithmetic goes through this scale.
double ToLinear(OleDate date)
{
    date = ClampDate(date);
    const double day = std::trunc(date);
    // For counts of zero or more this returns the clamped value unchanged; for negative counts the
    // time of day moves forward from the day number instead of away from zero.
    return day + std::fabs(date - day);
}

OleDate FromLinear(double linear)
{
    const double day = std::floor(linear);
    const double time = linear - day;
    // The inverse of ToLinear: -0.75 floors to day -1 with time 0.25, and the day is negative, so
    // the result is -1.25 again. With time 0 both branches give the same day.
    return ClampDate(day < 0 && time > 0 ? day - time : day + time);
}

// A day count rounded to the second: the day number and the second of the
// day. 23:59:59.6 rounds into the next day.
struct Moment {
    long long day;
    long long second;
    // The second is always 0..86399 and the day is signed, so this total grows evenly across the
    // epoch and can be divided into hours and minutes.
    long long TotalSeconds() const { return day * kSecondsPerDay + second; }
};

Moment ToMoment(OleDate date)
{
    date = ClampDate(date);
    const double day = std::trunc(date);
    // The magnitude of the fraction is the time of day on both sides of the epoch, rounded to the
    // nearest second.
    Moment m{static_cast<long long>(day), std::llround(std::fabs(date - day) * kSecondsPerDay)};
    // A rounding up to 86400 carries into the next day. ++day is also right for negative days,
    // because on the linear scale their time still runs forward: -1.999999 becomes day 0, second
    // 0.
    if (m.second >= kSecondsPerDay) {
        m.second -= kSecondsPerDay;
        ++m.day;
    }
    return m;
}

// 1 = Sunday ... 7 = Saturday (day 0, 30 Dec 1899, was a Saturday).
int SundayWeekday(long long dayNumber)
{
    // Day 0 gives FloorMod(6, 7) + 1 = 7 (Saturday), day 1 gives 1 (Sunday), and day -1 gives 6
    // (Friday).
    return static_cast<int>(FloorMod(dayNumber + 6, 7)) + 1;
}

int ValidFirstDay(int firstDayOfWeek)
{
    // Anything outside 1..7, 0 included, counts as Sunday.
    return firstDayOfWeek >= 1 && firstDayOfWeek <= 7 ? firstDayOfWeek : vbSunday;
}

int WeekdayFrom(long long dayNumber, int firstDayOfWeek)
{
    // Position from the chosen first day: a Sunday with Monday first gives FloorMod(1 - 2, 7) + 1
    // = 7.
    return static_cast<int>(FloorMod(SundayWeekday(dayNumber) - ValidFirstDay(firstDayOfWeek), 7)) + 1;
}

// Index of the week (starting on firstDayOfWeek) that holds the day. Day 1
// (31 Dec 1899) was a Sunday, so day n has the weekday n.
long long WeekIndex(long long dayNumber, int firstDayOfWeek)
{
    // With Monday first, day 2 (Mon 1 Jan 1900) is in week 0, and day 1 (a Sunday) is in week
    // FloorDiv(-1, 7) = -1.
    return FloorDiv(dayNumber - ValidFirstDay(firstDayOfWeek), 7);
}

int DayOfYear(long long dayNumber)
{
    // 1 January gives 1.
    return static_cast<int>(dayNumber - DayNumber(CivilOfDay(dayNumber).year, 1, 1)) + 1;
}

// Week of the year: ISO 8601 weeks where weeks start on Monday, else the
// week that holds 1 January is week 1.
int WeekOfYear(long long dayNumber, int firstDayOfWeek)
{
    if (ValidFirstDay(firstDayOfWeek) == vbMonday) {
        // The Thursday of the Monday-based week decides the ISO year. Mon 30 Dec 2024 gives
        // Thursday 2 Jan 2025, so the year is 2025 and the week is 1 / 7 + 1 = 1. The difference
        // is never negative, so plain division is enough.
        const long long thursday = dayNumber - WeekdayFrom(dayNumber, vbMonday) + 4;
        const long long isoYear = CivilOfDay(thursday).year;
        return static_cast<int>((thursday - DayNumber(isoYear, 1, 1)) / 7) + 1;
    }
    const long long jan1 = DayNumber(CivilOfDay(dayNumber).year, 1, 1);
    // Counts week starts since the week that holds 1 January. With Sunday first, Wed 1 Jan 2025 is
    // week 1 and Sun 5 Jan 2025 is week 2.
    return static_cast<int>(WeekIndex(dayNumber, firstDayOfWeek) - WeekIndex(jan1, firstDayOfWeek)) + 1;
}

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second, Invalid };

Interval ParseInterval(std::string_view text)
{
    // ASCII lowering only, so the match does not depend on the locale. The match is exact, so "w"
    // and "ww" cannot be confused; an empty or unknown name gives Invalid.
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    static const std::pair<std::string_view, Interval> kIntervals[] = {
        {"yyyy", Interval::Year}, {"q", Interval::Quarter}, {"m", Interval::Month},
        {"y", Interval::DayOfYear}, {"d", Interval::Day}, {"w", Interval::Weekday},
        {"ww", Interval::Week}, {"h", Interval::Hour}, {"n", Interval::Minute}, {"s", Interval::Second},
    };
    for (const auto& [name, interval] : kIntervals)
        if (lower == name)
            return interval;
    return Interval::Invalid;
}

double AddMonths(double linear, double months)
{
    // Works on the linear scale, so floor splits off a time of day that is never negative; the
    // time is carried over unchanged.
    const double day = std::floor(linear);
    const double time = linear - day;
    const Civil c = CivilOfDay(static_cast<long long>(day));
    // Ten thousand years of months already leave the date range.
    const long long total = c.year * 12 + (c.month - 1) + static_cast<long long>(std::clamp(months, -120000.0, 120000.0));
    // Splits the month total back into a year and a month with floor division, so negative totals
    // still give months 1..12.
    const long long year = FloorDiv(total, 12);
    const unsigned month = static_cast<unsigned>(FloorMod(total, 12)) + 1;
    // Clamps the day to the shorter month: 31 Jan 2024 plus one month gives 29 Feb 2024.
    const unsigned dayOfMonth = std::min(c.day, DaysInMonth(year, month));
    return static_cast<double>(DayNumber(year, month, dayOfMonth)) + time;
}

// ---- FormatDate ---------------------------------------------------------------

enum class Token {
    Literal, DateSeparator, TimeSeparator,
    Day, Day2, DayAbbr, DayName, ShortDate, LongDate, WeekdayNumber, WeekOfYear,
    Month, Month2, MonthAbbr, MonthName, Quarter, DayOfYear, Year2, Year4,
    Hour, Hour2, Minute, Minute2, Second, Second2, LongTime, GeneralDate,
    AmPm, AP, RegionalAmPm,
};

struct FormatToken {
    Token kind;
    std::string text;  // the literal; for AM/PM forms the case to write
};

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view s, std::size_t pos, std::string_view prefix)
{
    // False when fewer than prefix.size() characters remain after pos. Callers pass a pos no
    // larger than s.size(). The prefix is compared as given, so it must be lower case.
    if (s.size() - pos < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (AsciiLower(s[pos + i]) != prefix[i])
            return false;
    return true;
}

// A run of one letter: the token it makes and how many letters it takes.
std::pair<Token, std::size_t> LetterToken(char letter, std::size_t run, bool afterHour)
{
    using Result = std::pair<Token, std::size_t>;
    // Two or more letters consume exactly two; the rest of the run is scanned again, so "hhh"
    // becomes Hour2 followed by Hour.
    const auto oneOrTwo = [run](Token two, Token one) { return run >= 2 ? Result{two, 2} : Result{one, 1}; };
    switch (letter) {
    case 'd': {
        static constexpr Token kDays[] = {Token::Day, Token::Day2, Token::DayAbbr,
                                          Token::DayName, Token::ShortDate, Token::LongDate};
        // Runs longer than six letters take six: "ddddddd" is LongDate followed by Day.
        const std::size_t length = std::min<std::size_t>(run, 6);
        return {kDays[length - 1], length};
    }
    case 'm':
        if (run >= 4) return {Token::MonthName, 4};
        if (run == 3) return {Token::MonthAbbr, 3};
        // Three or more "m"s always mean the month name, even after an hour; only runs of one or
        // two can be minutes.
        return afterHour ? oneOrTwo(Token::Minute2, Token::Minute) : oneOrTwo(Token::Month2, Token::Month);
    // "yyy" becomes Year2 followed by DayOfYear.
    case 'y': return run >= 4 ? Result{Token::Year4, 4} : oneOrTwo(Token::Year2, Token::DayOfYear);
    case 'h': return oneOrTwo(Token::Hour2, Token::Hour);
    case 'n': return oneOrTwo(Token::Minute2, Token::Minute);
    case 's': return oneOrTwo(Token::Second2, Token::Second);
    case 'w': return oneOrTwo(Token::WeekOfYear, Token::WeekdayNumber);
    case 'q': return {Token::Quarter, 1};
    case 'c': return {Token::GeneralDate, 1};
    // Fewer than five "t"s give a single literal "t", and the rest of the run is scanned again.
    case 't': return run >= 5 ? Result{Token::LongTime, 5} : Result{Token::Literal, 1};
    }
    return {Token::Literal, 1};
}

void AddLiteral(std::vector<FormatToken>& tokens, std::string_view text)
{
    // Consecutive literal pieces are merged into a single token.
    if (!tokens.empty() && tokens.back().kind == Token::Literal)
        tokens.back().text.append(text);
    else
        tokens.push_back({Token::Literal, std::string(text)});
}

std::vector<FormatToken> Tokenize(std::string_view pattern)
{
    std::vector<FormatToken> tokens;
    // At most one token per pattern character.
    tokens.reserve(pattern.size());
    // Only a non-literal token resets this. Separators, spaces, quoted text and escapes leave it
    // set, so "h mm" gives a minute, while in "hh dd mm" the "mm" is the month.
    bool afterHour = false; // "m" right after an hour (separators between) is a minute
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '"') {
            const std::size_t close = pattern.find('"', i + 1);
            // An unclosed quote runs to the end of the pattern; i then passes the size and the
            // loop ends.
            const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
            AddLiteral(tokens, pattern.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (c == '\\') {
            // A trailing backslash adds nothing.
            if (i + 1 < pattern.size())
                AddLiteral(tokens, pattern.substr(i + 1, 1));
            i += 2;
            continue;
        }
        if (c == '/' || c == ':') {
            // Separators stay tokens, so each region's separator is written at render time.
            tokens.push_back({c == '/' ? Token::DateSeparator : Token::TimeSeparator, {}});
            ++i;
            continue;
        }
        if (StartsWithNoCase(pattern, i, "am/pm") || StartsWithNoCase(pattern, i, "a/p")) {
            const bool full = StartsWithNoCase(pattern, i, "am/pm");
            // The case comes only from the first letter: "Am/pm" writes upper case.
            const bool upper = c == 'A';
            tokens.push_back({full ? Token::AmPm : Token::AP, upper ? "A" : "a"});
            i += full ? 5 : 3;
            afterHour = false;
            continue;
        }
        if (StartsWithNoCase(pattern, i, "ampm")) {
            tokens.push_back({Token::RegionalAmPm, {}});
            i += 4;
            afterHour = false;
            continue;
        }
        const char letter = AsciiLower(c);
        std::size_t run = 1;
        // The run ignores case, so "Dd" counts as two letters.
        while (i + run < pattern.size() && AsciiLower(pattern[i + run]) == letter)
            ++run;
        const auto [kind, length] = LetterToken(letter, run, afterHour);
        if (kind == Token::Literal) {
            // Only the first character is written as a literal; length is 1 here, so the rest of
            // the run is read again.
            AddLiteral(tokens, pattern.substr(i, 1));
        } else {
            tokens.push_back({kind, {}});
            afterHour = kind == Token::Hour || kind == Token::Hour2;
        }
        i += length;
    }
    return tokens;
}

std::string Number(long long value, int minDigits)
{
    char buffer[32];
    // Digits of the magnitude, padded first, then the sign: Number(-5, 2) is "-05".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value < 0 ? -value : value);
    std::string digits(buffer, result.ptr);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

std::string AmPmText(const FormatToken& token, bool pm)
{
    // The case was recorded in the token text when the pattern was tokenized.
    const bool upper = token.text == "A";
    if (token.kind == Token::AmPm)
        return pm ? (upper ? "PM" : "pm") : (upper ? "AM" : "am");
    return pm ? (upper ? "P" : "p") : (upper ? "A" : "a");
}

std::string FormatPattern(OleDate date, std::string_view pattern, const RegionalFormat& region, bool nested);

std::string GeneralDateText(OleDate date, const RegionalFormat& region)
{
    const Moment m = ToMoment(date);
    // The rounded time decides which parts are shown. Midnight shows only the date, so 0 prints as
    // the short date; day 0 with a time shows only the time. For example, 0.5 with the English
    // region gives "12:00:00 PM".
    if (m.second == 0)
        return FormatPattern(date, region.shortDatePattern, region, true);
    if (m.day == 0)
        return FormatPattern(date, region.longTimePattern, region, true);
    return FormatPattern(date, region.shortDatePattern, region, true) + " " +
           FormatPattern(date, region.longTimePattern, region, true);
}

// A named format ("Short Date", ...) as the pattern it stands for.
std::optional<std::string_view> NamedPattern(std::string_view name, const RegionalFormat& region)
{
    // Built on each call because most entries point into the region. Matching is case-insensitive
    // and needs the whole name.
    const std::pair<std::string_view, std::string_view> kNamed[] = {
        {"short date", region.shortDatePattern}, {"long date", region.longDatePattern},
        {"medium date", "dd-mmm-yy"},            {"long time", region.longTimePattern},
        {"medium time", "hh:nn AMPM"},           {"short time", region.shortTimePattern},
    };
    for (const auto& [named, pattern] : kNamed)
        if (name.size() == named.size() && StartsWithNoCase(name, 0, named))
            return pattern;
    return std::nullopt;
}

struct RenderContext {
    const RegionalFormat& region;
    OleDate date;
    Moment moment;
    DateParts parts;
    bool twelveHour;
    bool nested;
};

std::string RenderToken(const FormatToken& t, const RenderContext& ctx)
{
    const DateParts& p = ctx.parts;
    const RegionalFormat& r = ctx.region;
    // 12-hour clock: hour 0 shows as 12 and hour 13 as 1.
    const int hour = ctx.twelveHour ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
    // Day names are stored Sunday first, matching SundayWeekday - 1.
    const int sundayIndex = SundayWeekday(ctx.moment.day) - 1;
    switch (t.kind) {
    case Token::Literal: return t.text;
    case Token::DateSeparator: return r.dateSeparator;
    case Token::TimeSeparator: return r.timeSeparator;
    case Token::Day: return Number(p.day, 1);
    case Token::Day2: return Number(p.day, 2);
    case Token::DayAbbr: return r.abbrDayNames[static_cast<std::size_t>(sundayIndex)];
    case Token::DayName: return r.dayNames[static_cast<std::size_t>(sundayIndex)];
    case Token::WeekdayNumber: return Number(WeekdayFrom(ctx.moment.day, r.firstDayOfWeek), 1);
    case Token::WeekOfYear: return Number(WeekOfYear(ctx.moment.day, r.firstDayOfWeek), 1);
    case Token::Month: return Number(p.month, 1);
    case Token::Month2: return Number(p.month, 2);
    case Token::MonthAbbr: return r.abbrMonthNames[static_cast<std::size_t>(p.month - 1)];
    case Token::MonthName: return r.monthNames[static_cast<std::size_t>(p.month - 1)];
    case Token::Quarter: return Number((p.month - 1) / 3 + 1, 1);
    case Token::DayOfYear: return Number(DayOfYear(ctx.moment.day), 1);
    // Years are at least 100 after clamping, so this is 0..99, padded: 2005 gives "05".
    case Token::Year2: return Number(p.year % 100, 2);
    case Token::Year4: return Number(p.year, 1);
    case Token::Hour: return Number(hour, 1);
    case Token::Hour2: return Number(hour, 2);
    case Token::Minute: return Number(p.minute, 1);
    case Token::Minute2: return Number(p.minute, 2);
    case Token::Second: return Number(p.second, 1);
    case Token::Second2: return Number(p.second, 2);
    case Token::AmPm:
    // AM or PM is judged from the 24-hour value, whatever clock the digits use.
    case Token::AP: return AmPmText(t, p.hour >= 12);
    case Token::RegionalAmPm: return p.hour >= 12 ? r.pmDesignator : r.amDesignator;
    // The regional patterns never name themselves; a nested one is dropped
    // so that a bad pattern cannot recurse.
    case Token::ShortDate: return ctx.nested ? "" : FormatPattern(ctx.date, r.shortDatePattern, r, true);
    case Token::LongDate: return ctx.nested ? "" : FormatPattern(ctx.date, r.longDatePattern, r, true);
    case Token::LongTime: return ctx.nested ? "" : FormatPattern(ctx.date, r.longTimePattern, r, true);
    case Token::GeneralDate: return ctx.nested ? "" : GeneralDateText(ctx.date, r);
    }
    return {};
}

std::string FormatPattern(OleDate date, std::string_view pattern, const RegionalFormat& region, bool nested)
{
    const std::vector<FormatToken> tokens = Tokenize(pattern);
    // Any AM/PM token anywhere in the pattern switches every hour to the 12-hour clock, even hours
    // that come before it.
    const bool twelveHour = std::any_of(tokens.begin(), tokens.end(), [](const FormatToken& t) {
        return t.kind == Token::AmPm || t.kind == Token::AP || t.kind == Token::RegionalAmPm;
    });
    // The moment and the parts come from the same rounded value, so every token of one call shows
    // the same second.
    const RenderContext ctx{region, date, ToMoment(date), SplitDate(date), twelveHour, nested};
    std::string out;
    out.reserve(pattern.size() + 16);
    for (const FormatToken& token : tokens)
        out += RenderToken(token, ctx);
    return out;
}

} // namespace

OleDate DateSerial(int year, int month, int day)
{
    // Two-digit years are mapped; other values, negative ones included, pass through unchanged.
    if (year >= 0 && year < 30) year += 2000;
    else if (year >= 30 && year < 100) year += 1900;
    // Day 0 gives the last day of the previous month. DateSerial(24, 2, 30) is FirstOfMonth(2024,
    // 2) + 29, which is 1 Mar 2024.
    return static_cast<double>(FirstOfMonth(year, month) + day - 1);
}

double TimeSerial(int hour, int minute, int second)
{
    // A plain sum with no wrapping: (25, 0, 0) gives about 1.0417.
    return (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

DateParts SplitDate(OleDate date)
{
    const Moment m = ToMoment(date);
    const Civil c = CivilOfDay(m.day);
    // Splits the second of the day: 3661 gives 1 hour, 1 minute and 1 second.
    return {static_cast<int>(c.year), static_cast<int>(c.month), static_cast<int>(c.day),
            static_cast<int>(m.second / 3600), static_cast<int>(m.second / 60 % 60), static_cast<int>(m.second % 60)};
}

int Year(OleDate date) { return SplitDate(date).year; }
int Month(OleDate date) { return SplitDate(date).month; }
int Day(OleDate date) { return SplitDate(date).day; }
int Hour(OleDate date) { return SplitDate(date).hour; }
int Minute(OleDate date) { return SplitDate(date).minute; }
int Second(OleDate date) { return SplitDate(date).second; }

OleDate DatePart(OleDate date)
{
    // Follows the rounding, so 0.999999999 gives 1. For -1.25 the result is -1.
    return static_cast<double>(ToMoment(date).day);
}

double TimePart(OleDate date)
{
    // Always the magnitude of the time: -1.25 gives 0.25.
    return static_cast<double>(ToMoment(date).second) / kSecondsPerDay;
}

int Weekday(OleDate date, int firstDayOfWeek)
{
    return WeekdayFrom(ToMoment(date).day, firstDayOfWeek);
}

OleDate DateAdd(std::string_view interval, double number, OleDate date)
{
    // NaN adds nothing. nearbyint in the default rounding mode rounds half to even, so 2.5 adds 2.
    const double n = std::isnan(number) ? 0.0 : std::nearbyint(number);
    const double linear = ToLinear(date);
    switch (ParseInterval(interval)) {
    case Interval::Year: return FromLinear(AddMonths(linear, n * 12));
    case Interval::Quarter: return FromLinear(AddMonths(linear, n * 3));
    case Interval::Month: return FromLinear(AddMonths(linear, n));
    case Interval::DayOfYear:
    case Interval::Day:
    // "y", "d" and "w" all add days.
    case Interval::Weekday: return FromLinear(linear + n);
    case Interval::Week: return FromLinear(linear + 7 * n);
    // Adds a fraction of a day on the linear scale: six hours added to -1.25 gives -0.75 + 0.25 =
    // -0.5, which FromLinear turns into -1.5 (29 Dec 1899 12:00). The result is not rounded to the
    // second.
    case Interval::Hour: return FromLinear(linear + n / 24);
    case Interval::Minute: return FromLinear(linear + n / 1440);
    case Interval::Second: return FromLinear(linear + n / kSecondsPerDay);
    case Interval::Invalid: break;
    }
    // The input is returned as it was, not clamped.
    return date;
}

std::int64_t DateDiff(std::string_view interval, OleDate d1, OleDate d2, int firstDayOfWeek)
{
    // Both dates are rounded to the second first, so every interval compares the same values that
    // SplitDate would show.
    const Moment a = ToMoment(d1);
    const Moment b = ToMoment(d2);
    const Civil ca = CivilOfDay(a.day);
    const Civil cb = CivilOfDay(b.day);
    switch (ParseInterval(interval)) {
    case Interval::Year: return cb.year - ca.year;
    // Counts quarter indexes, so 31 Mar to 1 Apr gives 1.
    case Interval::Quarter: return (cb.year * 4 + (cb.month - 1) / 3) - (ca.year * 4 + (ca.month - 1) / 3);
    case Interval::Month: return (cb.year * 12 + cb.month) - (ca.year * 12 + ca.month);
    case Interval::DayOfYear:
    case Interval::Day: return b.day - a.day;
    // C++ division truncates toward zero: -13 days gives -1.
    case Interval::Weekday: return (b.day - a.day) / 7;
    case Interval::Week: return WeekIndex(b.day, firstDayOfWeek) - WeekIndex(a.day, firstDayOfWeek);
    // Floor division on total seconds counts boundaries crossed even before the epoch: 23:59:59 to
    // 00:00:00 of the next day is 1.
    case Interval::Hour: return FloorDiv(b.TotalSeconds(), 3600) - FloorDiv(a.TotalSeconds(), 3600);
    case Interval::Minute: return FloorDiv(b.TotalSeconds(), 60) - FloorDiv(a.TotalSeconds(), 60);
    case Interval::Second: return b.TotalSeconds() - a.TotalSeconds();
    case Interval::Invalid: break;
    }
    return 0;
}

RegionalFormat RegionalFormat::English()
{
    // The patterns, designators, separators and first day of the week keep the struct's
    // initializer values.
    RegionalFormat r;
    r.dayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    r.abbrDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    r.monthNames = {"January", "February", "March", "April", "May", "June",
                    "July", "August", "September", "October", "November", "December"};
    r.abbrMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return r;
}

RegionalFormat RegionalFormat::German()
{
    RegionalFormat r;
    r.dayNames = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
    r.abbrDayNames = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    r.monthNames = {"Januar", "Februar", "M\xC3\xA4rz", "April", "Mai", "Juni",
                    "Juli", "August", "September", "Oktober", "November", "Dezember"};
    r.abbrMonthNames = {"Jan", "Feb", "M\xC3\xA4r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    r.shortDatePattern = "dd.mm.yyyy";
    r.longDatePattern = "dddd, d. mmmm yyyy";
    r.longTimePattern = "hh:nn:ss";
    r.shortTimePattern = "hh:nn";
    r.amDesignator = "";
    r.pmDesignator = "";
    r.dateSeparator = ".";
    r.timeSeparator = ":";
    r.firstDayOfWeek = vbMonday;
    return r;
}

std::string FormatDate(OleDate date, std::string_view pattern, const RegionalFormat& region)
{
    // Spaces are trimmed only to recognise named formats; a custom pattern keeps them as literals.
    std::string_view trimmed = pattern;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    if (trimmed.empty() || (trimmed.size() == 12 && StartsWithNoCase(trimmed, 0, "general date")))
        return GeneralDateText(date, region);
    if (const auto named = NamedPattern(trimmed, region))
        return FormatPattern(date, *named, region, true);
    // Custom patterns are not nested, so their ddddd, dddddd, ttttt and c expand one level deep.
    return FormatPattern(date, pattern, region, false);
}

} // namespace vb
