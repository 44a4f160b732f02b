// The REZ 500's state in the side bar: the read-out of its start, end,
// settings and memory, the enabled states and colours of its panel, and
// the recording-time labels of the chosen options. Everything here is drawn
// from the session's state; nothing talks to the logger.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include "logger/LoggerControl.h"
#include "logger/LoggerPanels.h"
#include "logger/Rez500Control.h"
#include "logger/SideBarWidgets.h"
#include "logger/WidgetColours.h"
#include "logger/core/Rez500Estimates.h"
#include "platform/Numbers.h"
#include "shell/ControlTexts.h"
#include "shell/MainHost.h"
#include "shell/MainOptions.h"
#include "shell/StringTables.h"

namespace logger {

namespace {

using namespace shell;

// The date a logger reports as its start and end when it holds no
// recording.
const vb::OleDate kNoDate = vb::DateSerial(2015, 1, 1);

constexpr std::uint32_t kMemoryBack = 0xFFF0F0;
constexpr std::uint32_t kDownloadRecording = 0x4040FF;  // red: the recording goes on
constexpr std::uint32_t kDownloadStopped = 0x40FF40;    // green
constexpr std::uint32_t kDownloadRecordingBehind = 0xC0;
constexpr std::uint32_t kEndRecording = 0x0000FF;  // red
constexpr std::uint32_t kEndStopped = 0x800080;    // purple
const Qt::CursorShape kSavePointCursor = Qt::WhatsThisCursor;

bool IsNoDate(vb::OleDate date)
{
    return vb::DatePart(date) == kNoDate;
}

// The user's decimal symbol for percentages.
char DecimalSymbol()
{
    const QString point = QLocale().decimalPoint();
    return point.size() == 1 && point.at(0).unicode() < 0x80 ? static_cast<char>(point.at(0).unicode()) : '.';
}

std::int32_t ShownRecords(const LoggerState& state)
{
    return state.present ? state.records : 0;
}

constexpr int kIntervalSeconds[] = {10, 60, 300};

} // namespace

int Rez500IntervalSeconds(int code)
{
    return code >= 0 && code <= 2 ? kIntervalSeconds[code] : 0;
}

void TakeLoggersOptions(MainOptions& options, const LoggerState& state)
{
    if (const int seconds = Rez500IntervalSeconds(state.intervalCode))
        options.interval500 = seconds;
    if (state.mode == 0 || state.mode == 1)
        options.mode500 = state.mode == 0 ? ModeChoice::T : ModeChoice::TH;
}

// ---------------------------------------------------------------- read-out

void Rez500Control::Show(const LoggerState& state)
{
    const bool refreshed = state.statusRead && (!shown_.statusRead || state.records != shown_.records ||
                                                state.recording != shown_.recording || state.start != shown_.start);
    shown_ = state;
    if (!state.present || !state.statusRead) {
        // While a port opens or a status is read, the panel stays as it is.
        const bool underWay = state.present || (state.line.shown && state.line.item == strStates::Opening);
        if (!underWay)
            Enable5(false);
        if (!state.present && !state.found)
            NoLoggerDisplay();
        DauerRefresh5();
        return;
    }
    ShowOptions(state);
    ShowDates(state);
    control_.frameData->lRecords->setText(QString::number(state.records));
    ShowMemory(state, CalculatedEnd(state));
    FrameData& data = *control_.frameData;
    data.lbEndDate->setVisible(!state.recording);
    data.lbSavePoint->setVisible(state.recording);
    EndDateColour(state.recording);
    Enable5(!state.recording && !state.downloading);
    if (!state.downloading)
        DownloadButton(state, refreshed);
}

void Rez500Control::ShowDates(const LoggerState& state)
{
    FrameData& data = *control_.frameData;
    data.lStartDate->setText(IsNoDate(state.start) ? QString() : control_.SideBarDate(state.start));
    data.lStartTime->setText(IsNoDate(state.start) ? QString() : control_.SideBarTime(state.start));
    data.lEndDate->setText(EndDateText(state));
    data.lEndTime->setText(EndTimeText(state));
}

QString Rez500Control::EndDateText(const LoggerState& state) const
{
    if (IsNoDate(state.stop))
        return {};
    return state.records < 1 ? QStringLiteral("---") : control_.SideBarDate(state.stop);
}

QString Rez500Control::EndTimeText(const LoggerState& state) const
{
    if (IsNoDate(state.stop))
        return {};
    return state.records < 1 ? QStringLiteral("---") : control_.SideBarTime(state.stop);
}

// The logger's interval and mode in the options, without sending them back.
void Rez500Control::ShowOptions(const LoggerState& state)
{
    control_.frameInfo->lDescription->setToolTip(QStringLiteral(" REZ500 Version ") + Q(state.version) +
                                                 QStringLiteral(" "));
    TakeLoggersOptions(host_.Options(), state);
    ShowChoices();
}

void Rez500Control::ShowChoices()
{
    FrameControl5& panel = *control_.frameControl5;
    const MainOptions& options = host_.Options();
    ShowSelected(panel.opInterval10, options.interval500 == 10);
    ShowSelected(panel.opInterval60, options.interval500 == 60);
    ShowSelected(panel.opInterval300, options.interval500 == 300);
    ShowSelected(panel.opMode5T, options.mode500 == ModeChoice::T);
    ShowSelected(panel.opMode5TH, options.mode500 == ModeChoice::TH);
    DauerRefresh5();
}

// While recording: the end of a recording that fills the memory, as the
// tooltips show it; empty otherwise.
QString Rez500Control::CalculatedEnd(const LoggerState& state)
{
    FrameData& data = *control_.frameData;
    QWidget* const pointed[] = {data.lbSavePoint, data.lbRecords, data.lEndDate, data.lEndTime};
    if (!state.recording) {
        data.lbSavePoint->setToolTip({});
        for (QWidget* label : pointed)
            label->unsetCursor();
        return {};
    }
    const double readings = Rez500ReadingsToFull(state.mode);
    const vb::OleDate end = vb::DateAdd("s", readings * state.intervalSec, state.start);
    for (QWidget* label : pointed)
        label->setCursor(kSavePointCursor);
    return QStringLiteral(" ") + control_.SideBarDate(end) + QStringLiteral(" ~ ") + control_.SideBarTime(end) +
           QStringLiteral(" ");
}

void Rez500Control::ShowMemory(const LoggerState& state, const QString& endText)
{
    FrameData& data = *control_.frameData;
    const shell::StringLists& texts = host_.Texts();
    // The labels beside the bar repeat the bar's tooltip as it stood.
    const QString previousTip = data.pPrz->toolTip();
    for (QWidget* label : {static_cast<QWidget*>(data.lRecords), static_cast<QWidget*>(data.lDays),
                           static_cast<QWidget*>(data.lbRecords), static_cast<QWidget*>(data.lPrz)})
        label->setToolTip(previousTip);
    if (data.pPrz->palette().color(QPalette::Base) != ColorFromBgr(kMemoryBack)) {
        QPalette bar = data.pPrz->palette();
        bar.setColor(QPalette::Base, ColorFromBgr(kMemoryBack));
        data.pPrz->setPalette(bar);
    }
    const std::int64_t days = vb::DateDiff("d", vb::DatePart(state.start), vb::DatePart(state.stop)) + 1;
    if (state.records == 0) {
        data.lDays->setText(QStringLiteral("0 ") + Q(texts[strLabels::Days]));
        data.lPrz->clear();
        data.pPrz->ClearBar();
        data.pPrz->setToolTip({});
        data.pPrz->unsetCursor();
    } else {
        data.lDays->setText(QString::number(days) + QStringLiteral(" ") +
                            Q(texts[days == 1 ? strLabels::Day : strLabels::Days]));
        const double percent = MemoryPercent(state.records, state.mode);
        if (data.pPrz->PrzBar(static_cast<float>(percent)))
            control_.frameBar->PicBar->PicBarL()->clear();
        data.lPrz->setText(Q(vb::Format(percent, "##0.0", DecimalSymbol())) + QStringLiteral("%"));
        data.pPrz->setToolTip(QStringLiteral(" ") + Q(texts[strLabels::CalculatedEnd]) + QStringLiteral(" ") +
                              endText);
        data.pPrz->setCursor(kSavePointCursor);
    }
    data.pPrz->lPrz_Change();
}

void Rez500Control::NoLoggerDisplay()
{
    FrameData& data = *control_.frameData;
    data.lbSavePoint->hide();
    data.lbEndDate->show();
    EndDateColour(false);
    QPalette bar = data.pPrz->palette();
    bar.setColor(QPalette::Base, BackColor(&data));
    data.pPrz->setPalette(bar);
}

void Rez500Control::EndDateColour(bool recording)
{
    const QColor colour = ColorFromBgr(recording ? kEndRecording : kEndStopped);
    SetForeColor(control_.frameData->lEndDate, colour);
    SetForeColor(control_.frameData->lEndTime, colour);
}

// ---------------------------------------------------------------- enabling

void Rez500Control::Enable5(bool state)
{
    FrameControl5& panel = *control_.frameControl5;
    for (QWidget* widget : {static_cast<QWidget*>(control_.frameInfo), static_cast<QWidget*>(panel.FrameInterval5),
                            static_cast<QWidget*>(panel.FrameMode5), static_cast<QWidget*>(panel.lbFInterval5),
                            static_cast<QWidget*>(panel.lbFMode5)})
        widget->setEnabled(state);
    shell::MenuItemState& sendClock = host_.Options().menus.Item(shell::menu::mnLogger, 41);
    if (sendClock.enabled != state) {
        sendClock.enabled = state;
        host_.SyncMenus();
    }
    const std::int32_t records = ShownRecords(shown_);
    panel.cbDownload5->setEnabled(state && records > 0);
    ColourDownloadButton(panel.cbDownload5->isEnabled());
    if (shown_.recording && shown_.present)
        state = false;
    for (QWidget* widget : {static_cast<QWidget*>(panel.lbMaxRecordDays5), static_cast<QWidget*>(panel.lMaxRecordDays5),
                            static_cast<QWidget*>(panel.cbClear5)})
        widget->setEnabled(state);
    // The interval and the mode may change only while the logger holds no
    // readings: the logger keeps one of each for its whole memory, so a
    // change would re-time (or re-read) the readings already stored.
    for (QRadioButton* option :
         {panel.opInterval10, panel.opInterval60, panel.opInterval300, panel.opMode5T, panel.opMode5TH})
        option->setEnabled(state && records == 0);
    control_.frameInfo->tDeviceID->setFrame(state);
}

// The download button's colours as enabling decides them: red while the
// recording goes on, green once it has stopped.
void Rez500Control::ColourDownloadButton(bool enabled)
{
    FrameControl5& panel = *control_.frameControl5;
    const QColor frame = BackColor(&panel);
    if (!enabled) {
        SetBackColor(panel.pDownload5, frame);
        SetBackColor(panel.cbDownload5, frame);
        return;
    }
    const bool recording = shown_.recording && shown_.present;
    SetBackColor(panel.cbDownload5, ColorFromBgr(recording ? kDownloadRecording : kDownloadStopped));
    if (host_.ClassicSkin())
        SetBackColor(panel.pDownload5, frame);
    else
        SetBackColor(panel.pDownload5, ColorFromBgr(recording ? kDownloadRecordingBehind : kDownloadStopped));
}

// The download button after the status: usable when the logger holds
// readings, and in front after a refresh. The focus stays where the user types: leaving
// the device-ID box would store a half-typed ID.
void Rez500Control::DownloadButton(const LoggerState& state, bool refreshed)
{
    FrameControl5& panel = *control_.frameControl5;
    const QColor frame = BackColor(&panel);
    const bool mayTakeFocus =
        refreshed && host_.IsForeground() && !qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (ShownRecords(state) == 0) {
        if (mayTakeFocus && host_.QBshown())
            if (auto* sideBar = qobject_cast<QWidget*>(control_.parent()))
                sideBar->setFocus();
        SetBackColor(panel.pDownload5, frame);
        SetBackColor(panel.cbDownload5, frame);
        panel.cbDownload5->setEnabled(false);
        return;
    }
    SetBackColor(panel.pDownload5, host_.ClassicSkin() ? frame : ColorFromBgr(kDownloadRecording));
    SetBackColor(panel.cbDownload5, ColorFromBgr(kDownloadRecording));
    panel.cbDownload5->setEnabled(true);
    if (mayTakeFocus)
        panel.cbDownload5->setFocus();
}

// ---------------------------------------------------------- recording time

void Rez500Control::DauerRefresh5()
{
    FrameControl5& panel = *control_.frameControl5;
    const MainOptions& options = host_.Options();
    Rez500Choice choice;
    if (options.mode500 != ModeChoice::None)
        choice.mode = options.mode500 == ModeChoice::T ? 0 : 1;
    choice.intervalSeconds = options.interval500 == 10 || options.interval500 == 60 || options.interval500 == 300
                                 ? options.interval500
                                 : 0;
    const Rez500Estimate estimate =
        EstimateRecording(choice, host_.Time().clock->Now(), host_.Texts(), control_.Region());
    ShowModeAndInterval(control_.Shown(), estimate);
    panel.lMaxRecordDays5->setText(Q(estimate.maxDaysText));
    panel.lMaxRecordDays5->setToolTip(Q(estimate.maxDaysTooltip));
    panel.lbMaxRecordDays5->setToolTip(Q(estimate.maxDaysTooltip));
    panel.llBatt->setText(Q(estimate.batteryText));
    panel.llBatt->setToolTip(panel.lbBatt->toolTip());
}

// The status frame's mode and interval are a logger's: a connected REZ 500
// shows the settings chosen for it; without one they are empty (the stored
// options are only the next settings), except the interval and mode of a
// REZ 128 that the side bar shows. The maximum recording time and battery
// life only say what the chosen settings would give, so they always show.
void Rez500Control::ShowModeAndInterval(const LoggerState& logger, const Rez500Estimate& estimate)
{
    FrameData& data = *control_.frameData;
    if (logger.kind == LoggerKind::Rez500 && logger.connected) {
        if (estimate.modeText)
            data.lMode->setText(Q(*estimate.modeText));
        if (estimate.intervalText)
            data.lInterval->setText(Q(*estimate.intervalText));
    } else if (!(logger.kind == LoggerKind::Rez128 && logger.present)) {
        data.lMode->clear();
        data.lInterval->clear();
    }
}

} // namespace logger
