#pragma once
// The chart renderer: draws a chart's frame and axes (DrawDiag) and its
// curves, averages and labels (ReDraw) onto any drawing target, so the
// screen picture, the export image and the printed page are one drawing.
// It holds no widget; the chart window owns one renderer and feeds it the
// chart's data, view, options, texts and the target's geometry.
//
// A drawing is one call that runs to its end; it never lets other events
// run, so nothing can start another drawing in the middle of it.

#include <cstddef>
#include <functional>
#include <optional>

#include "chart/render/ChartTypes.h"
#include "chart/render/DrawTarget.h"
#include "chart/render/ReadOut.h"

namespace data {
struct ChartData;
}

namespace chart {

// Everything one drawing reads. data must stay unchanged while it runs.
struct ChartInputs {
    const data::ChartData* Data = nullptr;
    ChartView View;
    ChartOptions Options;
    ChartPalette Palette;
    ChartTexts Texts;
    DrawSetup Setup;
};

enum class DrawResult {
    Drawn,    // done
    Empty,    // the frame is drawn, but the view holds no reading (a beep)
    Skipped,  // nothing drawn: the view or the axis is empty
};

// One value with the slot offset of the view where it was found.
struct Extreme {
    float Value = 0;
    std::int64_t Offset = 0;
};

// What the curve drawing found in the view.
struct CurveSummary {
    std::size_t DrawnCount = 0;  // readings drawn
    std::size_t HumiCount = 0;   // of them with humidity
    std::size_t DewCount = 0;    // of them with a dew point
    double TempSum = 0, HumiSum = 0, DewSum = 0;
    Extreme TempMin, TempMax, HumiMin, HumiMax, DewMin, DewMax;
    bool PixelPath = false;  // the points went straight into the pixels
};

class ChartRenderer {
public:
    struct Hooks {
        // A view without readings, or a picture that cannot take points.
        std::function<void()> Beep;
    };
    Hooks hooks;

    // Frame and axes: clears the target, titles, caption, serial line, time
    // axis, temperature scale and grid, frame, legend and, on paper, the
    // footer.
    DrawResult DrawDiag(DrawTarget& target, const ChartInputs& in);
    // Curves, summary line, averages, min/max labels. readOut (the screen
    // drawing's; null for an export or a print) is filled with the reading
    // of every pixel column.
    DrawResult ReDraw(DrawTarget& target, const ChartInputs& in, ReadOutTables* readOut = nullptr);
    // Both, as one drawing (what the screen, the export and the print do).
    DrawResult Draw(DrawTarget& target, const ChartInputs& in, ReadOutTables* readOut = nullptr);

    // What the last ReDraw found (averages, extremes, counts).
    const CurveSummary& LastSummary() const { return summary_; }

private:
    DrawResult FrameOf(DrawTarget& target, const ChartInputs& in);
    DrawResult CurvesOf(DrawTarget& target, const ChartInputs& in, ReadOutTables* readOut);

    CurveSummary summary_;
};

} // namespace chart
