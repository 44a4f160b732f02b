#include "chart/render/GridStrips.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

#include "chart/render/PixelSurface.h"

namespace chart {

namespace {

// How far beyond the picture a line still counts (the painter's target cuts
// lines there).
constexpr double kClipMargin = 4096.0;
// Not a colour word: WordOf never sets the top byte.
constexpr std::uint32_t kNoColour = 0xFFFFFFFFu;

struct ColouredRect {
    GridStrips::PixelRect at;
    std::uint32_t rgb;
};

// The spans of one colour the rects covering rows first .. last - 1 leave
// in every such row, later rects over earlier ones.
std::vector<PixelSurface::Span> SpansOfBand(const std::vector<ColouredRect>& rects, int first, int last,
                                            std::vector<std::uint32_t>& row)
{
    std::fill(row.begin(), row.end(), kNoColour);
    for (const ColouredRect& r : rects)
        if (r.at.top <= first && r.at.bottom >= last)
            std::fill(row.begin() + r.at.left, row.begin() + r.at.right, r.rgb);
    std::vector<PixelSurface::Span> spans;
    const int width = static_cast<int>(row.size());
    for (int x = 0; x < width;) {
        const std::uint32_t rgb = row[x];
        int end = x + 1;
        while (end < width && row[end] == rgb)
            ++end;
        if (rgb != kNoColour)
            spans.push_back({x, end, rgb});
        x = end;
    }
    return spans;
}

} // namespace

GridStrips::PixelRect GridStrips::PixelsOf(double x, double y1, double y2, int penWidth, int surfaceWidth,
                                           int surfaceHeight)
{
    if (!std::isfinite(x) || !std::isfinite(y1) || !std::isfinite(y2) || x < -kClipMargin ||
        x > surfaceWidth + kClipMargin)
        return {};
    const double lowest = -kClipMargin, highest = surfaceHeight + kClipMargin;
    const double top = std::max(std::min(y1, y2), lowest), bottom = std::min(std::max(y1, y2), highest);
    if (top > bottom)
        return {};
    // The painter fills the strip the pen's width wide around the line with
    // its edges rounded to whole pixels.
    const double half = std::max(1, penWidth) / 2.0;
    PixelRect r{qRound(x - half), qRound(top - half), qRound(x + half), qRound(bottom + half)};
    r.left = std::clamp(r.left, 0, surfaceWidth);
    r.right = std::clamp(r.right, r.left, surfaceWidth);
    r.top = std::clamp(r.top, 0, surfaceHeight);
    r.bottom = std::clamp(r.bottom, r.top, surfaceHeight);
    if (r.top == r.bottom)
        r.right = r.left;
    return r;
}

void GridStrips::Add(double x, double y1, double y2, const Pen& pen)
{
    strips_.push_back({x, y1, y2, pen});
}

void GridStrips::Draw()
{
    if (PixelSurface* surface = target_.Pixels())
        Write(*surface);
    else
        for (const Strip& s : strips_)
            target_.Line(s.x, s.y1, s.x, s.y2, s.pen);
    strips_.clear();
}

void GridStrips::Write(PixelSurface& surface) const
{
    const double perPixelX = target_.TwipsPerPixelX(), perPixelY = target_.TwipsPerPixelY();
    std::vector<ColouredRect> rects;
    std::vector<int> edges;
    for (const Strip& s : strips_) {
        const PixelRect at = PixelsOf(s.x / perPixelX, s.y1 / perPixelY, s.y2 / perPixelY, s.pen.Width,
                                      surface.Width(), surface.Height());
        if (at.left == at.right)
            continue;
        rects.push_back({at, PixelSurface::WordOf(s.pen.Colour)});
        edges.push_back(at.top);
        edges.push_back(at.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // Between two neighbouring edges every row is covered by the same
    // strips, so their spans are worked out once for the band.
    std::vector<std::uint32_t> row(static_cast<std::size_t>(surface.Width()));
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        surface.SetSpans(edges[i], edges[i + 1], SpansOfBand(rects, edges[i], edges[i + 1], row));
    }
}

} // namespace chart
