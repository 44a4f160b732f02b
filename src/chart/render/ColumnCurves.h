#pragma once
// The curves of a picture, written into its pixels a pixel column at a time.
// A dense view puts hundreds of readings on one pixel column; stroking each
// reading's segment (or writing each reading's square) costs far more than
// the few pixels it changes. Here the readings only gather what falls on a
// column, and each column is written once, as runs of pixels.
//
// Points: a reading's point is a square of pen-width pixels (as
// PixelSurface::ArrayPSet draws it); within a column the last reading to
// cover a pixel gives its colour, as if the squares were set one by one.
//
// Lines: a segment of a dense curve (narrower than a pixel) covers the
// pixels whose centres lie within half the pen width of it (a round-capped
// stroke; a segment along an axis is a strip with square ends), as the
// picture's painter strokes it without antialiasing. Per column and series
// the covered rows of a connected curve form one run; the series are
// written in their drawing order, so the last series lies on top. A wider
// segment is left to the painter: a view has few of them (a sparse curve, a
// gap in the readings), and along them the painter's own rounding decides
// the edge pixels.
//
// Coordinates are pixels of the surface. Nothing is written outside it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "chart/render/ChartTypes.h"
#include "chart/render/PixelSurface.h"

namespace chart {

class ColumnCurves {
public:
    static constexpr int kMaxSeries = 3;

    // colours: of series 0, 1, 2 in drawing order (the last on top).
    ColumnCurves(const std::array<Rgb, kMaxSeries>& colours, int penWidth);

    // The surface written to; nullptr writes nothing. Gathered pixels are to
    // be written (Flush) before the surface is changed.
    void Attach(PixelSurface* surface);

    // Points: the square of the reading's point of series at (x, y); nothing
    // when (x, y) lies outside the surface. Readings come in time order, so x
    // never decreases.
    void Point(int series, int x, int y)
    {
        if (x != pointColumn_)
            StartPointColumn(x);
        if (x < 0 || x >= width_ || y < 0 || y >= height_)
            return;
        const int top = std::max(0, y - squareBefore_), bottom = std::min(height_ - 1, y + squareAfter_);
        for (int row = top; row <= bottom; ++row)
            owner_[static_cast<std::size_t>(row)] = static_cast<Owner>(series + 1);
        Rows& rows = owned_[static_cast<std::size_t>(series)];
        rows.top = std::min(rows.top, top);
        rows.bottom = std::max(rows.bottom, bottom);
    }

    // Lines: the segment of series from (x0, y0) to (x1, y1), x0 <= x1.
    // false, and nothing gathered, when it is kWidest pixels wide or more:
    // the painter is to stroke it.
    static constexpr double kWidest = 1.0;
    bool Segment(int series, double x0, double y0, double x1, double y1);

    // Writes everything gathered so far into the surface.
    void Flush();

private:
    struct Run {
        double top, bottom;  // the rows whose centres lie within, top < centre <= bottom
    };

    void StartPointColumn(int x);
    void WritePointColumn();
    void AddRun(int series, int column, double top, double bottom);
    void WriteRun(int series, int column, Run run);

    std::array<std::uint32_t, kMaxSeries> rgb_{};
    double radius_;         // half the pen width
    int squareBefore_ = 0;  // the square of a point: rows/columns before
    int squareAfter_ = 0;   // ... and after its own
    PixelSurface* surface_ = nullptr;
    int width_ = 0, height_ = 0;

    // Points: the column being gathered, per row the series (+1) that
    // covered it last, and per series the rows it covered. (Not a character
    // type: writing one leaves the compiler free to keep everything else in
    // registers.)
    int pointColumn_ = -1;
    enum class Owner : std::uint16_t { None = 0 };
    std::vector<Owner> owner_;
    struct Rows {
        int top = std::numeric_limits<int>::max();
        int bottom = std::numeric_limits<int>::min();
    };
    std::array<Rows, kMaxSeries> owned_{};

    // Lines: per series and column the run gathered so far (top > bottom:
    // none), and the columns touched.
    std::array<std::vector<Run>, kMaxSeries> runs_;
    int runsFrom_ = 0, runsTo_ = -1;
};

} // namespace chart
