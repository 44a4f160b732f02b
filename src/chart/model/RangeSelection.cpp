/*
 * Turns mouse presses and releases over the plot into day selections. A press stores its x and the
 * day under it, and Band follows the drag from there. Release maps the press and release days to
 * list entries through DayIndex, or widens the current selection. A selStartX_ above 0 marks a
 * drag, so a left release counts only after a left press.
 */
#include "chart/model/RangeSelection.h"

#include <algorithm>
#include <cmath>

#include "data/ChartData.h"

namespace chart {

namespace {

std::optional<vb::OleDate> DayUnder(double xTwips, const ReadOutTables& readOut)
{
    // A column the read-out tables hold no values for gives nullopt.
    const auto values = readOut.At(ReadOutColumn(xTwips, readOut.PixelTwipsX));
    if (!values)
        return std::nullopt;
    return vb::DatePart(values->Date);
}

} // namespace

std::optional<int> DayIndex(const std::vector<data::ChartDay>& days, vb::OleDate day)
{
    const vb::OleDate wanted = vb::DatePart(day);
    // lower_bound requires days sorted by Day; comparing date parts lets a time of day still find
    // its day's entry.
    const auto it = std::lower_bound(days.begin(), days.end(), wanted,
                                     [](const data::ChartDay& d, vb::OleDate v) { return d.Day < v; });
    if (it == days.end() || it->Day != wanted)
        return std::nullopt;
    return static_cast<int>(it - days.begin());
}

void RangeSelection::Press(MouseButton button, double xTwips, const ReadOutTables& readOut)
{
    if (button == MouseButton::Left) {
        // A press with x below 0.5 rounds to 0, which Dragging reads as no drag.
        selStartX_ = std::nearbyint(xTwips);
        selStartDay_ = DayUnder(xTwips, readOut);
    } else if (button == MouseButton::Right) {
        selStartX_ = 0;
    }
}

std::optional<DragBand> RangeSelection::Band(double xTwips) const
{
    if (!Dragging() || xTwips - selStartX_ <= 0)
        return std::nullopt;
    return DragBand{selStartX_, xTwips - selStartX_};
}

std::optional<DaySelection> RangeSelection::Release(MouseButton button, bool shiftOnly, double xTwips,
                                                    const ReadOutTables& readOut,
                                                    const std::vector<data::ChartDay>& days, DaySelection current)
{
    const int count = static_cast<int>(days.size());
    if (button == MouseButton::Left) {
        // A release without a press inside the plot ends no drag.
        if (!Dragging())
            return std::nullopt;
        selStartX_ = 0;
        DaySelection next = current;
        if (selStartDay_)
            next.Start = DayIndex(days, *selStartDay_).value_or(next.Start);
        if (const auto endDay = DayUnder(xTwips, readOut))
            next.End = DayIndex(days, *endDay).value_or(next.End);
        return next;
    }
    if (button != MouseButton::Right || count == 0)
        return std::nullopt;
    selStartX_ = 0;
    if (shiftOnly)
        return DaySelection{0, count - 1};
    // Example: current {0, 4} with count 6 gives {0, 5}.
    return DaySelection{std::max(0, current.Start - 1), std::min(count - 1, current.End + 1)};
}

} // namespace chart
