#pragma once
// The cursor read-out drawn over the chart picture: the box with the
// reading's text and its shadow, the cursor line through the plot and the
// band of a range being dragged. Positions are pixels of the picture.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <string>

class QPainter;

namespace chart {

struct ReadOutBoxStyle {
    QFont font{QStringLiteral("Tahoma"), 8};
    QColor background{255, 255, 225};  // the desktop's tooltip colours
    QColor text{0, 0, 0};
    QColor shadow{128, 128, 128};
    QColor cursorLine{128, 128, 128};
    QColor band{0, 120, 215, 60};
};

// The box's text as Qt shows it (the read-out's CR LF line ends become line
// breaks).
QString ReadOutDisplayText(const std::string& readOutText);
// The box fits its text, two pixels taller for a margin below the last line.
QSize ReadOutBoxSize(const QString& text, const QFont& font);
// The box lies 20 pixels right of and below the mouse; near the right edge
// it moves left to end 3 pixels before the picture's edge (never left of
// the picture). It is not moved up near the bottom.
QRect ReadOutBoxRect(QPoint mouse, QSize size, int pictureWidth);

// What lies over the picture: the read-out box with its text, the cursor
// line through the plot and the band of a range being dragged.
struct ReadOutOverlayState {
    bool BoxVisible = false;  // the box, its shadow and the cursor line
    QRect Box;
    QString Text;
    int LineX = 0;
    bool BandVisible = false;
    int BandLeft = 0;
    int BandWidth = 0;
    int PlotTop = 0;  // the cursor line and the band span the plot
    int PlotBottom = 0;
};

// The part of the picture the overlay covers (box, shadow, line, band): what
// has to be repainted when it changes.
QRect ReadOutOverlayArea(const ReadOutOverlayState& state);
// Paints the overlay: band, cursor line, then the box on top.
void PaintReadOutOverlay(QPainter& painter, const ReadOutOverlayState& state, const ReadOutBoxStyle& style);

// The shadow 4 pixels right of and below the box, then the box and its text.
void DrawReadOutBox(QPainter& painter, const QRect& box, const QString& text, const ReadOutBoxStyle& style);
// The cursor line from the plot's top to its bottom at x.
void DrawCursorLine(QPainter& painter, int x, int plotTop, int plotBottom, const ReadOutBoxStyle& style);
// The marked band of a range being dragged, over the plot's height.
void DrawDragBand(QPainter& painter, int left, int width, int plotTop, int plotBottom, const ReadOutBoxStyle& style);

} // namespace chart
