/*
 * Caches one year's daylight-time start and end from the zone rule and tells whether a date falls
 * between them; DaylightChangeCheck compares each date with the one passed in before it to find a
 * change.
 */
#include "data/DaylightSaving.h"

namespace mDayLightTime {

void DayLightTime::CalcDayLightTime(int year)
{
    if (year == 0)
        year = vb::Year(clock_.Now());
    // cachedYear_ is set only after the rule is read, so a failed read is tried again on the next
    // call.
    if (year == cachedYear_)
        return;
    const auto rule = rules_.Rule();
    if (!rule)
        return;
    cachedYear_ = year;
    if (!rule->hasDaylightTime) {
        dstStart_ = 0;
        dstEnd_ = 0;
        return;
    }
    dstStart_ = data::TransitionDate(year, rule->start);
    dstEnd_ = data::TransitionDate(year, rule->end);
}

bool DayLightTime::IsDayLightTime(vb::OleDate date)
{
    if (date == 0)
        date = clock_.Now();
    const int year = vb::Year(date);
    CalcDayLightTime(year);
    if (year != cachedYear_)  // no rule: a previous year's dates would mislead
        return false;
    const double t = data::LinearDayValue(date);
    const double start = data::LinearDayValue(dstStart_);
    const double end = data::LinearDayValue(dstEnd_);
    // When start is later than end, daylight time spans the new year, for example October to
    // April, so a date is inside when it is after start or before end.
    if (start <= end)
        return start <= t && t < end;
    return start <= t || t < end;
}

DayLightTime& SystemDayLightTime()
{
    static data::SystemTimeZoneRules rules;
    static platform::SystemClock clock;
    static DayLightTime instance(rules, clock);
    return instance;
}

} // namespace mDayLightTime

namespace data {

std::int16_t DaylightChangeCheck::DltOfsChk(vb::OleDate ValueDate)
{
    const bool before = dayLightTime_.IsDayLightTime(previous_);
    const bool after = dayLightTime_.IsDayLightTime(ValueDate);
    previous_ = ValueDate;
    if (before && !after)
        return -1;
    if (!before && after)
        return 1;
    return 0;
}

} // namespace data
