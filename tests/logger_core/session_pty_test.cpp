// The logger session with no widget at all, against the simulated REZ 500
// on a pseudo-terminal: its state and its events, as a side bar would see
// them, and one command at a time while a download runs.

#include <QCoreApplication>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "comm/PortDirectory.h"
#include "comm/SerialTermios.h"
#include "logger/core/LoggerSession.h"
#include "logger/core/LoggerDevices.h"
#include "sim/rez500/Rez500Session.h"
#include "support/RunEvents.h"
#include "support/TestSupport.h"

namespace {

using namespace logger;
using shell::strStates::Item;

QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "session-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// What a side bar would be told, in order.
struct Recorder final : SessionEvents {
    void StateChanged(const LoggerState& state) override
    {
        states.push_back(state);
        if (state.line.shown && (lines.empty() || lines.back() != state.line.item))
            lines.push_back(state.line.item);
    }
    void Progress(std::int64_t total, std::int64_t current) override { progress.emplace_back(total, current); }
    void Lamps(bool, bool) override { ++lampChanges; }
    void Beep() override { ++beeps; }
    void FileNotWritten(UnwrittenFile, const std::string& reason) override { status = reason; }
    void ListDamaged(const std::string& list, const ListDamage& damage) override
    {
        damaged.emplace_back(list, damage);
    }
    void ListCannotBeRead(const ListUnreadable& list) override { unreadable.push_back(list); }
    void CommandEnded() override { ++ended; }
    void DownloadSaved(const SavedDownloadEvent& event) override { saved.push_back(event); }
    void DownloadFailed(DownloadFailure failure) override { failed.push_back(failure); }
    std::string AskDeviceId(const std::string& serial) override
    {
        askedFor = serial;
        if (whileAsked)
            whileAsked();
        return "Cellar";
    }
    SaveRetry AskSaveRetry(const data::DataError&) override { return {}; }

    std::vector<LoggerState> states;
    std::vector<Item> lines;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    std::vector<SavedDownloadEvent> saved;
    std::vector<DownloadFailure> failed;
    std::vector<std::pair<std::string, ListDamage>> damaged;
    std::vector<ListUnreadable> unreadable;
    std::string askedFor, status;
    int lampChanges = 0, beeps = 0, ended = 0;
    std::function<void()> whileAsked;  // what happens while the question is shown
};

struct SessionRig {
    // paced: the simulated logger answers at its real line rate.
    explicit SessionRig(int records, bool paced = false)
    {
        App();
        rez500sim::Rez500SimOptions simulator;
        simulator.paced = paced;
        simulator.device.records = records;
        simulator.device.mode = 1;
        simulator.device.startDate = vb::DateSerial(2026, 3, 5);
        simulator.sysfsDir = dir.path() / "sys";
        logger = rez500sim::Rez500Session::Start(simulator, clock);
        ports = comm::PortDirectory::Parse(logger->ComPortsEntry());
        opener = std::make_unique<comm::TermiosOpener>(*ports);
        session = std::make_unique<LoggerSession>(
            clock, sleeper, LoggerDevices{opener.get(), comm::Cp210xSysfs(logger->SysfsRoot(), std::nullopt, *ports), *ports},
            vb::RegionalFormat::English());
        session->SetEvents(&events);
        options.save.DataFolder = (dir.path() / "Daten").string();
    }
    // Lets the session's events arrive until its command has ended.
    void WaitIdle()
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!session->Idle() && std::chrono::steady_clock::now() < limit) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QCoreApplication::processEvents();
    }

    testsupport::TempDir dir;
    platform::SystemClock clock;
    platform::ThreadSleeper sleeper;
    std::unique_ptr<rez500sim::Rez500Session> logger;
    std::optional<comm::PortDirectory> ports;
    std::unique_ptr<comm::TermiosOpener> opener;
    Recorder events;
    SessionOptions options;
    std::unique_ptr<LoggerSession> session;
};

