/*
 * Runs every logger operation on one device thread that takes jobs from a queue: commands, only
 * one of which may be pending at a time; passes that poll the connected loggers; and changes to
 * the device-ID list, which are always queued. The window thread posts jobs, and the device thread
 * runs them and hands state and outcomes back through Deliver, which queues calls onto the
 * session's own thread. The busy_ and passPending_ flags are set when a job is queued and cleared
 * only on the window thread, after the state the job left has been delivered. Stopping lets the
 * queued changes run, skips every other job, then joins the thread.
 */
#include "logger/core/LoggerSession.h"


#include "logger/core/LoggerDevices.h"
#include "logger/core/Rez128Link.h"
#include "logger/core/Rez500Link.h"
#include "logger/core/SessionContext.h"
#include "platform/Text.h"
#include "shell/QueuedCall.h"

namespace logger {

namespace {

using shell::strStates::Item;

} // namespace

const char* LoggerTypeName(LoggerKind kind)
{
    switch (kind) {
    case LoggerKind::Rez128: return "REZ128";
    case LoggerKind::Rez500: return "REZ500";
    case LoggerKind::None: break;
    }
    // LoggerKind::None, and any value outside the enumeration, gives an empty name.
    return "";
}

DeviceIdEntry ChkDeviceID(const std::string& serial, DeviceIdList* list,
                          const std::function<std::optional<std::string>(const std::string&)>& ask,
                          std::string* listError)
{
    // A failure overwrites listError, so only the last list error survives; the boolean result is
    // ignored by both calls.
    const auto report = [listError](const platform::IoResult& result) {
        if (!result && listError)
            *listError = result.error;
        return bool(result);
    };
    if (list) {
        // A logger it knows would be taken for a new one, and its answer
        // would replace every record.
        if (list->Unreadable()) {
            DeviceIdEntry unread;
            unread.listUnreadable = true;
            return unread;
        }
        report(list->ConvertOldList());
        if (list->HasList()) {
            const std::optional<DeviceIDRecord> found = list->Find(serial);
            list->RemoveOldList();
            if (found)
                return {found->DeviceIdText(), found->TempOffset, found->HumiOffset};
        }
    }
    // Reached when there is no list, the list has no record, or the serial is unknown; a cancelled
    // question gives an empty answer.
    const std::optional<std::string> answer = ask(serial);
    DeviceIdEntry added;
    added.deviceId = text::TrimBlanks(answer.value_or(std::string()));
    if (added.deviceId.empty())
        added.deviceId = text::TrimBlanks(serial);
    // A cancel adds nothing to the list, but a blank answer is stored with the trimmed serial as
    // device ID.
    if (answer && list)
        report(list->Append(DeviceIDRecord::Make(serial, added.deviceId)));
    return added;
}

// ------------------------------------------------------------------ session

LoggerSession::LoggerSession(const platform::Clock& clock, platform::Sleeper& sleeper, LoggerDevices devices,
                             vb::RegionalFormat region)
    : clock_(clock), sleeper_(sleeper), devices_(std::make_unique<const LoggerDevices>(std::move(devices))), region_(std::move(region)),
      context_(std::make_unique<Context>(*this))
{
    setObjectName(QStringLiteral("LoggerSession"));
    rez128_ = std::make_unique<Rez128Link>(*context_);
    rez500_ = std::make_unique<Rez500Link>(*context_);
    // Started last, once the context and both links exist, because Run uses them at once.
    thread_ = std::thread([this] { Run(); });
}

LoggerSession::~LoggerSession()
{
    // The thread is joined before the links are destroyed, since queued jobs call into them.
    Stop();
    rez500_.reset();
    rez128_.reset();
}

void LoggerSession::Stop()
{
    {
        std::lock_guard lock(queueMutex_);
        // Set under queueMutex_, so Run cannot check the predicate and then miss the notify; a
        // second Stop finds the thread no longer joinable.
        stopping_ = true;
    }
    queueChanged_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

LoggerState LoggerSession::State() const
{
    std::lock_guard lock(stateMutex_);
    return state_;
}

vb::OleDate LoggerSession::LoggerClock() const
{
    const std::int32_t offset = State().clockOffset;
    // The host clock shifted by the stored offset in seconds: an offset of -30 gives a time 30
    // seconds earlier.
    return vb::DateAdd("s", offset, clock_.Now());
}

void LoggerSession::SetDeviceId(const DeviceIdFiles& files, const std::string& serial, const std::string& deviceId)
{
    if (State().serial == serial)
        context_->Update([&](LoggerState& state) {
            // Checked again inside Update, because the device thread may have connected another
            // logger between State() and Update.
            if (state.serial == serial)
                state.deviceId = deviceId;
        });
    // The list file is written on the device thread, queued behind any command that is running.
    PostChange([this, files, serial, deviceId] {
        context_->ChangeListEntry(files, serial, [&](DeviceIDRecord& record) { record.SetDeviceId(deviceId); });
    });
}

void LoggerSession::SetOffsets(const DeviceIdFiles& files, const std::string& serial, std::int16_t temp,
                               std::int16_t humi)
{
    if (State().serial == serial)
        context_->Update([&](LoggerState& state) {
            if (state.serial != serial)
                return;
            state.tempOffset = temp;
            state.humiOffset = humi;
        });
    PostChange([this, files, serial, temp, humi] {
        context_->ChangeListEntry(files, serial, [&](DeviceIDRecord& record) {
            record.TempOffset = temp;
            record.HumiOffset = humi;
        });
    });
}

// ------------------------------------------------------------------ commands

bool LoggerSession::Post(std::function<void()> job)
{
    if (stopping_)
        return false;
    bool expected = false;
    // Only the first caller since the last CommandEnded delivery gets through; any later one is
    // refused with false until busy_ is cleared on the window thread.
    if (!busy_.compare_exchange_strong(expected, true))
        return false;
    Enqueue({std::move(job), JobKind::Command});
    return true;
}

// A change is never refused: it waits behind the command that runs.
void LoggerSession::PostChange(std::function<void()> change)
{
    if (!stopping_)
        Enqueue({std::move(change), JobKind::Change});
}

void LoggerSession::Enqueue(Job job)
{
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(std::move(job));
    }
    queueChanged_.notify_one();
}

bool LoggerSession::ChkREZ(const SessionOptions& options)
{
    // A pass is refused while a command is pending or another pass is queued, so timer ticks
    // cannot pile passes up.
    if (stopping_ || busy_)
        return false;
    bool expected = false;
    if (!passPending_.compare_exchange_strong(expected, true))
        return false;
    Enqueue({[this, options] {
                 context_->SetOptions(options);
                 Pass();
             },
             JobKind::Pass});
    return true;
}

bool LoggerSession::SetInterval5(std::int16_t code)
{
    return Post([this, code] { rez500_->SetSetting(true, code); });
}

bool LoggerSession::SetMode5(std::int16_t code)
{
    return Post([this, code] { rez500_->SetSetting(false, code); });
}

bool LoggerSession::DateTime5(std::function<void(bool sent)> done)
{
    return Post([this, done = std::move(done)] {
        const bool sent = rez500_->DateTime5();
        if (done)
            Tell([done, sent] { done(sent); });
    });
}

bool LoggerSession::ClearMemory5(const SessionOptions& options)
{
    return Post([this, options] {
        context_->SetOptions(options);
        rez500_->ClearMemory();
    });
}

bool LoggerSession::DownloadREZ500(const SessionOptions& options)
{
    return Post([this, options] {
        context_->SetOptions(options);
        rez500_->DownloadREZ500();
    });
}

// A command whose outcome goes back to the caller that asked for it.
template <typename Outcome>
bool LoggerSession::PostReporting(const SessionOptions& options, std::function<Outcome()> run,
                                  std::function<void(Outcome outcome)> done)
{
    return Post([this, options, run = std::move(run), done = std::move(done)] {
        context_->SetOptions(options);
        const Outcome outcome = run();
        // The outcome is copied into the call, which reaches the caller only if the session has
        // not stopped.
        if (done)
            Tell([done, outcome] { done(outcome); });
    });
}

bool LoggerSession::StartREZ128(const SessionOptions& options, const Rez128StartRequest& request,
                                std::function<void(StartOutcome outcome)> done)
{
    return PostReporting<StartOutcome>(options, [this, request] { return rez128_->StartREZ(request); },
                                       std::move(done));
}

bool LoggerSession::StopREZ128(const SessionOptions& options, std::function<void(StopOutcome outcome)> done)
{
    return PostReporting<StopOutcome>(options, [this] { return rez128_->StopREZ(); }, std::move(done));
}

bool LoggerSession::DownloadREZ128(const SessionOptions& options, std::function<void(DownloadOutcome outcome)> done)
{
    // Tells DownloadREZ whether a caller will receive the outcome.
    const bool tellFailure = !done;
    return PostReporting<DownloadOutcome>(
        options, [this, tellFailure] { return rez128_->DownloadREZ(tellFailure); }, std::move(done));
}

bool LoggerSession::ReadAuto(const SessionOptions& options, const AutoReadRequest& request)
{
    return Post([this, options, request] {
        context_->SetOptions(options);
        rez128_->ReadAuto(request);
    });
}

// ------------------------------------------------------------------ device thread

// Which drivers are there, once: drivers installed later are seen after a
// restart.
void LoggerSession::ChkDRV()
{
    const bool ftdi = rez128_->ChkDRV();
    const bool cp210x = rez500_->ChkDRV();
    context_->Update([&](LoggerState& state) {
        state.drvFtdi = ftdi;
        state.drvCp210x = cp210x;
        // driversChecked makes Pass run this only once per session.
        state.driversChecked = true;
    });
}

// The REZ 128 half runs first: the logger connected first keeps the side
// bar, and while none is, the REZ 500 half's "no logger" comes last.
void LoggerSession::Pass()
{
    if (!context_->State().driversChecked)
        ChkDRV();
    const LoggerState state = context_->State();
    // With neither driver, no logger is polled; only the "no driver" line is shown.
    if (!state.drvFtdi && !state.drvCp210x) {
        context_->Line(StateLine::Of(Item::NoDriver));
        return;
    }
    if (state.drvFtdi)
        rez128_->ChkREZ128();
    if (state.drvCp210x) {
        rez500_->ChkREZ500();
        rez128_->ShowSerialFault();
    }
}

void LoggerSession::Run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(queueMutex_);
            queueChanged_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // The queue can be empty here only when stopping, so every change posted before Stop
            // has already run.
            if (queue_.empty())
                break;  // stopped, and every change is written
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Once the session stops, only the changes already posted are made.
        if (!(stopping_ && job.kind != JobKind::Change))
            job.run();
        if (job.kind != JobKind::Change)
            Ended(job.kind);
    }
    // The REZ 500 link is closed on this thread after the last job, before Stop's join returns.
    rez500_->Close();
}

