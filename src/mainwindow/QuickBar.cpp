/*
 * Draws the logger strip and its two fold handles, which are children placed by hand over the
 * strip's right edge, outside the layout. SetStripWidth records the fold state, passes it to both
 * handles and moves them sideways; a resize moves them again and centres them vertically.
 */
#include "mainwindow/QuickBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace shell {

FoldHandle::FoldHandle(int index, QWidget* parent) : QWidget(parent), index_(index)
{
    setObjectName(QStringLiteral("pQB_%1").arg(index));
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
}

void FoldHandle::SetFolded(bool folded)
{
    // Skipping an unchanged state avoids a needless repaint.
    if (folded == folded_)
        return;
    folded_ = folded;
    update();
}

void FoldHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Handle 0 (no logger) in the window's accent colour, handle 1 (a logger
    // is connected) in green.
    const QColor base = index_ == 0 ? palette().color(QPalette::Highlight) : QColor(0x3c, 0xa0, 0x50);
    QPainterPath tab;
    // The half-pixel inset puts the antialiased outline on whole pixels.
    tab.addRoundedRect(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0), 3, 3);
    painter.fillPath(tab, base.lighter(115));
    painter.setPen(base.darker(130));
    painter.drawPath(tab);

    // The arrow: left to fold the strip away, right to bring it back.
    const double cx = width() / 2.0, cy = height() / 2.0, half = 3.0;
    QPainterPath arrow;
    // Folded, the tip is on the right (cx + 1.5); unfolded, on the left.
    if (folded_) {
        arrow.moveTo(cx - 1.5, cy - half);
        arrow.lineTo(cx + 1.5, cy);
        arrow.lineTo(cx - 1.5, cy + half);
    } else {
        arrow.moveTo(cx + 1.5, cy - half);
        arrow.lineTo(cx - 1.5, cy);
        arrow.lineTo(cx + 1.5, cy + half);
    }
    painter.fillPath(arrow, Qt::white);
}

void FoldHandle::mousePressEvent(QMouseEvent* event)
{
    // Accepted so the press does not also reach the strip below.
    event->accept();
    emit pressed();
}

QuickBar::QuickBar(QWidget* parent) : QWidget(parent), stack_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("QuickBar"));
    stack_->setContentsMargins(3, 3, kHandleMargin, 3);
    stack_->setSpacing(3);
    for (int i = 0; i < 2; ++i) {
        handles_[i] = new FoldHandle(i, this);
        // Raised above the layout's panels so the handles stay clickable.
        handles_[i]->raise();
    }
    handles_[1]->hide();  // shown while a logger is connected
}

void QuickBar::SetStripWidth(int width, bool folded)
{
    folded_ = folded;
    setFixedWidth(width);
    for (FoldHandle* handle : handles_)
        handle->SetFolded(folded);
    PlaceHandles();
}

void QuickBar::PlaceHandles()
{
    for (FoldHandle* handle : handles_) {
        // Example: with the strip 120 wide and a handle 8 wide, unfolded left is 113, so the
        // handle spans 113 to 120, one pixel past the strip; folded it sits at -1.
        const int left = folded_ ? -1 : width() - handle->width() + 1;
        handle->move(left, handle->y());
        handle->raise();
    }
}

void QuickBar::CenterHandles()
{
    for (FoldHandle* handle : handles_)
        handle->move(handle->x(), height() / 2 - handle->height() / 2);
}

void QuickBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(width() - 1, 0, width() - 1, height());
}

void QuickBar::resizeEvent(QResizeEvent*)
{
    PlaceHandles();
    CenterHandles();
}

} // namespace shell
