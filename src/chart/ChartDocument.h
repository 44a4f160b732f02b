#pragma once
// The chart document: what one chart window shows, free of widgets. The
// readings of its file, the days of the view with the paging rules (the
// first and last day, the Day/Week/Month box, the scroll bar that follows
// them), and the chart's own options (its temperature unit). The window
// shows the document and hands it what the person does; every change says
// whether the view's days changed, so the window knows when to draw.

#include <optional>
#include <string>
#include <vector>

#include "chart/ChartPaging.h"
#include "chart/RangeSelection.h"
#include "chart/render/ChartTypes.h"
#include "data/ChartData.h"

namespace chart {

class ChartDocument {
public:
    // The file's readings arrive (the whole file is in view).
    void SetData(data::ChartData data);
    const data::ChartData* Data() const { return data_ ? &*data_ : nullptr; }
    data::ChartData* MutableData() { return data_ ? &*data_ : nullptr; }
    bool Loaded() const { return data_.has_value(); }

    // --- the view's days --------------------------------------------------------
    int DayCount() const;
    vb::OleDate DayOf(int entry) const;
    DaySelection Days() const { return days_; }
    PagingBox Box() const { return box_; }
    const ScrollSettings& Scroll() const { return scroll_; }

    // What the person chose; each is followed by CheckInterval.
    void SelectStart(int entry) { days_.Start = entry; }
    void SelectEnd(int entry) { days_.End = entry; }
    void Select(DaySelection days) { days_ = days; }
    // A paging box ticked (the others go) or unticked (the view stays and
    // both ends are free again: false, nothing to check).
    bool TickBox(PagingBox box, bool ticked);
    // "Show all": no box, the first and the last day.
    void ShowAll();
    // The scroll bar moved to value: the start follows; without a box the
    // view keeps its length.
    void ScrollTo(int value);

    // Makes the end and the scroll bar agree with the start and the box.
    // True when the days differ from those of the last drawing this caused.
    bool CheckInterval();

    // The view to draw: nullopt when the end lies before the start, which is
    // then corrected to one day at the start (CheckInterval draws that).
    std::optional<ChartView> ViewToDraw();

    // --- the chart's options ----------------------------------------------------
    TempUnit Unit() const { return unit_; }
    const std::string& UnitText() const { return unitText_; }
    void SetUnit(TempUnit unit);

private:
    std::optional<data::ChartData> data_;
    DaySelection days_{0, 0};
    PagingBox box_ = PagingBox::None;
    ScrollSettings scroll_;
    ViewMemory memory_;
    TempUnit unit_ = TempUnit::Celsius;
    std::string unitText_ = "°C";
};

} // namespace chart
