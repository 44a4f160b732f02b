#include "chart/render/PainterTargets.h"

#include <QFontMetricsF>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>

#include "platform/paint/RotatedText.h"

namespace chart {

namespace {

// The resolution every picture of the program is drawn at.
constexpr int kPictureDotsPerMeter = 3780;  // 96 dpi
constexpr double kPrinterTwipsPerInch = 1440.0;
// How far beyond the device a line may run before it is cut (pixels): far
// enough that a cut never shows, near enough for exact integer rasterising.
constexpr double kClipMargin = 4096.0;
// Rotated text on paper: the cell height, in screen pixels per point, that
// screen text of a size fills.
constexpr double kCellPerPoint = 1.65;

QColor QtColour(Rgb colour)
{
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

QString QtText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool Finite(double a, double b, double c, double d)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// Cuts the segment p1-p2 to area (Liang-Barsky); false when nothing of it
// lies inside.
bool ClipSegment(QPointF& p1, QPointF& p2, const QRectF& area)
{
    const double dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {p1.x() - area.left(), area.right() - p1.x(), p1.y() - area.top(), area.bottom() - p1.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const QPointF start = p1;
    p1 = start + QPointF(dx * t0, dy * t0);
    p2 = start + QPointF(dx * t1, dy * t1);
    return true;
}

} // namespace

// --- PainterTarget ------------------------------------------------------------

PainterTarget::PainterTarget(double twipsPerPixelX, double twipsPerPixelY)
    : twipsPerPixelX_(twipsPerPixelX), twipsPerPixelY_(twipsPerPixelY)
{
}

void PainterTarget::SetFont(const FontSpec& font)
{
    if (metrics_ && font == spec_)
        return;
    spec_ = font;
    font_ = DeviceFont(font);
    metrics_.emplace(font_, const_cast<QPaintDevice*>(Device()));
}

const QFontMetricsF& PainterTarget::Metrics()
{
    if (!metrics_)
        SetFont(spec_);
    return *metrics_;
}

double PainterTarget::TextWidth(std::string_view text)
{
    return Metrics().horizontalAdvance(QtText(text)) * twipsPerPixelX_;
}

double PainterTarget::TextHeight(std::string_view)
{
    return (Metrics().ascent() + Metrics().descent()) * twipsPerPixelY_;
}

void PainterTarget::Print(double x, double y, std::string_view text, Rgb colour)
{
    if (text.empty() || !std::isfinite(x) || !std::isfinite(y) || !ClipArea().contains(ToDevice(x, y)))
        return;
    const double ascent = Metrics().ascent();
    QPainter& painter = Painter();
    painter.setFont(font_);
    painter.setPen(QtColour(colour));
    painter.drawText(ToDevice(x, y) + QPointF(0, ascent), QtText(text));
}

QPen PainterTarget::QtPen(const Pen& pen) const
{
    QPen qpen(QtColour(pen.Colour));
    const bool thin = pen.Width <= 1;
    qpen.setWidth(thin ? 1 : pen.Width);
    qpen.setCosmetic(true);
    // Only the thinnest pen can be dotted; a wide one draws solid.
    qpen.setStyle(thin && pen.Style == LineStyle::Dot ? Qt::DotLine : Qt::SolidLine);
    qpen.setCapStyle(thin ? Qt::FlatCap : Qt::RoundCap);
    qpen.setJoinStyle(Qt::RoundJoin);
    return qpen;
}

QRectF PainterTarget::ClipArea() const
{
    const QPaintDevice* device = Device();
    return QRectF(-kClipMargin, -kClipMargin, device->width() + 2 * kClipMargin, device->height() + 2 * kClipMargin);
}

void PainterTarget::Line(double x1, double y1, double x2, double y2, const Pen& pen)
{
    if (!Finite(x1, y1, x2, y2))
        return;
    QPointF p1 = ToDevice(x1, y1), p2 = ToDevice(x2, y2);
    if (!ClipSegment(p1, p2, ClipArea()))
        return;
    QPainter& painter = Painter();
    // On a picture a solid line along an axis (the grid, the frame) is a
    // filled strip: the pixels of the stroked line, at a fraction of the cost.
    const bool alongAnAxis = p1.x() == p2.x() || p1.y() == p2.y();
    if (pixelExact_ && alongAnAxis && pen.Style == LineStyle::Solid) {
        const double half = std::max(1, pen.Width) / 2.0;
        const QRectF strip = QRectF(p1, p2).normalized().adjusted(-half, -half, half, half);
        painter.fillRect(strip, QtColour(pen.Colour));
        return;
    }
    painter.setPen(QtPen(pen));
    painter.drawLine(p1, p2);
}

void PainterTarget::Box(double x1, double y1, double x2, double y2, const Pen& pen)
{
    Line(x1, y1, x2, y1, pen);
    Line(x2, y1, x2, y2, pen);
    Line(x2, y2, x1, y2, pen);
    Line(x1, y2, x1, y1, pen);
}

void PainterTarget::PSet(double x, double y, const Pen& pen)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    const QPointF p = ToDevice(x, y);
    if (!ClipArea().contains(p))
        return;
    QPainter& painter = Painter();
    Pen dot = pen;
    dot.Style = LineStyle::Solid;
    painter.setPen(QtPen(dot));
    painter.drawPoint(p);
}

// --- ImageTarget ----------------------------------------------------------------

ImageTarget::ImageTarget(QImage& image) : PainterTarget(kTwipsPerPixel, kTwipsPerPixel), image_(image)
{
    pixelExact_ = true;
    image_.setDotsPerMeterX(kPictureDotsPerMeter);
    image_.setDotsPerMeterY(kPictureDotsPerMeter);
}

ImageTarget::~ImageTarget()
{
    Flush();
}

double ImageTarget::ScaleWidth() const
{
    return static_cast<double>(image_.width()) * TwipsPerPixelX();
}

double ImageTarget::ScaleHeight() const
{
    return static_cast<double>(image_.height()) * TwipsPerPixelY();
}

QPainter& ImageTarget::Painter()
{
    if (!painter_) {
        painter_.emplace(&image_);
        // Pictures are drawn pixel-exact, as the chart's layout assumes.
        painter_->setRenderHint(QPainter::Antialiasing, false);
    }
    return *painter_;
}

void ImageTarget::Flush()
{
    painter_.reset();
}

QFont ImageTarget::DeviceFont(const FontSpec& spec) const
{
    QFont font(QString::fromStdString(spec.Face));
    // The pixel height a screen of 96 dpi gives a point size (rounded as
    // the desktop rounds it).
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.Size * 96.0 / 72.0))));
    font.setBold(spec.Bold);
    return font;
}

