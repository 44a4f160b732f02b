// What the device thread's logger links reach of their session (see
// SessionContext.h).

#include "logger/core/SessionContext.h"

#include "logger/core/ActionLog.h"

namespace logger {

namespace {

// How often a device-thread wait for the window looks whether the session
// ends.
constexpr std::chrono::milliseconds kStopLook{20};

// No list file named gives nothing. Otherwise the list is built from both the current and the old
// file name.
std::optional<DeviceIdList> ListOf(const DeviceIdFiles& files)
{
    if (files.list.empty())
        return std::nullopt;
    return DeviceIdList(files.list, files.oldList);
}

} // namespace

// ------------------------------------------------------------------ context

LoggerSession::Context::Context(LoggerSession& session) : session_(session), throttle_(session.clock_) {}

LoggerState LoggerSession::Context::State() const
{
    return session_.State();
}

// The change runs under stateMutex_. The lock is released before DeliverState, so the delivery
// does not run while the state mutex is held.
void LoggerSession::Context::Update(const std::function<void(LoggerState&)>& change)
{
    {
        std::lock_guard lock(session_.stateMutex_);
        change(session_.state_);
    }
    session_.DeliverState();
}

void LoggerSession::Context::Line(StateLine line)
{
    Update([&](LoggerState& state) { state.line = std::move(line); });
}

// A call gets through when total < 1 (an empty bar), when current >= total (the last step), or
// when total differs from the last total that got through (a new bar). Any other call needs
// throttle_.Due(). Because lastProgressTotal_ starts at -1, the first bar always shows. With a
// total of 100, step 100 always passes, while step 37 passes only when due.
void LoggerSession::Context::Progress(std::int64_t total, std::int64_t current)
{
    const bool last = total < 1 || current >= total || total != lastProgressTotal_;
    if (!last && !throttle_.Due())
        return;
    lastProgressTotal_ = total;
    Event([total, current](SessionEvents& events) { events.Progress(total, current); });
}

// received is bit 1 and pending is bit 2, so received alone gives 1 and both give 3. lampState_
// starts at -1, so the first call always raises the event, and any repeat of the same pair is
// dropped.
void LoggerSession::Context::Lamps(bool received, bool pending)
{
    const int lamps = (received ? 1 : 0) | (pending ? 2 : 0);
    if (lamps == lampState_)
        return;
    lampState_ = lamps;
    Event([received, pending](SessionEvents& events) { events.Lamps(received, pending); });
}

void LoggerSession::Context::Beep()
{
    Event([](SessionEvents& events) { events.Beep(); });
}

// The listener is checked when the posted call runs, not when it is posted, so an event whose
// listener has gone meanwhile is dropped.
void LoggerSession::Context::Event(std::function<void(SessionEvents&)> event)
{
    session_.Tell([this, event = std::move(event)] {
        if (session_.events_)
            event(*session_.events_);
    });
}

// Checks every kStopLook whether the session is stopping and returns early if so. The caller must
// then look whether done is ready, as Ask does.
void LoggerSession::Context::WaitFor(std::future<void>& done) const
{
    while (done.wait_for(kStopLook) != std::future_status::ready) {
        if (Stopping())
            return;
    }
}

void LoggerSession::Context::Log(std::string_view keyword, bool blankLineBefore)
{
    LogFor(keyword, State(), blankLineBefore);
}

// A log that cannot be written stops nothing; the reason goes to stderr.
void LoggerSession::Context::LogFor(std::string_view keyword, const LoggerState& logger, bool blankLineBefore)
{
    // The facts come from the state passed in rather than the current one, so an entry can name a
    // logger after the state has moved on.
    const ActionLog::EntryFacts facts{keyword, LoggerTypeName(logger.kind), logger.serial, logger.deviceId,
                                      blankLineBefore};
    const platform::IoResult written = ActionLog::Write(options_.logPath, facts, Clock().Now(), Region());
    if (!written)
        std::fprintf(stderr, "varomet: the action log was not written: %s\n", written.error.c_str());
}

// The ask callback puts the question to the window through Ask; an ended session or an absent
// listener gives it nothing. Without a list, logger::ChkDeviceID gets nullptr. Any list error it
// reports reaches the status line.
DeviceIdEntry LoggerSession::Context::ChkDeviceID(const std::string& serial)
{
    const auto ask = [this](const std::string& number) {
        return Ask<std::string>([number](SessionEvents& events) { return events.AskDeviceId(number); });
    };
    std::optional<DeviceIdList> list = List();
    std::string listError;
    const DeviceIdEntry entry = logger::ChkDeviceID(serial, list ? &*list : nullptr, ask, &listError);
    if (!listError.empty())
        ReportUnwritten(UnwrittenFile::DeviceIdList, listError);
    return entry;
}

void LoggerSession::Context::ShowDeviceId(const std::string& serial)
{
    TakeDeviceId(serial, true);
}

void LoggerSession::Context::ShowDeviceIdOnceReadable(const std::string& serial)
{
    // Looks again only for the serial whose list was unreadable at the last look. An empty serial
    // never matches.
    if (!serial.empty() && serial == idUnreadOf_)
        TakeDeviceId(serial, false);
}

void LoggerSession::Context::TakeDeviceId(const std::string& serial, bool connecting)
{
    const DeviceIdEntry entry = ChkDeviceID(serial);
    // Kept only while the list is unreadable and cleared otherwise, so once the list has been
    // read, later passes stop looking.
    idUnreadOf_ = entry.listUnreadable ? serial : std::string();
    // On a later pass an unreadable list leaves the state untouched. At connect time, the entry's
    // values are written whatever happened.
    if (entry.listUnreadable && !connecting)
        return;
    Update([&](LoggerState& state) {
        state.deviceId = entry.deviceId;
        state.tempOffset = entry.tempOffset;
        state.humiOffset = entry.humiOffset;
    });
}

std::optional<DeviceIdList> LoggerSession::Context::List()
{
    return Checked(options_.deviceIds);
}

// A list cut short is kept as a copy and its cut last record completed
// before anything reads or writes it; the person is told once, as it
// happens (a list that cannot be repaired, once while the program runs). A
// list that cannot be read is left as it is, told once while the program
// runs.
std::optional<DeviceIdList> LoggerSession::Context::Checked(const DeviceIdFiles& files,
                                                            std::optional<ListUnreadable>* unreadable)
{
    std::optional<DeviceIdList> list = ListOf(files);
    if (!list)
        return list;
    // An unreadable list is told, handed to the caller when asked for, and returned without any
    // repair attempt.
    if (std::optional<ListUnreadable> unread = list->Unreadable()) {
        TellUnreadable(*unread);
        if (unreadable)
            *unreadable = std::move(unread);
        return list;
    }
    if (std::optional<ListDamage> damage = list->RepairDamage())
        TellDamage(*list, *damage);
    return list;
}

void LoggerSession::Context::TellUnreadable(const ListUnreadable& unreadable)
{
    // insert(...).second is false for a file already in the set, so each file is told only once
    // for as long as this Context keeps the set.
    if (!unreadableListsTold_.insert(unreadable.file).second)
        return;
    std::fprintf(stderr, "varomet: the device-ID list cannot be read, so no logger is asked for its ID and nothing is written into it: %s\n", unreadable.Text().c_str());
    Event([unreadable](SessionEvents& events) { events.ListCannotBeRead(unreadable); });
}

void LoggerSession::Context::TellDamage(const DeviceIdList& list, const ListDamage& damage)
{
    // An empty error means the repair worked. Repaired damage is told each time it occurs,
    // unrepaired damage only once per DatFile.
    const bool repaired = damage.error.empty();
    if (!repaired && !unrepairedListsTold_.insert(list.DatFile()).second)
        return;
    if (repaired)
        std::fprintf(stderr, "varomet: the device-ID list \"%s\" was cut short inside its last entry; %zu entries kept%s, the list as it was kept as \"%s\"\n",
                     list.DatFile().c_str(), damage.kept, damage.dropped ? " (the cut one had no serial left)" : "",
                     damage.copy.c_str());
    else
        std::fprintf(stderr, "varomet: the device-ID list \"%s\" was cut short inside its last entry and could not be completed: %s\n",
                     list.DatFile().c_str(), damage.error.c_str());
    Event([file = list.DatFile(), damage](SessionEvents& events) { events.ListDamaged(file, damage); });
}

void LoggerSession::Context::ChangeList(const DeviceIdFiles& files,
                                        const std::function<platform::IoResult(DeviceIdList&)>& change)
{
    std::optional<ListUnreadable> unreadable;
    std::optional<DeviceIdList> list = Checked(files, &unreadable);
    if (!list)
        return;
    // The change runs only on a readable list, which may have just been repaired. An unreadable
    // one is left alone and the window hears ListNotChanged.
    if (unreadable) {
        std::fprintf(stderr, "varomet: the device-ID list was not changed: %s\n", unreadable->Text().c_str());
        Event([unread = *unreadable](SessionEvents& events) { events.ListNotChanged(unread); });
        return;
    }
    ReportList(change(*list));
}

void LoggerSession::Context::ChangeListEntry(const DeviceIdFiles& files, const std::string& serial,
                                             const std::function<void(DeviceIDRecord&)>& change)
{
    // An empty serial changes nothing, and the list is not even checked.
    if (!serial.empty())
        ChangeList(files, [&](DeviceIdList& list) { return list.Update(serial, change); });
}

void LoggerSession::Context::ReportList(const platform::IoResult& written)
{
    if (written)
        return;
    std::fprintf(stderr, "varomet: the device-ID list was not written: %s\n", written.error.c_str());
    ReportUnwritten(UnwrittenFile::DeviceIdList, written.error);
}

void LoggerSession::Context::ReportUnwritten(UnwrittenFile file, const std::string& reason)
{
    Event([file, reason](SessionEvents& events) { events.FileNotWritten(file, reason); });
}

platform::TimeServices LoggerSession::Context::DeviceTime()
{
    return {const_cast<platform::Clock*>(&session_.clock_), &session_.sleeper_, nullptr};
}

} // namespace logger
