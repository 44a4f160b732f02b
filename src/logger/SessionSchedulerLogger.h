#pragma once
// The read-out scheduler's view of the connected REZ 128: the state the
// side bar last showed, and the REZ 128 panel's commands without their
// questions (the scheduler stops a logger even while "Timer enabled" is
// ticked, and starts it again without asking).

#include "shell/ReadoutScheduler.h"

namespace logger {

class LoggerControl;

class SessionSchedulerLogger final : public shell::SchedulerLogger {
public:
    explicit SessionSchedulerLogger(LoggerControl& control) : control_(control) {}

    bool Detected() const override;
    bool RecordingWhenDetected() const override;
    bool Rez128Connected() const override;
    std::string Serial() const override;
    bool Recording() const override;
    bool Busy() const override;
    bool PostStop() override;
    bool PostDownload(std::function<void(shell::DownloadOutcome outcome)> done) override;
    bool PostStart() override;
    void LogReadoutLost() override;
    void SetReadoutUnderWay(bool underWay) override { underWay_ = underWay; }
    bool ReadoutUnderWay() const { return underWay_; }

private:
    LoggerControl& control_;
    // The REZ 128 last stopped, as the action log names it.
    std::string stoppedSerial_, stoppedDeviceId_;
    bool underWay_ = false;
};

} // namespace logger
