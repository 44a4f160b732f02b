#pragma once
// The logger control of the main window wired to a simulated REZ 500 on a
// real pseudo-terminal: the side-bar panels on a plain widget, a stand-in
// main window, the simulator's sysfs fixture for discovery, scripted
// dialogs, and a clock that runs faster than real time and that the test
// can move (the simulator shares it).

#include <QApplication>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "comm/LoopTime.h"
#include "comm/SerialTermios.h"
#include "logger/LoggerControl.h"
#include "logger/Rez500Control.h"
#include "logger/core/LoggerSession.h"
#include "logger/fake_host_support.h"
#include "platform/qt/Ui.h"
#include "sim/rez500/Rez500Session.h"
#include "support/TestSupport.h"

namespace loggertest {

// A QApplication for test programs that do not get one from their main
// (the widgets need it), with the C locale for numbers.
void EnsureQtApp();

// Lets the window's events run until the session has ended its command
// (the device thread runs it meanwhile); two minutes at most.
void WaitUntilIdle(const logger::LoggerSession& session);

// Makes sure of the QApplication before the members that follow it.
struct QtAppFirst {
    QtAppFirst() { EnsureQtApp(); }
};

// Sped-up real time (the simulator thread needs real time to answer) whose
// wall clock the test can move forward, and which stands still while the
// simulated logger owes an answer: the program's reply limit is the
// program's rule, and a machine too busy to run the simulator in time must
// not make it run out.
class RigTime final : public platform::Clock, public platform::Sleeper {
public:
    // Says, for a time of this clock, whether the logger owes an answer.
    using Debt = std::function<bool(platform::MonoTime)>;

    explicit RigTime(double speed) : loop_(speed) {}

    vb::OleDate Now() const override;
    platform::MonoTime Monotonic() const override { return loop_.Monotonic() - Held(); }
    void Sleep(platform::Millis duration) override { loop_.Sleep(duration); }
    // Waits in short steps, so that a hold lengthens the wait.
    bool SleepUntilReadable(int fd, platform::Millis duration) override;

    // Moves the wall clock (of the program and the simulator) forward.
    void Shift(double seconds) { shiftDays_ = shiftDays_.load() + seconds / 86400.0; }
    // From now on the clock stands still while `debt` says so (empty: never).
    void HoldWhile(Debt debt);
    platform::TimeServices Services() { return {this, this, nullptr}; }

private:
    // How long the clock has stood still so far, in its own time.
    platform::MonoTime::duration Held() const;

    comm::LoopTime loop_;
    std::atomic<double> shiftDays_{0};
    mutable std::mutex mutex_;
    Debt debt_;
    mutable platform::MonoTime::duration held_{};
    mutable std::optional<platform::MonoTime> holdStart_;  // of the running clock
};

// The serial ports the program opens, counting the bytes it writes to them.
class CountingOpener final : public comm::SerialOpener {
public:
    explicit CountingOpener(comm::SerialOpener& ports) : ports_(ports) {}
    std::unique_ptr<comm::SerialDevice> Open(int port, comm::OpenFailure* failure = nullptr) override;
    std::uint64_t Sent() const { return sent_; }

private:
    comm::SerialOpener& ports_;
    std::atomic<std::uint64_t> sent_{0};
};

// The simulated REZ 500 owes an answer while bytes the program wrote wait
// on the line unread, or while a reply of its own is due and not yet sent.
RigTime::Debt Rez500Debt(const CountingOpener& program, const rez500sim::Rez500PtyHost& logger,
                         std::function<platform::MonoTime()> loggerNow = {});

struct RigOptions {
    rez500sim::Rez500Config device;
    // Faster than real time, with room for a loaded machine: a reply's
    // 2.5 s time-out is still 300 ms of real time.
    double speed = 8;
    bool logFolder = true;  // an action-log folder is set
    std::string ttyName = "ttyUSB0";
};

// 5 March 2026 07:08:50, a recording start on a whole ten seconds.
vb::OleDate ExampleStart();
rez500sim::Rez500Config StoppedLogger(int records = 2000, int mode = 1, int intervalCode = 0);

class Rez500Rig {
public:
    explicit Rez500Rig(const RigOptions& options = {});
    ~Rez500Rig();
    Rez500Rig(const Rez500Rig&) = delete;
    Rez500Rig& operator=(const Rez500Rig&) = delete;

    // One detection pass, to its end.
    void Pass();
    // Lets the window's events run until the session has ended its command
    // (the device thread runs it meanwhile).
    void WaitIdle();
    rez500sim::Rez500Model& Model() { return session->Host().Model(); }
    // The requests the logger received since the last call (or the start).
    std::vector<std::string> NewRequests();
    // Pulls the logger out: the port hangs up and the adapter leaves sysfs.
    void Unplug();
    // The action-log file of the logger, or "" when there is none.
    std::string LogFile() const;
    std::string LogText() const;
    std::string DatFile() const;
    // The data folder (tDir) and the fallback folder.
    std::filesystem::path DataFolder() const { return dir.path() / "Daten"; }
    std::filesystem::path UnsavedFolder() const { return dir.path() / "prog" / "unsaved"; }
    logger::Rez500Control& rez500() { return control->Rez500(); }
    logger::LoggerState Logger() const { return loggerSession->State(); }
    logger::FrameData& data() { return *control->frameData; }
    logger::FrameInfo& info() { return *control->frameInfo; }
    logger::FrameControl5& panel() { return *control->frameControl5; }
    QString State() const { return control->State(); }

    QtAppFirst qt;
    testsupport::TempDir dir;
    RigTime time;
    std::unique_ptr<rez500sim::Rez500Session> session;
    std::unique_ptr<comm::TermiosOpener> opener;
    std::unique_ptr<CountingOpener> counting;
    platform::ScriptedUi ui;
    FakeHost host;
    QWidget strip;
    std::unique_ptr<logger::LoggerSession> loggerSession;
    std::unique_ptr<logger::LoggerControl> control;

private:
    std::size_t seenRequests_ = 0;
    std::string ttyName_;
};

// The lines of an action log with the date and time columns blanked out
// (they depend on the moment of writing).
std::vector<std::string> LogLinesWithoutTime(const std::string& text);

} // namespace loggertest
