// The mouse on the chart picture: the read-out box that follows it over the
// plot with the reading drawn under it, the cursor line, and choosing the
// days of the view by dragging (left button) or widening it (right button;
// with Shift alone the whole file).
//
// The read-out only looks up what the last drawing of the picture stored
// per pixel column; moving the mouse repaints the box and the line, never
// the chart.

#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QSignalBlocker>

#include <cmath>

#include "chart/ChartWindowPicture.h"
#include "chart/frmPlot.h"

namespace chart {

namespace {

MouseButton ButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    default: return MouseButton::Other;
    }
}

bool ShiftOnly(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

double Twips(int pixels)
{
    return static_cast<double>(pixels) * kTwipsPerPixel;
}

int Pixels(double twips)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

} // namespace

void frmPlot::ConnectMouse()
{
    Pic_->PaintOverlay = [this](QPainter& painter) { PaintReadOutOverlay(painter, overlay_, overlayStyle_); };
    // A new layout or drawing takes the box away and ends a drag.
    Pic_->HideOverlay = [this] {
        selection_.Cancel();
        ShowOverlay({});
    };
    Pic_->MouseDown = [this](QMouseEvent& event) {
        Pic_MouseDown(ButtonOf(event.button()), event.position().toPoint());
    };
    Pic_->MouseMove = [this](QMouseEvent& event) { Pic_MouseMove(event.position().toPoint()); };
    Pic_->MouseUp = [this](QMouseEvent& event) {
        Pic_MouseUp(ButtonOf(event.button()), ShiftOnly(event.modifiers()), event.position().toPoint());
    };
    Pic_->MouseLeft = [this] { HideReadOut(); };
}

bool frmPlot::InsidePlot(QPoint position) const
{
    const double x = Twips(position.x());
    const double y = Twips(position.y());
    return chartReady_ && doc_.Loaded() && plot_.Left <= x && x <= plot_.Right && plot_.Top <= y && y <= plot_.Bottom;
}

void frmPlot::ShowOverlay(const ReadOutOverlayState& next)
{
    const QRect before = ReadOutOverlayArea(overlay_);
    overlay_ = next;
    overlay_.PlotTop = Pixels(plot_.Top);
    overlay_.PlotBottom = Pixels(plot_.Bottom);
    Pic_->update(before);
    Pic_->update(ReadOutOverlayArea(overlay_));
}

void frmPlot::HideReadOut()
{
    if (!overlay_.BoxVisible)
        return;
    ReadOutOverlayState next = overlay_;
    next.BoxVisible = false;
    ShowOverlay(next);
}

void frmPlot::Pic_MouseDown(MouseButton button, QPoint position)
{
    if (!InsidePlot(position))
        return;
    selection_.Press(button, Twips(position.x()), readOut_);
    if (button == MouseButton::Left) {
        ReadOutOverlayState next = overlay_;
        next.BandVisible = true;
        next.BandLeft = position.x();
        next.BandWidth = 0;
        ShowOverlay(next);
    }
    // Any button ends day, week or month paging: both ends are free again.
    doc_.TickBox(doc_.Box(), false);
    for (QCheckBox* box : ckDWM_) {
        const QSignalBlocker block(box);
        box->setChecked(false);
    }
    coEnd_->setEnabled(coStart_->isEnabled());
}

void frmPlot::Pic_MouseMove(QPoint position)
{
    if (!InsidePlot(position)) {
        HideReadOut();
        return;
    }
    const double x = Twips(position.x());
    ReadOutOverlayState next = overlay_;
    const std::optional<ReadOutValues> values = readOut_.At(ReadOutColumn(x, readOut_.PixelTwipsX));
    // Over a column without a reading the box goes and keeps its last text.
    next.BoxVisible = values.has_value();
    if (values) {
        readOutText_ = ComposeReadOut(*values, readOut_.Unit, texts_);
        next.Text = ReadOutDisplayText(readOutText_);
        next.Box = ReadOutBoxRect(position, ReadOutBoxSize(next.Text, overlayStyle_.font), Pic_->width());
        next.LineX = position.x();
    }
    if (const std::optional<DragBand> band = selection_.Band(x)) {
        next.BandLeft = Pixels(band->Left);
        next.BandWidth = Pixels(band->Width);
    }
    ShowOverlay(next);
}

void frmPlot::Pic_MouseUp(MouseButton button, bool shiftOnly, QPoint position)
{
    if (button == MouseButton::Left && overlay_.BandVisible) {
        ReadOutOverlayState next = overlay_;
        next.BandVisible = false;
        ShowOverlay(next);
    }
    if (!InsidePlot(position)) {
        // A drag let go outside the plot chooses nothing.
        if (button == MouseButton::Left)
            selection_.Cancel();
        return;
    }
    const std::optional<DaySelection> days =
        selection_.Release(button, shiftOnly, Twips(position.x()), readOut_, doc_.Data()->DayList, doc_.Days());
    if (!days)
        return;
    ViewChanged(doc_.Select(*days));
}

} // namespace chart
