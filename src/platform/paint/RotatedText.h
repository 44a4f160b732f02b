#pragma once
// Text at an angle, placed the way the chart's layout expects: the given
// point is the top-left corner of the text cell (the box from the font's
// ascent to its descent, as wide as the text), and the text turns about that
// point counter-clockwise by the angle, so 90 degrees reads upwards with the
// tops of the letters to the left. Positions and sizes are in the painter's
// units (pixels on screen and in images, device pixels on a printer); the
// text takes the painter's pen colour and leaves the background alone.

#include <QPointF>
#include <QString>

class QFont;
class QPainter;

namespace platform {

// Draws text with font turned by angleDegrees about position (the cell's
// top-left corner). An empty text draws nothing.
void DrawRotatedText(QPainter& painter, QPointF position, const QString& text, const QFont& font,
                     double angleDegrees);

// The weight the desktop's text renderer gives a requested weight (100 to
// 1000, and 1400, above the scale). The faces the charts ask for come in
// regular and bold only, so a weight below the middle of the scale renders
// regular and one above it bold, whatever the substituted font offers.
int QtWeightOf(int requestedWeight);

} // namespace platform

namespace mPrintRText {

// Prints text at a surface's current position in the surface's own font,
// turned by angle degrees: the font's family and italic, bold or not, and a
// character (em) height of the point size x 20 / 15 pixels, rounded half to
// even (the size the surface prints at on a 96 dpi screen).
void PrintRText(QPainter& painter, QPointF currentPosition, const QString& text, const QFont& surfaceFont,
                int angle);

} // namespace mPrintRText

namespace mRText {

// Draws text at (x, y) in face, turned by angle degrees. height > 0 is the
// height of the text cell (ascent + descent), height < 0 the character (em)
// height, 0 the face's default size. Weight: bold = 0 gives 200, otherwise 700
// when turned and 1400 when not (rendered as QtWeightOf says); italic != 0
// gives italic. An empty text draws nothing.
void RText(QPainter& painter, int x, int y, const QString& face, int height, int bold, int italic, int angle,
           const QString& text);

} // namespace mRText
