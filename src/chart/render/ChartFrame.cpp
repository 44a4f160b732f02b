// The frame and axes of a chart: everything that is not a reading.

#include <string>

#include "chart/render/FrameTexts.h"
#include "chart/render/RenderPass.h"
#include "chart/render/TimeAxis.h"
#include "data/ChartData.h"
#include "platform/Numbers.h"

namespace chart {

namespace {

// Pixels the serial line and the legend move up when a footer is printed.
int FooterLift(const DrawSetup& setup)
{
    return setup.FooterLeft || setup.FooterRight ? 4 : 0;
}

void DrawTitles(RenderPass& pass)
{
    DrawTarget& t = pass.target;
    const double titleOffset = pass.setup.TitleOffset;

    pass.Font("Verdana", 15, true);
    pass.PrintCentred(pass.PxY(titleOffset + 10), ChartTitle(pass.data, pass.texts), kBlack);

    pass.Font("Arial", 12, true);
    pass.PrintCentred(pass.PxY(titleOffset + 37), RangeLine(pass.data, pass.view, pass.texts), kBlack);

    // The axis caption reads upwards left of the scale, centred on the plot.
    const std::string caption = AxisCaption(pass.hasHumidity, pass.options.Unit, pass.texts);
    pass.Font("Tahoma", 12, true);
    const PlotRect& plot = pass.setup.Plot;
    const double y = plot.Top / 2 + plot.Bottom / 2 + t.TextWidth(caption) / 2 - pass.PxY(20);
    t.PrintRotated(pass.PxX(10), y, caption, kBlack, 90);

    pass.Font("Tahoma", 10, true);
    pass.PrintCentred(t.ScaleHeight() - pass.PxY(30 + FooterLift(pass.setup)), SerialLine(pass.data, pass.texts),
                      kBlack);
}

// The temperature scale: a number every 5 degrees (10 in °F), ticks and
// horizontal grid lines at every degree, thick lines every 10.
void DrawTemperatureScale(RenderPass& pass)
{
    DrawTarget& t = pass.target;
    const ChartPalette& colours = pass.palette;
    const int lineWidth = pass.setup.LineWidth;
    const int labelStep = pass.options.Unit == TempUnit::Fahrenheit ? 10 : 5;
    const double left = pass.XC(0), right = pass.XC(pass.scale.ViewUnits());
    pass.Font("Tahoma", 7);
    for (int v = pass.limits.YMin; v <= pass.limits.YMax; ++v) {
        const double y = pass.YC(v);
        if (v % labelStep == 0) {
            t.Line(left - pass.PxX(4), y, right, y, pass.LinePen(colours.ColGridMajor, lineWidth));
            const std::string number = vb::NumberText(v);
            t.Print(left - pass.PxX(10) - t.TextWidth(number), y - t.TextHeight(number) / 2, number, colours.ColScale);
        } else {
            t.Line(left - pass.PxX(2), y, right, y, pass.LinePen(colours.ColGridMinor, lineWidth));
        }
        if (v % 10 == 0)
            t.Line(left - pass.PxX(6), y, right, y, pass.LinePen(colours.ColGridMajor, 2 * lineWidth));
    }
}

void DrawFrameLines(RenderPass& pass)
{
    DrawTarget& t = pass.target;
    const ChartPalette& colours = pass.palette;
    const Pen thick = pass.LinePen(colours.ColGridMajor, 2 * pass.setup.LineWidth);
    const double left = pass.XC(0), right = pass.XC(pass.scale.ViewUnits());
    t.Box(left, pass.YC(pass.limits.YMax), right, pass.YC(pass.limits.YMin), thick);
    const Pen marker = pass.LinePen(colours.ColScale, 2 * pass.setup.LineWidth);
    if (pass.limits.YMin <= 0)
        t.Line(left - pass.PxX(6), pass.YC(0), right, pass.YC(0), marker);
    if (pass.options.Unit == TempUnit::Fahrenheit && pass.limits.YMax >= 100)
        t.Line(left - pass.PxX(6), pass.YC(100), right, pass.YC(100), marker);
}

// One legend entry: its text with its middle textMiddle pixels above the
// bottom edge, then a 10-pixel sample line lineHeight pixels above it.
void LegendEntry(RenderPass& pass, const std::string& text, Rgb textColour, double textMiddle, double lineHeight,
                 Rgb lineColour)
{
    constexpr double kLeft = 14;
    DrawTarget& t = pass.target;
    const double bottom = t.ScaleHeight();
    t.Print(pass.PxX(kLeft + 17), bottom - pass.PxY(textMiddle) - t.TextHeight(text) / 2, text, textColour);
    const double y = bottom - pass.PxY(lineHeight);
    t.Line(pass.PxX(kLeft), y, pass.PxX(kLeft + 10), y, pass.LinePen(lineColour, 2 * pass.setup.LineWidth));
}

void DrawLegend(RenderPass& pass)
{
    const ChartPalette& colours = pass.palette;
    const double base = 32 + FooterLift(pass.setup);
    pass.Font("Tahoma", 7);
    if (pass.options.ShowHumidity && pass.hasHumidity)
        LegendEntry(pass, HumidityLegend(pass.data, pass.texts), colours.ColHumiText, base - 3, base - 4,
                    colours.ColHumi);
    LegendEntry(pass, TemperatureLegend(pass.data, pass.options.Unit, pass.texts), colours.ColTempText, base - 14.5,
                base - 15, colours.ColTemp);
    if (pass.options.ShowDewPoint && pass.hasHumidity)
        LegendEntry(pass, DewPointLegend(pass.options.Unit, pass.texts), colours.ColDewText, base + 7.5, base + 7,
                    colours.ColDew);
}

} // namespace

void DrawFrameAndAxes(RenderPass& pass)
{
    pass.target.Cls();
    DrawTitles(pass);
    int prevHour = 0;
    TimeAxisFirstPass(pass, prevHour);
    DrawTemperatureScale(pass);
    TimeAxisSecondPass(pass, prevHour);
    DrawFrameLines(pass);
    DrawLegend(pass);
    DrawFooter(pass);
}

} // namespace chart
