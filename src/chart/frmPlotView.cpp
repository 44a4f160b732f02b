// The chart's view: the days chosen in the two date lists, paged by the
// Day, Week and Month boxes and the scroll bar, and the redraw of that view.
//
// Code that sets a list, a box or the bar does so under a signal blocker
// and then runs the logic it wants itself; the handlers below only ever
// see the user's changes.

#include <QCheckBox>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "chart/ChartWindowPicture.h"
#include "chart/render/PainterTargets.h"
#include "chart/frmPlot.h"
#include "platform/qt/WindowServices.h"
#include "shell/widgets/LanguageWidgets.h"
#include "shell/MainHost.h"
#include "shell/MainOptions.h"

namespace chart {

// ------------------------------------------------------------------ signals

void frmPlot::ConnectViewControls()
{
    for (int i = 0; i < 3; ++i)
        connect(ckDWM_[static_cast<std::size_t>(i)], &QCheckBox::clicked, this, [this, i] { ckDWM_Click(i); });
    connect(cbAll_, &QPushButton::clicked, this, &frmPlot::cbAll_Click);
    connect(coStart_, &QComboBox::currentIndexChanged, this, &frmPlot::coStart_Change);
    connect(coEnd_, &QComboBox::currentIndexChanged, this, &frmPlot::coEnd_Change);
    connect(hs_, &QScrollBar::valueChanged, this, &frmPlot::hs_Change);
}

// ---------------------------------------------------------------- the view

PagingBox frmPlot::TickedBox() const
{
    for (int i = 0; i < 3; ++i)
        if (ckDWM_[static_cast<std::size_t>(i)]->isChecked())
            return static_cast<PagingBox>(i);
    return PagingBox::None;
}

vb::OleDate frmPlot::DayOf(int entry) const
{
    return coStart_->itemData(entry).toDouble();
}

void frmPlot::SelectDays(DaySelection days)
{
    const QSignalBlocker blockStart(coStart_), blockEnd(coEnd_);
    coStart_->setCurrentIndex(days.Start);
    coEnd_->setCurrentIndex(days.End);
}

void frmPlot::ApplyInterval(const IntervalCheck& check)
{
    SelectDays(check.Days);
    const QSignalBlocker blockBar(hs_);
    hs_->setRange(check.Scroll.Min, check.Scroll.Max);
    hs_->setPageStep(check.Scroll.LargeChange);
    hs_->setSingleStep(check.Scroll.SmallChange);
    hs_->setValue(check.Scroll.Value);
}

void frmPlot::ChkInterval()
{
    const int count = coStart_->count();
    if (count == 0)
        return;
    const DaySelection days{coStart_->currentIndex(), coEnd_->currentIndex()};
    const IntervalCheck check = CheckInterval(days, count, TickedBox(), DayOf(std::max(days.Start, 0)));
    ApplyInterval(check);
    // Only a change of days redraws; the callers that redraw the same days
    // call SetSE themselves.
    if (viewMemory_.Changed(check.Days))
        SetSE();
    update();
}

void frmPlot::SetSE()
{
    if (!chartReady_ || unloaded_ || closePending_ || !data_)
        return;
    if (drawing_) {
        // Asked for while a drawing lets events run: drawn once it ends.
        redrawPending_ = true;
        return;
    }
    const BusyScope busy(*this);
    do {
        redrawPending_ = false;
        DrawView();
    } while (redrawPending_ && !closePending_);
    if (!closePending_)
        ChkInterval();
}

void frmPlot::DrawView()
{
    drawing_ = true;
    if (Pic_->HideOverlay)
        Pic_->HideOverlay();
    shell::Language::LangSetPlot(*this);
    SetLabels();
    EnableButtons(false);
    if (subWindow_)
        mDisableCloseBtn::DisableCloseBtn(*subWindow_, false);
    EnableMenus(false);
    shell::TimerHold hold = host_.HoldTimers();

    const int start = coStart_->currentIndex();
    const int end = coEnd_->currentIndex();
    if (end >= start) {
        view_ = ViewOfDays(*data_, DayOf(start), DayOf(end));
        DrawPicture();
    } else {
        // The end lies before the start: one day from the start, drawn by
        // the interval check that follows.
        const QSignalBlocker blockEnd(coEnd_);
        coEnd_->setCurrentIndex(start);
    }

    EnableButtons(true);
    if (subWindow_)
        mDisableCloseBtn::DisableCloseBtn(*subWindow_, true);
    EnableMenus(true);
    hold.Release();
    drawing_ = false;
}

void frmPlot::DrawPicture()
{
    ++redraws_;
    if (Pic_->width() < 1 || Pic_->height() < 1)
        return;
    QImage canvas = BlankChartImage(Pic_->size());
    const ChartInputs inputs = Inputs(PictureSetup(canvas.width(), canvas.height()));
    Pic_->ShowDrawing(&canvas);
    DrawResult result = DrawResult::Skipped;
    {
        ImageTarget target(canvas);
        target.OnPixelsShown = [this] { Pic_->update(); };
        result = renderer_.Draw(target, inputs, &readOut_);
    }
    Pic_->ShowDrawing(nullptr);
    // A skipped drawing (an inactive chart, no usable axis) leaves the
    // picture as it was.
    if (result != DrawResult::Skipped && result != DrawResult::Busy)
        Pic_->SetImage(std::move(canvas));
}

ChartInputs frmPlot::Inputs(const DrawSetup& setup) const
{
    ChartInputs inputs;
    inputs.Data = Data();
    inputs.View = view_;
    inputs.Options = ChartOptionsFrom(host_.Options());
    inputs.Palette = palette_;
    inputs.Texts = texts_;
    inputs.Setup = setup;
    return inputs;
}

// ---------------------------------------------------------------- handlers

void frmPlot::ckDWM_Click(int index)
{
    coEnd_->setEnabled(true);
    if (!ckDWM_[static_cast<std::size_t>(index)]->isChecked())
        return;  // the view stays; both ends are free again
    for (int i = 0; i < 3; ++i) {
        if (i == index)
            continue;
        const QSignalBlocker block(ckDWM_[static_cast<std::size_t>(i)]);
        ckDWM_[static_cast<std::size_t>(i)]->setChecked(false);
    }
    coEnd_->setEnabled(false);
    ChkInterval();
}

void frmPlot::cbAll_Click()
{
    for (QCheckBox* box : ckDWM_) {
        const QSignalBlocker block(box);
        box->setChecked(false);
    }
    SelectDays(AllDays(coStart_->count()));
    ChkInterval();
    coStart_->setEnabled(cbAll_->isEnabled());
    coEnd_->setEnabled(cbAll_->isEnabled());
}

void frmPlot::coStart_Change()
{
    coStart_->update();
    if (!coStart_->isEnabled())
        return;
    ChkInterval();
    coStart_->setFocus();
}

void frmPlot::coEnd_Change()
{
    coEnd_->update();
    if (!coEnd_->isEnabled())
        return;
    ChkInterval();
    coEnd_->setFocus();
}

void frmPlot::hs_Change()
{
    const int value = hs_->value();
    const DaySelection days{coStart_->currentIndex(), coEnd_->currentIndex()};
    if (TickedBox() != PagingBox::None)
        SelectDays({value, days.End});  // the interval check moves the end
    else
        SelectDays(ScrollFreeRange(value, days, coStart_->count()));
    ChkInterval();
}

// ---------------------------------------------------------------- the unit

void frmPlot::SetTempC(bool MnuSet)
{
    SetTemp(TempUnit::Celsius, MnuSet);
}

void frmPlot::SetTempF(bool MnuSet)
{
    SetTemp(TempUnit::Fahrenheit, MnuSet);
}

void frmPlot::SetTemp(TempUnit unit, bool MnuSet)
{
    unit_ = unit;
    unitText_ = chart::UnitText(unit);
    shell::MainOptions& options = host_.Options();
    const AxisLimits limits =
        LimitsForUnit(unit, MnuSet, {options.PublicVar.YMin, options.PublicVar.YMax});
    shell::SetTempMnu(options, limits.YMin, limits.YMax);
    host_.SyncMenus();
    SetSE();
    if (isVisible() && coStart_->isEnabled())
        coStart_->setFocus();
}

} // namespace chart
