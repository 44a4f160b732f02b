// The REZ 128 half of the detection pass and its status read-out: finding
// the logger by its USB description, checking its serial number, reading a
// new logger's status and device ID, reporting connection and
// disconnection, and telling a recording logger from a stopped one (and a
// logger that stopped by itself from a start that did not take).

#include "logger/core/Rez128Link.h"

#include "comm/DRV.h"
#include "comm/m_FTD128IO.h"
#include "logger/core/ActionLog.h"
#include "logger/core/SessionContext.h"

namespace logger {

namespace {

using rez128::LinkStatus;
using rez128::RecordingState;
using shell::strStates::Item;

// What a logger that is gone leaves of the state: the drivers, the kind of
// adapter seen last and the status line.
void ForgetLogger(LoggerState& state)
{
    LoggerState fresh;
    fresh.drvFtdi = state.drvFtdi;
    fresh.drvCp210x = state.drvCp210x;
    fresh.driversChecked = state.driversChecked;
    fresh.passes = state.passes;
    fresh.kind = state.kind;
    fresh.line = state.line;
    fresh.readouts = state.readouts;
    state = fresh;
}

} // namespace

Rez128Link::Rez128Link(LoggerSession::Context& context) : context_(context) {}

rez128::Rez128Port Rez128Link::Port()
{
    return {context_.Clock(), context_.Sleeper(), context_.Devices().ftdi};
}

bool Rez128Link::ChkDRV()
{
    if (comm::FtdiLibrary* library = context_.Devices().ftdi)
        return library->IsUsable();
    return m_FTD128IO::Ftd128Io().ChkFTD2XX() && DRV::DrvInstalled();
}

// ------------------------------------------------------------- the pass

void Rez128Link::ChkREZ128()
{
    const LoggerState before = context_.State();
    if (before.kind == LoggerKind::Rez500 && before.connected)
        return;
    fault_.reset();
    const rez128::ConnectionCheck check = rez128::ChkREZ128(Port());
    // An EEPROM that could not be read still means the logger is there:
    // its serial number then tells it is unusable.
    const bool opened = check.status == LinkStatus::Ok || check.status == LinkStatus::TransferError;
    if (!opened) {
        // Plugged in but out of this user's reach: said instead of "No
        // devices found.", with the way to fix it.
        if (check.status == LinkStatus::NoAccess)
            fault_ = Item::NoAccessUsb;
        ShowAbsent();
        ReportPresence();
        return;
    }
    ShowFound(check);
    TakeNewLogger();
    if (refreshStatus_)
        ReadREZ();
    ReportPresence();
}

void Rez128Link::ShowFound(const rez128::ConnectionCheck& check)
{
    context_.Update([](LoggerState& state) {
        state.kind = LoggerKind::Rez128;
        state.found = true;
    });
    if (check.serialCheck != rez128::SerialCheck::Valid) {
        // The side bar keeps the logger it showed; no read-out starts.
        fault_ = check.serialCheck == rez128::SerialCheck::ControlCharacter ? Item::InvalidCharacters
                                                                              : Item::SerialError;
        context_.Line(StateLine::Of(*fault_));
        return;
    }
    context_.Update([&](LoggerState& state) {
        state.manufacturer = check.manufacturer;
        state.product = check.description;
        state.portName.clear();
        state.serial = check.serial;
    });
    present_ = true;
}

void Rez128Link::ShowAbsent()
{
    refreshStatus_ = false;
    startUnread_ = false;
    present_ = false;
    lastSerial_.clear();
    recordingState_ = RecordingState::Unknown;
    context_.Update([this](LoggerState& state) {
        // A REZ 500 adapter whose port did not open is the REZ 500 half's.
        if (state.kind == LoggerKind::Rez500 && state.found)
            return;
        ForgetLogger(state);
        state.line = StateLine::Of(fault_.value_or(Item::NoDevices));
    });
}

void Rez128Link::ShowSerialFault()
{
    const LoggerState state = context_.State();
    if (fault_ && !(state.kind == LoggerKind::Rez500 && state.connected))
        context_.Line(StateLine::Of(*fault_));
}

// A serial number not seen in the previous pass is a new logger (also one
// swapped for another between two passes): its status and device ID are
// read, and its automatic read-out is due. A logger whose ID the list could
// not give is looked up again at the passes after.
void Rez128Link::TakeNewLogger()
{
    const std::string serial = context_.State().serial;
    if (serial == lastSerial_) {
        context_.ShowDeviceIdOnceReadable(serial);
        return;
    }
    lastSerial_ = serial;
    if (serial.empty())
        return;
    ReadREZ();
    context_.ShowDeviceId(serial);
    const vb::OleDate lastStart = LastStartSent(serial);
    context_.Update([lastStart](LoggerState& state) {
        state.recordingSince = lastStart;
        state.line = StateLine::Of(Item::Checking);
        state.autoReadPending = true;
        state.present = true;
    });
    refreshStatus_ = true;
    present_ = true;
}

// A recording logger cannot tell when it began: the start this program last
// sent it is the earliest its present recording can have begun (a start
// made elsewhere since is later still); 0 when the list does not know it.
vb::OleDate Rez128Link::LastStartSent(const std::string& serial) const
{
    if (const std::optional<DeviceIdList> list = context_.List())
        if (const std::optional<DeviceIDRecord> record = list->Find(serial))
            return record->LastStart;
    return 0;
}

void Rez128Link::ReportPresence()
{
    if (present_ == lastPresent_)
        return;
    lastPresent_ = present_;
    if (present_) {
        context_.Update([](LoggerState& state) {
            state.present = true;
            state.connected = true;
        });
        connectedLogger_ = context_.State();
        context_.Log(ActionLog::kConnect, true);
    } else {
        context_.LogFor(ActionLog::kDisconnect, connectedLogger_);
    }
}

// ------------------------------------------------------------- status

// "V" tells a recording logger (a bare NAK) from a stopped one (its
// version); a stopped one is asked for its reading count and status. A
// logger that cannot be opened, or does not answer, leaves the side bar as
// it is.
void Rez128Link::ReadREZ()
{
    const rez128::StatusReadout readout = rez128::ReadREZ(Port());
    if (!readout.state)
        return;  // not opened, or a version that says nothing
    recordingState_ = *readout.state;
    if (recordingState_ == RecordingState::Recording)
        ShowRecording();
    else if (recordingState_ == RecordingState::Stopped)
        ShowStopped(readout);
}

void Rez128Link::ShowRecording()
{
    const vb::OleDate now = context_.Clock().Now();
    context_.Update([now](LoggerState& state) {
        if (!state.recording)
            state.recordingSince = now;
        state.statusRead = true;
        state.recording = true;
        state.rez128Panel = Rez128Panel::Recording;
        state.line = StateLine::Of(Item::Recording);
    });
    refreshStatus_ = false;
    startUnread_ = false;
}

void Rez128Link::ShowStopped(const rez128::StatusReadout& readout)
{
    // A logger that still shows its earlier recording may not have begun
    // the new one yet: it is read again at the next pass.
    if (readout.logger && refreshStatus_ && StartNotTaken(*readout.logger) && StartBeingChecked()) {
        ShowStartChecking();
        return;
    }
    context_.Update([](LoggerState& state) {
        state.statusRead = true;
        state.recording = false;
        state.rez128Panel = Rez128Panel::Stopped;
        state.line = StateLine::Of(Item::Stopped);
    });
    if (readout.logger) {
        const rez128::LoggerStatus& status = *readout.logger;
        const std::string serial = context_.State().serial;
        const vb::OleDate end =
            status.stop ? *status.stop
                        : rez128::EstimatedEnd(status.start, ReadInterval(serial, status.interval), readout.count);
        context_.Update([&](LoggerState& state) {
            state.loggerMode = static_cast<std::uint8_t>(status.mode);
            state.loggerInterval = static_cast<std::uint8_t>(status.interval);
            state.start = status.start;
            state.stop = end;
            state.endEstimated = !status.stop;
            state.records = readout.count;
            ++state.readouts;
        });
        // Told once per event: only the read-out that a start, a stop or a
        // new connection asked for.
        if (refreshStatus_ && StartNotTaken(status))
            ReportNotStarted();
        else if (!status.stop && refreshStatus_)
            ReportMissingStop();
    }
    refreshStatus_ = false;
    startUnread_ = false;
}

float Rez128Link::ReadInterval(const std::string& serial, int interval) const
{
    if (const std::optional<DeviceIdList> list = context_.List())
        return list->ReadInterval(serial, interval);
    return static_cast<float>(60 * interval);
}

// A stopped logger without stop time: right after this program started it,
// the start did not take; otherwise it stopped by itself (memory full or
// batteries empty), and its issuance register says so.
void Rez128Link::ReportMissingStop()
{
    const vb::OleDate now = context_.Clock().Now();
    if (rez128::ClassifyMissingStop(lastStartSent_, now) == rez128::MissingStop::StoppedByItself) {
        const IssuanceRegister issuance(context_.Options().issuanceFolder, context_.State().serial);
        ReportRegister(issuance.RecordStoppedByItself(now));
        context_.Event([](SessionEvents& events) { events.Notice(Rez128Notice::StoppedByItself); });
        return;
    }
    ReportNotStarted();
}

// After a start it was sent, a stopped logger that still holds a recording
// begun before that start has not taken it (one that did would have begun
// anew), or not yet.
bool Rez128Link::StartNotTaken(const rez128::LoggerStatus& status) const
{
    constexpr double kSlackDays = 2.0 / 86400;
    return startUnread_ && status.start < lastStartSent_ - kSlackDays;
}

// A logger is given this long after it answered the start to show its new
// recording; only one that still shows the old one then did not take it.
bool Rez128Link::StartBeingChecked() const
{
    constexpr platform::Millis kStartTime{10'000};
    return context_.Clock().Monotonic() - startAnswered_ < kStartTime;
}

// Neither started nor stopped as far as anyone may judge yet: the panel
// stays busy, and the side bar says the logger is being checked.
void Rez128Link::ShowStartChecking()
{
    context_.Update([](LoggerState& state) {
        state.statusRead = false;
        state.recording = false;
        state.rez128Panel = Rez128Panel::Busy;
        state.line = StateLine::Of(Item::Checking);
    });
}

void Rez128Link::ReportNotStarted()
{
    context_.Log(ActionLog::kError);
    context_.Line(StateLine::Of(Item::NotStarted));
    context_.Event([](SessionEvents& events) { events.Notice(Rez128Notice::NotStarted); });
}

} // namespace logger
