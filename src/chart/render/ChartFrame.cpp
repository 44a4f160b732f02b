// The frame and axes of a chart: everything that is not a reading.

#include <algorithm>
#include <cmath>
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

// Where the legend's entries have their middles, in pixels above the
// bottom edge (base: the temperature entry's reference height).
constexpr double kHumidityLegend = -3, kTemperatureLegend = -14.5, kDewPointLegend = 7.5;

double LegendBase(const RenderPass& pass)
{
    return 32 + FooterLift(pass.setup);
}

// The top of the legend's highest text (twips).
double LegendTop(RenderPass& pass)
{
    double middle = kTemperatureLegend;
    if (pass.options.ShowDewPoint && pass.hasHumidity)
        middle = kDewPointLegend;
    else if (pass.options.ShowHumidity && pass.hasHumidity)
        middle = kHumidityLegend;
    pass.Font("Tahoma", 7);
    return pass.target.ScaleHeight() - pass.PxY(LegendBase(pass) + middle) - pass.target.TextHeight("0") / 2;
}

// The axis caption reads upwards left of the scale, centred on the plot,
// between the summary line under the titles and the legend. Where the plot
// is too low for it, it moves up or down to stay whole and, failing that,
// gets smaller; below the smallest readable size it is left out rather
// than cut.
void DrawAxisCaption(RenderPass& pass)
{
    constexpr double kLargest = 12, kSmallest = 7;
    DrawTarget& t = pass.target;
    pass.Font("Tahoma", 8);
    const double room = pass.PxY(2);
    const double top = pass.PxY(pass.setup.TitleOffset + kSummaryLineTop) + t.TextHeight("0") + room;
    const double bottom = LegendTop(pass) - room;
    const std::string caption = AxisCaption(pass.hasHumidity, pass.options.Unit, pass.texts);
    const PlotRect& plot = pass.setup.Plot;
    for (double size = kLargest; size >= kSmallest; --size) {
        pass.Font("Tahoma", size, true);
        const double length = t.TextWidth(caption);
        if (length > bottom - top)
            continue;
        const double centred = plot.Top / 2 + plot.Bottom / 2 + length / 2 - pass.PxY(20);
        t.PrintRotated(pass.PxX(10), std::clamp(centred, top + length, bottom), caption, kBlack, 90);
        return;
    }
}

void DrawTitles(RenderPass& pass)
{
    DrawTarget& t = pass.target;
    const double titleOffset = pass.setup.TitleOffset;

    pass.Font("Verdana", 15, true);
    pass.PrintCentred(pass.PxY(titleOffset + 10), ChartTitle(pass.data, pass.texts), kBlack);

    pass.Font("Arial", 12, true);
    pass.PrintCentred(pass.PxY(titleOffset + 37), RangeLine(pass.data, pass.view, pass.texts), kBlack);

    DrawAxisCaption(pass);

    pass.Font("Tahoma", 10, true);
    pass.PrintCentred(t.ScaleHeight() - pass.PxY(30 + FooterLift(pass.setup)), SerialLine(pass.data, pass.texts),
                      kBlack);
}

// Degrees between two numbers of the scale: the label step where the
// numbers keep apart, else the next wider step that is a multiple of it;
// 0 (no numbers) when not even the widest keeps them apart.
int NumberStep(RenderPass& pass, int labelStep)
{
    pass.Font("Tahoma", 7);
    const double cell = pass.target.TextHeight("0");
    const double degree = std::abs(pass.YC(0) - pass.YC(1));
    for (const int step : {5, 10, 20, 25, 50, 100, 200, 500})
        if (step % labelStep == 0 && step * degree >= cell)
            return step;
    return 0;
}

// The temperature scale: a number every 5 degrees (10 in °F), fewer where
// they would touch, ticks and horizontal grid lines at every degree, thick
// lines every 10.
void DrawTemperatureScale(RenderPass& pass)
{
    DrawTarget& t = pass.target;
    const ChartPalette& colours = pass.palette;
    const int lineWidth = pass.setup.LineWidth;
    const int labelStep = pass.options.Unit == TempUnit::Fahrenheit ? 10 : 5;
    const int numberStep = NumberStep(pass, labelStep);
    const double left = pass.XC(0), right = pass.XC(pass.scale.ViewUnits());
    pass.Font("Tahoma", 7);
    for (int v = pass.limits.YMin; v <= pass.limits.YMax; ++v) {
        const double y = pass.YC(v);
        if (v % labelStep == 0) {
            t.Line(left - pass.PxX(4), y, right, y, pass.LinePen(colours.ColGridMajor, lineWidth));
            if (numberStep > 0 && v % numberStep == 0) {
                const std::string number = vb::NumberText(v);
                t.Print(left - pass.PxX(10) - t.TextWidth(number), y - t.TextHeight(number) / 2, number,
                        colours.ColScale);
            }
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
    const double base = LegendBase(pass);
    pass.Font("Tahoma", 7);
    if (pass.options.ShowHumidity && pass.hasHumidity)
        LegendEntry(pass, HumidityLegend(pass.data, pass.texts), colours.ColHumiText, base + kHumidityLegend,
                    base + kHumidityLegend - 1, colours.ColHumi);
    LegendEntry(pass, TemperatureLegend(pass.data, pass.options.Unit, pass.texts), colours.ColTempText,
                base + kTemperatureLegend, base + kTemperatureLegend - 0.5, colours.ColTemp);
    if (pass.options.ShowDewPoint && pass.hasHumidity)
        LegendEntry(pass, DewPointLegend(pass.options.Unit, pass.texts), colours.ColDewText, base + kDewPointLegend,
                    base + kDewPointLegend - 0.5, colours.ColDew);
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
