#pragma once
// What the device thread's logger links reach of their session: the state
// they change, the events they raise, the questions they ask the window,
// the action log, the time and the devices.

#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "logger/core/LoggerSession.h"
#include "logger/core/LoggerDevices.h"
#include "logger/core/ProgressThrottle.h"

namespace logger {

class LoggerSession::Context {
public:
    explicit Context(LoggerSession& session);

    // --- state -----------------------------------------------------------------
    LoggerState State() const;
    // Changes the state; the window hears of it (changes close together
    // reach it as one).
    void Update(const std::function<void(LoggerState&)>& change);
    void Line(StateLine line);

    // --- events ------------------------------------------------------------------
    // Progress, at most every few dozen milliseconds (the last step and an
    // empty bar always get through).
    void Progress(std::int64_t total, std::int64_t current);
    void Lamps(bool received, bool pending);
    void Beep();
    void Event(std::function<void(SessionEvents&)> event);
    // Asks the window and waits for the answer; nothing when the session
    // ends meanwhile (the question is then not shown, or its answer not
    // taken) or nobody listens.
    template <typename T>
    std::optional<T> Ask(std::function<T(SessionEvents&)> question);

    // --- the running command --------------------------------------------------------
    const SessionOptions& Options() const { return options_; }
    void SetOptions(const SessionOptions& options) { options_ = options; }
    bool Stopping() const { return session_.stopping_; }

    // --- action log and device-ID list ----------------------------------------------------
    // An entry for the connected logger (its serial and device ID now).
    void Log(std::string_view keyword, bool blankLineBefore = false);
    void LogFor(std::string_view keyword, const LoggerState& logger, bool blankLineBefore = false);
    // The connecting logger's device ID and offsets (the person is asked
    // for the ID of a new one).
    DeviceIdEntry ChkDeviceID(const std::string& serial);
    // ChkDeviceID into the state, for a logger that has just connected.
    // While the list cannot be read it shows no ID and no offsets;
    // ShowDeviceIdOnceReadable, at every later pass, then looks it up again
    // and shows what the list holds once it can be read (until then the
    // logger keeps what the person gave it meanwhile).
    void ShowDeviceId(const std::string& serial);
    void ShowDeviceIdOnceReadable(const std::string& serial);
    // The device-ID list the options name; nothing when they name none. A
    // damaged list is repaired first, and one that cannot be read is told
    // (see Checked).
    std::optional<DeviceIdList> List();
    // unreadable (when given): why the list cannot be read, if it cannot.
    std::optional<DeviceIdList> Checked(const DeviceIdFiles& files,
                                        std::optional<ListUnreadable>* unreadable = nullptr);
    // Makes a change in a list (when it has one); a change that fails is
    // reported, and a list that cannot be read is left alone and the window
    // hears that it was not changed.
    void ChangeList(const DeviceIdFiles& files, const std::function<platform::IoResult(DeviceIdList&)>& change);
    // Changes every record of a serial in a list (when it has one).
    void ChangeListEntry(const DeviceIdFiles& files, const std::string& serial,
                         const std::function<void(DeviceIDRecord&)>& change);
    // A file the person relies on (the device-ID list, the issuance
    // register) could not be written: the window's status line says why.
    void ReportUnwritten(UnwrittenFile file, const std::string& reason);

    // --- time and devices -------------------------------------------------------------------
    const platform::Clock& Clock() const { return session_.clock_; }
    platform::Sleeper& Sleeper() { return session_.sleeper_; }
    // Clock and sleeper only: nothing on the device thread lets events run
    // or needs a timer.
    platform::TimeServices DeviceTime();
    const LoggerDevices& Devices() const { return *session_.devices_; }
    const vb::RegionalFormat& Region() const { return session_.region_; }

private:
    void WaitFor(std::future<void>& done) const;
    // The device-ID list could not be written: the status line says why.
    void ReportList(const platform::IoResult& written);
    // Once while the program runs for each list.
    void TellUnreadable(const ListUnreadable& unreadable);
    void TellDamage(const DeviceIdList& list, const ListDamage& damage);
    void TakeDeviceId(const std::string& serial, bool connecting);

    LoggerSession& session_;
    SessionOptions options_;
    ProgressThrottle throttle_;
    std::int64_t lastProgressTotal_ = -1;
    int lampState_ = -1;
    std::set<std::string> unrepairedListsTold_;  // device-ID lists whose damage could not be repaired
    std::set<std::string> unreadableListsTold_;  // device-ID lists that could not be read
    std::string idUnreadOf_;  // the connected logger whose ID the list could not give
};

template <typename T>
std::optional<T> LoggerSession::Context::Ask(std::function<T(SessionEvents&)> question)
{
    auto answer = std::make_shared<std::optional<T>>();
    auto asked = std::make_shared<std::promise<void>>();
    std::future<void> done = asked->get_future();
    session_.Deliver([answer, asked, question = std::move(question), this] {
        // Posted before the session stopped and not yet shown: never shown.
        if (session_.events_ && !session_.stopping_)
            *answer = question(*session_.events_);
        asked->set_value();
    });
    WaitFor(done);
    if (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return std::nullopt;
    return *answer;
}

} // namespace logger
