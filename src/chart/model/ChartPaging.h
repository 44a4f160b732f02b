#pragma once
// The arithmetic behind the chart's date lists, its paging boxes and its
// scroll bar, free of widgets so that every case can be checked as a table.
//
// The view is a pair of entries of the file's day list (one entry per day
// that holds readings): the first and the last day shown. With no paging box
// ticked the user picks both; with Day, Week or Month ticked the end follows
// from the start. The scroll bar's value is always the start entry.

#include "chart/model/RangeSelection.h"  // DaySelection
#include "platform/Dates.h"

namespace chart {

// The three paging boxes (`ckDWM` 0 to 2); None: the user picks both ends.
enum class PagingBox : int { None = -1, Day = 0, Week = 1, Month = 2 };

// What the scroll bar `hs` is set to.
struct ScrollSettings {
    int Min = 0;
    int Max = 0;
    int LargeChange = 1;
    int SmallChange = 1;
    int Value = 0;
    friend bool operator==(const ScrollSettings&, const ScrollSettings&) = default;
};

// Entries a paging box covers beyond its start entry: 0 for a day, 6 for a
// week, and for a month the days from startDay to the same day of the next
// month less one (that month's last day when it has no such day: 27 from
// 31 January in a common year, 30 from 15 March). Entries are days with
// readings, so a week over a gap spans more than seven calendar days.
int PagingSpan(PagingBox box, vb::OleDate startDay);

// The outcome of checking the interval: the selection (the end moves when
// a box is ticked) and the scroll bar.
struct IntervalCheck {
    DaySelection Days;
    ScrollSettings Scroll;
    friend bool operator==(const IntervalCheck&, const IntervalCheck&) = default;
};

// The interval check's arithmetic for count list entries.
// - No box: the bar runs from 0 to the last start at which the view's length
//   still fits, pages by the view's length, and shows the start.
// - A box: the bar runs over every entry; the end becomes start + span, cut
//   at the last entry; the bar pages by the span + 1.
// A selection whose end lies before its start (it lasts until the redraw
// corrects it to one day) is taken as one day long; indexes outside the
// list are pulled into it. startDay is the day of the start entry.
IntervalCheck CheckInterval(DaySelection days, int count, PagingBox box, vb::OleDate startDay);

// Moving the scroll bar to value with no box ticked: the view keeps its
// length from the new start, its end cut at the last entry.
DaySelection ScrollFreeRange(int value, DaySelection days, int count);

// "Show all": the first and the last entry.
DaySelection AllDays(int count);

// The selection of the last redraw that a selection change caused (both 0
// when the chart opens): checking the interval redraws only when the days
// differ from it.
class ViewMemory {
public:
    // True (and remembers days) when days differ from the last ones.
    bool Changed(DaySelection days);
    DaySelection Last() const { return last_; }

private:
    DaySelection last_{0, 0};
};

} // namespace chart
