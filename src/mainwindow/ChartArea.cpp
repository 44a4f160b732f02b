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

namespace {

// The steps of a cascade of count charts in room to spare: a whole step
// where there is room for it, less where there is not, but never less than
// least.
int CascadeStep(int count, int room, int least)
{
    if (count < 2)
        return 0;
    return std::max(std::min(chart::kCascadeStep, room / (count - 1)), std::min(least, chart::kCascadeStep));
}

} // namespace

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
    // The active chart takes the last step, in front of all others. A
    // minimised one keeps its icon, which the cascade covers: the chart then
    // in front becomes the active one, so that the keys and the commands act
    // on the chart the person sees.
    const auto active = std::find(windows.begin(), windows.end(), currentSubWindow());
    const bool activeShown = active != windows.end();
    if (activeShown)
        std::rotate(active, active + 1, windows.end());
    // A title stays readable where the chart after it leaves a row of the
    // title's text above it; it takes no room sideways, so the sideways
    // step may be smaller.
    const int count = static_cast<int>(windows.size());
    const QSize room = (viewport()->size() - smallest).expandedTo(QSize(0, 0));
    const int down = CascadeStep(count, room.height(), windows.back()->fontMetrics().height() + 2);
    const int run = down > 0 ? std::min(count, room.height() / down + 1) : 1;
    const int across = CascadeStep(run, room.width(), 0);
    const QSize size = viewport()->size() - QSize((run - 1) * across, (run - 1) * down);
    // Counted from the last chart, so that the active one ends its run.
    for (int i = 0; i < count; ++i) {
        const int place = run - 1 - (count - 1 - i) % run;
        QMdiSubWindow* window = windows[static_cast<std::size_t>(i)];
        if (window->isMaximized())
            window->showNormal();
        window->setGeometry(QRect(QPoint(place * across, place * down), size));
        window->raise();
    }
    if (!activeShown)
        setActiveSubWindow(windows.back());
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
