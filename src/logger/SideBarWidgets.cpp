/*
 * Paints the side bar's own widgets: a memory bar and a progress strip, both filled with the
 * PowerColor ramp, a round activity lamp, and a clock face showing a whole hour. ColorFromBgr
 * turns the BGR-packed colours the panels use into QColor, and RampColor picks the ramp colour for
 * a column x of a given width, black where PowerColor gives none. The bar and the strip keep their
 * labels centred over the fill on every resize. Several setters skip the repaint when nothing
 * changes.
 */
#include "logger/SideBarWidgets.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "platform/PowerColor.h"

namespace logger {

QColor ColorFromBgr(std::uint32_t bgr)
{
    // Red comes from the low byte and blue from the third: 0x123456 gives red 0x56, green 0x34,
    // blue 0x12.
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

QColor RampColor(int x, int width)
{
    const auto color = mPowerColor::PowerColor(0.0F, static_cast<float>(width), static_cast<float>(x));
    return color ? ColorFromBgr(*color) : QColor(Qt::black);
}

// ---------------------------------------------------------------- PercentBar

PercentBar::PercentBar(QWidget* parent) : QWidget(parent), lPrz_(new QLabel(this))
{
    setObjectName(QStringLiteral("pPrz"));
    lPrz_->setObjectName(QStringLiteral("lPrz"));
    lPrz_->setText(QStringLiteral("0%"));
    lPrz_->setAlignment(Qt::AlignCenter);
    lPrz_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont small = lPrz_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    small.setBold(true);
    lPrz_->setFont(small);
    setMinimumHeight(14);
    setAutoFillBackground(false);
}

bool PercentBar::PrzBar(float percent)
{
    // Returns false for a repeat of the last requested value; a NaN never equals itself, so it
    // always counts as new and shows as 0.
    if (requested_ && *requested_ == percent)
        return false;
    requested_ = percent;
    // requested_ keeps the raw value and shown_ the clamped one: 130 shows as 100, -5 as 0.
    shown_ = std::isnan(percent) ? 0.0F : std::clamp(percent, 0.0F, 100.0F);
    lPrz_Change();
    update();
    return true;
}

void PercentBar::ClearBar()
{
    // With both cleared FilledTo gives -1 and no column is painted, and the next PrzBar draws
    // again whatever its value.
    requested_.reset();
    shown_.reset();
    update();
}

void PercentBar::lPrz_Change()
{
    lPrz_->adjustSize();
    lPrz_->move((width() - lPrz_->width()) / 2, (height() - lPrz_->height()) / 2);
}

int PercentBar::FilledTo() const
{
    if (!shown_)
        return -1;
    // With width 120 and 37.5%, floor(45) gives 45, so columns 0 to 45 are filled; 0% still fills
    // column 0, and only a cleared bar fills none.
    return static_cast<int>(std::floor(width() * *shown_ / 100.0F));
}

void PercentBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    // The cap keeps 100% inside the widget: width 120 gives 120, capped to column 119.
    const int end = std::min(FilledTo(), width() - 1);
    for (int x = 0; x <= end; ++x) {
        painter.setPen(RampColor(x, width()));
        painter.drawLine(x, 0, x, height() - 1);
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PercentBar::resizeEvent(QResizeEvent*)
{
    lPrz_Change();
}

// ------------------------------------------------------------- ProgressStrip

ProgressStrip::ProgressStrip(QWidget* parent) : QWidget(parent), label_(new QLabel(this))
{
    setObjectName(QStringLiteral("PicBar"));
    label_->setObjectName(QStringLiteral("PicBarL"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont bold = label_->font();
    bold.setBold(true);
    label_->setFont(bold);
    setMinimumHeight(18);
}

void ProgressStrip::Init()
{
    RebuildStrip();
    label_->clear();
    CenterLabel();
    update();
}

void ProgressStrip::RebuildStrip()
{
    // A widget not yet laid out still gets a valid 1x1 image.
    const int w = std::max(width(), 1);
    const int h = std::max(height(), 1);
    strip_ = QImage(w, h, QImage::Format_RGB32);
    QPainter painter(&strip_);
    for (int x = 0; x < w; ++x) {
        painter.setPen(RampColor(x, w));
        painter.drawLine(x, 0, x, h - 1);
    }
}

void ProgressStrip::Show(int fill, const QString& text)
{
    fill_ = fill;
    label_->setText(text);
    CenterLabel();
    // Painted with the next frame: a repaint here would paint and flush a
    // frame to the display for every step of a download or an import.
    update();
}

void ProgressStrip::CenterLabel()
{
    label_->adjustSize();
    label_->move((width() - label_->width()) / 2, (height() - label_->height()) / 2);
}

void ProgressStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A fill below 1 shows the plain button colour and no strip.
    if (fill_ < 1) {
        painter.fillRect(rect(), palette().color(QPalette::Button));
    } else {
        painter.fillRect(rect(), palette().color(QPalette::Base));
        // The fill is clipped to the strip, so a fill wider than the widget paints only its width.
        const int w = std::min(fill_, strip_.width());
        painter.drawImage(QPoint(0, 0), strip_, QRect(0, 0, w, strip_.height()));
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ProgressStrip::resizeEvent(QResizeEvent*)
{
    // The strip always spans the whole bar.
    RebuildStrip();
    CenterLabel();
}

// -------------------------------------------------------------- ActivityLamp

ActivityLamp::ActivityLamp(QWidget* parent) : QWidget(parent), color_(Qt::darkGray)
{
    setFixedSize(12, 12);
}

void ActivityLamp::SetBackColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

void ActivityLamp::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color_.darker(160), 1));
    painter.setBrush(color_);
    // The 1.5-pixel inset keeps the one-pixel outline inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
}

// ----------------------------------------------------------------- ClockFace

ClockFace::ClockFace(QWidget* parent) : QWidget(parent), color_(ColorFromBgr(0xFF))
{
    setObjectName(QStringLiteral("lTimer"));
    setFixedSize(18, 18);
}

void ClockFace::SetHour(int hour)
{
    // Any integer becomes 0..23: -1 gives 23, 25 gives 1.
    hour_ = ((hour % 24) + 24) % 24;
    update();
}

void ClockFace::SetTextColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

void ClockFace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const QPointF centre = face.center();
    const double radius = face.width() / 2;
    painter.setPen(QPen(color_, 1.5));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawEllipse(face);
    // The hour hand points at the hour, the minute hand at twelve: a full hour.
    const double angle = (hour_ % 12) * 30.0 * M_PI / 180.0;
    painter.setPen(QPen(color_, 2.0, Qt::SolidLine, Qt::RoundCap));
    // The hour hand reaches half the radius, the minute hand 0.8 of it.
    painter.drawLine(centre, centre + QPointF(std::sin(angle), -std::cos(angle)) * radius * 0.5);
    painter.setPen(QPen(color_, 1.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, centre + QPointF(0, -radius * 0.8));
}

} // namespace logger
