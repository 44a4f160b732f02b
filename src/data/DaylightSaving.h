#pragma once
// Whether a date lies in daylight-saving time, from the time zone's rule,
// and whether daylight time began or ended between two readings. The
// loggers record local clock time, so a series that crosses a change holds
// an hour that is missing or doubled.

#include <cstdint>

#include "data/TzRule.h"
#include "platform/Dates.h"
#include "platform/Seams.h"

namespace mDayLightTime {

// Begin and end of daylight time for one year at a time; the zone's rule is
// read again only when another year is asked for.
class DayLightTime {
public:
    DayLightTime(data::TimeZoneRuleSource& rules, const platform::Clock& clock) : rules_(rules), clock_(clock) {}

    // Computes DSTStart and DSTEnd of the year (0 = the current year). When
    // the rule cannot be read, nothing changes.
    void CalcDayLightTime(int year);

    // True when the date (0 = now) lies in daylight time of its year. In
    // zones whose daylight time spans the new year (southern hemisphere)
    // that is from DSTStart to the end of the year and from its start to
    // DSTEnd. False when the zone's rule could not be read.
    bool IsDayLightTime(vb::OleDate date);

    vb::OleDate DSTStart() const { return dstStart_; }  // 0 until computed or without daylight time
    vb::OleDate DSTEnd() const { return dstEnd_; }

private:
    data::TimeZoneRuleSource& rules_;
    const platform::Clock& clock_;
    vb::OleDate dstStart_ = 0;
    vb::OleDate dstEnd_ = 0;
    int cachedYear_ = 0;
};

// The program's one instance, on the system's rule and clock.
DayLightTime& SystemDayLightTime();

} // namespace mDayLightTime

namespace data {

// Tells, reading by reading, whether daylight time began or ended since the
// previous reading passed in. A chart keeps one for its life.
class DaylightChangeCheck {
public:
    explicit DaylightChangeCheck(mDayLightTime::DayLightTime& dayLightTime) : dayLightTime_(dayLightTime) {}

    // +1 when daylight time began between the previous date and ValueDate,
    // -1 when it ended, 0 otherwise. The first call compares with the
    // present moment.
    std::int16_t DltOfsChk(vb::OleDate ValueDate);

private:
    mDayLightTime::DayLightTime& dayLightTime_;
    vb::OleDate previous_ = 0;  // 0 = now
};

} // namespace data
