/*
 * Builds the view span, the plot rectangle and the target setups, and converts temperatures and
 * axis limits between units.
 */
#include "chart/render/ChartTypes.h"

#include "data/ChartData.h"

namespace chart {

ChartView ViewOfDays(const data::ChartData& data, vb::OleDate firstDay, vb::OleDate lastDay)
{
    ChartView view;
    view.ViewStart = vb::DatePart(firstDay);
    // 86399 seconds past midnight is 23:59:59 of the last day, so a one-day view runs just under a
    // day.
    view.ViewEnd = vb::DateAdd("s", 86399, vb::DatePart(lastDay));
    view.ViewUnits = static_cast<double>(vb::DateDiff(data.IntervalUnit, view.ViewStart, view.ViewEnd));
    return view;
}

PlotRect PlotRectFor(double scaleWidth, double scaleHeight, int titleOffset, int pixelTwipsX, int pixelTwipsY)
{
    PlotRect plot;
    plot.Left = 70.0 * pixelTwipsX;
    // Example: titleOffset 50 at 15 twips per pixel gives a top of 140 × 15 = 2100 twips.
    plot.Top = (90.0 + titleOffset) * pixelTwipsY;
    plot.Right = scaleWidth - 45.0 * pixelTwipsX;
    plot.Bottom = scaleHeight - 100.0 * pixelTwipsY;
    return plot;
}

DrawSetup PictureSetup(int widthPx, int heightPx)
{
    DrawSetup setup;
    setup.Plot =
        PlotRectFor(static_cast<double>(widthPx) * kTwipsPerPixel, static_cast<double>(heightPx) * kTwipsPerPixel);
    return setup;
}

DrawSetup PrinterSetup(double scaleWidth, double scaleHeight, bool printFooter, FooterInfo footer)
{
    DrawSetup setup;
    setup.Printing = true;
    setup.LineWidth = 4;
    setup.FooterLeft = true;
    setup.FooterRight = true;
    setup.TitleOffset = printFooter ? 50 : 0;
    setup.Plot = PlotRectFor(scaleWidth, scaleHeight, setup.TitleOffset);
    setup.Footer = std::move(footer);
    return setup;
}

std::string UnitText(TempUnit unit)
{
    return unit == TempUnit::Fahrenheit ? "°F" : "°C";
}

double TempOffsetIn(std::int16_t tenths, TempUnit unit)
{
    const double celsius = tenths / 10.0;
    return unit == TempUnit::Fahrenheit ? celsius * 1.8 : celsius;
}

AxisLimits UnitDefaults(TempUnit unit)
{
    return unit == TempUnit::Fahrenheit ? AxisLimits{-10, 180} : AxisLimits{-20, 100};
}

bool LimitsUnset(AxisLimits limits)
{
    // Example: {-100, 50} and {20, 20} both count as unset; {-20, 100} does not.
    return limits.YMin < -99 || limits.YMax < -99 || limits.YMin >= limits.YMax;
}

AxisLimits LimitsForUnit(TempUnit unit, bool MnuSet, AxisLimits current)
{
    // A switch from the menu resets even valid limits: {-20, 100} becomes {-10, 180} when
    // switching to °F.
    return MnuSet || LimitsUnset(current) ? UnitDefaults(unit) : current;
}

} // namespace chart
