/*
 * Builds the rig that joins the program's logger control to a simulated REZ 500 on a
 * pseudo-terminal. RigTime is the clock both sides share: Now and Monotonic subtract what Held
 * reports. Held starts or ends a hold by asking the Debt that Rez500Debt makes from the bytes
 * CountingOpener saw written and what the simulator received. Rez500Rig builds the simulator, the
 * counting opener, the debt, then the session and control, and its destructor clears the debt
 * before the simulator goes.
 */
#include "logger/rez500_rig_support.h"

#include <QCheckBox>
#include <QLocale>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "logger/DeviceIdControl.h"
#include "logger/core/LoggerDevices.h"
#include "logger/LoggerPanels.h"
#include "shell/ControlTexts.h"

namespace loggertest {

namespace fs = std::filesystem;

// argc and argv stay static because QApplication keeps referring to them; an application is made
// only when none exists yet, and it is kept for the rest of the program.
void EnsureQtApp()
{
    static int argc = 1;
    static char name[] = "logger-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    QLocale::setDefault(QLocale::c());
}

// Held time is converted to days, so the wall clock stops during a hold as Monotonic does, with
// the test's shift added on top.
vb::OleDate RigTime::Now() const
{
    const std::chrono::duration<double> held = Held();
    return loop_.Now() - held.count() / 86400.0 + shiftDays_.load();
}

// The deadline is in this clock's own time. Waiting at most 10 ms per step and recomputing what is
// left lets a hold push the deadline out.
bool RigTime::SleepUntilReadable(int fd, platform::Millis duration)
{
    constexpr platform::Millis kStep{10};
    const platform::MonoTime until = Monotonic() + duration;
    for (;;) {
        const auto left = std::chrono::ceil<platform::Millis>(until - Monotonic());
        if (left <= platform::Millis::zero())
            return false;
        if (loop_.SleepUntilReadable(fd, std::min(left, kStep)))
            return true;
    }
}

void RigTime::HoldWhile(Debt debt)
{
    std::lock_guard lock(mutex_);
    debt_ = std::move(debt);
}

// Holds start and end only here, when the clock is read. Example: held_ is 2 s, the running clock
// is at 100 s and the debt says yes, so a hold starts at own time 98. At running 103 the debt,
// asked at 98, says no, so held_ becomes 5 s and own time is 98 again.
platform::MonoTime::duration RigTime::Held() const
{
    std::lock_guard lock(mutex_);
    const platform::MonoTime running = loop_.Monotonic();
    if (holdStart_ && !(debt_ && debt_(*holdStart_ - held_))) {
        held_ += running - *holdStart_;
        holdStart_.reset();
    } else if (!holdStart_ && debt_ && debt_(running - held_)) {
        holdStart_ = running;
    }
    return held_ + (holdStart_ ? running - *holdStart_ : platform::MonoTime::duration::zero());
}

namespace {

// A port of the program whose written bytes are counted.
class CountedDevice final : public comm::SerialDevice {
public:
    CountedDevice(std::unique_ptr<comm::SerialDevice> device, std::atomic<std::uint64_t>& sent)
        : device_(std::move(device)), sent_(sent)
    {
    }
    bool AwaitInput(platform::Sleeper& sleeper, platform::Millis timeout, std::size_t wakeAt) override
    {
        return device_->AwaitInput(sleeper, timeout, wakeAt);
    }
    bool ApplySettings(const comm::LineSettings& settings) override { return device_->ApplySettings(settings); }
    void ReadSettings(comm::LineSettings& settings) override { device_->ReadSettings(settings); }
    bool IsAlive() override { return device_->IsAlive(); }
    std::optional<std::size_t> InputQueue() override { return device_->InputQueue(); }
    std::optional<std::string> ReadAvailable(std::size_t max) override { return device_->ReadAvailable(max); }
    // Only successful writes count, with their full length.
    bool WriteAll(std::string_view bytes) override
    {
        const bool written = device_->WriteAll(bytes);
        if (written)
            sent_ += bytes.size();
        return written;
    }
    bool DiscardInput() override { return device_->DiscardInput(); }
    bool SetDtr(bool on) override { return device_->SetDtr(on); }
    bool SetRts(bool on) override { return device_->SetRts(on); }
    bool SetBreak(bool on) override { return device_->SetBreak(on); }
    std::optional<bool> Dsr() override { return device_->Dsr(); }

private:
    std::unique_ptr<comm::SerialDevice> device_;
    std::atomic<std::uint64_t>& sent_;
};

} // namespace

std::unique_ptr<comm::SerialDevice> CountingOpener::Open(int port, comm::OpenFailure* failure)
{
    std::unique_ptr<comm::SerialDevice> device = ports_.Open(port, failure);
    if (!device)
        return nullptr;
    return std::make_unique<CountedDevice>(std::move(device), sent_);
}

// program and logger are kept by reference and must outlive the debt. An unplugged logger never
// owes, so the clock runs and the program's time-outs can end.
RigTime::Debt Rez500Debt(const CountingOpener& program, const rez500sim::Rez500PtyHost& logger,
                         std::function<platform::MonoTime()> loggerNow)
{
    return [&program, &logger, loggerNow = std::move(loggerNow)](platform::MonoTime now) {
        if (logger.Unplugged())
            return false;
        return program.Sent() > logger.Received() || logger.Behind(loggerNow ? loggerNow() : now);
    };
}

vb::OleDate ExampleStart()
{
    return vb::DateSerial(2026, 3, 5) + vb::TimeSerial(7, 8, 50);
}

rez500sim::Rez500Config StoppedLogger(int records, int mode, int intervalCode)
{
    rez500sim::Rez500Config config;
    config.records = records;
    config.mode = mode;
    config.intervalCode = intervalCode;
    config.startDate = ExampleStart();
    return config;
}

// The simulator must run before its COM-port entry can be parsed, and the debt needs the counting
// opener and the simulator's host, hence this order; a failed start throws with the simulator's
// error.
Rez500Rig::Rez500Rig(const RigOptions& options) : time(options.speed), ttyName_(options.ttyName)
{
    platform::SetUi(&ui);
    host.services = time.Services();
    host.UseProgramFolder(dir.path() / "prog");
    if (options.logFolder)
        host.options.Ini.LogPath = (dir.path() / "log").string();

    rez500sim::Rez500SimOptions simulator;
    simulator.device = options.device;
    simulator.sysfsDir = dir.path() / "sys";
    simulator.usb.ttyName = options.ttyName;
    std::string error;
    session = rez500sim::Rez500Session::Start(simulator, time, &error);
    if (!session)
        throw std::runtime_error("the simulated REZ 500 does not start: " + error);
    const comm::PortDirectory ports = comm::PortDirectory::Parse(session->ComPortsEntry());
    opener = std::make_unique<comm::TermiosOpener>(ports);
    counting = std::make_unique<CountingOpener>(*opener);
    time.HoldWhile(Rez500Debt(*counting, session->Host()));

    loggerSession = std::make_unique<logger::LoggerSession>(
        time, time, logger::LoggerDevices{counting.get(), comm::Cp210xSysfs(session->SysfsRoot(), std::nullopt, ports), ports},
        vb::RegionalFormat::English());
    host.options.tDir = DataFolder().string();
    host.options.ckDir = false;
    control = std::make_unique<logger::LoggerControl>(host, &strip, *loggerSession);
    control->SetRegion(vb::RegionalFormat::English());
}

void Rez500Rig::Pass()
{
    control->ChkREZ();
    WaitIdle();
}

// The 120 s limit is real time, not the rig's clock, and passing it returns without error.
void WaitUntilIdle(const logger::LoggerSession& session)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!session.Idle() && std::chrono::steady_clock::now() < limit) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QCoreApplication::processEvents();
}

