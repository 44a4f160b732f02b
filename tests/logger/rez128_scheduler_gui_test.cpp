// The read-out scheduler on the logger session and the simulated REZ 128,
// with the clock moved by the test and a detection pass every second as
// the main window runs them: the logger is stopped and read out just before
// the target and started again at it, and never started again when its
// readings were not saved.

#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "data/ReadRez.h"
#include "logger/LoggerPanels.h"
#include "logger/core/Issuance.h"
#include "logger/rez128_rig_support.h"
#include "platform/SettingsStore.h"
#include "shell/ControlTexts.h"
#include "shell/ReadoutScheduler.h"
#include "shell/ShellSettings.h"

using namespace loggertest;
using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;
using shell::menu::mnHour;
using shell::menu::mnTimer;

class Rez128Scheduler : public ::testing::Test {
protected:
    Rez128Scheduler()
    {
        rig.host.options.Ini.IssuanceList.clear();
        rig.host.time.SetNow(At(2026, 12, 7, 10, 0, 0));
        rig.Model().Start(rig.host.time.Now(), 3, 1);
        rig.host.time.SetNow(At(2026, 12, 7, 11, 59, 0));
        rig.Connect();
        EXPECT_TRUE(rig.Logger().recording);
        shell::MenuModel& menus = rig.host.options.menus;
        menus.SetChecked(mnTimer, 0, true);
        for (int period : {11, 12, 13})
            menus.SetChecked(mnTimer, period, period == 11);  // daily
        menus.UncheckAll(mnHour);
        menus.SetChecked(mnHour, 12, true);
        scheduler.SetLogger(&rig.control->Scheduler());
        rig.NewLetters();
    }

    shell::SchedulerWindow Window()
    {
        shell::SchedulerWindow window;
        window.StartupDone = [] { return true; };
        window.ShowNext = [](vb::OleDate) {};
        window.Tell = [this](shell::strMsg::Item message, const std::vector<std::string>&) { told.push_back(message); };
        return window;
    }

    // The main window's seconds: a detection pass, then the scheduler.
    void RunUntil(vb::OleDate until)
    {
        while (rig.host.time.Now() < until - 0.5 / 86400) {
            rig.host.time.Advance(1s);
            rig.Tick();
            scheduler.ChkTimer();
            rig.WaitIdle();
        }
    }

    std::string Received() { return rig.NewLetters(); }

    void ExpectNoRestart(shell::strMsg::Item message,
                         shell::ReadoutScheduler::Phase phase = shell::ReadoutScheduler::Phase::Waiting)
    {
        scheduler.SetTimerNext();
        RunUntil(At(2026, 12, 7, 12, 5, 0));
        const std::string letters = Received();
        EXPECT_EQ(letters.substr(0, 6), "EVAZRN") << letters;
        EXPECT_EQ(letters.find('S'), std::string::npos) << letters;
        EXPECT_FALSE(rig.Model().IsRecording());
        EXPECT_TRUE(rig.SavedFiles().empty());
        EXPECT_EQ(told, std::vector<shell::strMsg::Item>{message});
        EXPECT_EQ(shell::IsoDateText(scheduler.TimerDate()), "2026-12-08");
        EXPECT_EQ(scheduler.CurrentPhase(), phase);
        EXPECT_EQ(rig.ui.Unanswered(), 0);
        EXPECT_EQ(rig.host.holds.Count(), 0);
    }

    Rez128Rig rig;
    platform::SettingsStore store{rig.dir.file("registry")};
    shell::ShellSettings settings{store};
    vb::RegionalFormat region = vb::RegionalFormat::English();
    std::vector<shell::strMsg::Item> told;
    shell::ReadoutScheduler scheduler{rig.host.options.menus, settings, rig.host.time, region, Window()};
};

