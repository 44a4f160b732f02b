/*
 * Copies a rectangle of a widget's own rendering into an RGB32 image. Twip coordinates become
 * pixels, a zero width or height becomes the window's, and the area is clipped to the window
 * before the grab. A copy that comes back larger, at device pixels, is scaled down to the clipped
 * area's logical size.
 */
#include "platform/qt/ScreenCapture.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cmath>

namespace mScreenShot {

namespace {
constexpr double kTwipsPerPixel = 15.0;

int ToPixels(int twips)
{
    // Rounds to the nearest pixel, so for example 100 twips / 15 = 6.67 gives 7 pixels.
    return static_cast<int>(std::nearbyint(twips / kTwipsPerPixel));
}
} // namespace

bool CaptureWindow(QImage& picture, QWidget* window, int x, int y, int width, int height, bool inPixels)
{
    if (!window)
        return false;
    if (!inPixels) {
        x = ToPixels(x);
        y = ToPixels(y);
        width = ToPixels(width);
        height = ToPixels(height);
    }
    if (width == 0)
        width = window->width();
    if (height == 0)
        height = window->height();
    // Clipping keeps the copy on the window; for example a negative x loses only the part left of
    // the window.
    const QRect area = QRect(x, y, width, height).intersected(window->rect());
    if (area.isEmpty())
        return false;
    const QPixmap grabbed = window->grab(area);
    if (grabbed.isNull())
        return false;
    QImage image = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    // On a high-density screen the copy comes at device pixels; the caller
    // works in logical ones.
    if (image.size() != area.size())
        image = image.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    image.setDevicePixelRatio(1.0);
    picture = image;
    return true;
}

} // namespace mScreenShot
