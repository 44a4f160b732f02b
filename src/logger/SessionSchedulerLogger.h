#pragma once
// The read-out scheduler's view of the connected REZ 128: the state the
// side bar last showed, and the REZ 128 panel's commands without their
// questions (the scheduler stops a logger even while "Timer enabled" is
// ticked, and starts it again without asking).

#include <string_view>

#include "shell/ReadoutScheduler.h"

namespace logger {

class LoggerControl;

class SessionSchedulerLogger final : public shell::SchedulerLogger {
public:
    explicit SessionSchedulerLogger(LoggerControl& control) : control_(control) {}

    bool Detected() const override;
    bool RecordingWhenDetected() const override;
    bool Rez128Connected() const override;
    bool StatusRead() const override;
    std::string Serial() const override;
    bool Recording() const override;
    vb::OleDate RecordingSince() const override;
    vb::OleDate StoppedRecording() const override;
    bool Busy() const override;
    bool PostStop(std::function<void(shell::StopOutcome outcome)> done) override;
    bool PostDownload(std::function<void(shell::DownloadOutcome outcome)> done) override;
    bool PostStart(std::function<void(shell::StartOutcome outcome)> done) override;
    void LogReadoutLost(const std::string& serial) override;
    void LogReadoutFinished(const std::string& serial) override;
    void SetReadoutFor(const std::string& serial) override { readoutFor_ = serial; }
    // The serial of the REZ 128 a read-out is under way for (empty: none):
    // its automatic read-out on connection is left to the scheduler.
    const std::string& ReadoutFor() const { return readoutFor_; }

private:
    void LogReadout(std::string_view keyword, const std::string& serial);

    LoggerControl& control_;
    // The REZ 128 last stopped, as the action log names it when it is gone.
    std::string stoppedSerial_, stoppedDeviceId_;
    std::string readoutFor_;
};

} // namespace logger
