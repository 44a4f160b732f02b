#pragma once
// The daylight-saving rule of the local time zone, as the POSIX TZ string
// writes it ("CET-1CEST,M3.5.0,M10.5.0/3"): taken from $TZ, or from the
// footer of the compiled zone file (/etc/localtime or a zone named by $TZ).

#include <optional>
#include <string>
#include <string_view>

#include "platform/Dates.h"

namespace data {

// When in a year the clock changes, in local time before the change.
struct TransitionRule {
    enum class Form {
        MonthWeekDay,  // "Mm.w.d": weekday d (0 = Sunday) of week w (5 = last) of month m
        JulianNoLeap,  // "Jn": day n of 1..365, 29 February never counted
        ZeroBasedDay,  // "n": day n of 0..365, 29 February counted
    };
    Form form = Form::MonthWeekDay;
    int month = 0;
    int week = 0;
    int weekday = 0;
    int day = 0;
    int seconds = 2 * 3600;  // time of the change; -167 to 167 hours
};

struct TzRule {
    bool hasDaylightTime = false;
    TransitionRule start;  // into daylight time
    TransitionRule end;    // back to standard time
};

// Parses a POSIX TZ string: std offset [dst [offset] [,start[/time],end[/time]]].
// A daylight name without rule gets the customary ",M3.2.0,M11.1.0". Names
// may be quoted ("<+03>-3"). Anything else (a zone name such as
// "Europe/Berlin", trailing text) is nullopt.
std::optional<TzRule> ParseTzRule(std::string_view posix);

// The TZ string in the footer of a compiled zone file (TZif version 2 and
// later); nullopt for other bytes, version 1 files and an empty footer.
std::optional<std::string> TzifFooter(std::string_view bytes);

// The date value of a transition in a year (local time).
vb::OleDate TransitionDate(int year, const TransitionRule& rule);

// A date value as a count that runs forward through 30 Dec 1899 (before it,
// date values keep a negative day with a forward-counting time), so that
// dates compare by their order in time.
double LinearDayValue(vb::OleDate date);

// Where the daylight-saving test gets the zone's rule from.
class TimeZoneRuleSource {
public:
    virtual ~TimeZoneRuleSource() = default;
    // nullopt when the rule cannot be found or read.
    virtual std::optional<TzRule> Rule() = 0;
};

// The rule of this system, looked up as the C library does: $TZ when set
// (empty = UTC; a TZ string; or a zone file, ":" prefix optional, relative
// names under $TZDIR or the zoneinfo folder), else /etc/localtime.
class SystemTimeZoneRules final : public TimeZoneRuleSource {
public:
    struct Paths {
        std::optional<std::string> tz;  // the TZ value; nullopt = unset
        std::string localtime = "/etc/localtime";
        std::string zoneinfo = "/usr/share/zoneinfo";
    };

    // Reads $TZ and $TZDIR at each lookup.
    SystemTimeZoneRules() = default;
    // Fixed values, for tests.
    explicit SystemTimeZoneRules(Paths paths) : paths_(std::move(paths)), fixed_(true) {}

    std::optional<TzRule> Rule() override;

private:
    Paths paths_;
    bool fixed_ = false;
};

} // namespace data
