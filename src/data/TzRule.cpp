/*
 * Finds the local zone's daylight-saving rule and works out its dates. TzCursor reads the parts of
 * a POSIX TZ string for ParseTzRule. TzifFooter skips the version-1 block and the later data block
 * of a compiled zone file, sized by TzifBlockSize, to reach the TZ string between two newlines;
 * RuleOfZoneFile chains file reading, footer and parsing. SystemTimeZoneRules::Rule chooses
 * between the TZ value and a zone file. TransitionDate finds a rule's day for a year, adds its
 * time in a linear day count, and only then turns it back into a date value.
 */
#include "data/TzRule.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace data {

namespace {

constexpr int kSecondsPerHour = 3600;
constexpr int kMaxRuleHours = 167;     // transition times may run past a day
constexpr int kMaxOffsetHours = 24;
// ReadSmallFile reads no bytes past this size.
constexpr std::size_t kMaxZoneFileSize = 1 << 20;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A cursor over a TZ string; each Read* consumes what it accepts.
class TzCursor {
public:
    explicit TzCursor(std::string_view s) : s_(s) {}

    bool AtEnd() const { return pos_ == s_.size(); }
    bool Peek(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
    bool Take(char c)
    {
        if (!Peek(c))
            return false;
        ++pos_;
        return true;
    }

    // "CET", or quoted "<+03>"; at least three characters.
    bool ReadName()
    {
        // length counts only name characters, so "<+03>" has 3; unquoted names take letters only.
        std::size_t length = 0;
        if (Take('<')) {
            while (pos_ < s_.size() && s_[pos_] != '>') {
                const char c = s_[pos_];
                if (!IsAsciiLetter(c) && !IsDigit(c) && c != '+' && c != '-')
                    return false;
                ++pos_;
                ++length;
            }
            return Take('>') && length >= 3;
        }
        while (pos_ < s_.size() && IsAsciiLetter(s_[pos_])) {
            ++pos_;
            ++length;
        }
        return length >= 3;
    }

    // Fails as soon as the value passes maxValue, e.g. "13" with 12, which also keeps the int from
    // overflowing; no digits fails too.
    bool ReadNumber(int& value, int maxValue)
    {
        const std::size_t start = pos_;
        value = 0;
        while (pos_ < s_.size() && IsDigit(s_[pos_])) {
            value = value * 10 + (s_[pos_] - '0');
            if (value > maxValue)
                return false;
            ++pos_;
        }
        return pos_ > start;
    }

    // [+-]hh[:mm[:ss]] in seconds.
    bool ReadTime(int& seconds, int maxHours)
    {
        // E.g. "-1:30" gives -5400.
        const bool negative = Peek('-');
        if (negative || Peek('+'))
            ++pos_;
        int hours = 0, minutes = 0, secs = 0;
        if (!ReadNumber(hours, maxHours))
            return false;
        if (Take(':')) {
            if (!ReadNumber(minutes, 59))
                return false;
            if (Take(':') && !ReadNumber(secs, 59))
                return false;
        }
        seconds = hours * kSecondsPerHour + minutes * 60 + secs;
        if (negative)
            seconds = -seconds;
        return true;
    }

    bool ReadTransition(TransitionRule& rule)
    {
        // Clears an earlier rule; without "/time" the default change time of 02:00 stays.
        rule = TransitionRule{};
        if (Take('M')) {
            rule.form = TransitionRule::Form::MonthWeekDay;
            if (!ReadNumber(rule.month, 12) || rule.month < 1 || !Take('.') || !ReadNumber(rule.week, 5) ||
                rule.week < 1 || !Take('.') || !ReadNumber(rule.weekday, 6))
                return false;
        } else if (Take('J')) {
            rule.form = TransitionRule::Form::JulianNoLeap;
            if (!ReadNumber(rule.day, 365) || rule.day < 1)
                return false;
        } else {
            rule.form = TransitionRule::Form::ZeroBasedDay;
            if (!ReadNumber(rule.day, 365))
                return false;
        }
        // E.g. "M10.5.0/3" sets seconds to 10800.
        return !Take('/') || ReadTime(rule.seconds, kMaxRuleHours);
    }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
};

// 64 bits, so the count products in TzifBlockSize cannot overflow.
std::uint64_t BigEndian32(std::string_view bytes, std::size_t at)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// Size of the data block after a TZif header at `at`; timeSize is 4 for the
// version 1 block and 8 for the later one.
std::optional<std::uint64_t> TzifBlockSize(std::string_view bytes, std::size_t at, std::uint64_t timeSize)
{
    constexpr std::size_t kHeaderSize = 44;
    if (bytes.size() < at + kHeaderSize || bytes.substr(at, 4) != "TZif")
        return std::nullopt;
    const std::uint64_t isutcnt = BigEndian32(bytes, at + 20);
    const std::uint64_t isstdcnt = BigEndian32(bytes, at + 24);
    const std::uint64_t leapcnt = BigEndian32(bytes, at + 28);
    const std::uint64_t timecnt = BigEndian32(bytes, at + 32);
    const std::uint64_t typecnt = BigEndian32(bytes, at + 36);
    const std::uint64_t charcnt = BigEndian32(bytes, at + 40);
    // Each transition takes a time and a type index byte, each type 6 bytes, each leap record a
    // time plus 4; e.g. timecnt 2, typecnt 1, charcnt 4 in a version-1 block gives 44 + 10 + 6 + 4
    // = 64.
    return kHeaderSize + timecnt * (timeSize + 1) + typecnt * 6 + charcnt + leapcnt * (timeSize + 4) + isstdcnt +
           isutcnt;
}

std::optional<std::string> ReadSmallFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes;
    bytes.resize(kMaxZoneFileSize);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // gcount gives the bytes actually read; a file shorter than the limit comes back whole.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

std::optional<TzRule> RuleOfZoneFile(const std::string& path)
{
    const auto bytes = ReadSmallFile(path);
    if (!bytes)
        return std::nullopt;
    const auto footer = TzifFooter(*bytes);
    if (!footer)
        return std::nullopt;
    return ParseTzRule(*footer);
}

// Linear day values count forward through 30 Dec 1899; date values before
// it keep a negative day with a time that counts forward.
double LinearFromOle(vb::OleDate d)
{
    // E.g. -1.25, day -1 at 06:00, gives -0.75; OleFromLinear turns -0.75 back into -1.25.
    if (d >= 0)
        return d;
    const double day = std::trunc(d);
    return day + (day - d);
}

vb::OleDate OleFromLinear(double l)
{
    if (l >= 0)
        return l;
    const double day = std::floor(l);
    return day - (l - day);
}

// The day (day number) of a transition in a year.
double TransitionDay(int year, const TransitionRule& rule)
{
    const double jan1 = vb::DateSerial(year, 1, 1);
    switch (rule.form) {
    case TransitionRule::Form::JulianNoLeap: {
        // Only in a leap year does DateSerial keep 29 February in February.
        const bool leap = vb::Month(vb::DateSerial(year, 2, 29)) == 2;
        // Day 60 is 1 March in every year; in a leap year one day is added to pass over 29
        // February, e.g. J60 in 2024 gives 1 March.
        return jan1 + rule.day - 1 + (leap && rule.day >= 60 ? 1 : 0);
    }
    case TransitionRule::Form::ZeroBasedDay:
        return jan1 + rule.day;
    case TransitionRule::Form::MonthWeekDay:
        break;
    }
    const double first = vb::DateSerial(year, rule.month, 1);
    const int weekdayOfFirst = vb::Weekday(first) - 1;  // 0 = Sunday
    // The first such weekday on or after the 1st, plus whole weeks: M10.5.0 in 2024 gives 6
    // October plus 28 days, 3 November, which the next step moves back to 27 October.
    double day = first + (rule.weekday - weekdayOfFirst + 7) % 7 + 7.0 * (rule.week - 1);
    if (vb::Month(day) != rule.month)  // "week 5" in a month with four of them
        day -= 7;
    return day;
}

} // namespace

std::optional<TzRule> ParseTzRule(std::string_view posix)
{
    TzCursor c(posix);
    int offset = 0;
    // The offsets are checked but not kept; a string without a daylight name yields
    // hasDaylightTime false.
    if (!c.ReadName() || !c.ReadTime(offset, kMaxOffsetHours))
        return std::nullopt;
    TzRule rule;
    if (c.AtEnd())
        return rule;
    if (!c.ReadName())
        return std::nullopt;
    rule.hasDaylightTime = true;
    // The daylight offset is optional: skipped before ',' or at the end.
    if (!c.Peek(',') && !c.AtEnd() && !c.ReadTime(offset, kMaxOffsetHours))
        return std::nullopt;
    if (c.AtEnd()) {
        // No rule given: the customary one (second Sunday of March to the
        // first Sunday of November, at 02:00).
        rule.start = {TransitionRule::Form::MonthWeekDay, 3, 2, 0, 0, 2 * kSecondsPerHour};
        rule.end = {TransitionRule::Form::MonthWeekDay, 11, 1, 0, 0, 2 * kSecondsPerHour};
        return rule;
    }
    // Both transitions must be given, with nothing after them.
    if (!c.Take(',') || !c.ReadTransition(rule.start) || !c.Take(',') || !c.ReadTransition(rule.end) || !c.AtEnd())
        return std::nullopt;
    return rule;
}

std::optional<std::string> TzifFooter(std::string_view bytes)
{
    const auto v1Size = TzifBlockSize(bytes, 0, 4);
    // bytes[4] holds the version character; reading it is only reached after the 44-byte header
    // was found.
    if (!v1Size || bytes[4] < '2' || *v1Size > bytes.size())
        return std::nullopt;
    const auto v2Size = TzifBlockSize(bytes, static_cast<std::size_t>(*v1Size), 8);
    // Compared by subtraction, so the sum of two large sizes cannot wrap.
    if (!v2Size || *v2Size > bytes.size() - *v1Size)
        return std::nullopt;
    const std::string_view rest = bytes.substr(static_cast<std::size_t>(*v1Size + *v2Size));
    if (rest.size() < 2 || rest.front() != '\n')
        return std::nullopt;
    const std::size_t close = rest.find('\n', 1);
    // A footer with an empty TZ string is rejected.
    if (close == std::string_view::npos || close == 1)
        return std::nullopt;
    return std::string(rest.substr(1, close - 1));
}

vb::OleDate TransitionDate(int year, const TransitionRule& rule)
{
    // The time is added as a day fraction, so times beyond 24 hours or below 0 move to another
    // day.
    return OleFromLinear(TransitionDay(year, rule) + rule.seconds / 86400.0);
}

std::optional<TzRule> SystemTimeZoneRules::Rule()
{
    std::optional<std::string> tz = paths_.tz;
    std::string zoneinfo = paths_.zoneinfo;
    // Fixed paths use the given values; otherwise the environment is read at each call, and an
    // empty TZDIR is ignored.
    if (!fixed_) {
        const char* env = std::getenv("TZ");
        tz = env ? std::optional<std::string>(env) : std::nullopt;
        if (const char* dir = std::getenv("TZDIR"); dir && *dir)
            zoneinfo = dir;
    }
    if (!tz)
        return RuleOfZoneFile(paths_.localtime);
    if (tz->empty())
        return TzRule{};  // UTC
    std::string_view name = *tz;
    // A ':' skips TZ-string parsing; otherwise a value that fails to parse, e.g. "Europe/Berlin",
    // is looked up as a zone file.
    if (name.front() == ':') {
        name.remove_prefix(1);
    } else if (auto rule = ParseTzRule(name)) {
        return rule;
    }
    // ":" alone counts as UTC.
    if (name.empty())
        return TzRule{};
    const std::string path = name.front() == '/' ? std::string(name) : zoneinfo + "/" + std::string(name);
    return RuleOfZoneFile(path);
}

double LinearDayValue(vb::OleDate date) { return LinearFromOle(date); }

} // namespace data