TEST(LoggerSession, APassFindsTheLoggerAndTheStateSaysWhatItHolds)
{
    SessionRig rig(2000);
    ASSERT_TRUE(rig.session->ChkREZ(rig.options));
    EXPECT_FALSE(rig.session->Idle());
    EXPECT_FALSE(rig.session->Busy()) << "a pass is no command: one posted now waits behind it";
    EXPECT_FALSE(rig.session->ChkREZ(rig.options)) << "one pass at a time";
    rig.WaitIdle();

    const LoggerState state = rig.session->State();
    EXPECT_EQ(state.kind, LoggerKind::Rez500);
    EXPECT_TRUE(state.found && state.connected && state.present && state.statusRead);
    EXPECT_EQ(state.serial, "R5000123");
    EXPECT_EQ(rig.events.askedFor, "R5000123");
    EXPECT_EQ(state.deviceId, "Cellar");
    EXPECT_EQ(state.records, 2000);
    EXPECT_EQ(state.mode, 1);
    EXPECT_FALSE(state.recording);
    EXPECT_EQ(state.start, vb::DateSerial(2026, 3, 5));
    EXPECT_EQ(rig.events.ended, 0) << "a pass ends without a command's end";
    ASSERT_FALSE(rig.events.states.empty());
    EXPECT_TRUE(rig.events.states.back().present) << "the last state the window hears is the pass's result";
    EXPECT_EQ(rig.events.lines.back(), Item::Stopped);
}

// A device-ID list cut 7 bytes before the end of its last record, the
// connected logger's: the logger is found in the cut record, completed as
// it reads, the person hears of the damage once, and the list as it was is
// kept as a copy.
TEST(LoggerSession, ACutDeviceIdListIsReportedOnceAndItsCutLastRecordKept)
{
    SessionRig rig(2000);
    const std::string list = rig.dir.file("varomet.dat");
    rig.options.deviceIds = {list, rig.dir.file("varomet.id")};
    DeviceIDRecord cellar = DeviceIDRecord::Make("R5000123", "Cellar");
    cellar.TempOffset = -12;
    const std::string whole = EncodeDeviceIDRecord(DeviceIDRecord::Make("B7", "Office"));
    const std::string cut = whole + EncodeDeviceIDRecord(cellar).substr(0, 121);
    testsupport::WriteFileBytes(list, cut);

    ASSERT_TRUE(rig.session->ChkREZ(rig.options));
    rig.WaitIdle();
    EXPECT_EQ(rig.session->State().deviceId, "Cellar");
    EXPECT_EQ(rig.session->State().tempOffset, -12);
    EXPECT_EQ(rig.events.askedFor, "") << "the logger is known";
    ASSERT_EQ(rig.events.damaged.size(), 1u);
    EXPECT_EQ(rig.events.damaged[0].first, list);
    EXPECT_EQ(rig.events.damaged[0].second.kept, 2u);
    EXPECT_EQ(rig.events.damaged[0].second.dropped, 0u);
    EXPECT_EQ(testsupport::ReadFileBytes(rig.events.damaged[0].second.copy), cut);
    EXPECT_EQ(testsupport::ReadFileBytes(list), cut + std::string(7, '\0'));

    // The next connection finds a whole list.
    rig.session->ChkREZ(rig.options);
    rig.WaitIdle();
    EXPECT_EQ(rig.events.damaged.size(), 1u);
}

// A REZ 500 too is not taken for a new logger while the list cannot be
// read (here a folder stands in its place): it shows no ID, and the list's
// once it can be read, at the next pass.
TEST(LoggerSession, ALoggerIsNotAskedForItsIdWhileTheListCannotBeRead)
{
    SessionRig rig(2000);
    const std::string list = rig.dir.file("varomet.dat");
    rig.options.deviceIds = {list, rig.dir.file("varomet.id")};
    std::filesystem::create_directory(list);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(rig.session->ChkREZ(rig.options));
        rig.WaitIdle();
    }
    EXPECT_EQ(rig.events.askedFor, "");
    EXPECT_EQ(rig.session->State().deviceId, "");
    ASSERT_EQ(rig.events.unreadable.size(), 1u);
    EXPECT_EQ(rig.events.unreadable[0].file, list);
    EXPECT_EQ(rig.events.unreadable[0].error, EISDIR);

    std::filesystem::remove(list);
    DeviceIDRecord cellar = DeviceIDRecord::Make("R5000123", "Cellar");
    cellar.HumiOffset = 4;
    testsupport::WriteFileBytes(list, EncodeDeviceIDRecord(cellar));
    rig.session->ChkREZ(rig.options);
    rig.WaitIdle();
    EXPECT_EQ(rig.session->State().deviceId, "Cellar");
    EXPECT_EQ(rig.session->State().humiOffset, 4);
    EXPECT_EQ(rig.events.askedFor, "");
}

