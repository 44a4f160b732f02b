/*
 * Holds the loaded chart data and the chosen days, paging box and scroll bar state. Every change
 * of days runs through Settle, which orders the ends, applies the interval check and asks memory_
 * whether the days differ from before. The bool it returns tells callers whether to redraw. View
 * turns the two day entries into dates.
 */
#include "chart/model/ChartDocument.h"

#include <algorithm>

namespace chart {

void ChartDocument::SetData(data::ChartData data)
{
    data_ = std::move(data);
    days_ = AllDays(DayCount());
    box_ = PagingBox::None;
    scroll_ = {};
    scroll_.Max = std::max(DayCount() - 1, 0);
    // A new file starts over at all its days with no paging box.
    memory_ = {};
    Settle();
}

int ChartDocument::DayCount() const
{
    return data_ ? static_cast<int>(data_->DayList.size()) : 0;
}

vb::OleDate ChartDocument::DayOf(int entry) const
{
    if (!data_ || data_->DayList.empty())
        return 0;
    // Entries outside the list are clamped: with 7 days, -1 reads day 0 and 10 reads day 6.
    return data_->DayList[static_cast<std::size_t>(std::clamp(entry, 0, DayCount() - 1))].Day;
}

bool ChartDocument::SelectStart(int entry)
{
    days_.Start = entry;
    return Settle();
}

bool ChartDocument::SelectEnd(int entry)
{
    days_.End = entry;
    return Settle();
}

bool ChartDocument::Select(DaySelection days)
{
    days_ = days;
    return Settle();
}

bool ChartDocument::TickBox(PagingBox box, bool ticked)
{
    if (!ticked) {
        if (box_ == box)
            box_ = PagingBox::None;
        // Unticking moves no day, so it never asks for a redraw.
        return false;
    }
    box_ = box;
    return Settle();
}

bool ChartDocument::ShowAll()
{
    box_ = PagingBox::None;
    days_ = AllDays(DayCount());
    return Settle();
}

bool ChartDocument::ScrollTo(int value)
{
    if (box_ != PagingBox::None)
        days_.Start = value;  // the interval check moves the end
    else
        days_ = ScrollFreeRange(value, days_, DayCount());
    return Settle();
}

bool ChartDocument::Settle()
{
    const int count = DayCount();
    // Without days nothing settles and nothing redraws.
    if (count == 0)
        return false;
    // An end before the start becomes the start: start 5, end 3 gives 5 to 5.
    if (days_.End < days_.Start)
        days_.End = days_.Start;
    const IntervalCheck check = CheckInterval(days_, count, box_, DayOf(std::max(days_.Start, 0)));
    days_ = check.Days;
    scroll_ = check.Scroll;
    return memory_.Changed(days_);
}

std::optional<ChartView> ChartDocument::View() const
{
    if (!data_ || DayCount() == 0)
        return std::nullopt;
    return ViewOfDays(*data_, DayOf(days_.Start), DayOf(days_.End));
}

void ChartDocument::SetUnit(TempUnit unit)
{
    unit_ = unit;
    unitText_ = chart::UnitText(unit);
}

} // namespace chart
