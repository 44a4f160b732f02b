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

#include "chart/model/ChartPaging.h"
#include "chart/model/RangeSelection.h"
#include "chart/render/ChartTypes.h"
#include "data/ChartData.h"

namespace chart {

class ChartDocument {
public:
    // The file's readings arrive (the whole file is in view; the window
    // draws it).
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

    // What the person chose. Each command leaves the view whole (the end
    // not before the start: one day at the start; the end and the scroll
    // bar agreeing with the start and the box) and returns true when the
    // view's days differ from those it last reported (or SetData showed).
    bool SelectStart(int entry);
    bool SelectEnd(int entry);
    bool Select(DaySelection days);
    // A paging box ticked (the others go) or unticked (the view stays and
    // both ends are free again: false).
    bool TickBox(PagingBox box, bool ticked);
    // "Show all": no box, the first and the last day.
    bool ShowAll();
    // The scroll bar moved to value: the start follows; without a box the
    // view keeps its length.
    bool ScrollTo(int value);

    // The view to draw; nullopt without readings.
    std::optional<ChartView> View() const;

    // --- the chart's options ----------------------------------------------------
    TempUnit Unit() const { return unit_; }
    const std::string& UnitText() const { return unitText_; }
    void SetUnit(TempUnit unit);

private:
    // Makes the view whole; true when its days changed.
    bool Settle();

    std::optional<data::ChartData> data_;
    DaySelection days_{0, 0};
    PagingBox box_ = PagingBox::None;
    ScrollSettings scroll_;
    ViewMemory memory_;
    TempUnit unit_ = TempUnit::Celsius;
    std::string unitText_ = "°C";
};

} // namespace chart
