#include "chart/render/ColumnCurves.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace chart {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// floor(v) for a v a picture's size away from 0 at most (Tame), without the
// library call std::floor costs on a plain x86-64 build.
int FloorOf(double v)
{
    const int i = static_cast<int>(v);
    return i - (v < i ? 1 : 0);
}

// The rows (or columns) whose pixel centres c satisfy from < c <= to, the
// rule the painter fills by.
int FirstCentreAfter(double from)
{
    return FloorOf(from - 0.5) + 1;
}
int LastCentreUpTo(double to)
{
    return FloorOf(to - 0.5);
}

// Where the vertical line x = X meets the stroke of radius r around the
// segment p0-p1: the disks at both ends and the two long edges.
struct Capsule {
    double x0, y0, x1, y1, r;
    double nx, ny;    // the unit normal times r
    double perWidth;  // 1 / (x1 - x0)

    Capsule(double ax, double ay, double bx, double by, double radius)
        : x0(ax), y0(ay), x1(bx), y1(by), r(radius), perWidth(1 / (x1 - x0))
    {
        const double length = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
        nx = -(y1 - y0) / length * r;
        ny = (x1 - x0) / length * r;
    }

    // false when the line misses the stroke.
    bool CrossSection(double X, double& top, double& bottom) const
    {
        top = kInf;
        bottom = -kInf;
        Disk(X, x0, y0, top, bottom);
        Disk(X, x1, y1, top, bottom);
        Edge(X, nx, ny, top, bottom);
        Edge(X, -nx, -ny, top, bottom);
        return top <= bottom;
    }

private:
    void Disk(double X, double cx, double cy, double& top, double& bottom) const
    {
        const double d = X - cx;
        if (std::abs(d) > r)
            return;
        const double h = std::sqrt(r * r - d * d);
        top = std::min(top, cy - h);
        bottom = std::max(bottom, cy + h);
    }
    void Edge(double X, double ox, double oy, double& top, double& bottom) const
    {
        const double t = (X - (x0 + ox)) * perWidth;
        if (!(t >= 0 && t <= 1))
            return;
        const double y = y0 + oy + t * (y1 - y0);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

// Keeps a coordinate where integer conversions of it stay safe; far off the
// picture all values draw the same.
double Tame(double v, int size)
{
    return std::clamp(v, -4.0, static_cast<double>(size) + 4.0);
}

} // namespace

ColumnCurves::ColumnCurves(const std::array<Rgb, kMaxSeries>& colours, int penWidth)
    : radius_(std::max(1, penWidth) / 2.0)
{
    for (std::size_t s = 0; s < colours.size(); ++s)
        rgb_[s] = PixelSurface::WordOf(colours[s]);
    // The square of a point, as ArrayPSet sets it: the extra row and column
    // of an even size lie on the left and top.
    const int n = std::max(0, penWidth - 1);
    squareAfter_ = n / 2;
    squareBefore_ = n - squareAfter_;
}

void ColumnCurves::Attach(PixelSurface* surface)
{
    surface_ = surface != nullptr && surface->Usable() ? surface : nullptr;
    const int width = surface_ != nullptr ? surface_->Width() : 0;
    const int height = surface_ != nullptr ? surface_->Height() : 0;
    pointColumn_ = -1;
    // After a Flush the buffers are clean: a surface of the same size (the
    // same picture, at each progress point) keeps them.
    const bool clean = runsFrom_ > runsTo_ &&
                       std::all_of(owned_.begin(), owned_.end(), [](const Rows& r) { return r.top > r.bottom; });
    if (clean && width == width_ && height == height_ && owner_.size() == static_cast<std::size_t>(height))
        return;
    width_ = width;
    height_ = height;
    owner_.assign(static_cast<std::size_t>(height_), Owner::None);
    owned_ = {};
    for (auto& runs : runs_)
        runs.assign(static_cast<std::size_t>(width_), Run{kInf, -kInf});
    runsFrom_ = width_;
    runsTo_ = -1;
}

void ColumnCurves::StartPointColumn(int x)
{
    WritePointColumn();
    pointColumn_ = x;
}

void ColumnCurves::WritePointColumn()
{
    // The rows the series covered, each row once (the series' rows may
    // overlap), top down.
    std::array<Rows, kMaxSeries> rows = owned_;
    owned_ = {};
    std::sort(rows.begin(), rows.end(), [](const Rows& a, const Rows& b) { return a.top < b.top; });
    const int left = pointColumn_ - squareBefore_, right = pointColumn_ + squareAfter_;
    int next = 0;
    for (const Rows& r : rows) {
        for (int row = std::max(next, r.top); row <= r.bottom; ++row) {
            Owner& owner = owner_[static_cast<std::size_t>(row)];
            if (owner == Owner::None)
                continue;
            surface_->SetSpan(row, left, right, rgb_[static_cast<std::size_t>(owner) - 1]);
            owner = Owner::None;
        }
        next = std::max(next, r.bottom + 1);
    }
}

bool ColumnCurves::Segment(int series, double x0, double y0, double x1, double y1)
{
    if (!(x1 - x0 < kWidest) || !std::isfinite(y1 - y0))
        return false;
    if (surface_ == nullptr)
        return true;
    // Far off the picture every value draws the same, and the arithmetic
    // below stays far from overflowing.
    constexpr double kFar = 1e6;
    y0 = std::clamp(y0, -kFar, kFar);
    y1 = std::clamp(y1, -kFar, kFar);
    const double dx = x1 - x0, dy = y1 - y0;
    const double r = radius_;
    const int first = std::max(0, FirstCentreAfter(Tame(x0 - r, width_)));
    const int last = std::min(width_ - 1, LastCentreUpTo(Tame(x1 + r, width_)));
    const double top = std::min(y0, y1), bottom = std::max(y0, y1);
    const std::vector<Run>& runs = runs_[static_cast<std::size_t>(series)];
    // Nothing the column does not have already (the usual case within a
    // dense curve's band).
    auto adds = [&](int x) {
        const Run& run = runs[static_cast<std::size_t>(x)];
        return !(top - r >= run.top && bottom + r <= run.bottom);
    };
    // The painter fills a segment along an axis as a strip with square ends.
    // A segment of a pixel or two is close to its ends everywhere: its stroke
    // in a column is its height, widened by the round ends' height at that
    // distance. A taller one (a jump) needs its slant.
    const bool strip = dx == 0 || dy == 0;
    if (strip || dx * dx + dy * dy <= 4) {
        for (int x = first; x <= last; ++x) {
            const double X = x + 0.5;
            const double d = X < x0 ? x0 - X : (X > x1 ? X - x1 : 0);
            if (d > r || !adds(x))
                continue;
            const double h = strip ? r : std::sqrt(r * r - d * d);
            AddRun(series, x, top - h, bottom + h);
        }
        return true;
    }
    const Capsule stroke(x0, y0, x1, y1, r);
    for (int x = first; x <= last; ++x) {
        double from = 0, to = 0;
        if (adds(x) && stroke.CrossSection(x + 0.5, from, to))
            AddRun(series, x, from, to);
    }
    return true;
}

void ColumnCurves::AddRun(int series, int column, double top, double bottom)
{
    top = Tame(top, height_);
    bottom = Tame(bottom, height_);
    Run& run = runs_[static_cast<std::size_t>(series)][static_cast<std::size_t>(column)];
    if (run.top > run.bottom) {
        run = {top, bottom};
        runsFrom_ = std::min(runsFrom_, column);
        runsTo_ = std::max(runsTo_, column);
        return;
    }
    // Pieces of one curve always meet; a run apart from the one gathered
    // belongs to a piece after a break, which must not be bridged.
    if (top > run.bottom || bottom < run.top) {
        WriteRun(series, column, run);
        run = {top, bottom};
        return;
    }
    run.top = std::min(run.top, top);
    run.bottom = std::max(run.bottom, bottom);
}

void ColumnCurves::WriteRun(int series, int column, Run run)
{
    surface_->SetRun(column, FirstCentreAfter(run.top), LastCentreUpTo(run.bottom),
                     rgb_[static_cast<std::size_t>(series)]);
}

void ColumnCurves::Flush()
{
    if (surface_ == nullptr)
        return;
    WritePointColumn();
    for (int x = runsFrom_; x <= runsTo_; ++x) {
        for (std::size_t s = 0; s < runs_.size(); ++s) {
            Run& run = runs_[s][static_cast<std::size_t>(x)];
            if (run.top > run.bottom)
                continue;
            WriteRun(static_cast<int>(s), x, run);
            run = {kInf, -kInf};
        }
    }
    runsFrom_ = width_;
    runsTo_ = -1;
}

} // namespace chart