TEST_F(Rez128Scheduler, ReadsOutBeforeTheTargetAndRestartsAtIt)
{
    scheduler.SetTimerNext();
    RunUntil(At(2026, 12, 7, 11, 59, 54));
    EXPECT_EQ(Received(), "") << "nothing before five seconds ahead";
    RunUntil(At(2026, 12, 7, 11, 59, 59));
    const std::string readout = Received();
    EXPECT_EQ(readout.substr(0, 6), "EVAZRN") << readout;
    EXPECT_EQ(readout.find('S'), std::string::npos) << "no start before the target";
    EXPECT_FALSE(rig.Model().IsRecording());
    ASSERT_EQ(rig.SavedFiles().size(), 2U) << "the measurement file and its CSV";
    EXPECT_TRUE(scheduler.TimerReadout());

    RunUntil(At(2026, 12, 7, 12, 0, 1));
    EXPECT_EQ(Received().substr(0, 1), "S");
    EXPECT_TRUE(rig.Model().IsRecording());
    EXPECT_NEAR(rig.Model().StartTime(), At(2026, 12, 7, 12, 0, 0), 1.5 / 86400);
    EXPECT_EQ(rig.Model().Mode(), 3);
    EXPECT_EQ(rig.Model().Interval(), 1);
    EXPECT_FALSE(scheduler.TimerReadout());
    EXPECT_EQ(shell::IsoDateText(scheduler.TimerDate()), "2026-12-08");
    EXPECT_TRUE(rig.host.options.menus.Checked(mnTimer, 0)) << "the timer stays on";
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(rig.ui.Unanswered(), 0);
    EXPECT_EQ(rig.host.holds.Count(), 0);
}

// The restart runs with nobody at the window: it takes the interval and
// mode of the options (as the settings or a click left them), whatever the
// option buttons happen to show.
TEST_F(Rez128Scheduler, TheRestartTakesItsSettingsFromTheOptions)
{
    scheduler.SetTimerNext();
    RunUntil(At(2026, 12, 7, 11, 59, 59));
    ASSERT_TRUE(scheduler.TimerReadout());
    Received();
    ASSERT_TRUE(rig.panel().opInterval1->isChecked());
    rig.host.options.interval128 = 5;
    rig.host.options.mode128 = shell::ModeChoice::T;

    RunUntil(At(2026, 12, 7, 12, 0, 1));
    EXPECT_EQ(Received().substr(0, 1), "S");
    EXPECT_EQ(rig.Model().Mode(), 2);
    EXPECT_EQ(rig.Model().Interval(), 5);
    EXPECT_TRUE(rig.panel().opInterval1->isChecked()) << "the buttons were not asked";
}