void Rez500Rig::WaitIdle()
{
    WaitUntilIdle(*loggerSession);
}

// The debt refers to the simulator's host, so it is cleared before the session is destroyed; a
// later clock read would otherwise call into a destroyed host.
Rez500Rig::~Rez500Rig()
{
    control.reset();
    loggerSession.reset();
    time.HoldWhile({});
    session.reset();
    platform::SetUi(nullptr);
}

// Example: 3 seen and 5 now gives the last 2; if the list shrank below the count, min makes the
// result empty.
std::vector<std::string> Rez500Rig::NewRequests()
{
    const std::vector<std::string> all = Model().Requests();
    std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seenRequests_, all.size())),
                                   all.end());
    seenRequests_ = all.size();
    return fresh;
}

// Errors are ignored, so removing an entry that is already gone does not throw.
void Rez500Rig::Unplug()
{
    session->Host().Unplug();
    std::error_code ignored;
    fs::remove(session->SysfsRoot() / "class/tty" / ttyName_, ignored);
}

std::string Rez500Rig::LogFile() const
{
    return (dir.path() / "log" / "REZ500_R5000123.TXT").string();
}

std::string Rez500Rig::LogText() const
{
    return fs::exists(LogFile()) ? testsupport::ReadFileBytes(LogFile()) : std::string();
}

std::string Rez500Rig::DatFile() const
{
    return host.files.DatFile.toStdString();
}

// A last line without CRLF is kept, and text ending in CRLF gives no empty last line. A line of 32
// characters or more has characters 13 to 31 replaced by '#'; shorter lines stay whole.
std::vector<std::string> LogLinesWithoutTime(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.size() >= 32)
            line.replace(13, 19, std::string(19, '#'));
        lines.push_back(line);
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

} // namespace loggertest
