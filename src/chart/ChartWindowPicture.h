#pragma once
// The chart window's picture `Pic`: a widget that keeps what was drawn on
// it in an image of its own, so it repaints without drawing the chart
// again, and carries the busy sign (`lbWait` with its shadow `sWait`) and
// the strip that moves while a load tells nothing.
//
// A drawing draws into an image of its own (DrawChartImage) that becomes the
// picture when it is finished (SetImage).

#include <QImage>
#include <QWidget>
#include <functional>

#include "chart/render/ChartRenderer.h"

class QFrame;
class QLabel;
class QProgressBar;

namespace chart {

class ChartWindowPicture final : public QWidget {
    Q_OBJECT
public:
    explicit ChartWindowPicture(QWidget* parent = nullptr);

    // The kept image (white where nothing was drawn); for painting into it
    // directly, as the load's progress does. Call update() after.
    QImage& Image() { return image_; }
    void SetImage(QImage image);

    QLabel* lbWait() const { return lbWait_; }
    QFrame* sWait() const { return sWait_; }
    // A bar without a measure, which moves to and fro while it is shown; it
    // keeps its margins when the picture changes its width.
    QProgressBar* LoadBusy() const { return loadBusy_; }

    // Painted over the picture after it (the cursor read-out), and told to
    // hide whatever it shows when the chart relays out or redraws.
    std::function<void(QPainter&)> PaintOverlay;
    std::function<void()> HideOverlay;

    // The mouse over the picture (it is followed without a button pressed
    // too); MouseLeft when it leaves the picture.
    std::function<void(QMouseEvent&)> MouseDown, MouseMove, MouseUp;
    std::function<void()> MouseLeft;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage image_;
    QLabel* lbWait_;
    QFrame* sWait_;
    QProgressBar* loadBusy_;
};

// An image of size, white, at the chart's fixed 96 dpi.
QImage BlankChartImage(QSize size);

// The chart of inputs drawn into a new image of size (the screen picture,
// an export): null when nothing could be drawn (no usable axis, no view).
// readOut, when given, takes the reading of every pixel column.
QImage DrawChartImage(ChartRenderer& renderer, const ChartInputs& inputs, QSize size,
                      ReadOutTables* readOut = nullptr);

} // namespace chart
