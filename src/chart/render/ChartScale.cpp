/*
 * Precomputes the axis range and whether positions can be mapped; YC and XC return NaN when they
 * cannot.
 */
#include "chart/render/ChartScale.h"

#include <cmath>

namespace chart {

ChartScale::ChartScale(const PlotRect& plot, double viewUnits, AxisLimits limits)
    : plot_(plot), viewUnits_(viewUnits), limits_(limits), range_(limits.YMax - limits.YMin),
      usable_(limits.YMin < limits.YMax && viewUnits > 0 && std::isfinite(viewUnits))
{
}

} // namespace chart
