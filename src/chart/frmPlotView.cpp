// The chart's view: the days chosen in the two date lists, paged by the
// Day, Week and Month boxes and the scroll bar, and the redraw of that view.
//
// The days, the box and the bar are the chart document's: the handlers
// below hand it what the person did, and ShowDays puts its state back into
// the controls under signal blockers, so they only ever report the
// person's changes.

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

void frmPlot::ShowDays()
{
    const DaySelection days = doc_.Days();
    const QSignalBlocker blockStart(coStart_), blockEnd(coEnd_), blockBar(hs_);
    coStart_->setCurrentIndex(days.Start);
    coEnd_->setCurrentIndex(days.End);
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker block(ckDWM_[static_cast<std::size_t>(i)]);
        ckDWM_[static_cast<std::size_t>(i)]->setChecked(static_cast<int>(doc_.Box()) == i);
    }
    const ScrollSettings& bar = doc_.Scroll();
    hs_->setRange(bar.Min, bar.Max);
    hs_->setPageStep(bar.LargeChange);
    hs_->setSingleStep(bar.SmallChange);
    hs_->setValue(bar.Value);
}

void frmPlot::ViewChanged(bool changed)
{
    ShowDays();
    // Only a change of days redraws; the callers that redraw the same days
    // call SetSE themselves.
    if (changed)
        SetSE();
    update();
}

void frmPlot::SetSE()
{
    if (!chartReady_ || unloaded_ || !doc_.Loaded())
        return;
    DrawView();
    ShowDays();
    update();
}

void frmPlot::DrawView()
{
    if (Pic_->HideOverlay)
        Pic_->HideOverlay();
    shell::Language::LangSetPlot(*this);
    SetLabels();
    if (const std::optional<ChartView> view = doc_.View()) {
        view_ = *view;
        DrawPicture();
    }
    // The chart menus come on once the active chart has drawn.
    if (!chartInactive_)
        EnableMenus(true);
}

void frmPlot::DrawPicture()
{
    ++redraws_;
    if (Pic_->width() < 1 || Pic_->height() < 1)
        return;
    QImage picture = DrawChartImage(renderer_, Inputs(PictureSetup(Pic_->width(), Pic_->height())), Pic_->size(),
                                    &readOut_);
    // A drawing that could not be made (no usable axis) leaves the picture
    // as it was.
    if (!picture.isNull())
        Pic_->SetImage(std::move(picture));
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
    const bool ticked = ckDWM_[static_cast<std::size_t>(index)]->isChecked();
    if (!ticked) {
        doc_.TickBox(static_cast<PagingBox>(index), false);
        return;  // the view stays; both ends are free again
    }
    coEnd_->setEnabled(false);
    ViewChanged(doc_.TickBox(static_cast<PagingBox>(index), true));
}

void frmPlot::cbAll_Click()
{
    ViewChanged(doc_.ShowAll());
    coStart_->setEnabled(cbAll_->isEnabled());
    coEnd_->setEnabled(cbAll_->isEnabled());
}

void frmPlot::coStart_Change()
{
    coStart_->update();
    if (!coStart_->isEnabled())
        return;
    ViewChanged(doc_.SelectStart(coStart_->currentIndex()));
    coStart_->setFocus();
}

void frmPlot::coEnd_Change()
{
    coEnd_->update();
    if (!coEnd_->isEnabled())
        return;
    ViewChanged(doc_.SelectEnd(coEnd_->currentIndex()));
    coEnd_->setFocus();
}

void frmPlot::hs_Change()
{
    ViewChanged(doc_.ScrollTo(hs_->value()));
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
    doc_.SetUnit(unit);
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
