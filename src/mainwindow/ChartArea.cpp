#include "mainwindow/ChartArea.h"

#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

#include "chart/frmPlotFactory.h"

namespace shell {

ChartArea::ChartArea(QWidget* parent) : QMdiArea(parent)
{
    setObjectName(QStringLiteral("MDIClient"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A chart that closes (or is refused) hands the front to the chart the
    // person used before it, not to the oldest one.
    setActivationOrder(QMdiArea::ActivationHistoryOrder);
}

void ChartArea::SetPicture(const QImage& picture)
{
    picture_ = picture;
    viewport()->update();
}

QRect ChartArea::PictureRect() const
{
    const QSize area = viewport()->size();
    return QRect(area.width() / 2 - picture_.width() / 2, area.height() / 2 - picture_.height() / 2,
                 picture_.width(), picture_.height());
}

void ChartArea::CascadeInside()
{
    std::vector<QMdiSubWindow*> windows;
    QSize smallest(1, 1);
    for (QMdiSubWindow* window : subWindowList(QMdiArea::StackingOrder))
        if (window->isVisible() && !window->isMinimized()) {
            windows.push_back(window);
            smallest = smallest.expandedTo(window->minimumSize());
        }
    if (windows.empty())
        return;
    const int step = chart::kCascadeStep;
    const QSize area = viewport()->size();
    const QSize room = (area - smallest).expandedTo(QSize(0, 0));
    const int run = std::min(static_cast<int>(windows.size()), std::min(room.width(), room.height()) / step + 1);
    const QSize size = area - QSize((run - 1) * step, (run - 1) * step);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const int offset = static_cast<int>(i % static_cast<std::size_t>(run)) * step;
        if (windows[i]->isMaximized())
            windows[i]->showNormal();
        windows[i]->setGeometry(QRect(QPoint(offset, offset), size));
    }
}

void ChartArea::paintEvent(QPaintEvent* event)
{
    if (picture_.isNull()) {
        QMdiArea::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    painter.fillRect(event->rect(), picture_.pixelColor(0, 0));
    painter.drawImage(PictureRect().topLeft(), picture_);
}

QImage MakeBackgroundPicture(const QString& title)
{
    const QColor ground(0xe3, 0xe8, 0xee), emblem(0xd0, 0xd8, 0xe2), line(0xc4, 0xce, 0xda);
    QImage picture(560, 340, QImage::Format_RGB32);
    picture.fill(ground);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    // A faint measurement curve across the picture.
    QPainterPath curve;
    for (int x = 20; x <= 540; x += 4) {
        const double y = 150 + 38 * std::sin(x / 55.0) + 14 * std::sin(x / 17.0);
        x == 20 ? curve.moveTo(x, y) : curve.lineTo(x, y);
    }
    painter.setPen(QPen(emblem, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(curve);

    // A thermometer and a drop.
    painter.setPen(QPen(line, 2));
    painter.setBrush(emblem);
    painter.drawRoundedRect(QRectF(244, 62, 22, 120), 11, 11);
    painter.drawEllipse(QPointF(255, 190), 22, 22);
    QPainterPath drop;
    drop.moveTo(318, 92);
    drop.cubicTo(302, 122, 292, 140, 292, 158);
    drop.arcTo(QRectF(292, 132, 52, 52), 180, 180);
    drop.cubicTo(344, 140, 334, 122, 318, 92);
    painter.drawPath(drop);

    // The program's name under the emblem.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(26);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(line);
    painter.drawText(QRect(0, 236, picture.width(), 40), Qt::AlignCenter, title);
    return picture;
}

} // namespace shell
