#pragma once
// Direct access to the pixels of a 32-bit picture, for the dense curves:
// squares and runs of pixels written straight into the picture's memory
// (ColumnCurves), instead of one graphics call per reading.
//
// Layout: rows top to bottom, each pixel one 32-bit word 0xFFRRGGBB (bytes
// B, G, R, 0xFF in memory on a little-endian machine, as QImage's
// Format_RGB32 holds it). Writing a colour sets blue, green and red and
// leaves the fourth byte as it is.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "chart/render/ChartTypes.h"

class QImage;

namespace chart {

class PixelSurface {
public:
    PixelSurface() = default;  // unusable: draws nothing
    PixelSurface(std::uint8_t* bits, int width, int height, std::ptrdiff_t bytesPerLine);
    // The pixels of image; unusable unless the image is Format_RGB32. The
    // image must outlive the surface and keep its size.
    explicit PixelSurface(QImage& image);

    bool Usable() const { return bits_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int MaxX() const { return width_ - 1; }
    int MaxY() const { return height_ - 1; }

    // Sets the pixel (x, y) (size 0 or 1) or a square of side size around
    // it: from x - c to x + a and y - c to y + a with a = (size - 1) \ 2 and
    // c = size - 1 - a, so an even square has its extra column and row on the
    // left and top. Nothing when (x, y) lies outside the picture, even if
    // part of the square would lie inside; pixels of the square outside the
    // picture are skipped. A negative size draws nothing.
    void ArrayPSet(int x, int y, Rgb colour, int size)
    {
        if (bits_ == nullptr || size < 0 || x < 0 || x >= width_ || y < 0 || y >= height_)
            return;
        const std::uint32_t rgb = WordOf(colour);
        if (size <= 1) {
            SetPixel(x, y, rgb);
            return;
        }
        SetSquare(x, y, rgb, size);
    }

    // Sets the pixels of column x from row top to row bottom (both included;
    // cut to the picture) to the colour word rgb (WordOf).
    void SetRun(int x, int top, int bottom, std::uint32_t rgb)
    {
        if (bits_ == nullptr || x < 0 || x >= width_)
            return;
        for (int y = std::max(0, top), last = std::min(bottom, height_ - 1); y <= last; ++y)
            SetPixel(x, y, rgb);
    }

    // The same along row y from column left to column right.
    void SetSpan(int y, int left, int right, std::uint32_t rgb)
    {
        if (bits_ == nullptr || y < 0 || y >= height_)
            return;
        for (int x = std::max(0, left), last = std::min(right, width_ - 1); x <= last; ++x)
            SetPixel(x, y, rgb);
    }

    // Columns left .. right - 1 of a row, in the colour word rgb.
    struct Span {
        int left, right;
        std::uint32_t rgb;
    };
    // Sets the spans in each row from top to bottom - 1. The rows and the
    // spans must lie inside the picture.
    void SetSpans(int top, int bottom, std::span<const Span> spans);

    // A colour as the blue, green and red bytes of a pixel word.
    static std::uint32_t WordOf(Rgb colour)
    {
        return static_cast<std::uint32_t>(RedOf(colour)) << 16 | static_cast<std::uint32_t>(GreenOf(colour)) << 8 |
               static_cast<std::uint32_t>(BlueOf(colour));
    }

    // The pixel word at (x, y) (tests and probes); 0 outside.
    std::uint32_t Pixel(int x, int y) const;

private:
    void SetPixel(int x, int y, std::uint32_t rgb)
    {
        std::uint8_t* at = bits_ + static_cast<std::ptrdiff_t>(y) * bytesPerLine_ + static_cast<std::ptrdiff_t>(x) * 4;
        std::uint32_t word;
        std::memcpy(&word, at, sizeof word);
        word = (word & 0xFF000000u) | rgb;
        std::memcpy(at, &word, sizeof word);
    }
    void SetSquare(int x, int y, std::uint32_t rgb, int size);

    std::uint8_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::ptrdiff_t bytesPerLine_ = 0;
};

} // namespace chart
