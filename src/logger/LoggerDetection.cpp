// Logger detection: the objects of start-up and shut-down, the driver check,
// the once-a-second detection pass with its automatic read-out, the
// REZ 500 clock and save-point tooltip, and the action-log writers of a
// connection and a disconnection.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>

#include "comm/DRV.h"
#include "comm/m_FTD128IO.h"
#include "logger/ActionLog.h"
#include "logger/LoggerControl.h"
#include "logger/Rez128Side.h"
#include "logger/Rez500Control.h"
#include "logger/WidgetColours.h"
#include "shell/ControlTexts.h"
#include "shell/HoldCount.h"
#include "shell/MainHost.h"
#include "shell/MainOptions.h"
#include "shell/StringTables.h"

namespace logger {

using namespace shell;

namespace {

// A log that cannot be written stops nothing; the reason goes to stderr.
void AppendToLog(MainHost& host, const ActionLog::EntryFacts& facts, const vb::RegionalFormat& region)
{
    const platform::IoResult written =
        ActionLog::Write(host.Options().Ini.LogPath, facts, host.Time().clock->Now(), region);
    if (!written)
        std::fprintf(stderr, "varomet: the action log was not written: %s\n", written.error.c_str());
}

} // namespace

void LoggerControl::CreateLoggers()
{
    rez500_->CreateLoggers(devices_);
}

void LoggerControl::CloseLoggers()
{
    rez500_->ReleaseLoggers();
}

void LoggerControl::ChkDRV()
{
    DrvFTDI = false;
    if (m_FTD128IO::Ftd128Io().ChkFTD2XX())
        DrvFTDI = DRV::DrvInstalled();
    DrvCP210x = rez500_->CPL() && rez500_->CPL()->IsInstalled();
}

void LoggerControl::ChkREZ()
{
    if (Busy())
        return;  // a pass or a command is under way and let events run
    BusyScope busy(*this);
    TimerHold hold = host_.HoldTimers();
    if (!DrvFTDI && !DrvCP210x) {
        // The timers go on: the clock, the scheduler and the hand-over of
        // files do not need a logger.
        SetState(Q(host_.Texts()[strStates::NoDriver]));
        return;
    }
    if (DrvFTDI && rez128_)
        rez128_->ChkREZ128();
    if (DrvCP210x)
        rez500_->ChkREZ500();
    host_.Time().pump->DoEvents();
}

void LoggerControl::ReadAuto()
{
    if (!AutoReadPending || !rez128_)
        return;
    const MenuModel& menus = host_.Options().menus;
    const FrameControl& panel = *frameControl;
    if (menus.Checked(menu::mnLogger, 11) && panel.cbStop->isEnabled())
        rez128_->cbStop_Click();
    bool saved = false;
    if (menus.Checked(menu::mnLogger, 11) && panel.cbDownload->isEnabled()) {
        saved = rez128_->cbDownload_Click();
        AutoReadPending = false;
    }
    // Starting erases the logger: only right after its readings were saved.
    if (saved && menus.Checked(menu::mnLogger, 12) && panel.cbStart->isEnabled())
        rez128_->cbStart_Click();
}

void LoggerControl::ShowLoggerClock()
{
    FrameData& data = *frameData;
    comm::clsREZ500* t5 = rez500_->T5();
    if (!REZ500Connected || !t5) {
        if (!data.lCurDate->text().isEmpty())
            data.lCurDate->clear();
        if (!data.lCurTime->text().isEmpty())
            data.lCurTime->clear();
        return;
    }
    T5CurDate = t5->CurDateCalc();
    data.lCurDate->setText(SideBarDate(T5CurDate));
    data.lCurTime->setText(SideBarTime(T5CurDate));
    data.lCurTime->repaint();
}

void LoggerControl::SavePointTip()
{
    FrameData& data = *frameData;
    comm::clsREZ500* t5 = rez500_->T5();
    if (!data.lbSavePoint->isHidden() && t5) {
        const vb::OleDate next = t5->NextBlockDate();
        const QString tip = QStringLiteral(" ") + Q(host_.Texts()[strMsg::NextAvailable]) + QStringLiteral("  ") +
                            SideBarDate(next) + QStringLiteral("  ") + SideBarTime(next) + QStringLiteral(" ");
        for (QLabel* label : {data.lbSavePoint, data.lEndDate, data.lEndTime})
            label->setToolTip(tip);
    } else if (!data.lbSavePoint->toolTip().isEmpty()) {
        for (QLabel* label : {data.lbSavePoint, data.lEndDate, data.lEndTime})
            label->setToolTip({});
    }
}

// ----------------------------------------------------------- action log

void LoggerControl::LogEntry(std::string_view keyword, std::string_view loggerType, bool blankLineBefore)
{
    const std::string serial = frameInfo->tSerial->text().toStdString();
    const std::string deviceId = frameInfo->tDeviceID->text().toStdString();
    AppendToLog(host_, {keyword, loggerType, serial, deviceId, blankLineBefore}, region_);
}

void LoggerControl::ConnectREZ()
{
    LogEntry(ActionLog::kConnect, LoggerType.toStdString(), true);
    LogSerial = frameInfo->tSerial->text();
    LogDeviceID = frameInfo->tDeviceID->text();
}

void LoggerControl::DisconnectREZ()
{
    // The side bar has been emptied by now: the entry names the logger that
    // was connected.
    const std::string type = LoggerType.toStdString();
    const std::string serial = LogSerial.toStdString();
    const std::string deviceId = LogDeviceID.toStdString();
    AppendToLog(host_, {ActionLog::kDisconnect, type, serial, deviceId, false}, region_);
}

} // namespace logger
