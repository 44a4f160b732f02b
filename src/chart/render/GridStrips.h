#pragma once
// The vertical lines of the time axis' grid, gathered and drawn together. A
// long view has thousands of them, each the height of the plot; drawn one by
// one into a picture, every pixel of such a strip is a memory line of its
// own. On a target with pixels the strips are written instead row by row,
// each row of the plot once from left to right, with exactly the pixels the
// painter fills for them. Other targets (paper) get the lines one by one.

#include <cstdint>
#include <vector>

#include "chart/render/DrawTarget.h"

namespace chart {

class GridStrips {
public:
    explicit GridStrips(DrawTarget& target) : target_(target) {}

    // The line from (x, y1) to (x, y2) in twips with a solid pen, as
    // DrawTarget::Line draws it.
    void Add(double x, double y1, double y2, const Pen& pen);
    // Draws the lines added so far, a later one over an earlier one, and
    // forgets them.
    void Draw();

    // The pixels a picture's painter fills for a solid line from (x, y1) to
    // (x, y2), in pixels: columns left .. right - 1, rows top .. bottom - 1,
    // not yet cut to the picture. Empty (right == left) for a line that
    // draws nothing.
    struct PixelRect {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    static PixelRect PixelsOf(double x, double y1, double y2, int penWidth, int surfaceWidth, int surfaceHeight);

private:
    struct Strip {
        double x, y1, y2;
        Pen pen;
    };
    void Write(PixelSurface& surface) const;

    DrawTarget& target_;
    std::vector<Strip> strips_;
};

} // namespace chart
