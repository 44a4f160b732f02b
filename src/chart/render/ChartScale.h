#pragma once
// The chart's coordinate mapping: a temperature (or a humidity, or a dew
// point: one scale serves all three) to a vertical position, a time-slot
// offset of the view to a horizontal position, both in the target's twips.

#include <limits>

#include "chart/render/ChartTypes.h"

namespace chart {

// The nearest whole number, halves to the even one, as pixel positions are
// rounded. |value| must be below 2^52 (callers check their range first).
inline double RoundHalfEven(double value)
{
    constexpr double kShift = 4503599627370496.0;  // 2^52: no bits left for a fraction
    return value >= 0 ? (value + kShift) - kShift : (value - kShift) + kShift;
}

class ChartScale {
public:
    // limits must have YMin < YMax and viewUnits must be above 0 (Usable()
    // tells); otherwise every position is NaN.
    ChartScale(const PlotRect& plot, double viewUnits, AxisLimits limits);

    bool Usable() const { return usable_; }
    // YMax maps to PlotTop, YMin to PlotBottom; values beyond the limits map
    // outside the plot (not clipped). Single precision, as the layout was
    // computed.
    float YC(double v) const
    {
        if (!usable_)
            return std::numeric_limits<float>::quiet_NaN();
        const float fromTop = static_cast<float>(limits_.YMax) - static_cast<float>(v);
        return static_cast<float>(plot_.Top + (plot_.Bottom - plot_.Top) * static_cast<double>(fromTop) / range_);
    }
    // Offset 0 (ViewStart) maps to PlotLeft, ViewUnits (ViewEnd) to PlotRight.
    float XC(double x) const
    {
        if (!usable_)
            return std::numeric_limits<float>::quiet_NaN();
        return static_cast<float>(plot_.Left + (plot_.Right - plot_.Left) * x / viewUnits_);
    }

    const PlotRect& Plot() const { return plot_; }
    double ViewUnits() const { return viewUnits_; }
    AxisLimits Limits() const { return limits_; }

private:
    PlotRect plot_;
    double viewUnits_;
    AxisLimits limits_;
    int range_;
    bool usable_;
};

} // namespace chart
