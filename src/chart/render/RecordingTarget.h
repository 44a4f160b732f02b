#pragma once
// A drawing target that records every operation instead of drawing it, with
// fixed font metrics, so that tests can check what a chart draws and where
// as plain numbers. Its pixels are a memory picture of its size, for the
// dense curves.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chart/render/DrawTarget.h"
#include "chart/render/PixelSurface.h"

namespace chart {

struct RecordedOp {
    enum class Kind { Cls, Line, Box, PSet, Text };
    Kind kind = Kind::Line;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // twips; a point or a text uses x1, y1
    Pen pen;
    std::string text;
    FontSpec font;        // of a text
    Rgb colour = kBlack;  // of a text; of a line, box or point the pen's
    int angle = 0;        // of a text: 0 or the rotation
};

class RecordingTarget final : public DrawTarget {
public:
    // The fixed metrics: every character is kCharWidth x the font size
    // wide, every text kLineHeight x the font size high (twips).
    static constexpr double kCharWidth = 10;
    static constexpr double kLineHeight = 25;

    // A target of width x height twips with twipsPerPixel twips to a device
    // pixel (15 for a picture; a printer-like target has no pixels).
    RecordingTarget(double width, double height, double twipsPerPixel = 15, bool withPixels = true);
    // Its pixel surface points into its own memory.
    RecordingTarget(const RecordingTarget&) = delete;
    RecordingTarget& operator=(const RecordingTarget&) = delete;

    double ScaleWidth() const override { return width_; }
    double ScaleHeight() const override { return height_; }
    double TwipsPerPixelX() const override { return twipsPerPixel_; }
    double TwipsPerPixelY() const override { return twipsPerPixel_; }
    void Cls() override;
    void SetFont(const FontSpec& font) override { font_ = font; }
    double TextWidth(std::string_view text) override;
    double TextHeight(std::string_view text) override;
    void Print(double x, double y, std::string_view text, Rgb colour) override;
    void PrintRotated(double x, double y, std::string_view text, Rgb colour, int angle) override;
    void Line(double x1, double y1, double x2, double y2, const Pen& pen) override;
    void Box(double x1, double y1, double x2, double y2, const Pen& pen) override;
    void PSet(double x, double y, const Pen& pen) override;
    PixelSurface* Pixels() override;
    void CommitPixels() override { ++commits; }

    std::vector<RecordedOp> ops;
    int commits = 0;
    int pixelRequests = 0;

    // Queries over ops.
    std::vector<RecordedOp> Texts() const;
    std::optional<RecordedOp> FindText(std::string_view text) const;
    // Texts that start with prefix.
    std::vector<RecordedOp> TextsStartingWith(std::string_view prefix) const;
    std::vector<RecordedOp> Lines(Rgb colour) const;
    std::vector<RecordedOp> Points() const;
    // The pixel surface (after Pixels() was asked for).
    const PixelSurface& Surface() const { return surface_; }

private:
    double width_;
    double height_;
    double twipsPerPixel_;
    FontSpec font_;
    std::vector<std::uint32_t> pixels_;
    PixelSurface surface_;
};

} // namespace chart
