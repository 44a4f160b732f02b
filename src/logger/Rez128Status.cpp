// The REZ 128's state in the side bar: the panel's three states, the
// read-out of a stopped logger (start, end, interval, mode, days and
// readings; an end without stop time is only estimated and shown in red),
// the options set to the logger's own, and the recording time the chosen
// interval and mode allow. Everything here is drawn from the session's
// state; nothing talks to the logger.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "logger/LoggerControl.h"
#include "logger/LoggerPanels.h"
#include "logger/Rez128Control.h"
#include "logger/SideBarWidgets.h"
#include "logger/WidgetColours.h"
#include "logger/core/Rez128Estimates.h"
#include "shell/MainHost.h"
#include "shell/MainOptions.h"
#include "shell/StringTables.h"

namespace logger {

namespace {

using namespace shell;

constexpr std::uint32_t kEndStopped = 0x800080;    // purple: the stop time the logger stored
constexpr std::uint32_t kEndEstimated = 0x0000FF;  // red: estimated

} // namespace

// ---------------------------------------------------------------- read-out

void Rez128Control::Show(const LoggerState& state)
{
    const LoggerState before = shown_;
    shown_ = state;
    if (state.kind == LoggerKind::Rez500) {
        // The REZ 500's panel is shown; its side bar is the REZ 500's to enable.
        ApplyPanel(Rez128Panel::Busy, false);
        return;
    }
    const bool there = state.kind == LoggerKind::Rez128 && state.present;
    ApplyPanel(there && !state.downloading ? state.rez128Panel : Rez128Panel::Busy, true);
    if (!there)
        return;
    if (!state.statusRead) {
        // A start or a stop empties the recording data until the logger is read again.
        if (before.statusRead)
            control_.ClearData();
        return;
    }
    if (state.recording)
        return;
    if (state.readouts != before.readouts)
        ShowOptions(state);
    if (state.readouts != before.readouts || !before.statusRead || before.kind != LoggerKind::Rez128)
        ShowStopped(state);
}

void Rez128Control::ShowStopped(const LoggerState& state)
{
    FrameData& data = *control_.frameData;
    const StringLists& texts = host_.Texts();
    if (state.loggerInterval == 1 || state.loggerInterval == 5)
        data.lInterval->setText(QString::number(state.loggerInterval) + QStringLiteral(" ") +
                                Q(texts[state.loggerInterval == 1 ? strLabels::Minute : strLabels::Minutes]));
    if (state.loggerMode == 2)
        data.lMode->setText(Q(texts[strLabels::Temperature]));
    else if (state.loggerMode == 3)
        data.lMode->setText(Q(texts[strLabels::Temperature] + " + " + texts[strLabels::Humidity]));
    data.lStartDate->setText(control_.SideBarDate(state.start));
    data.lStartTime->setText(control_.SideBarTime(state.start));
    data.lEndDate->setText(control_.SideBarDate(state.stop));
    data.lEndTime->setText(control_.SideBarTime(state.stop));
    const QColor end = ColorFromBgr(state.endEstimated ? kEndEstimated : kEndStopped);
    SetForeColor(data.lEndDate, end);
    SetForeColor(data.lEndTime, end);
    const std::int64_t days = rez128::RecordingDays(state.start, state.stop);
    data.lDays->setText(QString::number(days) + QStringLiteral(" ") +
                        Q(texts[days == 1 ? strLabels::Day : strLabels::Days]));
    data.lRecords->setText(QString::number(state.records));
}

// The logger's interval and mode become the options of the next start.
void Rez128Control::ShowOptions(const LoggerState& state)
{
    MainOptions& options = host_.Options();
    if (state.loggerInterval == 1 || state.loggerInterval == 5)
        options.interval128 = state.loggerInterval;
    if (state.loggerMode == 2 || state.loggerMode == 3)
        options.mode128 = state.loggerMode == 2 ? ModeChoice::T : ModeChoice::TH;
    ShowChoices();
}

void Rez128Control::ShowChoices()
{
    FrameControl& panel = *control_.frameControl;
    const MainOptions& options = host_.Options();
    ShowSelected(panel.opInterval1, options.interval128 == 1);
    ShowSelected(panel.opInterval5, options.interval128 == 5);
    ShowSelected(panel.opModeT, options.mode128 == ModeChoice::T);
    ShowSelected(panel.opModeTH, options.mode128 == ModeChoice::TH);
    DauerRefresh();
}

// ---------------------------------------------------------------- panel

void Rez128Control::StartREZset()
{
    if (!(shown_.kind == LoggerKind::Rez500 && shown_.connected))
        ApplyPanel(Rez128Panel::Recording, true);
}

void Rez128Control::StopREZset()
{
    if (!(shown_.kind == LoggerKind::Rez500 && shown_.connected))
        ApplyPanel(Rez128Panel::Stopped, true);
}

void Rez128Control::DisableREZ()
{
    ApplyPanel(Rez128Panel::Busy, shown_.kind != LoggerKind::Rez500);
}

// withInfo: the device-information panel follows (not while it is the
// REZ 500's).
void Rez128Control::ApplyPanel(Rez128Panel panel, bool withInfo)
{
    FrameControl& c = *control_.frameControl;
    const bool stopped = panel == Rez128Panel::Stopped;
    c.cbStart->setEnabled(stopped);
    c.cbStop->setEnabled(panel == Rez128Panel::Recording);
    c.cbDownload->setEnabled(stopped);
    for (QWidget* widget : {static_cast<QWidget*>(c.lbMaxRecordDays), static_cast<QWidget*>(c.lMaxRecordDays),
                            static_cast<QWidget*>(c.FrameInterval), static_cast<QWidget*>(c.FrameMode),
                            static_cast<QWidget*>(c.lbFInterval), static_cast<QWidget*>(c.lbFMode),
                            static_cast<QWidget*>(c.opInterval1), static_cast<QWidget*>(c.opInterval5),
                            static_cast<QWidget*>(c.opModeT), static_cast<QWidget*>(c.opModeTH)})
        widget->setEnabled(stopped);
    if (withInfo) {
        control_.frameInfo->setEnabled(panel != Rez128Panel::Busy);
        control_.frameInfo->tDeviceID->setFrame(stopped);
    }
    if (panel_ != panel) {
        panel_ = panel;
        FocusFor(panel);
    }
}

// The focus goes to the button that comes next, but never out of a box the
// person types in.
void Rez128Control::FocusFor(Rez128Panel panel)
{
    if (panel == Rez128Panel::Busy || !host_.IsForeground() || !host_.QBshown() ||
        qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        return;
    FrameControl& c = *control_.frameControl;
    (panel == Rez128Panel::Recording ? c.cbStop : c.cbDownload)->setFocus();
}

void Rez128Control::Redraw()
{
    shown_ = LoggerState{};
    DauerRefresh();
}

// ---------------------------------------------------------- recording time

void Rez128Control::DauerRefresh()
{
    const MainOptions& options = host_.Options();
    control_.frameControl->lMaxRecordDays->setText(Q(rez128::DauerRefresh(
        Rez128IntervalChoice(options), Rez128ModeChoice(options), host_.Texts()[strLabels::Days])));
}

} // namespace logger
