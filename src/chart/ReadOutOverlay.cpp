/*
 * Lays out and paints the cursor read-out over the chart picture. The read-out's text has its CR
 * LF ends turned into line breaks and is measured into a box size. The box is then placed beside
 * the mouse and kept inside the picture's right edge. PaintReadOutOverlay paints the drag band,
 * then the cursor line, then the shadowed box, so the box lies on top. ReadOutOverlayArea gives
 * the rectangle those same parts cover, one pixel wider on each side, for repainting when the
 * state changes.
 */
#include "chart/ReadOutOverlay.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace chart {

namespace {

constexpr int kBoxOffset = 20;   // from the mouse, right and down
constexpr int kRightMargin = 3;  // kept free at the picture's right edge
constexpr int kShadowOffset = 4;
constexpr int kExtraHeight = 2;

QStringList Lines(const QString& text)
{
    return text.split(QLatin1Char('\n'));
}

} // namespace

QString ReadOutDisplayText(const std::string& readOutText)
{
    QString text = QString::fromStdString(readOutText);
    // Only CR LF pairs are replaced; a lone CR stays in the text.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QSize ReadOutBoxSize(const QString& text, const QFont& font)
{
    const QFontMetrics metrics(font);
    int width = 0;
    const QStringList lines = Lines(text);
    // The width is that of the widest line. Three lines at a line spacing of 13 give a height of 3
    // × 13 + 2 = 41.
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return {width, static_cast<int>(lines.size()) * metrics.lineSpacing() + kExtraHeight};
}

QRect ReadOutBoxRect(QPoint mouse, QSize size, int pictureWidth)
{
    int left = mouse.x() + kBoxOffset;
    // With the mouse at x 500, a box 120 wide and a picture 600 wide: 520 + 120 exceeds 597, so
    // left becomes 600 − 120 − 3 = 477. A box wider than the picture is pinned at 0.
    if (left + size.width() > pictureWidth - kRightMargin)
        left = std::max(0, pictureWidth - size.width() - kRightMargin);
    // Only the horizontal place is adjusted; the box always sits 20 pixels below the mouse.
    return {QPoint(left, mouse.y() + kBoxOffset), size};
}

void DrawReadOutBox(QPainter& painter, const QRect& box, const QString& text, const ReadOutBoxStyle& style)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.shadow);
    painter.drawRect(box.translated(kShadowOffset, kShadowOffset));
    painter.setBrush(style.background);
    painter.drawRect(box);
    painter.setPen(style.text);
    painter.setFont(style.font);
    const QFontMetrics metrics(style.font);
    // The first baseline lies one ascent below the box's top. The text starts at the box's left
    // edge with no inner margin.
    int y = box.top() + metrics.ascent();
    for (const QString& line : Lines(text)) {
        painter.drawText(QPoint(box.left(), y), line);
        y += metrics.lineSpacing();
    }
    painter.restore();
}

void DrawCursorLine(QPainter& painter, int x, int plotTop, int plotBottom, const ReadOutBoxStyle& style)
{
    painter.save();
    painter.setPen(QPen(style.cursorLine, 1));
    painter.drawLine(QPoint(x, plotTop), QPoint(x, plotBottom));
    painter.restore();
}

void DrawDragBand(QPainter& painter, int left, int width, int plotTop, int plotBottom, const ReadOutBoxStyle& style)
{
    // A band of zero or negative width paints nothing.
    if (width <= 0)
        return;
    painter.save();
    painter.fillRect(QRect(left, plotTop, width, plotBottom - plotTop), style.band);
    painter.restore();
}

QRect ReadOutOverlayArea(const ReadOutOverlayState& state)
{
    QRect area;
    if (state.BoxVisible) {
        // The shadow extends the box 4 pixels right and down.
        area |= state.Box.adjusted(0, 0, kShadowOffset, kShadowOffset);
        // The line is drawn from PlotTop to PlotBottom inclusive, hence the extra pixel of height.
        area |= QRect(state.LineX, state.PlotTop, 1, state.PlotBottom - state.PlotTop + 1);
    }
    if (state.BandVisible && state.BandWidth > 0)
        area |= QRect(state.BandLeft, state.PlotTop, state.BandWidth, state.PlotBottom - state.PlotTop);
    // Room for the pen's half pixel on each side.
    return area.isNull() ? area : area.adjusted(-1, -1, 1, 1);
}

void PaintReadOutOverlay(QPainter& painter, const ReadOutOverlayState& state, const ReadOutBoxStyle& style)
{
    // The band is painted even when the box is hidden.
    if (state.BandVisible)
        DrawDragBand(painter, state.BandLeft, state.BandWidth, state.PlotTop, state.PlotBottom, style);
    // Hiding the box also hides the cursor line.
    if (!state.BoxVisible)
        return;
    DrawCursorLine(painter, state.LineX, state.PlotTop, state.PlotBottom, style);
    DrawReadOutBox(painter, state.Box, state.Text, style);
}

} // namespace chart
