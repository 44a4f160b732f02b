// The REZ 500 download: every stored reading fetched block by block, copied
// into a measurement series and saved (DownloadSaving.cpp). The window stays
// usable meanwhile: the timers are held, the panel is disabled and the
// progress bar moves.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "data/SaveData.h"
#include "logger/ActionLog.h"
#include "logger/LoggerControl.h"
#include "logger/ProgressThrottle.h"
#include "logger/Rez500Control.h"
#include "logger/WidgetColours.h"
#include "platform/qt/Ui.h"
#include "shell/HoldCount.h"
#include "shell/MainHost.h"
#include "shell/MainOptions.h"
#include "shell/StringTables.h"

namespace logger {

namespace {

using namespace shell;

// Shown only by DownloadFailed, and only when the buffer reports readings; a logger without
// readings gets the beep alone.
constexpr char kDownloadFailed[] =
    "The download did not complete: the logger stopped sending its readings.\n\n"
    "Nothing was saved. The readings are still in the logger; try the download again.";

// Rounds to the nearest whole percent and clamps to 0..255 so out-of-range values cannot wrap:
// 56.5 gives 56, 57.5 gives 58, -3 gives 0, 300 gives 255.
std::uint8_t HumidityByte(float humidity)
{
    const double rounded = std::nearbyint(static_cast<double>(humidity));  // halves to the even one
    return static_cast<std::uint8_t>(std::clamp(rounded, 0.0, 255.0));
}

} // namespace

void Rez500Control::cbDownload5_Click()
{
    // Ignored while a download runs, while the control is busy with another command, or before
    // CreateLoggers has made the link.
    if (T5DownloadBusy || control_.Busy() || !T5_)
        return;
    LoggerControl::BusyScope busy(control_);
    T5DownloadBusy = true;
    // Clears T5DownloadBusy on every return; declared after busy, it is destroyed first.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{T5DownloadBusy};

    if (!T5Recording) {
        DownloadREZ500();
        return;
    }
    const StringLists& texts = host_.Texts();
    const FrameData& data = *control_.frameData;
    // #L becomes the last save point with the end date and time, #N the next save point from the
    // tooltip; the question defaults to No.
    const QString last = QStringLiteral("    ") + data.lbSavePoint->text() + QStringLiteral("    ") +
                         data.lEndDate->text() + QStringLiteral("  ") + data.lEndTime->text();
    const QString next = QStringLiteral("    ") + data.lbSavePoint->toolTip().trimmed();
    const QString warning = Q(texts[strMsg::RecordingInProgress]).replace(QStringLiteral("#L"), last)
                                .replace(QStringLiteral("#N"), next);
    const int answer = platform::ui().MsgBox(
        Q(MsgCL(warning.toStdString())) + QStringLiteral("  "),
        platform::MsgStyle::YesNo | platform::MsgStyle::Exclamation | platform::MsgStyle::DefaultButton2,
        Q(" " + texts[strMsg::Attention] + " !!!"));
    if (answer == platform::MsgResult::Yes)
        DownloadREZ500();
}

void Rez500Control::DownloadREZ500()
{
    host_.SetPlotBusy(true);
    control_.LogEntry(ActionLog::kDownload, "REZ500");
    control_.LogSerial = control_.frameInfo->tSerial->text();
    control_.LogDeviceID = control_.frameInfo->tDeviceID->text();

    Enable5(false);
    FrameDir& dir = *control_.frameDir;
    for (QWidget* widget : {static_cast<QWidget*>(&dir), static_cast<QWidget*>(dir.ckDir),
                            static_cast<QWidget*>(dir.cbDir), static_cast<QWidget*>(dir.tDir)})
        widget->setEnabled(false);
    // DoEvents after the wait cursor lets the disabled panel paint before ReadData blocks.
    host_.SetMousePointer(11);
    DoEvents();
    // The timers stay held until this function returns, after RestoreAfterDownload.
    shell::TimerHold hold = host_.HoldTimers();
    const QString state = control_.State();
    control_.SetState(Q(host_.Texts()[strStates::Downloading]));

    // progress_ exists only during ReadData, so t5Status moves the bar only then and returns at
    // once otherwise.
    progress_ = std::make_unique<ProgressThrottle>(*host_.Time().clock);
    const bool received = T5_->ReadData();
    if (received)
        CopyDownload();
    else
        DownloadFailed();
    progress_.reset();
    RestoreAfterDownload(state);
}

// The readings into a series, then saved.
void Rez500Control::CopyDownload()
{
    control_.PicBarPos(0, 0);
    host_.SetMousePointer(13);
    DoEvents();
    control_.SetState(Q(host_.Texts()[strStates::Calculating]));
    const m_REZ500::DownloadBuffer& buffer = T5_->Buffer();
    // Takes the smaller of the driver's record count and T5RecNo, kept within 0..T5RecNo, so the
    // loop never reads past what the buffer holds: 500 against 480 gives 480, and a negative count
    // gives 0.
    const std::size_t count =
        static_cast<std::size_t>(std::clamp(std::min(T5_->Records(false), buffer.T5RecNo), 0, buffer.T5RecNo));
    data::DownloadSeries series;
    series.DatDate.reserve(count);
    series.DatTemp.reserve(count);
    series.DatHumi.reserve(count);
    // A separate throttle paces the copy's bar updates, since progress_ is still held for the
    // read.
    ProgressThrottle throttle(*host_.Time().clock);
    for (std::size_t i = 0; i < count; ++i) {
        const m_REZ500::T5Record& record = buffer.T5Data[i];
        series.DatDate.push_back(record.Time);
        series.DatTemp.push_back(record.Temp);
        series.DatHumi.push_back(HumidityByte(record.Humi));
        if (throttle.Due()) {
            control_.PicBarPos(static_cast<std::int64_t>(count), static_cast<std::int64_t>(i + 1));
            DoEvents();
        }
    }
    // DatCount is set before SaveData runs.
    control_.DatCount = static_cast<std::int32_t>(count);
    control_.PicBarPos(0, 0);
    if (QMdiSubWindow* chart = host_.ActiveChart())
        chart->setEnabled(true);
    control_.SaveData(series);
}

// Nothing is saved: a logger without readings only beeps; one that stopped
// answering (or was pulled out) is reported.
void Rez500Control::DownloadFailed()
{
    control_.PicBarPos(0, 0);
    host_.SetMousePointer(0);
    Beep();
    if (T5_->Buffer().T5RecCount > 0)
        platform::ui().MsgBox(QString::fromLatin1(kDownloadFailed),
                              platform::MsgStyle::OkOnly | platform::MsgStyle::Exclamation,
                              Q(" " + host_.Texts()[strMsg::Error] + " !!!"));
}

void Rez500Control::RestoreAfterDownload(const QString& state)
{
    control_.SetState(state);
    FrameDir& dir = *control_.frameDir;
    dir.setEnabled(true);
    const bool hasId = !control_.frameInfo->tDeviceID->text().trimmed().isEmpty();
    // The directory check box is usable only with a device ID and while the data path is not
    // locked.
    dir.ckDir->setEnabled(hasId && !host_.Options().DataPathLocked);
    dir.cbDir->setEnabled(true);
    dir.tDir->setEnabled(true);
    Enable5(true);
    host_.SetPlotBusy(false);
    host_.SetMousePointer(0);
    // Focus moves to the download button only when this window is in front and the button is
    // enabled.
    if (host_.IsForeground() && control_.frameControl5->cbDownload5->isEnabled())
        control_.frameControl5->cbDownload5->setFocus();
}

// After each stored reading: the bar moves when its time has come.
void Rez500Control::t5Status()
{
    if (!progress_ || !progress_->Due())
        return;
    const m_REZ500::DownloadBuffer& buffer = T5_->Buffer();
    control_.PicBarPos(buffer.T5RecCount, buffer.T5RecNo);
}

} // namespace logger
