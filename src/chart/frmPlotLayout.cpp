// The chart window's controls, their places as the window's size changes,
// the redraw about a second after the last change, the chart texts, and
// switching the controls off and on around a drawing.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>

#include "chart/ChartWindowPicture.h"
#include "chart/frmPlot.h"
#include "shell/ControlTexts.h"
#include "shell/widgets/LanguageWidgets.h"
#include "shell/MainHost.h"
#include "shell/MainOptions.h"

namespace chart {

namespace {

namespace menu = shell::menu;

constexpr int kFrameHeight = 35;
constexpr int kFrameDateWidth = 459;
constexpr int kFrameIntervallWidth = 200;
constexpr int kScrollBarHeight = 15;
// The picture reaches this far up under the control bar, hiding the
// bottom edges of its frames.
constexpr int kPictureOverlap = 5;
// How far a second row of the bar lies below the first: the part of a
// frame that the next row or the picture leaves showing.
constexpr int kBarRowPitch = kFrameHeight - kPictureOverlap;
constexpr int kRedrawTicks = 4;  // 4 x 250 ms

QString Name(std::string_view name, int index = shell::kNoIndex)
{
    return QString::fromStdString(shell::ObjectName(name, index));
}

template <class Widget>
Widget* Named(Widget* widget, std::string_view name, int index = shell::kNoIndex)
{
    widget->setObjectName(Name(name, index));
    return widget;
}

QFont Tahoma()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    return font;
}

QFrame* FramedBox(QWidget* parent, std::string_view name)
{
    auto* frame = Named(new QFrame(parent), name);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setFont(Tahoma());
    return frame;
}

QHBoxLayout* RowIn(QWidget* frame)
{
    // Narrow margins keep both boxes on one row down to the smallest normal
    // chart; the lower margin is the wider one because the picture covers
    // the box's lower edge.
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(5, 3, 5, 6);
    row->setSpacing(4);
    return row;
}

} // namespace

// ----------------------------------------------------------------- controls

void frmPlot::BuildControls()
{
    setObjectName(QStringLiteral("frmPlot"));
    setFont(Tahoma());

    Frame_ = Named(new QFrame(this), "Frame");
    FrameDate_ = FramedBox(Frame_, "FrameDate");
    lbStart_ = Named(new QLabel(FrameDate_), "lbStart");
    coStart_ = Named(new QComboBox(FrameDate_), "coStart");
    coEnd_ = Named(new QComboBox(FrameDate_), "coEnd");
    cbAll_ = Named(new QPushButton(FrameDate_), "cbAll");
    QHBoxLayout* dateRow = RowIn(FrameDate_);
    dateRow->addWidget(lbStart_);
    for (QComboBox* list : {coStart_, coEnd_}) {
        QFont mono(QStringLiteral("Lucida Console"));
        mono.setPointSize(8);
        list->setFont(mono);
        list->setMinimumWidth(123);
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        list->setCursor(Qt::PointingHandCursor);
        dateRow->addWidget(list);
    }
    dateRow->addWidget(cbAll_);

    FrameIntervall_ = FramedBox(Frame_, "FrameIntervall");
    lbInterval_ = Named(new QLabel(FrameIntervall_), "lbInterval");
    QHBoxLayout* intervalRow = RowIn(FrameIntervall_);
    intervalRow->addWidget(lbInterval_);
    for (int i = 0; i < 3; ++i) {
        ckDWM_[static_cast<std::size_t>(i)] = Named(new QCheckBox(FrameIntervall_), "ckDWM", i);
        ckDWM_[static_cast<std::size_t>(i)]->setCursor(Qt::PointingHandCursor);
        intervalRow->addWidget(ckDWM_[static_cast<std::size_t>(i)]);
    }

    // Created after the control bar, so it lies above the bar's lower edge.
    Pic_ = new ChartWindowPicture(this);
    Pic_->setCursor(Qt::ArrowCursor);
    hs_ = Named(new QScrollBar(Qt::Horizontal, this), "hs");
    hs_->setFixedHeight(kScrollBarHeight);
    // Like the list boxes, the bar pages when it is let go, not while the
    // thumb is dragged.
    hs_->setTracking(false);

    // The built-in texts of the control table, until the load applies the
    // loaded language.
    shell::Language::LangSetPlot(*this, shell::Language::BuiltInTable());
}

