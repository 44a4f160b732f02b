#include "logger/LoggerControl.h"

#include <QLabel>
#include <algorithm>
#include <cmath>

#include "logger/DeviceIdControl.h"
#include "logger/Rez500Control.h"
#include "logger/SideBarWidgets.h"
#include "platform/Numbers.h"
#include "platform/qt/Regional.h"
#include "shell/MainHost.h"
#include "shell/StringTables.h"

namespace logger {

namespace {
// Lamp colours, dark while idle.
constexpr std::uint32_t kLampInLit = 0x4080FF, kLampInDark = 0x204080;
constexpr std::uint32_t kLampOutLit = 0x40FF80, kLampOutDark = 0x208040;
} // namespace

PicBarStep PicBarCompute(int scaleWidth, std::int64_t total, std::int64_t current, int lastWidth)
{
    PicBarStep step;
    if (total >= 1) {
        const double width = std::floor(static_cast<double>(scaleWidth) * static_cast<double>(current) /
                                        static_cast<double>(total));
        step.width = static_cast<int>(std::clamp(width, -1.0e9, 1.0e9));
        const double percent = static_cast<double>(current * 100) / static_cast<double>(total);
        step.text = QString::fromStdString(vb::Format(percent, "#0")) + QLatin1Char('%');
    }
    step.redraw = step.width != lastWidth;
    return step;
}

LoggerControl::LoggerControl(shell::MainHost& host, QWidget* sideBar)
    : QObject(sideBar),
      frameInfo(new FrameInfo(sideBar)),
      frameData(new FrameData(sideBar)),
      frameControl(new FrameControl(sideBar)),
      frameControl5(new FrameControl5(sideBar)),
      frameDir(new FrameDir(sideBar)),
      frameBar(new FrameBar(sideBar)),
      host_(host),
      region_(platform::SystemRegionalFormat())
{
    setObjectName(QStringLiteral("LoggerControl"));
    deviceIds_ = new DeviceIdControl(*this, host_);
    rez500_ = new Rez500Control(*this, host_);
}

LoggerControl::~LoggerControl()
{
    // Before the members they use are gone (Qt would delete them later).
    delete rez500_;
    delete deviceIds_;
}

QString LoggerControl::SideBarDate(vb::OleDate date) const
{
    return QString::fromStdString(vb::FormatDate(date, host_.Texts()[shell::strFormat::DateFormat], region_));
}

QString LoggerControl::SideBarTime(vb::OleDate date) const
{
    return QString::fromStdString(vb::FormatDate(date, host_.Texts()[shell::strFormat::TimeFormat], region_));
}

void LoggerControl::SetState(const QString& text)
{
    frameData->lState->setText(text);
}

QString LoggerControl::State() const
{
    return frameData->lState->text();
}

void LoggerControl::ClearInfo()
{
    frameInfo->lManufacturer->clear();
    frameInfo->lDescription->clear();
    frameInfo->tSerial->clear();
    LastSerial = frameInfo->tSerial->text();
    frameInfo->tDeviceID->clear();
    LastDeviceID = frameInfo->tDeviceID->text();
    frameData->lCurDate->clear();
    frameData->lCurTime->clear();
    T5_OnComm(0, 0);
}

void LoggerControl::ClearData()
{
    FrameData& data = *frameData;
    for (QLabel* label : {data.lState, data.lStartDate, data.lStartTime, data.lEndDate, data.lEndTime,
                          data.lCurDate, data.lCurTime, data.lDays, data.lRecords, data.lPrz, data.lMode,
                          data.lInterval})
        label->clear();
    data.lRecords->setToolTip({});
    data.lPrz->setToolTip({});
    QPalette bar = data.pPrz->palette();
    bar.setColor(QPalette::Base, data.palette().color(QPalette::Window));
    data.pPrz->setPalette(bar);
    data.pPrz->ClearBar();
    data.pPrz->setToolTip({});
    data.lDays->setToolTip({});
    data.lbRecords->setToolTip({});
    StartDateText.clear();
    StartTimeText.clear();
    EndDateText.clear();
    EndTimeText.clear();
    DatCount = 0;
    if (LoggerPresent != presentAtLastClear_) {
        presentAtLastClear_ = LoggerPresent;
        if (!LoggerPresent) {
            TempOffset = 0;
            HumiOffset = 0;
        }
    }
    T5_OnComm(0, 0);
}

void LoggerControl::PicBarInit()
{
    frameBar->PicBar->Init();
}

void LoggerControl::PicBarPos(std::int64_t total, std::int64_t current)
{
    const PicBarStep step = PicBarCompute(frameBar->PicBar->ScaleWidth(), total, current, PicBarLastPos);
    if (!step.redraw)
        return;
    frameBar->PicBar->Show(step.width, step.text);
    PicBarLastPos = step.width;
    if (auto* pump = host_.Time().pump)
        pump->DoEvents();
}

void LoggerControl::T5_OnComm(long first, long second)
{
    if (frameData->pData->isHidden())
        return;
    frameData->pBuf[0]->SetBackColor(ColorFromBgr(first != 0 ? kLampInLit : kLampInDark));
    frameData->pBuf[1]->SetBackColor(ColorFromBgr(second != 0 ? kLampOutLit : kLampOutDark));
}

} // namespace logger
