/*
 * Answers the read-out scheduler's questions from the state the logger control last showed, and
 * forwards its stop, download and start commands to the REZ 128 panel. Every state query except
 * Detected, RecordingWhenDetected and Busy first checks that the shown logger is a connected REZ
 * 128, and otherwise returns an empty string, false or 0.0. The Post methods return false without
 * posting in that case. A stop that is accepted keeps the logger's serial and device ID so the
 * action log can still name it after it is gone.
 */
#include "logger/SessionSchedulerLogger.h"

#include <cstdio>

#include "logger/LoggerControl.h"
#include "logger/Rez128Control.h"
#include "logger/core/ActionLog.h"
#include "shell/MainHost.h"

namespace logger {

bool SessionSchedulerLogger::Detected() const
{
    // Detected once the shown state has counted at least one pass.
    return control_.Shown().passes > 0;
}

bool SessionSchedulerLogger::RecordingWhenDetected() const
{
    const LoggerState& shown = control_.Shown();
    return shown.kind == LoggerKind::Rez128 && shown.recordingAtFirstPass;
}

bool SessionSchedulerLogger::Rez128Connected() const
{
    const LoggerState& shown = control_.Shown();
    return shown.kind == LoggerKind::Rez128 && shown.connected;
}

bool SessionSchedulerLogger::StatusRead() const
{
    return Rez128Connected() && control_.Shown().statusRead;
}

std::string SessionSchedulerLogger::Serial() const
{
    return Rez128Connected() ? control_.Shown().serial : std::string();
}

bool SessionSchedulerLogger::Recording() const
{
    return Rez128Connected() && control_.Shown().recording;
}

vb::OleDate SessionSchedulerLogger::RecordingSince() const
{
    return Rez128Connected() ? control_.Shown().recordingSince : 0.0;
}

vb::OleDate SessionSchedulerLogger::StoppedRecording() const
{
    const LoggerState& shown = control_.Shown();
    // The shown start date once the status is read and the logger is not recording; 0.0 otherwise.
    return Rez128Connected() && shown.statusRead && !shown.recording ? shown.start : 0.0;
}

bool SessionSchedulerLogger::Busy() const
{
    return control_.Session().Busy();
}

bool SessionSchedulerLogger::PostStop(std::function<void(shell::StopOutcome outcome)> done)
{
    // The panel's PostStop is called only for a connected REZ 128, and the serial and device ID
    // are kept only when it accepts the stop.
    if (!Rez128Connected() || !control_.Rez128().PostStop(std::move(done)))
        return false;
    stoppedSerial_ = control_.Shown().serial;
    stoppedDeviceId_ = control_.Shown().deviceId;
    return true;
}

bool SessionSchedulerLogger::PostDownload(std::function<void(shell::DownloadOutcome outcome)> done)
{
    return Rez128Connected() && control_.Rez128().PostDownload(std::move(done));
}

bool SessionSchedulerLogger::PostStart(std::function<void(shell::StartOutcome outcome)> done)
{
    // byScheduler is true, which tells the panel that the scheduler, not the user, started the
    // logger.
    return Rez128Connected() && control_.Rez128().PostStart(/*byScheduler=*/true, std::move(done));
}

void SessionSchedulerLogger::LogReadoutLost(const std::string& serial)
{
    LogReadout(ActionLog::kTimerLost, serial);
}

void SessionSchedulerLogger::LogReadoutFinished(const std::string& serial)
{
    LogReadout(ActionLog::kTimerDone, serial);
}

// Into the logger's own action log, named by its device ID: the connected
// logger's, or the one it had when the read-out stopped it. A log that
// cannot be written stops nothing; the reason goes to stderr.
void SessionSchedulerLogger::LogReadout(std::string_view keyword, const std::string& serial)
{
    const LoggerState& shown = control_.Shown();
    // When the stopped logger has been pulled out, Serial() no longer matches, so the device ID
    // kept by PostStop names it; an unknown serial gets an empty ID.
    const std::string deviceId = Serial() == serial        ? shown.deviceId
                                 : stoppedSerial_ == serial ? stoppedDeviceId_
                                                            : std::string();
    const ActionLog::EntryFacts facts{keyword, LoggerTypeName(LoggerKind::Rez128), serial, deviceId};
    const platform::IoResult written = ActionLog::Write(control_.CommandOptions().logPath, facts,
                                                        control_.Host().Time().clock->Now(), control_.Region());
    // The failure is only reported; the caller goes on as if the entry were written.
    if (!written)
        std::fprintf(stderr, "varomet: the action log was not written: %s\n", written.error.c_str());
}

} // namespace logger
