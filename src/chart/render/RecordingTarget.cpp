/*
 * Stands in for a drawing device by appending each call to ops as a RecordedOp. Text is measured
 * from its character count and the font size rather than from real fonts. When pixels are wanted,
 * a white in-memory picture of the target's size backs a PixelSurface that dense-curve code
 * reaches through Pixels(). Box and PSet go through Line and then retag the op just added, so all
 * three share one record layout. The query methods filter ops by kind, text or pen colour, keeping
 * drawing order.
 */
#include "chart/render/RecordingTarget.h"

#include <algorithm>
#include <cmath>

namespace chart {

namespace {

// Characters of UTF-8 text (code points).
std::size_t Characters(std::string_view text)
{
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so the two-byte "é"
    // counts once and ASCII text counts one per byte.
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace

RecordingTarget::RecordingTarget(double width, double height, double twipsPerPixel, bool withPixels)
    : width_(width), height_(height), twipsPerPixel_(twipsPerPixel)
{
    if (!withPixels)
        return;
    // The pixel size is the twips size rounded: 3000 x 1500 twips at 15 per pixel gives 200 x 100
    // pixels; a size that rounds to 0 leaves no pixels, and Pixels() then returns null.
    const int w = static_cast<int>(std::lround(width / twipsPerPixel));
    const int h = static_cast<int>(std::lround(height / twipsPerPixel));
    if (w <= 0 || h <= 0)
        return;
    // Pixels start white with the fourth byte set, as Format_RGB32 holds them; rows are packed
    // with no padding, so bytesPerLine is w * 4.
    pixels_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0xFFFFFFFFu);
    surface_ = PixelSurface(reinterpret_cast<std::uint8_t*>(pixels_.data()), w, h, static_cast<std::ptrdiff_t>(w) * 4);
}

void RecordingTarget::Cls()
{
    RecordedOp op;
    op.kind = RecordedOp::Kind::Cls;
    ops.push_back(op);
    // Clearing also paints the pixels white, as a picture's Cls fills its image; without pixels
    // the fill touches nothing.
    std::fill(pixels_.begin(), pixels_.end(), 0xFFFFFFFFu);
}

double RecordingTarget::TextWidth(std::string_view text)
{
    // With kCharWidth 10, a 5-character text in a 9-point font is 5 x 10 x 9 = 450 twips wide.
    return static_cast<double>(Characters(text)) * kCharWidth * font_.Size;
}

double RecordingTarget::TextHeight(std::string_view)
{
    return kLineHeight * font_.Size;
}

void RecordingTarget::Print(double x, double y, std::string_view text, Rgb colour)
{
    // Plain text is recorded as a Text op at angle 0, the same kind rotated text produces.
    PrintRotated(x, y, text, colour, 0);
}

void RecordingTarget::PrintRotated(double x, double y, std::string_view text, Rgb colour, int angle)
{
    if (text.empty())
        return;  // as on every real target
    RecordedOp op;
    op.kind = RecordedOp::Kind::Text;
    op.x1 = x;
    op.y1 = y;
    op.text = std::string(text);
    op.font = font_;
    op.colour = colour;
    op.angle = angle;
    ops.push_back(op);
}

void RecordingTarget::Line(double x1, double y1, double x2, double y2, const Pen& pen)
{
    RecordedOp op;
    op.kind = RecordedOp::Kind::Line;
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.pen = pen;
    op.colour = pen.Colour;
    ops.push_back(op);
}

void RecordingTarget::Box(double x1, double y1, double x2, double y2, const Pen& pen)
{
    // The box is one op holding its two corners, not four lines.
    Line(x1, y1, x2, y2, pen);
    ops.back().kind = RecordedOp::Kind::Box;
}

void RecordingTarget::PSet(double x, double y, const Pen& pen)
{
    Line(x, y, x, y, pen);
    ops.back().kind = RecordedOp::Kind::PSet;
}

PixelSurface* RecordingTarget::Pixels()
{
    // Every request is counted, even when the surface is unusable and null is returned.
    ++pixelRequests;
    return surface_.Usable() ? &surface_ : nullptr;
}

std::vector<RecordedOp> RecordingTarget::Texts() const
{
    std::vector<RecordedOp> out;
    for (const RecordedOp& op : ops)
        if (op.kind == RecordedOp::Kind::Text)
            out.push_back(op);
    return out;
}

std::optional<RecordedOp> RecordingTarget::FindText(std::string_view text) const
{
    for (const RecordedOp& op : ops)
        if (op.kind == RecordedOp::Kind::Text && op.text == text)
            return op;
    return std::nullopt;
}

std::vector<RecordedOp> RecordingTarget::TextsStartingWith(std::string_view prefix) const
{
    std::vector<RecordedOp> out;
    // substr stops at the text's end, so a prefix longer than the text never matches, and an empty
    // prefix matches every text.
    for (const RecordedOp& op : ops)
        if (op.kind == RecordedOp::Kind::Text && std::string_view(op.text).substr(0, prefix.size()) == prefix)
            out.push_back(op);
    return out;
}

std::vector<RecordedOp> RecordingTarget::Lines(Rgb colour) const
{
    std::vector<RecordedOp> out;
    // Only Line ops with exactly this pen colour match; boxes and points of that colour are left
    // out.
    for (const RecordedOp& op : ops)
        if (op.kind == RecordedOp::Kind::Line && op.pen.Colour == colour)
            out.push_back(op);
    return out;
}

std::vector<RecordedOp> RecordingTarget::Points() const
{
    std::vector<RecordedOp> out;
    for (const RecordedOp& op : ops)
        if (op.kind == RecordedOp::Kind::PSet)
            out.push_back(op);
    return out;
}

} // namespace chart
