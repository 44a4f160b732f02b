#pragma once
// A copy of part of a window's pixels, for probes that must see what a
// widget really paints (the button-colour check of the side bar).

class QImage;
class QWidget;

namespace mScreenShot {

// Copies the area (x, y, width, height) of window, relative to the window,
// into picture (RGB32, one pixel per logical pixel). The area is in twips
// (15 per pixel, rounded half to even) unless inPixels; a width or height of
// 0 means the window's own. The widget renders itself for the copy, so it
// works on any display, also offscreen and where the desktop refuses screen
// grabs. Only the part of the area that lies on the window is copied.
// False when there is no window or nothing of the area lies on it; the whole
// desktop cannot be copied.
bool CaptureWindow(QImage& picture, QWidget* window, int x, int y, int width, int height, bool inPixels);

} // namespace mScreenShot
