/*
 * Builds a surface over raw 32-bit pixel memory or over a Format_RGB32 QImage, refusing what it
 * cannot address. It also holds the out-of-line writes and reads: squares around a point, spans
 * repeated over rows, and single-pixel probes.
 */
#include "chart/render/PixelSurface.h"

#include <QImage>

#include <algorithm>
#include <cstring>

namespace chart {

PixelSurface::PixelSurface(std::uint8_t* bits, int width, int height, std::ptrdiff_t bytesPerLine)
{
    // Any failed check leaves the surface default, so Usable() is false and every write does
    // nothing; a row must hold at least width words, e.g. width 100 needs bytesPerLine of at least
    // 400.
    if (bits == nullptr || width <= 0 || height <= 0 || bytesPerLine < static_cast<std::ptrdiff_t>(width) * 4)
        return;
    bits_ = bits;
    width_ = width;
    height_ = height;
    bytesPerLine_ = bytesPerLine;
}

PixelSurface::PixelSurface(QImage& image)
{
    // Any other format, or a null image, yields an unusable surface.
    if (image.format() != QImage::Format_RGB32 || image.isNull())
        return;
    *this = PixelSurface(image.bits(), image.width(), image.height(), image.bytesPerLine());
}

void PixelSurface::SetSquare(int x, int y, std::uint32_t rgb, int size)
{
    // For size 4: n = 3, a = 1, c = 2, so the square runs from x - 2 to x + 1, the extra column on
    // the left; the bounds are cut to the picture here, so SetPixel needs no checks of its own.
    const int n = size - 1;
    const int a = n / 2;
    const int c = n - a;
    const int x0 = std::max(0, x - c), x1 = std::min(MaxX(), x + a);
    const int y0 = std::max(0, y - c), y1 = std::min(MaxY(), y + a);
    for (int py = y0; py <= y1; ++py)
        for (int px = x0; px <= x1; ++px)
            SetPixel(px, py, rgb);
}

void PixelSurface::SetSpans(int top, int bottom, std::span<const Span> spans)
{
    // Only this null check is made: rows and span columns are written unchecked, so the caller
    // must keep them inside the picture.
    if (bits_ == nullptr)
        return;
    for (int y = top; y < bottom; ++y)
        for (const Span& span : spans)
            for (int x = span.left; x < span.right; ++x)
                SetPixel(x, y, span.rgb);
}

std::uint32_t PixelSurface::Pixel(int x, int y) const
{
    if (!Usable() || x < 0 || x > MaxX() || y < 0 || y > MaxY())
        return 0;
    std::uint32_t word;
    // memcpy reads the word without assuming the byte pointer is aligned for a uint32_t.
    std::memcpy(&word, bits_ + static_cast<std::ptrdiff_t>(y) * bytesPerLine_ + static_cast<std::ptrdiff_t>(x) * 4,
                sizeof word);
    return word;
}

} // namespace chart