// With the issuance register on, the restart asks nobody: it issues the
// logger again with the register's last data, as a start by hand would
// write it, and the action log says the scheduler started it.
TEST_F(Rez128Scheduler, TheRestartReissuesWithTheLastDataWithoutADialog)
{
    rig.host.options.Ini.IssuanceList = rig.RegisterFolder().string();
    fs::create_directories(rig.MarkerFile().parent_path());
    const logger::IssuanceRegister issuance(rig.RegisterFolder().string(), "SIM12801");
    logger::IssuanceData last = SampleIssue();
    last.issueDate = "2026.12.07  10:00:00";
    last.recipient = "Ben Müller";
    ASSERT_TRUE(issuance.WriteIssue("Device ID:", "Lab 7", last, 1, 3));
    ASSERT_TRUE(issuance.MarkIssued("Anna", last.issueDate));

    scheduler.SetTimerNext();
    RunUntil(At(2026, 12, 7, 12, 0, 1));
    EXPECT_TRUE(rig.Model().IsRecording());
    EXPECT_TRUE(rig.issuancePresets.empty()) << "no dialog";
    const std::string text = rig.RegisterText();
    const std::size_t again = text.rfind("Ausgeber:           Anna\r\n");
    ASSERT_NE(again, text.find("Ausgeber:           Anna\r\n")) << "a second entry: " << text;
    const std::string entry = text.substr(again);
    EXPECT_NE(entry.find("Ausgabe-Datum:      2026.12.07  12:00:0"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Ausgegeben an:      Ben M\xfcller\r\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Einsatz-Zweck:      Damp walls\r\n"), std::string::npos) << entry;
    EXPECT_NE(text.find("Gestoppt durch:"), std::string::npos) << "the scheduler's stop is recorded too";
    EXPECT_TRUE(fs::exists(rig.MarkerFile()));
    const std::string log = rig.LogText();
    EXPECT_NE(log.find("\r\nTIMER START: "), std::string::npos) << log;
    EXPECT_EQ(rig.ui.Unanswered(), 0);
}

// Unticked between the read-out and its target: the scheduler stands still
// where it is, and the logger is not started by it.
TEST_F(Rez128Scheduler, UntickedInTheMiddleItStartsNothing)
{
    scheduler.SetTimerNext();
    RunUntil(At(2026, 12, 7, 11, 59, 59));
    EXPECT_EQ(Received().substr(0, 6), "EVAZRN");
    ASSERT_EQ(rig.SavedFiles().size(), 2U);
    const auto phase = scheduler.CurrentPhase();

    rig.host.options.menus.SetChecked(mnTimer, 0, false);
    RunUntil(At(2026, 12, 7, 12, 0, 30));
    EXPECT_EQ(Received().find('S'), std::string::npos) << "no start while unticked";
    EXPECT_FALSE(rig.Model().IsRecording());
    EXPECT_EQ(scheduler.CurrentPhase(), phase);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(rig.ui.Unanswered(), 0);
}

// Every read-out ends with the logger recording again: one that held too
// few readings to download (none or one) has nothing to lose by the start,
// and is neither told nor asked anything; two readings are saved first.
TEST_F(Rez128Scheduler, AReadoutOfFewReadingsEndsWithTheLoggerRecording)
{
    struct Case {
        int day;               // of December, one read-out a day at 13:00
        std::size_t readings;  // held at the stop, 5 s before the target
        std::size_t files;     // the measurement file and its CSV
    };
    shell::MenuModel& menus = rig.host.options.menus;
    menus.UncheckAll(mnHour);
    menus.SetChecked(mnHour, 13, true);
    for (const Case& c : {Case{7, 0, 0}, Case{8, 1, 0}, Case{9, 2, 2}}) {
        SCOPED_TRACE(c.readings);
        for (const fs::path& file : rig.SavedFiles())
            fs::remove(file);
        // Started half a minute past a full minute: the stop falls between
        // two readings.
        rig.host.time.SetNow(At(2026, 12, c.day, 12, 59, 25) - static_cast<double>(c.readings) * 60.0 / 86400);
        rig.Model().Start(rig.host.time.Now(), 3, 1);
        rig.Pass();
        ASSERT_TRUE(rig.Logger().recording);
        const std::size_t questions = rig.ui.Questions().size();
        Received();
        scheduler.SetTimerNext();
        RunUntil(At(2026, 12, c.day, 12, 59, 59));
        const std::string readout = Received();
        EXPECT_EQ(readout.substr(0, 4), "EVAZ") << readout;
        EXPECT_EQ(readout.find('R') != std::string::npos, c.readings >= 2) << readout;
        EXPECT_EQ(readout.find('S'), std::string::npos) << "no start before the target";
        EXPECT_TRUE(scheduler.TimerReadout());

        RunUntil(At(2026, 12, c.day, 13, 0, 1));
        EXPECT_EQ(Received().substr(0, 1), "S");
        EXPECT_TRUE(rig.Model().IsRecording()) << "recording again";
        EXPECT_NEAR(rig.Model().StartTime(), At(2026, 12, c.day, 13, 0, 0), 1.5 / 86400);
        const std::vector<fs::path> files = rig.SavedFiles();
        ASSERT_EQ(files.size(), c.files);
        for (const fs::path& file : files) {
            if (file.extension() != ".rez")
                continue;
            const auto saved = data::ReadREZ(file.string(), vb::RegionalFormat::English());
            ASSERT_TRUE(saved.ok());
            EXPECT_EQ(saved->ChartCount(), c.readings);
        }
        EXPECT_EQ(scheduler.CurrentPhase(), shell::ReadoutScheduler::Phase::Waiting);
        EXPECT_EQ(scheduler.TimerDate(), vb::DateSerial(2026, 12, c.day + 1));
        EXPECT_TRUE(told.empty());
        EXPECT_EQ(rig.ui.Questions().size(), questions) << "no box";
        EXPECT_EQ(rig.ui.Unanswered(), 0);
        EXPECT_EQ(rig.host.holds.Count(), 0);
    }
}

// Readings that were not saved stay in the logger: it is not started again
// (that would erase them), and the person is told.
TEST_F(Rez128Scheduler, NoRestartWhenTheSaveFails)
{
    testsupport::WriteFileBytes(rig.dir.file("plain"), "x");
    rig.host.options.tDir = rig.dir.file("plain/Daten");
    testsupport::WriteFileBytes((rig.dir.path() / "prog" / "unsaved").string(), "x");
    rig.ui.AnswerMsg(platform::MsgResult::Cancel);  // leave the readings in the logger
    ExpectNoRestart(shell::strMsg::SchedulerNotSaved);
    EXPECT_EQ(rig.Model().Memory().size(), 119U) << "a reading a minute from 10:01 to 11:59";
}

TEST_F(Rez128Scheduler, NoRestartWhenTheLoggerIsPulledDuringTheReadout)
{
    rig.Model().InjectFault(sim::rez128::Fault::Unplug, 'N');
    // It stays out: the read-out waits for it until the next one's time.
    ExpectNoRestart(shell::strMsg::SchedulerPulledOut, shell::ReadoutScheduler::Phase::Interrupted);
}

} // namespace
