#pragma once
// Choosing the days of the view with the mouse on the chart picture: drag
// with the left button from one day to another; the right button widens the
// view by a day on each side, with Shift alone it shows the whole file. The
// decisions only: the chart window feeds in the mouse events inside the plot
// and applies the result to its start and end date lists.

#include <cstddef>
#include <optional>
#include <vector>

#include "chart/render/ReadOut.h"

namespace data {
struct ChartDay;
}

namespace chart {

enum class MouseButton { Left, Right, Other };

// The selected entries of the start and end date lists (indexes into the
// file's day list).
struct DaySelection {
    int Start = 0;
    int End = 0;
    friend bool operator==(const DaySelection&, const DaySelection&) = default;
};

// The marked band while dragging, in twips of the picture.
struct DragBand {
    double Left = 0;
    double Width = 0;
};

class RangeSelection {
public:
    // A button pressed inside the plot (the window then also clears its
    // day/week/month paging boxes, for any button). The left button starts a
    // drag at x on the day under it (none over an empty column).
    void Press(MouseButton button, double xTwips, const ReadOutTables& readOut);
    bool Dragging() const { return selStartX_ > 0; }
    // Forgets a drag without choosing days (released outside the plot).
    void Cancel()
    {
        selStartX_ = 0;
        selStartDay_.reset();
    }
    // The band while the mouse moves to x: from the press to the mouse, only
    // to the right of the press (a mouse left of it leaves the band as it was:
    // nullopt).
    std::optional<DragBand> Band(double xTwips) const;
    // A button released inside the plot: the selection to apply to the date
    // lists (the window then rechecks the paging and redraws when the days
    // changed), nullopt when nothing is to be done. Left: the days under the
    // press and under the release become start and end (a day the lists do
    // not hold, or an empty column, leaves its list as it is), also when the
    // end lies before the start. Right: one day more on each side, within
    // the file; with Shift alone the whole file.
    std::optional<DaySelection> Release(MouseButton button, bool shiftOnly, double xTwips, const ReadOutTables& readOut,
                                        const std::vector<data::ChartDay>& days, DaySelection current);

private:
    double selStartX_ = 0;  // twips; 0: no drag
    std::optional<vb::OleDate> selStartDay_;
};

// The entry of the day list holding day; nullopt when none does.
std::optional<int> DayIndex(const std::vector<data::ChartDay>& days, vb::OleDate day);

} // namespace chart
