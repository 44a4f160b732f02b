// The REZ 500 half of the detection pass: finding the logger among the
// CP210x adapters, opening its port, watching whether it records and how
// many readings it holds, deciding when its status is read again, and
// reporting connection and disconnection.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "comm/PortDirectory.h"
#include "logger/ActionLog.h"
#include "logger/DeviceIdControl.h"
#include "logger/LoggerControl.h"
#include "logger/Rez500Control.h"
#include "logger/SideBarWidgets.h"
#include "logger/WidgetColours.h"
#include "platform/Text.h"
#include "shell/ControlTexts.h"
#include "shell/MainHost.h"
#include "shell/MainOptions.h"
#include "shell/StringTables.h"

namespace logger {

namespace {

using shell::strStates::Item;
using namespace shell::menu;

constexpr std::uint32_t kEndRecording = 0x0000FF;  // red
constexpr std::uint32_t kEndStopped = 0x800080;    // purple

// The last word of a product name (all of it when it has no blank).
std::string LastWord(const std::string& name)
{
    const std::size_t blank = name.rfind(' ');
    return blank == std::string::npos ? name : name.substr(blank + 1);
}

} // namespace

bool SavePointDue(std::int64_t secondsPast)
{
    return secondsPast == 1 || secondsPast == 5 || secondsPast >= 10;
}

void Rez500Control::ChkREZ500()
{
    if (!CPL_ || !T5_ || T5DownloadBusy || control_.REZ128Connected)
        return;
    control_.REZ500Connected = false;
    control_.LoggerPresent = false;
    HideSchedulerMenus();

    const bool found = FindLogger();
    bool openFailed = false;
    bool refresh = false;
    if (found) {
        ShowFoundLogger();
        if (!OpenFoundPort())
            openFailed = true;
        else if (!PollOpenLogger(refresh))
            return;
    } else {
        T5Recording = false;
        if (T5_->IsOpen())
            T5_->ClosePort();
    }
    if (!control_.REZ500Connected)
        ShowNotConnected(openFailed);
    if (!TakeNewLogger())
        return;

    if (T5Recording) {
        const std::int64_t past = vb::DateDiff("s", T5_->NextBlockDate(), T5_->CurDateCalc());
        if (T5_->IsTimeOut()) {
            TimeOutExit();
            return;
        }
        refresh = refresh || SavePointDue(past);
    }
    if ((lastRecording_ != T5Recording || control_.RefreshStatus || refresh) && !RefreshDisplay(found))
        return;
    DoEvents();

    if (control_.LoggerPresent != control_.LastPresent) {
        control_.LastPresent = control_.LoggerPresent;
        if (!control_.LoggerPresent) {
            control_.DisconnectREZ();
            control_.REZ500Connected = false;
        } else {
            control_.ConnectREZ();
            control_.REZ500Connected = true;
            host_.SetLastLoggerType(1);
        }
    }
}

// ------------------------------------------------------------- finding it

bool Rez500Control::FindLogger()
{
    if (!CPL_->IsInstalled())
        return false;
    CPL_->Refresh();
    if (CPL_->DeviceCount() <= 0)
        return false;
    control_.LoggerType = QStringLiteral("REZ500");
    for (std::int32_t i = 0; i < CPL_->DeviceCount(); ++i) {
        CPL_->DeviceIndex(i);
        if (text::ToUpper(CPL_->pName()).find("REZ500") != std::string::npos)
            return true;
    }
    return false;
}

QString Rez500Control::PortName(std::int16_t port) const
{
    const LoggerDevices& devices = control_.Devices();
    const std::string name =
        devices.ports ? devices.ports->DisplayName(port) : comm::PortDirectory::FromEnvironment().DisplayName(port);
    return name.empty() ? QStringLiteral("port %1").arg(port) : Q(name);
}

void Rez500Control::ShowFoundLogger()
{
    FrameInfo& info = *control_.frameInfo;
    info.lManufacturer->setText(Q(text::TrimBlanks(CPL_->Manufacturer())));
    info.lDescription->setText(Q(LastWord(CPL_->pName())) + QStringLiteral("  (") + PortName(CPL_->ComPort()) +
                               QStringLiteral(")"));
    info.tSerial->setText(Q(text::TrimBlanks(CPL_->PSerial())));
    control_.frameControl->hide();
    // A folded side bar keeps its panels folded away.
    control_.frameControl5->setVisible(host_.QBshown());
    control_.frameData->lbCurDate->show();
    DoEvents();
}

bool Rez500Control::OpenFoundPort()
{
    if (!T5_->IsOpen()) {
        control_.frameData->pData->show();
        const QString port = PortName(CPL_->ComPort());
        control_.SetState(Q(host_.Texts()[Item::Opening]).replace(QLatin1Char('#'), port));
        DoEvents();
        T5_->OpenPort(CPL_->ComPort());
    }
    return T5_->IsOpen();
}

// Asks the open logger whether it records (every pass) and how many
// readings it holds (once a minute).
bool Rez500Control::PollOpenLogger(bool& refresh)
{
    const bool active = T5_->IsActive();
    if (T5_->IsTimeOut()) {
        // A lost answer says nothing about the recording: it keeps its state,
        // and no START/STOP entry is made of it.
        TimeOutExit();
        return false;
    }
    T5Recording = active;
    const auto minute = static_cast<std::int16_t>(vb::Minute(host_.Time().clock->Now()));
    if (minute != lastMinute_) {
        lastMinute_ = minute;
        const std::int32_t count = T5_->Records(true);
        if (count != lastRecordCount_) {
            lastRecordCount_ = count;
            refresh = true;
        }
    }
    control_.REZ500Connected = true;
    host_.SetLastLoggerType(1);
    control_.LoggerPresent = true;
    ShowHandles(true);
    return true;
}

// ------------------------------------------------------ not connected

void Rez500Control::ShowNotConnected(bool openFailed)
{
    Enable5(false);
    control_.ClearInfo();
    control_.ClearData();
    control_.frameData->pData->hide();
    control_.RefreshStatus = false;
    ShowHandles(false);
    if (!openFailed)
        NoLoggerDisplay();
    else
        control_.SetState(Q(host_.Texts()[Item::CannotOpen]).replace(QLatin1Char('#'), PortName(CPL_->ComPort())));
    shell::MenuItemState& timer = host_.Options().menus.Item(mnTimer, 0);
    if (timer.checked || timer.enabled) {
        timer.checked = false;
        timer.enabled = false;
        host_.SyncMenus();
    }
    control_.LoggerPresent = false;
    control_.frameInfo->lDescription->setToolTip({});
}

void Rez500Control::NoLoggerDisplay()
{
    FrameData& data = *control_.frameData;
    control_.SetState(Q(host_.Texts()[Item::NoDevices]));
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

// The read-out scheduler and the automatic read-out serve the REZ 128 only.
void Rez500Control::HideSchedulerMenus()
{
    shell::MenuModel& menus = host_.Options().menus;
    bool changed = false;
    const auto set = [&changed](bool& field, bool value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    set(menus.Item(mnuTimer).visible, false);
    set(menus.Item(mnTimer, 0).checked, false);
    set(menus.Item(mnLogger, 11).enabled, false);
    set(menus.Item(mnLogger, 12).enabled, false);
    if (changed)
        host_.SyncMenus();
}

// The handles of the side bar: with automatic hiding the bar itself shows
// whether a logger is connected, otherwise the handle does.
void Rez500Control::ShowHandles(bool connected)
{
    auto* sideBar = qobject_cast<QWidget*>(control_.parent());
    QWidget* idle = sideBar ? sideBar->findChild<QWidget*>(QStringLiteral("pQB_0")) : nullptr;
    QWidget* busy = sideBar ? sideBar->findChild<QWidget*>(QStringLiteral("pQB_1")) : nullptr;
    if (host_.Options().menus.Checked(mnLogger, 32)) {
        for (QWidget* handle : {idle, busy})
            if (handle)
                handle->hide();
        if (host_.QBshown() != connected) {
            host_.SetQBshown(connected);
            host_.QBset();
        }
        return;
    }
    if (idle)
        idle->setVisible(!connected);
    if (busy)
        busy->setVisible(connected);
}

// ------------------------------------------------------------ new logger

bool Rez500Control::TakeNewLogger()
{
    const QString serial = control_.frameInfo->tSerial->text();
    if (serial == control_.LastSerial)
        return true;
    control_.LastSerial = serial;
    if (serial.isEmpty())
        return true;
    ReadREZ500();
    if (T5_->IsTimeOut()) {
        TimeOutExit();
        // Read it again from the start once it answers.
        control_.LastSerial.clear();
        return false;
    }
    control_.DeviceIds().ChkDeviceID();
    control_.SetState(Q(host_.Texts()[Item::Checking]));
    control_.AutoReadPending = true;
    control_.RefreshStatus = true;
    control_.LoggerPresent = true;
    return true;
}

// ------------------------------------------------------------- refresh

bool Rez500Control::RefreshDisplay(bool found)
{
    if (lastRecording_ != T5Recording) {
        lastRecording_ = T5Recording;
        // A logger that was pulled out did not stop: its disconnection is
        // the entry that tells.
        if (found)
            control_.LogEntry(T5Recording ? ActionLog::kStart : ActionLog::kStop, control_.LoggerType.toStdString());
    }
    T5_->Records(true);
    if (T5_->IsTimeOut()) {
        TimeOutExit();
        return false;
    }
    ReadREZ500();
    if (T5_->IsTimeOut()) {
        TimeOutExit();
        return false;
    }
    FrameData& data = *control_.frameData;
    data.lbEndDate->setVisible(!T5Recording);
    data.lbSavePoint->setVisible(T5Recording);
    EndDateColour(T5Recording);
    if (T5Recording) {
        control_.SetState(Q(host_.Texts()[Item::Recording]));
        Enable5(false);
        T5_->Buffer().T5RecCount = CachedRecords();
    } else if (found) {
        control_.SetState(Q(host_.Texts()[Item::Stopped]));
        Enable5(true);
    } else {
        Enable5(false);
        control_.ClearInfo();
        control_.ClearData();
        NoLoggerDisplay();
    }
    DownloadButton();
    control_.RefreshStatus = false;
    return true;
}

// A logger that does not answer: said so, its port closed, a second's
// pause; the next pass opens it again and reads its status anew.
void Rez500Control::TimeOutExit()
{
    control_.SetState(Q(host_.Texts()[Item::Timeout]));
    T5_->ClosePort();
    T5Recording = false;
    control_.RefreshStatus = true;
    Beep();
    DoEvents();
    Pause(1000);
}

} // namespace logger
