#include "logger/SessionSchedulerLogger.h"

#include "logger/LoggerControl.h"
#include "logger/Rez128Control.h"

namespace logger {

bool SessionSchedulerLogger::Detected() const
{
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

bool SessionSchedulerLogger::Recording() const
{
    return Rez128Connected() && control_.Shown().recording;
}

bool SessionSchedulerLogger::Busy() const
{
    return control_.Session().Busy();
}

bool SessionSchedulerLogger::PostStop()
{
    return Rez128Connected() && control_.Rez128().PostStop();
}

bool SessionSchedulerLogger::PostDownload(std::function<void(shell::DownloadOutcome outcome)> done)
{
    return Rez128Connected() && control_.Rez128().PostDownload(std::move(done));
}

bool SessionSchedulerLogger::PostStart()
{
    return Rez128Connected() && control_.Rez128().PostStart(/*byScheduler=*/true);
}

} // namespace logger
