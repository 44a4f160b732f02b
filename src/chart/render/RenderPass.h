#pragma once
// Inside the renderer: the state one drawing works with, shared by the
// frame, the time axis and the curves. Not for use outside src/chart.

#include <functional>
#include <string>

#include "chart/render/ChartRenderer.h"
#include "chart/render/ChartScale.h"
#include "chart/render/DrawTarget.h"

namespace chart {

// Pixels from the top (below the title offset) to the summary line under
// the titles.
inline constexpr double kSummaryLineTop = 60;

struct RenderPass {
    RenderPass(DrawTarget& target, const ChartInputs& in);

    DrawTarget& target;
    const data::ChartData& data;
    // A copy: the drawing keeps the inputs it started with, whatever the
    // window changes before the picture is shown.
    const ChartInputs in;
    const ChartView& view;
    const ChartOptions& options;
    const ChartPalette& palette;
    const ChartTexts& texts;
    const DrawSetup& setup;
    AxisLimits limits;  // the limits in force (the unit's defaults when none are)
    ChartScale scale;
    std::string unitText;
    bool hasHumidity;

    // Pixels to twips.
    double PxX(double px) const { return px * setup.PixelTwipsX; }
    double PxY(double px) const { return px * setup.PixelTwipsY; }
    float XC(double x) const { return scale.XC(x); }
    float YC(double v) const { return scale.YC(v); }
    Pen LinePen(Rgb colour, int width) const { return Pen{colour, width, LineStyle::Solid}; }
    void Font(const char* face, double size, bool bold = false) { target.SetFont(FontSpec{face, size, bold}); }
    // Text centred on the whole target at height y.
    void PrintCentred(double y, const std::string& text, Rgb colour);
};

// The frame and axes (everything but the readings).
void DrawFrameAndAxes(RenderPass& pass);

// The curves, the summary line, the averages and the extremes.
DrawResult DrawCurves(RenderPass& pass, ReadOutTables* readOut, CurveSummary& summary,
                      const std::function<void()>& beep);

} // namespace chart