QSize frmPlot::sizeHint() const
{
    return {800, 560};
}

// ------------------------------------------------------------------- layout

void frmPlot::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmPlot::Form_Resize()
{
    // The controls always follow the size; the redraw waits for a running
    // download, and a minimized chart draws nothing. A size change while
    // the window is hidden for a moment (maximising and restoring hide it
    // while its frame changes) is a size change all the same.
    PlaceControls();
    if (host_.PlotBusy()) {
        if (chartReady_)
            resizeCount_ = kRedrawTicks;
        return;
    }
    if (host_.MainMinimized() || (subWindow_ && subWindow_->isMinimized()))
        return;
    FrmResize();
}

void frmPlot::FrmResize()
{
    update();
    SetLabels();
    if (chartReady_)
        resizeCount_ = kRedrawTicks;
    else
        Resize();
    if (Pic_->HideOverlay)
        Pic_->HideOverlay();
    PlaceControls();
}

void frmPlot::PlaceControlBar()
{
    const int width = this->width();
    const int dateWidth = std::max(kFrameDateWidth, FrameDate_->sizeHint().width());
    const int intervalWidth = std::max(kFrameIntervallWidth, FrameIntervall_->sizeHint().width());
    // The interval box stays right-aligned. Where it would cover the date
    // box (a chart cut to a small area, long captions), it takes a row of
    // its own below instead, so every control can still be read and used.
    const bool oneRow = dateWidth + intervalWidth <= width;
    Frame_->setGeometry(0, -1, width, oneRow ? kFrameHeight : kFrameHeight + kBarRowPitch);
    FrameDate_->setGeometry(0, 0, dateWidth, kFrameHeight);
    FrameIntervall_->setGeometry(width - intervalWidth, oneRow ? 0 : kBarRowPitch, intervalWidth, kFrameHeight);
}

void frmPlot::ControlBarChanged()
{
    // A caption or a date list changed the width a box needs.
    const int barHeight = Frame_->height();
    PlaceControlBar();
    if (Frame_->height() != barHeight)
        Form_Resize();
}

void frmPlot::PlaceControls()
{
    PlaceControlBar();

    // The bar along the bottom edge and the picture between it and the
    // control bar, flush in every window state.
    const int width = this->width();
    const int height = this->height();
    const int barHeight = hs_->isVisibleTo(this) ? kScrollBarHeight : 0;
    if (barHeight > 0)
        hs_->setGeometry(0, height - barHeight, width, barHeight);
    const int pictureTop = Frame_->height() - kPictureOverlap;
    Pic_->setGeometry(0, pictureTop, width, std::max(height - pictureTop - barHeight, 0));
    SetWait();

    plot_ = PlotRectFor(static_cast<double>(Pic_->width()) * kTwipsPerPixel,
                        static_cast<double>(Pic_->height()) * kTwipsPerPixel);
}

void frmPlot::Resize()
{

    SetSE();
}

// -------------------------------------------------------------------- texts

void frmPlot::SetLabels()
{
    const shell::StringLists& texts = host_.Texts();
    texts_ = ChartTextsFrom(texts, env_.region, env_.decimalPoint, env_.groupSeparator);
    captions_ = ChartCaptionsFrom(texts);
}

// ------------------------------------------------------------------ enabling

void frmPlot::EnableButtons(bool state)
{
    Frame_->setEnabled(state);
    bool ticked = false;
    for (QCheckBox* box : ckDWM_) {
        box->setEnabled(state);
        ticked = ticked || box->isChecked();
    }
    // A paging box fixes the end of the view.
    coEnd_->setEnabled(ticked ? false : state);
    coStart_->setEnabled(state);
    cbAll_->setEnabled(state);
    shell::MenuModel& menus = host_.Options().menus;
    for (const int index : {1, 11, 12})
        menus.Item(menu::mnChart, index).enabled = state;
    host_.SyncMenus();
    hs_->setEnabled(state);
    Pic_->setEnabled(state);
    update();
}

} // namespace chart
