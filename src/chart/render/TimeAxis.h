#pragma once
// The time axis of a chart: which hours get grid lines and numbers, and the
// steps of a view at which the hour changes. A view is walked step by step
// in its interval unit (a second or a minute), but only the steps where the
// hour changes draw anything, so they are enumerated directly: the cost
// grows with the hours of the view, not with its seconds.

#include <cstdint>

#include "platform/Dates.h"

namespace chart {

struct RenderPass;

// Label every LabelHours hours, a grid line every GridHours hours; a
// LabelHours of 24 draws no hour numbers.
struct TickSpacing {
    int LabelHours = 6;
    int GridHours = 1;
};
TickSpacing TickTable(std::int64_t viewDays);

struct HourStep {
    std::int64_t Index = 0;  // the step, 1 .. count
    vb::OleDate Time = 0;
    int Hour = 0;
};

// The steps 1 .. count of a walk that starts at firstSecond (step 0, in
// seconds from 30 Dec 1899) in steps of unitSeconds, where the hour differs
// from the hour of the step processed before (prevHour for the first), in
// order.
class HourSteps {
public:
    HourSteps(std::int64_t firstSecond, int unitSeconds, std::int64_t count, int prevHour);
    bool Next(HourStep& step);
    int PrevHour() const { return prevHour_; }

private:
    std::int64_t first_;
    std::int64_t unit_;
    std::int64_t count_;
    std::int64_t index_ = 1;
    int prevHour_;
};

// Seconds from 30 Dec 1899 00:00 of a date, and back.
std::int64_t SecondsOf(vb::OleDate date);
vb::OleDate DateOfSeconds(std::int64_t seconds);

// The drawing's two passes over the hours (the second continues with the
// hour the first ended on) and the print footer.
void TimeAxisFirstPass(RenderPass& pass, int& prevHour);
void TimeAxisSecondPass(RenderPass& pass, int& prevHour);
void DrawFooter(RenderPass& pass);

} // namespace chart
