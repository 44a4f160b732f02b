#include "platform/paint/RotatedText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Twips per pixel of the screen the font sizes were laid out for.
constexpr double kScreenTwipsPerPixel = 15.0;
constexpr double kTwipsPerPoint = 20.0;
// Size at which a face's cell-to-em ratio is measured (big enough that
// hinting does not distort it).
constexpr int kMeasureEm = 1000;

QFont FaceFont(const QString& family, int requestedWeight, bool italic)
{
    QFont font(family);
    font.setWeight(static_cast<QFont::Weight>(QtWeightOf(requestedWeight)));
    font.setItalic(italic);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

// The em height that gives font a text cell (ascent + descent) of
// cellHeight on the painter's device.
double EmForCell(const QPainter& painter, QFont font, double cellHeight)
{
    font.setPixelSize(kMeasureEm);
    const QFontMetricsF metrics(font, painter.device());
    const double cell = metrics.ascent() + metrics.descent();
    return cell > 0 ? cellHeight * kMeasureEm / cell : cellHeight;
}

void SetEm(QFont& font, double em)
{
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(em))));
}

} // namespace

void DrawRotatedText(QPainter& painter, QPointF position, const QString& text, const QFont& font,
                     double angleDegrees)
{
    if (text.isEmpty() || !painter.isActive())
        return;
    painter.save();
    painter.setFont(font);
    const QFontMetricsF metrics(painter.font(), painter.device());
    painter.translate(position);
    // Qt turns clockwise on the screen (y grows downwards), the angle is
    // counter-clockwise.
    painter.rotate(-angleDegrees);
    painter.drawText(QPointF(0, metrics.ascent()), text);
    painter.restore();
}

int QtWeightOf(int requestedWeight)
{
    return requestedWeight < 550 ? QFont::Normal : QFont::Bold;
}

} // namespace platform

namespace mPrintRText {

void PrintRText(QPainter& painter, QPointF currentPosition, const QString& text, const QFont& surfaceFont,
                int angle)
{
    QFont font = platform::FaceFont(surfaceFont.family(), surfaceFont.bold() ? 700 : 400, surfaceFont.italic());
    const double em = surfaceFont.pointSizeF() > 0
                          ? std::nearbyint(surfaceFont.pointSizeF() * platform::kTwipsPerPoint /
                                           platform::kScreenTwipsPerPixel)
                          : surfaceFont.pixelSize();
    platform::SetEm(font, em);
    platform::DrawRotatedText(painter, currentPosition, text, font, angle);
}

} // namespace mPrintRText

namespace mRText {

void RText(QPainter& painter, int x, int y, const QString& face, int height, int bold, int italic, int angle,
           const QString& text)
{
    if (text.isEmpty() || !painter.isActive())
        return;
    const int weight = bold == 0 ? 200 : angle != 0 ? 700 : 1400;
    QFont font = platform::FaceFont(face, weight, italic != 0);
    if (height > 0)
        platform::SetEm(font, platform::EmForCell(painter, font, height));
    else if (height < 0)
        platform::SetEm(font, -static_cast<double>(height));
    platform::DrawRotatedText(painter, QPointF(x, y), text, font, angle);
}

} // namespace mRText