void ImageTarget::Cls()
{
    Flush();
    image_.fill(Qt::white);
}

void ImageTarget::PrintRotated(double x, double y, std::string_view text, Rgb colour, int angle)
{
    if (text.empty() || !std::isfinite(x) || !std::isfinite(y) || !ClipArea().contains(ToDevice(x, y)))
        return;
    QPainter& painter = Painter();
    painter.setPen(QtColour(colour));
    QFont surfaceFont(QString::fromStdString(CurrentSpec().Face));
    surfaceFont.setPointSizeF(CurrentSpec().Size);
    surfaceFont.setBold(CurrentSpec().Bold);
    mPrintRText::PrintRText(painter, ToDevice(x, y), QtText(text), surfaceFont, angle);
}

PixelSurface* ImageTarget::Pixels()
{
    Flush();
    surface_ = PixelSurface(image_);
    return surface_.Usable() ? &surface_ : nullptr;
}

void ImageTarget::CommitPixels()
{
    if (OnPixelsShown)
        OnPixelsShown();
}

// --- PrinterTarget --------------------------------------------------------------

PrinterTarget::PrinterTarget(QPainter& painter)
    : PainterTarget(kPrinterTwipsPerInch / std::max(1, painter.device()->logicalDpiX()),
                    kPrinterTwipsPerInch / std::max(1, painter.device()->logicalDpiY())),
      painter_(painter)
{
    painter_.setRenderHint(QPainter::Antialiasing, true);
    // A printer's paint engine outlives the job and may still hold the pen
    // of the last one (a PDF printer does), while a new painter passes only
    // changes on: black text would then print in the previous job's last
    // colour. A pen that differs from every one the chart uses makes the
    // first real one a change.
    painter_.setPen(Qt::NoPen);
}

double PrinterTarget::ScaleWidth() const
{
    return static_cast<double>(painter_.device()->width()) * TwipsPerPixelX();
}

double PrinterTarget::ScaleHeight() const
{
    return static_cast<double>(painter_.device()->height()) * TwipsPerPixelY();
}

QFont PrinterTarget::DeviceFont(const FontSpec& spec) const
{
    QFont font(QString::fromStdString(spec.Face));
    font.setPointSizeF(spec.Size);
    font.setBold(spec.Bold);
    return font;
}

void PrinterTarget::PrintRotated(double x, double y, std::string_view text, Rgb colour, int angle)
{
    if (text.empty() || !std::isfinite(x) || !std::isfinite(y))
        return;
    const QPointF at = ToDevice(x, y);
    if (!ClipArea().contains(at))
        return;
    // The cell height screen text of this size has, in printer dots.
    const int height =
        static_cast<int>(std::nearbyint(CurrentSpec().Size * kCellPerPoint * kTwipsPerPixel / TwipsPerPixelX()));
    painter_.setPen(QtColour(colour));
    mRText::RText(painter_, static_cast<int>(std::lround(at.x())), static_cast<int>(std::lround(at.y())),
                  QString::fromStdString(CurrentSpec().Face), height, CurrentSpec().Bold ? 1 : 0, 0, angle,
                  QtText(text));
}

} // namespace chart