TEST(LoggerSession, ADownloadRunsAloneReportsItsProgressAndItsSavedFile)
{
    SessionRig rig(3000);
    rig.session->ChkREZ(rig.options);
    rig.WaitIdle();
    rig.events = Recorder{};

    ASSERT_TRUE(rig.session->DownloadREZ500(rig.options));
    // Whatever the person does meanwhile is not taken.
    EXPECT_FALSE(rig.session->SetInterval5(2));
    EXPECT_FALSE(rig.session->DateTime5());
    EXPECT_FALSE(rig.session->ChkREZ(rig.options));
    EXPECT_FALSE(rig.session->DownloadREZ500(rig.options));
    rig.WaitIdle();

    ASSERT_EQ(rig.events.saved.size(), 1U);
    EXPECT_EQ(rig.events.saved[0].readings, 3000U);
    EXPECT_TRUE(std::filesystem::exists(rig.events.saved[0].saved.RezFile));
    EXPECT_TRUE(rig.events.failed.empty());
    // States close together reach the window as one: the steps between may
    // be passed over, the first and the last are seen.
    ASSERT_GE(rig.events.lines.size(), 2U);
    EXPECT_EQ(rig.events.lines.front(), Item::Downloading);
    EXPECT_EQ(rig.events.lines.back(), Item::Stopped) << "the line the download found comes back";
    ASSERT_FALSE(rig.events.progress.empty());
    EXPECT_EQ(rig.events.progress.back(), (std::pair<std::int64_t, std::int64_t>{0, 0})) << "the bar is emptied";
    EXPECT_EQ(rig.logger->Host().Model().IntervalCode(), 0) << "the setting sent during the download never went out";
    EXPECT_FALSE(rig.session->State().downloading);
    EXPECT_EQ(rig.events.ended, 1);
}

