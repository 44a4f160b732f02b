/*
 * Pulls a day selection into the list, then either keeps its length or takes its end from
 * PagingSpan, and sets the scroll bar to match; ViewMemory holds the last selection across calls.
 */
#include "chart/model/ChartPaging.h"

#include <algorithm>

#include "platform/ProgramPaths.h"

namespace chart {

namespace {

int LastEntry(int count)
{
    // An empty list (count 0) gives 0, so the clamps below never get an upper bound under their
    // lower bound of 0.
    return std::max(count - 1, 0);
}

DaySelection InsideList(DaySelection days, int count)
{
    days.Start = std::clamp(days.Start, 0, LastEntry(count));
    days.End = std::clamp(days.End, 0, LastEntry(count));
    return days;
}

} // namespace

int PagingSpan(PagingBox box, vb::OleDate startDay)
{
    switch (box) {
    case PagingBox::Day:
        return 0;
    case PagingBox::Week:
        return 6;
    case PagingBox::Month:
        return std::max(mDaysOfMonth::DaysOfMonth(startDay) - 1, 0);
    case PagingBox::None:
        break;
    }
    return 0;
}

IntervalCheck CheckInterval(DaySelection days, int count, PagingBox box, vb::OleDate startDay)
{
    IntervalCheck check;
    check.Days = InsideList(days, count);
    ScrollSettings& bar = check.Scroll;
    if (box == PagingBox::None) {
        const int length = std::max(check.Days.End - check.Days.Start, 0);
        // Example: count 10, Start 2, End 4 gives length 2, Max 10 - 2 - 1 = 7 and LargeChange 3,
        // so at value 7 the view ends at entry 9.
        bar.Max = std::max(count - length - 1, 0);
        bar.LargeChange = length + 1;
    } else {
        const int span = PagingSpan(box, startDay);
        bar.Max = LastEntry(count);
        check.Days.End = std::min(check.Days.Start + span, LastEntry(count));
        bar.LargeChange = span + 1;
    }
    // The value is capped at Max because with no box a start past the last fitting one lies beyond
    // the bar's end.
    bar.Value = std::min(check.Days.Start, bar.Max);
    return check;
}

DaySelection ScrollFreeRange(int value, DaySelection days, int count)
{
    const int length = std::max(days.End - days.Start, 0);
    const int start = std::clamp(value, 0, LastEntry(count));
    return {start, std::min(start + length, LastEntry(count))};
}

DaySelection AllDays(int count)
{
    return {0, LastEntry(count)};
}

bool ViewMemory::Changed(DaySelection days)
{
    if (days == last_)
        return false;
    last_ = days;
    return true;
}

} // namespace chart