// The state the job left reaches the window before the job counts as
// ended there.
void LoggerSession::Ended(JobKind kind)
{
    if (kind == JobKind::Pass)
        context_->Update([](LoggerState& state) {
            // Only the first pass records whether a connected logger was already recording.
            if (++state.passes == 1)
                state.recordingAtFirstPass = state.connected && state.recording;
        });
    DeliverState();
    if (kind == JobKind::Pass) {
        // Cleared only after the state delivery queued above, so the window sees the pass's state
        // before another pass may be queued.
        Deliver([this] { passPending_ = false; });
        return;
    }
    Deliver([this] {
        busy_ = false;
        if (events_)
            events_->CommandEnded();
    });
}

// Runs `event` on the session's own (window) thread. Dropped when the
// session is gone by then.
void LoggerSession::Deliver(std::function<void()> event)
{
    // Queued against this object, so the event runs on the thread the session belongs to.
    shell::PostQueuedCall(this, std::move(event));
}

// Runs `event` on the window thread unless the session has stopped by then:
// what a session that ended asks or tells reaches nobody.
void LoggerSession::Tell(std::function<void()> event)
{
    Deliver([this, event = std::move(event)] {
        // stopping_ is read when the event runs, not when it was queued.
        if (!stopping_)
            event();
    });
}

// The newest state, once for any number of changes made before the window
// took it.
void LoggerSession::DeliverState()
{
    // Only one delivery is queued at a time: three updates before the window runs give one
    // StateChanged carrying the newest state.
    if (statePosted_.exchange(true))
        return;
    Deliver([this] {
        // Cleared before State() is read, so a change made after this point queues a fresh
        // delivery instead of being lost.
        statePosted_ = false;
        if (events_)
            events_->StateChanged(State());
    });
}

} // namespace logger
