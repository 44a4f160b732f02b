// The REZ 128's commands: start (with the issuance register's steps),
// stop, the download into a measurement file, and the automatic read-out
// of a newly connected logger. The action log is written before the logger
// is contacted, so it records the attempt even when the logger cannot be
// reached; the issuance register and the device-ID list record a start once
// it has been sent and not refused. No file that cannot be written ever
// stops a command.

#include "logger/core/ActionLog.h"
#include "logger/core/DownloadSave.h"
#include "logger/core/Rez128Link.h"
#include "logger/core/SessionContext.h"

namespace logger {

namespace {

using rez128::LinkStatus;
using shell::strStates::Item;

// How long the automatic read-out waits for a stopped logger to show as
// stopped: one status read a second.
constexpr int kStopReads = 10;
constexpr platform::Millis kStopReadPause{1000};

} // namespace

void Rez128Link::ReportRegister(const platform::IoResult& written)
{
    if (!written)
        context_.ReportUnwritten(UnwrittenFile::IssuanceRegister, written.error);
}

// The side bar busy and its recording data emptied, while a command runs.
void Rez128Link::ClearData(Item line)
{
    context_.Update([line](LoggerState& state) {
        state.rez128Panel = Rez128Panel::Busy;
        state.statusRead = false;
        state.records = 0;
        state.start = state.stop = 0;
        state.endEstimated = false;
        state.line = StateLine::Of(line);
    });
}

// ------------------------------------------------------------------ start

// Starting overwrites everything the logger holds. The issuance dialog may
// call the start off (the "START:" entry is written before it all the
// same). A logger that refuses the start (NAK) is told at once, and nothing
// of the start is recorded: it did not happen. A start that reached the
// logger and got no answer may have taken: it is recorded like an
// acknowledged one (issuance register, device-ID list), so that the stop
// that follows finds the issue it ends, and the person is told. One that
// acknowledges it and still does not start is found out by the status
// read-outs of the detection passes that follow, which give the logger
// time to begin (Rez128Link::StartBeingChecked). A logger that could not be
// opened got no start at all.
StartOutcome Rez128Link::StartREZ(const Rez128StartRequest& request)
{
    if (!present_)
        return StartOutcome::NotSent;
    const LoggerState logger = context_.State();
    context_.Log(request.byScheduler ? ActionLog::kTimerStart : ActionLog::kStart);
    const IssuanceRegister issuance(context_.Options().issuanceFolder, logger.serial);
    const IssuanceStartContext facts{request.deviceIdLabel, logger.deviceId,     context_.Options().user,
                                     context_.Clock().Now(), request.interval, request.mode,
                                     request.scrollLock};
    const auto ask = [this](const IssuanceData& preset) {
        return context_
            .Ask<std::optional<IssuanceData>>([preset](SessionEvents& events) { return events.AskIssuance(preset); })
            .value_or(std::nullopt);
    };
    // An unattended restart must not wait for a person: the logger is
    // issued again as it was last, from today.
    const auto reissue = [&issuance](const IssuanceData& preset) {
        IssuanceData data = issuance.LastIssue().value_or(preset);
        data.issueDate = preset.issueDate;
        return std::optional<IssuanceData>(data);
    };
    const IssuanceStart issued =
        request.byScheduler ? StartIssuance(issuance, facts, reissue, {})
                            : StartIssuance(issuance, facts, ask, [this] { context_.Beep(); });
    ReportRegister(issued.written);
    if (!issued.proceed)
        return StartOutcome::NotSent;

    ClearData(Item::StartRecording);
    const rez128::CommandResult sent = rez128::StartREZ(Port(), request.mode, request.interval);
    if (sent.refused) {
        // Nothing started: no start is recorded in the device-ID list, and
        // the side bar shows the logger as it still is (what it holds was
        // told when it connected).
        context_.Log(ActionLog::kError);
        context_.Event([](SessionEvents& events) { events.Notice(Rez128Notice::StartRefused); });
        refreshStatus_ = false;
        ReadREZ();
        return StartOutcome::Refused;
    }
    refreshStatus_ = true;
    if (sent.sentAt == 0)
        return StartOutcome::NotSent;
    lastStartSent_ = sent.sentAt;
    startUnread_ = true;
    startAnswered_ = context_.Clock().Monotonic();
    ReportRegister(RecordIssue(issuance, facts, issued));
    context_.ChangeList(context_.Options().deviceIds, [&](DeviceIdList& list) {
        return list.UpdateStart(logger.serial, sent.sentAt, static_cast<std::uint8_t>(request.mode),
                                static_cast<std::uint8_t>(request.interval));
    });
    if (!sent.acknowledged) {
        context_.Event([](SessionEvents& events) { events.Notice(Rez128Notice::StartUnanswered); });
        return StartOutcome::Unanswered;
    }
    return StartOutcome::Acknowledged;
}

// ------------------------------------------------------------------- stop

// A stop the logger did not acknowledge (gone, silent, or not to be
// opened) is logged as an error right after its attempt: it may record on.
StopOutcome Rez128Link::StopREZ()
{
    if (!present_)
        return StopOutcome::Unconfirmed;
    const LoggerState logger = context_.State();
    ClearData(Item::StopRecording);
    context_.Log(ActionLog::kStop);
    const IssuanceRegister issuance(context_.Options().issuanceFolder, logger.serial);
    ReportRegister(issuance.RecordStop(context_.Options().user, context_.Clock().Now()));
    const rez128::CommandResult sent = rez128::StopREZ(Port());
    if (!sent.acknowledged)
        context_.LogFor(ActionLog::kError, logger);
    if (sent.sentAt != 0)
        context_.ChangeList(context_.Options().deviceIds,
                            [&](DeviceIdList& list) { return list.UpdateStop(logger.serial, sent.sentAt); });
    // Read at once: the side bar shows the stop (or what the logger says
    // instead) without waiting for the next pass.
    refreshStatus_ = true;
    ChkREZ128();
    const LoggerState after = context_.State();
    const bool stopped = sent.acknowledged || (present_ && after.statusRead && !after.recording);
    return stopped ? StopOutcome::Stopped : StopOutcome::Unconfirmed;
}

// --------------------------------------------------------------- download

DownloadOutcome Rez128Link::DownloadREZ(bool tellFailure)
{
    // Pulled out since the command was posted: nothing read, nothing lost.
    if (!present_)
        return DownloadOutcome::LoggerGone;
    const LoggerState before = context_.State();
    connectedLogger_ = before;
    context_.Log(ActionLog::kDownload);
    context_.Update([](LoggerState& state) {
        state.downloading = true;
        state.rez128Panel = Rez128Panel::Busy;
        state.line = StateLine::Of(Item::Downloading);
    });
    DownloadOutcome outcome = DownloadOutcome::NothingToSave;
    if (before.records < 2) {
        context_.Beep();
        if (tellFailure)
            context_.Event([](SessionEvents& events) { events.DownloadFailed(DownloadFailure::NoReadings); });
    } else {
        outcome = Transfer(before, tellFailure);
    }
    context_.Update([&](LoggerState& state) {
        state.downloading = false;
        state.rez128Panel = Rez128Panel::Stopped;
        state.line = before.line;
    });
    return outcome;
}

// The readings as the last status read-out described them, then saved. A
// transfer that breaks off (the logger pulled out or silent) saves nothing
// and says so: the readings are still in the logger.
DownloadOutcome Rez128Link::Transfer(const LoggerState& logger, bool tellFailure)
{
    const auto count = static_cast<std::uint32_t>(logger.records);
    // An estimated end says nothing about the logger's real interval.
    if (!logger.endEstimated)
        context_.ChangeList(context_.Options().deviceIds, [&](DeviceIdList& list) {
            return list.UpdateInterval(logger.serial, logger.loggerInterval,
                                       rez128::SecondsPerReading(logger.start, logger.stop, count));
        });
    const rez128::DownloadRequest request{count, logger.loggerMode, logger.start, logger.stop};
    const rez128::DownloadResult result = rez128::DownloadREZ(
        Port(), request, [this](std::int64_t done, std::int64_t total) { context_.Progress(total, done); },
        [this] { return context_.Stopping(); });
    context_.Progress(0, 0);
    if (result.status == LinkStatus::Ok) {
        context_.Line(StateLine::Of(Item::Calculating));
        return SaveDownload(context_, result.series, result.mode) ? DownloadOutcome::Saved : DownloadOutcome::NotSaved;
    }
    context_.Beep();
    // A logger that could not be opened at all is only beeped at.
    if (tellFailure && result.status != LinkStatus::NotFound && result.status != LinkStatus::Cancelled) {
        const DownloadFailure failure =
            result.status == LinkStatus::Gone ? DownloadFailure::PulledOut : DownloadFailure::Silent;
        context_.Event([failure](SessionEvents& events) { events.DownloadFailed(failure); });
    }
    return result.status == LinkStatus::Gone ? DownloadOutcome::LoggerGone : DownloadOutcome::NotSaved;
}

// ------------------------------------------------------- automatic read-out

// A newly connected logger: stopped when it records, downloaded, and
// started again only once its readings were saved (or when it held too few
// to download): a start erases them.
void Rez128Link::ReadAuto(const AutoReadRequest& request)
{
    // This second's pass first: the read-out stands in for it, and a logger
    // pulled out meanwhile is seen gone.
    ChkREZ128();
    if (!present_ || !context_.State().autoReadPending)
        return;
    if (!request.leaveToScheduler.empty() && request.leaveToScheduler == context_.State().serial) {
        context_.Update([](LoggerState& state) { state.autoReadPending = false; });
        return;
    }
    if (context_.State().recording) {
        if (!request.mayStop) {
            // The read-out scheduler is on: the logger is its to stop.
            context_.Update([](LoggerState& state) { state.autoReadPending = false; });
            context_.Event([](SessionEvents& events) { events.Notice(Rez128Notice::TimerEnabled); });
            return;
        }
        StopREZ();
        if (!WaitForStop())
            return;  // tried again after the next pass
    }
    const LoggerState stopped = context_.State();
    if (stopped.rez128Panel != Rez128Panel::Stopped)
        return;
    context_.Update([](LoggerState& state) { state.autoReadPending = false; });
    const DownloadOutcome outcome = DownloadREZ();
    if (!request.restart || outcome == DownloadOutcome::NotSaved || outcome == DownloadOutcome::LoggerGone)
        return;
    // The read-out has set the side bar's options to the logger's own: the
    // logger goes on as it was.
    Rez128StartRequest start = request.start;
    if (stopped.loggerMode != 0) {
        start.mode = stopped.loggerMode;
        start.interval = stopped.loggerInterval;
    }
    StartREZ(start);
}

bool Rez128Link::WaitForStop()
{
    for (int read = 0; read < kStopReads && present_ && !context_.Stopping(); ++read) {
        const LoggerState state = context_.State();
        if (state.statusRead && !state.recording)
            return true;
        context_.Sleeper().Sleep(kStopReadPause);
        refreshStatus_ = true;
        ChkREZ128();
    }
    return false;
}

} // namespace logger
