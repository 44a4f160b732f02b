#pragma once
// A drawing target: the surface a chart is drawn on (the screen picture, the
// export image, the printed page, or a recorder in tests). Everything is in
// the target's units, twips, with the picture semantics the chart's layout
// was made for:
// - text is placed by the top-left corner of its cell (the box from the
//   font's ascent to its descent), not by its baseline;
// - pen widths are in device pixels (a width of 2 is two pixels on the
//   screen and two printer dots on paper), 0 and 1 both mean the thinnest
//   line; a dotted pen wider than one pixel draws solid;
// - fonts are given by face, size in points and weight.

#include <cstdint>
#include <string>
#include <string_view>

#include "chart/render/ChartTypes.h"

namespace chart {

class PixelSurface;

struct FontSpec {
    std::string Face = "Tahoma";
    double Size = 8;  // points
    bool Bold = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

enum class LineStyle { Solid, Dot };

struct Pen {
    Rgb Colour = kBlack;
    int Width = 1;  // device pixels
    LineStyle Style = LineStyle::Solid;
};

class DrawTarget {
public:
    virtual ~DrawTarget() = default;

    // Size of the drawing area (ScaleWidth, ScaleHeight), twips.
    virtual double ScaleWidth() const = 0;
    virtual double ScaleHeight() const = 0;
    // Twips per device pixel (15 on a picture, 1440 / dpi on a printer).
    virtual double TwipsPerPixelX() const = 0;
    virtual double TwipsPerPixelY() const = 0;

    // Clears the area to the background (white); a printed page ignores it.
    virtual void Cls() = 0;

    // Current font for Print, PrintRotated, TextWidth and TextHeight.
    virtual void SetFont(const FontSpec& font) = 0;
    virtual double TextWidth(std::string_view text) = 0;
    virtual double TextHeight(std::string_view text) = 0;
    // Writes text with the top-left corner of its cell at (x, y).
    virtual void Print(double x, double y, std::string_view text, Rgb colour) = 0;
    // Writes text turned counter-clockwise by angle degrees about (x, y),
    // the top-left corner of its cell: at 90 degrees it reads upwards from
    // y, the cell lying to the right of x. The size follows the current
    // font on every target.
    virtual void PrintRotated(double x, double y, std::string_view text, Rgb colour, int angle) = 0;

    virtual void Line(double x1, double y1, double x2, double y2, const Pen& pen) = 0;
    // The outline of the box with corners (x1, y1) and (x2, y2).
    virtual void Box(double x1, double y1, double x2, double y2, const Pen& pen) = 0;
    // A point of the pen's width (a dot of that diameter).
    virtual void PSet(double x, double y, const Pen& pen) = 0;

    // The target's pixels for writing straight into them, or nullptr when
    // it has none to offer (a printer, or a picture that is not 32 bits per
    // pixel). One chart pixel is one surface pixel.
    virtual PixelSurface* Pixels() { return nullptr; }
    // The pixels written so far are to be shown (the screen repaints).
    virtual void CommitPixels() {}
};

} // namespace chart
