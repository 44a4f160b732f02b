#include "chart/ChartWindowPicture.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QResizeEvent>
#include <QStyleOptionProgressBar>
#include <QStylePainter>

#include "chart/render/PainterTargets.h"

namespace chart {

namespace {

// 96 dots per inch in dots per metre.
constexpr int kDotsPerMetre = 3780;

// A bar drawn as if enabled: it moves in the colours of a live control over
// a picture that is switched off while its chart loads.
class LiveBusyBar final : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionProgressBar option;
        initStyleOption(&option);
        option.state |= QStyle::State_Enabled;
        option.palette.setCurrentColorGroup(QPalette::Active);
        painter.drawControl(QStyle::CE_ProgressBar, option);
    }
};

} // namespace

QImage BlankChartImage(QSize size)
{
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMetre);
    image.setDotsPerMeterY(kDotsPerMetre);
    image.fill(Qt::white);
    return image;
}

QImage DrawChartImage(ChartRenderer& renderer, const ChartInputs& inputs, QSize size, ReadOutTables* readOut)
{
    QImage image = BlankChartImage(size);
    if (image.isNull() || image.size() != size)
        return {};
    DrawResult result = DrawResult::Skipped;
    {
        ImageTarget target(image);
        result = renderer.Draw(target, inputs, readOut);
    }
    if (result != DrawResult::Drawn && result != DrawResult::Empty)
        return {};
    return image;
}

ChartWindowPicture::ChartWindowPicture(QWidget* parent)
    : QWidget(parent), image_(BlankChartImage(QSize(1, 1))), lbWait_(new QLabel(this)), sWait_(new QFrame(this)),
      loadBusy_(new LiveBusyBar(this))
{
    setObjectName(QStringLiteral("Pic"));
    // Not marked opaque: Qt would then leave the ground under it unpainted
    // and may move pixels already on the screen into its place (a chart
    // moved in its area), which may be those of a chart that lay over it.
    // Its paint covers all of it, so the ground under it costs one fill.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);

    sWait_->setObjectName(QStringLiteral("sWait"));
    sWait_->setAutoFillBackground(true);
    QPalette shadow = sWait_->palette();
    shadow.setColor(QPalette::Window, QColor(96, 96, 96));
    sWait_->setPalette(shadow);
    sWait_->hide();

    lbWait_->setObjectName(QStringLiteral("lbWait"));
    lbWait_->setAutoFillBackground(true);
    lbWait_->setFrameShape(QFrame::Box);
    QPalette label = lbWait_->palette();
    label.setColor(QPalette::Window, QColor(255, 255, 225));
    label.setColor(QPalette::WindowText, Qt::black);
    lbWait_->setPalette(label);
    lbWait_->hide();

    loadBusy_->setObjectName(QStringLiteral("loadBusy"));
    loadBusy_->setRange(0, 0);
    loadBusy_->setTextVisible(false);
    loadBusy_->hide();
}

void ChartWindowPicture::SetImage(QImage image)
{
    image_ = std::move(image);
    update();
}

void ChartWindowPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, image_);
    if (PaintOverlay)
        PaintOverlay(painter);
}

void ChartWindowPicture::resizeEvent(QResizeEvent* event)
{
    if (loadBusy_->isVisible())
        loadBusy_->resize(std::max(event->size().width() - 2 * loadBusy_->x(), 0), loadBusy_->height());
    // What was drawn stays in its place until the chart draws again at the
    // new size.
    if (event->size() == image_.size())
        return;
    QImage resized = BlankChartImage(event->size());
    {
        QPainter painter(&resized);
        painter.drawImage(0, 0, image_);
    }
    image_ = std::move(resized);
}

void ChartWindowPicture::mousePressEvent(QMouseEvent* event)
{
    if (MouseDown)
        MouseDown(*event);
}

void ChartWindowPicture::mouseMoveEvent(QMouseEvent* event)
{
    if (MouseMove)
        MouseMove(*event);
}

void ChartWindowPicture::mouseReleaseEvent(QMouseEvent* event)
{
    if (MouseUp)
        MouseUp(*event);
}

void ChartWindowPicture::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (MouseLeft)
        MouseLeft();
}

} // namespace chart