// A port this user may not open (not in the group "dialout"): the pass
// names the fix instead of "Can not open".
TEST(LoggerSession, APortWithoutAccessRightsNamesTheDialoutGroup)
{
    struct DeniedOpener final : comm::SerialOpener {
        std::unique_ptr<comm::SerialDevice> Open(int, comm::OpenFailure* failure = nullptr) override
        {
            if (failure)
                *failure = comm::OpenFailure::NoAccess;
            return nullptr;
        }
    } denied;
    SessionRig rig(10);
    LoggerSession session(rig.clock, rig.sleeper,
                          LoggerDevices{&denied, comm::Cp210xSysfs(rig.logger->SysfsRoot(), std::nullopt, *rig.ports),
                                        *rig.ports},
                          vb::RegionalFormat::English());
    Recorder events;
    session.SetEvents(&events);
    ASSERT_TRUE(session.ChkREZ(rig.options));
    for (int i = 0; i < 10000 && !session.Idle(); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const LoggerState state = session.State();
    EXPECT_EQ(state.line.item, Item::NoAccessPort);
    EXPECT_FALSE(state.line.arg.empty()) << "names the port";
    EXPECT_FALSE(state.connected);
}

TEST(LoggerSession, APulledLoggerEndsTheDownloadAndThePassSaysItIsGone)
{
    SessionRig rig(20000);
    rig.session->ChkREZ(rig.options);
    rig.WaitIdle();
    rig.logger->Host().Model().AddFault({rez500sim::FaultKind::Unplug, 'F', 20, 1});

    rig.session->DownloadREZ500(rig.options);
    rig.WaitIdle();
    EXPECT_EQ(rig.events.failed, std::vector<DownloadFailure>{DownloadFailure::PulledOut});
    EXPECT_TRUE(rig.events.saved.empty());
    EXPECT_FALSE(std::filesystem::exists(rig.dir.path() / "Daten"));

    std::filesystem::remove_all(rig.logger->SysfsRoot() / "class/tty");
    rig.session->ChkREZ(rig.options);
    rig.WaitIdle();
    const LoggerState state = rig.session->State();
    EXPECT_FALSE(state.present);
    EXPECT_TRUE(state.serial.empty());
    EXPECT_EQ(state.tempOffset, 0) << "a logger that has gone takes its offsets with it";
    EXPECT_EQ(rig.events.lines.back(), Item::NoDevices);
}

// ------------------------------------------------------------ the stop

// Lets the session's events in for a while.
void RunEvents(std::chrono::milliseconds span)
{
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A full memory at the real line rate takes most of a minute: the stop ends
// it within a block, as a pulled logger would, and nobody hears of a failure.
// The logger holds the download on its way: block 20's first try gets no
// answer, so the stop comes while the block is asked; what the logger is
// asked after that is what the stop let through.
TEST(LoggerSession, AStopDuringAFullDownloadReturnsAtOnceSavesNothingAndLeavesTheLoggerAsItWas)
{
    constexpr int kFull = 2048 * 85;  // temperature and humidity
    constexpr int kHeldBlock = 20;
    SessionRig rig(kFull, /*paced=*/true);
    rig.session->ChkREZ(rig.options);
    rig.WaitIdle();
    rig.events = Recorder{};
    rez500sim::Rez500Model& logger = rig.logger->Host().Model();
    logger.AddFault({rez500sim::FaultKind::Silent, 'F', kHeldBlock, 1});
    ASSERT_TRUE(rig.session->DownloadREZ500(rig.options));
    // Under way up to the held block (a minute only ends a hang).
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while ((rig.events.progress.empty() || logger.BlockRequestCount() <= kHeldBlock) &&
           std::chrono::steady_clock::now() < limit)
        RunEvents(std::chrono::milliseconds(10));
    ASSERT_FALSE(rig.events.progress.empty());
    ASSERT_LT(rig.events.progress.back().second, kFull / 2) << "the download still runs";

    const int askedBeforeTheStop = logger.BlockRequestCount();
    ASSERT_EQ(askedBeforeTheStop, kHeldBlock + 1);
    rig.session->Stop();
    EXPECT_LE(logger.BlockRequestCount() - askedBeforeTheStop, 1) << "the stop ends the download within a block";
    RunEvents(std::chrono::milliseconds(100));

    EXPECT_FALSE(std::filesystem::exists(rig.dir.path() / "Daten")) << "no file, not even half of one";
    EXPECT_TRUE(rig.events.saved.empty());
    EXPECT_TRUE(rig.events.failed.empty()) << "a stop is nobody's failure";
    EXPECT_EQ(rig.logger->Host().Model().StoredCount(), kFull) << "the logger keeps its readings";
    EXPECT_EQ(rig.events.ended, 1) << "the window still hears that the command ended";
    EXPECT_FALSE(rig.session->State().downloading);
    EXPECT_FALSE(rig.session->DownloadREZ500(rig.options)) << "nothing is taken after the stop";
}

// A new logger's device ID is asked on the window thread while the device
// thread waits. Stopped before the question was shown, it is never shown;
// stopped while it is shown, its answer is not taken. Either way nothing is
// stored in the device-ID list.
TEST(LoggerSession, AStopWhileTheDeviceIdQuestionWaitsStoresAndShowsNothing)
{
    for (const bool shownFirst : {false, true}) {
        SCOPED_TRACE(shownFirst ? "stopped while shown" : "stopped before it was shown");
        SessionRig rig(10);
        rig.options.deviceIds.list = rig.dir.file("varomet.dat");
        if (shownFirst)
            rig.events.whileAsked = [&rig] { rig.session->Stop(); };
        ASSERT_TRUE(rig.session->ChkREZ(rig.options));
        if (!shownFirst) {
            // The pass reaches its question; the window has not shown it yet.
            for (int i = 0; i < 5000 && !rig.session->State().connected; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // The window thread is in Stop and cannot answer: a device
            // thread that waited for the answer would never end. The limit
            // only tells such a hang from the next look at the stop.
            const auto asked = std::chrono::steady_clock::now();
            rig.session->Stop();
            EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(20))
                << "the stop does not wait for an answer";
        }
        // Shown first, the question stops the session while it is shown;
        // either way the stop has joined the device thread, so all it ever
        // posted is in the queue and arrives with the posted events.
        if (shownFirst) {
            ASSERT_TRUE(testsupport::RunEventsUntil([&] { return !rig.events.askedFor.empty(); },
                                                    std::chrono::minutes(1)))
                << "the question never came";
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.events.askedFor.empty(), !shownFirst) << "a question posted before the stop is not shown";
        EXPECT_FALSE(std::filesystem::exists(rig.dir.file("varomet.dat"))) << "no ID that nobody gave";
        EXPECT_NE(rig.session->State().deviceId, "Cellar");
    }
}

} // namespace
