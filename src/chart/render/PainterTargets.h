#pragma once
// The drawing targets on Qt paint devices: a picture (QImage: the chart
// window's picture and the export image) and a printed page (an active
// QPainter on a QPrinter or any other paged device, such as a PDF writer).

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <functional>
#include <optional>

#include "chart/render/DrawTarget.h"
#include "chart/render/PixelSurface.h"

namespace chart {

// What both Qt targets share: lines, boxes, points and text through a
// QPainter, with twips mapped to device pixels by the target.
class PainterTarget : public DrawTarget {
public:
    double TwipsPerPixelX() const override { return twipsPerPixelX_; }
    double TwipsPerPixelY() const override { return twipsPerPixelY_; }

    void SetFont(const FontSpec& font) override;
    double TextWidth(std::string_view text) override;
    double TextHeight(std::string_view text) override;
    void Print(double x, double y, std::string_view text, Rgb colour) override;
    void Line(double x1, double y1, double x2, double y2, const Pen& pen) override;
    void Box(double x1, double y1, double x2, double y2, const Pen& pen) override;
    void PSet(double x, double y, const Pen& pen) override;

protected:
    PainterTarget(double twipsPerPixelX, double twipsPerPixelY);

    // The painter, active on the device.
    virtual QPainter& Painter() = 0;
    virtual const QPaintDevice* Device() const = 0;
    // The Qt font for a font spec on this device.
    virtual QFont DeviceFont(const FontSpec& font) const = 0;

    QPointF ToDevice(double x, double y) const { return {x / twipsPerPixelX_, y / twipsPerPixelY_}; }
    const FontSpec& CurrentSpec() const { return spec_; }
    const QFont& CurrentFont() const { return font_; }
    const QFontMetricsF& Metrics();
    // The device rectangle, widened so that lines running off it stay whole.
    QRectF ClipArea() const;

    // Drawn without antialiasing, pixel by pixel (a picture).
    bool pixelExact_ = false;

private:
    QPen QtPen(const Pen& pen) const;

    double twipsPerPixelX_;
    double twipsPerPixelY_;
    FontSpec spec_;
    QFont font_;
    std::optional<QFontMetricsF> metrics_;  // of font_ on the device
};

// A picture of 15 twips per pixel at 96 dpi (the screen picture and the
// export image). The image is set to 96 dpi; drawing on it paints white
// background on Cls. The painter is opened when needed and closed while the
// pixels are written directly.
class ImageTarget final : public PainterTarget {
public:
    explicit ImageTarget(QImage& image);
    ~ImageTarget() override;
    ImageTarget(const ImageTarget&) = delete;
    ImageTarget& operator=(const ImageTarget&) = delete;

    double ScaleWidth() const override;
    double ScaleHeight() const override;
    void Cls() override;
    void PrintRotated(double x, double y, std::string_view text, Rgb colour, int angle) override;
    PixelSurface* Pixels() override;
    void CommitPixels() override;

    // Finishes all drawing into the image (also done by the destructor).
    void Flush();

    // Called when the pixels drawn so far are to be shown (the chart window
    // repaints its picture).
    std::function<void()> OnPixelsShown;

private:
    QPainter& Painter() override;
    const QPaintDevice* Device() const override { return &image_; }
    QFont DeviceFont(const FontSpec& font) const override;

    QImage& image_;
    std::optional<QPainter> painter_;
    PixelSurface surface_;
};

// A printed page: painter is active on the printer (or PDF writer) and
// stays the caller's; its origin is the top-left corner of the printable
// area. Twips are mapped by the device's resolution (1440 per inch); fonts
// keep their point size; rotated text is drawn at the cell height the
// chart's layout gives screen text of that size. Cls does nothing.
class PrinterTarget final : public PainterTarget {
public:
    explicit PrinterTarget(QPainter& painter);

    double ScaleWidth() const override;
    double ScaleHeight() const override;
    void Cls() override {}
    void PrintRotated(double x, double y, std::string_view text, Rgb colour, int angle) override;

private:
    QPainter& Painter() override { return painter_; }
    const QPaintDevice* Device() const override { return painter_.device(); }
    QFont DeviceFont(const FontSpec& font) const override;

    QPainter& painter_;
};

} // namespace chart
