// The REZ 500's state in the side bar: the read-out of its clock, start,
// end, settings and memory, the enabled states and colours of its panel,
// and the recording-time labels of the chosen options.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include "comm/m_REZ500.h"
#include "logger/LoggerControl.h"
#include "logger/Rez500Control.h"
#include "logger/SideBarWidgets.h"
#include "logger/WidgetColours.h"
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
constexpr double kMemoryBytes = 524288.0;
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

void SetOption(QRadioButton* option)
{
    if (!option->isChecked())
        option->setChecked(true);
}

} // namespace

double MemoryPercent(std::int32_t records, int mode)
{
    const double usedBytes = (static_cast<double>(records) + 1) / m_REZ500::RecordsPerBlock(mode) * 256.0;
    return usedBytes * 100.0 / kMemoryBytes;
}

std::int32_t Rez500Control::CachedRecords()
{
    // A closed port's count belongs to a logger that is gone.
    return T5_ && T5_->IsOpen() ? T5_->Records(false) : 0;
}

// ---------------------------------------------------------------- read-out

void Rez500Control::ReadREZ500()
{
    if (readingStatus_)
        return;
    readingStatus_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{readingStatus_};

    DauerRefresh5();
    if (!T5_ || !T5_->IsOpen()) {
        T5Recording = false;
        return;
    }
    if (!ReadClockAndDates()) {
        DoEvents();
        Pause(1000);
        return;
    }
    ShowOptions();
    FrameData& data = *control_.frameData;
    data.lRecords->setText(QString::number(T5_->Records(false)));
    const QString endText = CalculatedEnd();
    ShowMemory(endText);
}

// Clock check, start and end labels; false after a time-out (said so).
bool Rez500Control::ReadClockAndDates()
{
    FrameData& data = *control_.frameData;
    const QString timeout = Q(host_.Texts()[strStates::Timeout]);
    if (!T5Recording) {
        const vb::OleDate loggerClock = T5_->CurrentDate();
        if (T5_->IsTimeOut()) {
            control_.SetState(timeout);
            T5Recording = false;
            return false;
        }
        const std::int64_t minutesOff = vb::DateDiff("n", host_.Time().clock->Now(), loggerClock);
        if (minutesOff < -30 || minutesOff > 30)
            DateTime5();
    }
    const vb::OleDate start = T5_->StartDate();
    data.lStartDate->setText(IsNoDate(start) ? QString() : control_.SideBarDate(start));
    data.lStartTime->setText(IsNoDate(start) ? QString() : control_.SideBarTime(start));
    if (T5_->IsTimeOut()) {
        control_.SetState(timeout);
        T5Recording = false;
        return false;
    }
    const vb::OleDate stop = T5_->StopDate();
    const bool empty = T5_->Records(false) < 1;
    data.lEndDate->setText(IsNoDate(stop) ? QString() : empty ? QStringLiteral("---") : control_.SideBarDate(stop));
    data.lEndTime->setText(IsNoDate(stop) ? QString() : empty ? QStringLiteral("---") : control_.SideBarTime(stop));
    if (T5_->IsTimeOut()) {
        control_.SetState(timeout);
        T5Recording = false;
        Beep();
        return false;
    }
    return true;
}

// The logger's interval and mode in the options, without sending them back.
void Rez500Control::ShowOptions()
{
    FrameControl5& panel = *control_.frameControl5;
    T5OptionsByCode = true;
    control_.frameInfo->lDescription->setToolTip(QStringLiteral(" REZ500 Version ") + Q(T5_->Version()) +
                                                 QStringLiteral(" "));
    const std::int16_t interval = T5_->Interval();
    QRadioButton* const intervals[] = {panel.opInterval10, panel.opInterval60, panel.opInterval300};
    if (interval >= 0 && interval <= 2) {
        SetOption(intervals[interval]);
        shownInterval_ = interval;
    }
    const std::int16_t mode = T5_->Mode();
    if (mode == 0 || mode == 1) {
        control_.LoggerMode = mode == 0 ? 2 : 3;
        SetOption(mode == 0 ? panel.opMode5T : panel.opMode5TH);
        shownMode_ = mode;
    }
    T5OptionsByCode = false;
    // The labels follow the options just set (a click on them would have
    // refreshed them).
    DauerRefresh5();
}

