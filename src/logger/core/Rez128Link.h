#pragma once
// The REZ 128 on the session's device thread: its half of the detection
// pass (is it there, is its serial number usable, a new logger's status and
// device ID, connection and disconnection), its status read-out, start,
// stop, download and the automatic read-out of a newly connected one.
// Every operation opens the logger, talks and closes it again
// (Rez128Conversation.h), so nothing stays open between two of them.
//
// Rez128Link.cpp: the detection pass and the status read-out;
// Rez128LinkCommands.cpp: start, stop, download and the automatic read-out.

#include <optional>
#include <string>

#include "logger/core/LoggerSession.h"
#include "logger/core/Rez128Conversation.h"
#include "platform/FileIO.h"
#include "shell/StringTables.h"

namespace logger {

class Rez128Link {
public:
    explicit Rez128Link(LoggerSession::Context& context);

    // Whether the FTDI library is there (the driver check, once).
    bool ChkDRV();
    // The REZ 128 half of a detection pass; nothing while a REZ 500 is
    // connected.
    void ChkREZ128();
    // After the REZ 500 half of the same pass: a REZ 128 with an unusable
    // serial number, or one this user may not open, says so rather than
    // "No devices found.".
    void ShowSerialFault();

    StartOutcome StartREZ(const Rez128StartRequest& request);
    StopOutcome StopREZ();
    // tellFailure: a download that saves nothing says why (DownloadFailed);
    // otherwise its caller does.
    DownloadOutcome DownloadREZ(bool tellFailure = true);
    void ReadAuto(const AutoReadRequest& request);

private:
    rez128::Rez128Port Port();
    // Connection (Rez128Link.cpp).
    void ShowFound(const rez128::ConnectionCheck& check);
    void ShowAbsent();
    void TakeNewLogger();
    void ReportPresence();
    // Status read-out (Rez128Link.cpp).
    void ReadREZ();
    void ShowRecording();
    void ShowStopped(const rez128::StatusReadout& readout);
    float ReadInterval(const std::string& serial, int interval) const;
    vb::OleDate LastStartSent(const std::string& serial) const;
    bool StartNotTaken(const rez128::LoggerStatus& status) const;
    bool StartBeingChecked() const;
    void ShowStartChecking();
    void ReportNotStarted();
    void ReportMissingStop();
    // Commands (Rez128LinkCommands.cpp).
    void ClearData(shell::strStates::Item line);
    DownloadOutcome Transfer(const LoggerState& logger, bool tellFailure);
    bool WaitForStop();
    void ReportRegister(const platform::IoResult& written);

    LoggerSession::Context& context_;

    // Remembered between the passes.
    std::string lastSerial_;
    bool present_ = false;      // a REZ 128 with a usable serial number is there
    bool lastPresent_ = false;  // as the previous pass found it
    bool refreshStatus_ = false;  // read its status at the next pass
    rez128::RecordingState recordingState_ = rez128::RecordingState::Unknown;
    vb::OleDate lastStartSent_ = 0;  // when this program last sent a start
    bool startUnread_ = false;       // a start was sent, and the logger's status not read since
    platform::MonoTime startAnswered_{};  // when that start was acknowledged (or its answer given up)
    std::optional<shell::strStates::Item> fault_;  // of this pass
    // The logger as its connection (or download) found it: the
    // disconnection's log entry names it after its identity is gone.
    LoggerState connectedLogger_;
};

} // namespace logger
