// The REZ 500 half of the detection pass: finding the logger among the
// CP210x adapters, opening its port, watching whether it records and how
// many readings it holds, deciding when its status is read again, and
// reporting connection and disconnection.

#include "logger/core/Rez500Link.h"

#include "comm/PortDirectory.h"
#include "comm/m_REZ500.h"
#include "logger/core/ActionLog.h"
#include "logger/core/LoggerDevices.h"
#include "logger/core/SessionContext.h"
#include "platform/Text.h"

namespace logger {

namespace {

using shell::strStates::Item;

// The last word of a product name (all of it when it has no blank).
std::string LastWord(const std::string& name)
{
    const std::size_t blank = name.rfind(' ');
    return blank == std::string::npos ? name : name.substr(blank + 1);
}

std::string PortName(const LoggerDevices& devices, std::int16_t port)
{
    const std::string name =
        devices.ports ? devices.ports->DisplayName(port) : comm::PortDirectory::FromEnvironment().DisplayName(port);
    return name.empty() ? "port " + std::to_string(port) : name;
}

// Identity and status of a logger that is no longer there.
void ClearLogger(LoggerState& state)
{
    state.manufacturer.clear();
    state.product.clear();
    state.portName.clear();
    state.serial.clear();
    state.deviceId.clear();
    state.version.clear();
    state.statusRead = false;
    state.recording = false;
    state.records = 0;
    state.mode = state.intervalCode = -1;
    state.intervalSec = 0;
    state.start = state.stop = state.nextBlock = 0;
    state.clockOffset = 0;
    state.tempOffset = state.humiOffset = 0;
}

} // namespace

bool SavePointDue(std::int64_t secondsPast)
{
    return secondsPast == 1 || secondsPast == 5 || secondsPast >= 10;
}

Rez500Link::Rez500Link(LoggerSession::Context& context) : context_(context) {}

Rez500Link::~Rez500Link() = default;

void Rez500Link::Close()
{
    if (T5_ && T5_->IsOpen())
        T5_->ClosePort();
    T5_.reset();
    CPL_.reset();
}

bool Rez500Link::ChkDRV()
{
    const LoggerDevices& devices = context_.Devices();
    CPL_ = std::make_unique<comm::clsCP210xL>(devices.cp210x ? *devices.cp210x : comm::Cp210xSysfs::FromEnvironment());
    T5_ = std::make_unique<comm::clsREZ500>(context_.DeviceTime(), devices.opener);
    T5_->OnComm = [this](std::int32_t received, std::int32_t pending) {
        context_.Lamps(received != 0, pending != 0);
    };
    return CPL_->IsInstalled();
}

void Rez500Link::ChkREZ500()
{
    const LoggerState before = context_.State();
    if (before.kind == LoggerKind::Rez128 && before.connected)
        return;

    // The state changes only once the pass knows: a window that looks in
    // between must not see the logger vanish and come back.
    const bool found = FindLogger();
    bool connected = false;
    bool openFailed = false;
    bool refresh = false;
    if (found) {
        if (!OpenFoundPort())
            openFailed = true;
        else if (!PollOpenLogger(refresh))
            return;
        else
            connected = true;
    } else {
        recording_ = false;
        if (T5_->IsOpen())
            T5_->ClosePort();
    }
    if (!connected)
        ShowNotConnected(openFailed);
    if (!TakeNewLogger())
        return;

    if (recording_) {
        const std::int64_t past = vb::DateDiff("s", T5_->NextBlockDate(), T5_->CurDateCalc());
        refresh = refresh || SavePointDue(past);
    }
    if ((lastRecording_ != recording_ || refreshStatus_ || refresh) && !RefreshDisplay(found))
        return;
    ReportPresence();
}

// ------------------------------------------------------------- finding it

bool Rez500Link::FindLogger()
{
    if (!CPL_->IsInstalled())
        return false;
    CPL_->Refresh();
    for (std::int32_t i = 0; i < CPL_->DeviceCount(); ++i) {
        CPL_->DeviceIndex(i);
        if (text::ToUpper(CPL_->pName()).find("REZ500") == std::string::npos)
            continue;
        const std::string port = PortName(context_.Devices(), CPL_->ComPort());
        context_.Update([&](LoggerState& state) {
            state.kind = LoggerKind::Rez500;
            state.found = true;
            state.manufacturer = text::TrimBlanks(CPL_->Manufacturer());
            state.product = LastWord(CPL_->pName());
            state.portName = port;
            state.serial = text::TrimBlanks(CPL_->PSerial());
        });
        return true;
    }
    context_.Update([](LoggerState& state) {
        if (state.kind == LoggerKind::Rez500)
            state.found = false;
    });
    return false;
}

bool Rez500Link::OpenFoundPort()
{
    if (!T5_->IsOpen()) {
        context_.Line(StateLine::Of(Item::Opening, context_.State().portName));
        T5_->OpenPort(CPL_->ComPort());
    }
    return T5_->IsOpen();
}

// Asks the open logger whether it records (every pass) and how many
// readings it holds (once a minute).
bool Rez500Link::PollOpenLogger(bool& refresh)
{
    const bool active = T5_->IsActive();
    if (T5_->IsTimeOut()) {
        // A lost answer says nothing about the recording: it keeps its state,
        // and no START/STOP entry is made of it.
        TimeOutExit();
        return false;
    }
    recording_ = active;
    const auto minute = static_cast<std::int16_t>(vb::Minute(context_.Clock().Now()));
    if (minute != lastMinute_) {
        lastMinute_ = minute;
        const std::int32_t count = T5_->Records(true);
        if (count != lastRecordCount_) {
            lastRecordCount_ = count;
            refresh = true;
        }
    }
    context_.Update([](LoggerState& state) {
        state.connected = true;
        state.present = true;
    });
    return true;
}

// ------------------------------------------------------ not connected

void Rez500Link::ShowNotConnected(bool openFailed)
{
    refreshStatus_ = false;
    lastSerial_.clear();
    context_.Update([&](LoggerState& state) {
        const std::string port = state.portName;
        ClearLogger(state);
        state.present = false;
        state.connected = false;
        if (!openFailed)
            state.line = StateLine::Of(Item::NoDevices);
        else if (T5_->LastOpenFailure() == comm::OpenFailure::NoAccess)
            state.line = StateLine::Of(Item::NoAccessPort, port);  // names the fix
        else
            state.line = StateLine::Of(Item::CannotOpen, port);
    });
}

// ------------------------------------------------------------ new logger

bool Rez500Link::TakeNewLogger()
{
    const std::string serial = context_.State().serial;
    if (serial == lastSerial_) {
        context_.ShowDeviceIdOnceReadable(serial);
        return true;
    }
    lastSerial_ = serial;
    if (serial.empty())
        return true;
    ReadREZ500();
    if (T5_->IsTimeOut()) {
        TimeOutExit();
        // Read it again from the start once it answers.
        lastSerial_.clear();
        return false;
    }
    ChkDeviceID();
    context_.Line(StateLine::Of(Item::Checking));
    refreshStatus_ = true;
    context_.Update([](LoggerState& state) { state.present = true; });
    return true;
}

void Rez500Link::ChkDeviceID()
{
    context_.ShowDeviceId(context_.State().serial);
}

// ------------------------------------------------------------- refresh

bool Rez500Link::RefreshDisplay(bool found)
{
    if (lastRecording_ != recording_) {
        lastRecording_ = recording_;
        // A logger that was pulled out did not stop: its disconnection is
        // the entry that tells.
        if (found)
            context_.Log(recording_ ? ActionLog::kStart : ActionLog::kStop);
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
    context_.Update([&](LoggerState& state) {
        if (recording_)
            state.line = StateLine::Of(Item::Recording);
        else if (found)
            state.line = StateLine::Of(Item::Stopped);
        else {
            ClearLogger(state);
            state.line = StateLine::Of(Item::NoDevices);
        }
    });
    refreshStatus_ = false;
    return true;
}

// A logger that does not answer: said so, its port closed, a second's
// pause; the next pass opens it again and reads its status anew.
void Rez500Link::TimeOutExit()
{
    T5_->ClosePort();
    recording_ = false;
    refreshStatus_ = true;
    context_.Update([](LoggerState& state) {
        state.line = StateLine::Of(Item::Timeout);
        state.recording = false;
        state.connected = false;
    });
    context_.Beep();
    context_.Sleeper().Sleep(platform::Millis(1000));
}

void Rez500Link::ReportPresence()
{
    const LoggerState state = context_.State();
    if (state.present == lastPresent_)
        return;
    lastPresent_ = state.present;
    if (!state.present) {
        context_.LogFor(ActionLog::kDisconnect, connectedLogger_);
        context_.Update([](LoggerState& s) { s.connected = false; });
    } else {
        connectedLogger_ = state;
        context_.Log(ActionLog::kConnect, true);
        context_.Update([](LoggerState& s) { s.connected = true; });
    }
}

} // namespace logger