// While recording: the end of a recording that fills the memory, as the
// tooltips show it; empty otherwise.
QString Rez500Control::CalculatedEnd()
{
    FrameData& data = *control_.frameData;
    QWidget* const pointed[] = {data.lbSavePoint, data.lbRecords, data.lEndDate, data.lEndTime};
    if (!T5Recording) {
        data.lbSavePoint->setToolTip({});
        for (QWidget* label : pointed)
            label->unsetCursor();
        return {};
    }
    const double readings = Rez500ReadingsToFull(T5_->Mode());
    const vb::OleDate end = vb::DateAdd("s", readings * T5_->IntervalSec(), T5_->StartDate());
    for (QWidget* label : pointed)
        label->setCursor(kSavePointCursor);
    return QStringLiteral(" ") + control_.SideBarDate(end) + QStringLiteral(" ~ ") + control_.SideBarTime(end) +
           QStringLiteral(" ");
}

void Rez500Control::ShowMemory(const QString& endText)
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
    const std::int64_t days = vb::DateDiff("d", vb::DatePart(T5_->StartDate()), vb::DatePart(T5_->StopDate())) + 1;
    const std::int32_t records = T5_->Records(false);
    if (records == 0) {
        data.lDays->setText(QStringLiteral("0 ") + Q(texts[strLabels::Days]));
        data.lPrz->clear();
        data.pPrz->ClearBar();
        data.pPrz->setToolTip({});
        data.pPrz->unsetCursor();
    } else {
        data.lDays->setText(QString::number(days) + QStringLiteral(" ") +
                            Q(texts[days == 1 ? strLabels::Day : strLabels::Days]));
        const double percent = MemoryPercent(records, T5_->Mode());
        host_.PrzBar(static_cast<float>(percent));
        data.lPrz->setText(Q(vb::Format(percent, "##0.0", DecimalSymbol())) + QStringLiteral("%"));
        data.pPrz->setToolTip(QStringLiteral(" ") + Q(texts[strLabels::CalculatedEnd]) + QStringLiteral(" ") +
                              endText);
        data.pPrz->setCursor(kSavePointCursor);
    }
    host_.lPrz_Change();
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
    const std::int32_t records = CachedRecords();
    panel.cbDownload5->setEnabled(state && records > 0);
    ColourDownloadButton(panel.cbDownload5->isEnabled());
    if (T5Recording)
        state = false;
    for (QWidget* widget : {static_cast<QWidget*>(panel.lbMaxRecordDays5), static_cast<QWidget*>(panel.lMaxRecordDays5),
                            static_cast<QWidget*>(panel.cbClear5)})
        widget->setEnabled(state);
    if (records == 0)
        for (QRadioButton* option :
             {panel.opInterval10, panel.opInterval60, panel.opInterval300, panel.opMode5T, panel.opMode5TH})
            option->setEnabled(state);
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
    SetBackColor(panel.cbDownload5, ColorFromBgr(T5Recording ? kDownloadRecording : kDownloadStopped));
    if (host_.ClassicSkin())
        SetBackColor(panel.pDownload5, frame);
    else
        SetBackColor(panel.pDownload5, ColorFromBgr(T5Recording ? kDownloadRecordingBehind : kDownloadStopped));
}

// The download button after a status refresh: usable (and in front) when
// the logger holds readings. The focus stays where the user types: leaving
// the device-ID box would store a half-typed ID.
void Rez500Control::DownloadButton()
{
    FrameControl5& panel = *control_.frameControl5;
    const QColor frame = BackColor(&panel);
    const bool mayTakeFocus = host_.IsForeground() && !qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (CachedRecords() == 0) {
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
    FrameData& data = *control_.frameData;
    Rez500Choice choice;
    if (panel.opMode5T->isChecked())
        choice.mode = 0;
    else if (panel.opMode5TH->isChecked())
        choice.mode = 1;
    choice.intervalSeconds = panel.opInterval10->isChecked()    ? 10
                             : panel.opInterval60->isChecked()  ? 60
                             : panel.opInterval300->isChecked() ? 300
                                                                : 0;
    const Rez500Estimate estimate =
        EstimateRecording(choice, host_.Time().clock->Now(), host_.Texts(), control_.Region());
    if (estimate.modeText)
        data.lMode->setText(Q(*estimate.modeText));
    if (estimate.intervalText)
        data.lInterval->setText(Q(*estimate.intervalText));
    panel.lMaxRecordDays5->setText(Q(estimate.maxDaysText));
    panel.lMaxRecordDays5->setToolTip(Q(estimate.maxDaysTooltip));
    panel.lbMaxRecordDays5->setToolTip(Q(estimate.maxDaysTooltip));
    panel.llBatt->setText(Q(estimate.batteryText));
    panel.llBatt->setToolTip(panel.lbBatt->toolTip());
}

} // namespace logger
