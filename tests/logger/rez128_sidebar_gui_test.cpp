// The REZ 128 side bar against the simulated logger behind the simulated
// FTDI chip: detection and the serial number, the status read-out and the
// panel's states, start with the issuance register, stop, the download into
// a measurement file, the automatic read-out, and a logger that is pulled
// out or falls silent at every step. The frames the logger received, the
// action log, the register and the measurement file are checked as bytes.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

#include "comm/FtdiDevice.h"
#include "comm/failing_ftdi_support.h"
#include "data/RezFormat.h"
#include "logger/DeviceIdControl.h"
#include "logger/core/DeviceIdList.h"
#include "logger/LoggerPanels.h"
#include "logger/SideBarWidgets.h"
#include "logger/core/Rez128Conversation.h"
#include "logger/rez128_rig_support.h"
#include "shell/ControlTexts.h"

using namespace loggertest;
using logger::LoggerKind;
using sim::rez128::Fault;

namespace {

namespace fs = std::filesystem;
using shell::menu::mnLogger;
using shell::menu::mnTimer;
using shell::menu::mnuTimer;

logger::IssuanceData Issue()
{
    return SampleIssue();
}

// The keywords of the action log, in order.
std::vector<std::string> LogKeywords(const std::string& log)
{
    std::vector<std::string> keywords;
    for (const std::string& line : LogLinesWithoutTime(log))
        if (!line.empty())
            keywords.push_back(line.substr(0, line.find(':') + 1));
    return keywords;
}

std::vector<fs::path> RezFiles(const Rez128Rig& rig)
{
    std::vector<fs::path> files;
    for (const fs::path& file : rig.SavedFiles())
        if (file.extension() == ".rez")
            files.push_back(file);
    return files;
}

// The window after a command: usable again, nothing held.
void ExpectWindowUsable(Rez128Rig& rig)
{
    EXPECT_TRUE(rig.session->Idle());
    EXPECT_FALSE(rig.host.plotBusy);
    EXPECT_EQ(rig.host.holds.Count(), 0);
    EXPECT_TRUE(rig.control->frameDir->isEnabled());
    EXPECT_EQ(rig.ui.Unanswered(), 0);
}

void ExpectPanel(Rez128Rig& rig, bool start, bool stop, bool download)
{
    EXPECT_EQ(rig.panel().cbStart->isEnabled(), start);
    EXPECT_EQ(rig.panel().cbStop->isEnabled(), stop);
    EXPECT_EQ(rig.panel().cbDownload->isEnabled(), download);
    EXPECT_EQ(rig.panel().opInterval1->isEnabled(), start);
}

// A stopped logger connected; Start asks nothing and the issuance dialog
// is answered.
void ConnectStartingUnasked(Rez128Rig& rig)
{
    rig.Load({});
    rig.Connect();
    rig.issuanceAnswer = Issue();
    rig.host.options.menus.SetChecked(mnLogger, 12, true);
}

// ------------------------------------------------------------ detection

TEST(Rez128SideBar, WithoutALoggerNothingCanBeClicked)
{
    Rez128Rig rig;
    ExpectPanel(rig, false, false, false);
    rig.Model().Unplug();
    rig.Pass();
    ExpectPanel(rig, false, false, false);
    EXPECT_EQ(rig.State(), "No devices found.");
    EXPECT_FALSE(rig.host.options.menus.Item(mnuTimer).visible);
    EXPECT_FALSE(rig.host.options.menus.Item(mnLogger, 11).enabled);
    EXPECT_FALSE(rig.host.options.menus.Item(mnTimer, 0).enabled);
    EXPECT_EQ(rig.NewLetters(), "");
}

TEST(Rez128SideBar, AnUnusableSerialNumberIsShownAndNeverRead)
{
    struct Case {
        std::string serial;
        const char* state;
    };
    const Case cases[] = {
        {"AB12000", "Error in serial number!"},
        {"", "Error in serial number!"},
        {"AB\t1234", "Invalid characters!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        Rez128Rig rig;
        sim::rez128::Eeprom eeprom = rig.Model().GetEeprom();
        eeprom.serialNumber = c.serial;
        rig.Model().SetEeprom(eeprom);
        rig.Pass();
        EXPECT_EQ(rig.State(), c.state);
        EXPECT_EQ(rig.NewLetters(), "");
        EXPECT_FALSE(rig.Logger().connected);
        ExpectPanel(rig, false, false, false);
        EXPECT_TRUE(rig.ui.Questions().empty()) << "no device ID asked";
        EXPECT_EQ(rig.LogText(), "");
    }
}

// A logger this user may not open (no udev rule for it): the side bar
// names the fix instead of "No devices found.".
TEST(Rez128SideBar, ALoggerWithoutAccessRightsNamesTheUdevRules)
{
    commtest::FailingFtdi denied(comm::kFtNoAccess);
    Rez128Rig rig(&denied);
    rig.Pass();
    EXPECT_EQ(rig.State(), "No access: install udev rules");
    EXPECT_FALSE(rig.Logger().connected);
    rig.host.lists.SetItem(shell::ListId::strStates, shell::strStates::NoAccessUsb, "Kein Zugriff");
    rig.control->RefreshStatus();
    EXPECT_EQ(rig.State(), "Kein Zugriff") << "a text of the string tables";
}

TEST(Rez128SideBar, AStoppedLoggerIsReadTwiceAndShown)
{
    Rez128Rig rig;
    rig.Load({});
    rig.Connect();
    EXPECT_EQ(rig.NewLetters(), "VAZVAZ") << "read before and after the device-ID look-up";
    const std::vector<sim::rez128::LoggedFrame> frames = rig.Model().CommandLog();
    EXPECT_EQ(frames[0].raw, "\x02V\x03");
    EXPECT_EQ(frames[1].raw, "\x02" "A\x03");
    EXPECT_EQ(frames[2].raw, "\x02Z\x03");
    ASSERT_EQ(rig.ui.Questions().size(), 1U);
    EXPECT_EQ(rig.ui.Questions()[0].kind, platform::ScriptedUi::Kind::InputBox);
    EXPECT_EQ(rig.State(), "Recording stopped");
    ExpectPanel(rig, true, false, true);
    EXPECT_EQ(rig.control->frameInfo->tSerial->text(), "SIM12801");
    EXPECT_EQ(rig.control->frameInfo->tDeviceID->text(), "Lab 7");
    EXPECT_EQ(rig.control->frameInfo->lDescription->text(), "ZA REZ 128");
    EXPECT_EQ(rig.data().lRecords->text(), "60");
    EXPECT_EQ(rig.data().lDays->text(), "1 day");
    EXPECT_EQ(rig.data().lInterval->text(), "1 minute");
    EXPECT_EQ(rig.data().lMode->text(), "Temperature + Humidity");
    EXPECT_EQ(rig.data().lStartTime->text(), rig.control->SideBarTime(At(2026, 12, 5, 10, 0, 0)));
    EXPECT_EQ(rig.data().lEndTime->text(), rig.control->SideBarTime(At(2026, 12, 5, 11, 0, 0)));
    EXPECT_TRUE(rig.panel().opInterval1->isChecked());
    EXPECT_TRUE(rig.panel().opModeTH->isChecked());
    EXPECT_EQ(rig.panel().lMaxRecordDays->text(), "30 days");
    EXPECT_TRUE(rig.panel().isVisibleTo(&rig.strip));
    EXPECT_FALSE(rig.control->frameControl5->isVisibleTo(&rig.strip));
    const shell::MenuModel& menus = rig.host.options.menus;
    EXPECT_TRUE(menus.Item(mnuTimer).visible);
    EXPECT_TRUE(menus.Item(mnTimer, 0).enabled);
    EXPECT_TRUE(menus.Item(mnLogger, 11).enabled && menus.Item(mnLogger, 12).enabled);
    EXPECT_EQ(rig.host.options.LastLoggerType, 0);
    EXPECT_EQ(LogKeywords(rig.LogText()), (std::vector<std::string>{"CONNECT:"}));

    // Another pass only looks at the USB texts; a choice made meanwhile stays.
    rig.panel().opInterval5->click();
    EXPECT_EQ(rig.panel().lMaxRecordDays->text(), "151 days");
    rig.Pass();
    EXPECT_EQ(rig.NewLetters(), "");
    EXPECT_TRUE(rig.panel().opInterval5->isChecked());

    rig.Model().Unplug();
    rig.Pass();
    EXPECT_EQ(rig.State(), "No devices found.");
    EXPECT_EQ(rig.control->frameInfo->tSerial->text(), "");
    ExpectPanel(rig, false, false, false);
    EXPECT_EQ(LogKeywords(rig.LogText()), (std::vector<std::string>{"CONNECT:", "DISCONNECT:"}));
    EXPECT_NE(LogLinesWithoutTime(rig.LogText()).back().find("ID: Lab 7"), std::string::npos);
}

TEST(Rez128SideBar, ARecordingLoggerIsOnlyAskedForItsVersion)
{
    Rez128Rig rig;
    rig.Model().Start(rig.host.time.Now(), 3, 1);
    rig.Connect();
    EXPECT_EQ(rig.NewLetters(), "VV");
    EXPECT_EQ(rig.State(), "Record is running ...");
    ExpectPanel(rig, false, true, false);
    EXPECT_TRUE(rig.Logger().recording);
}

// ------------------------------------------------------------ start and stop

TEST(Rez128SideBar, StartAsksThenWritesTheRegisterAndSendsTheChosenSettings)
{
    Rez128Rig rig;
    rig.Load({});
    rig.Connect();
    rig.NewLetters();
    rig.panel().opInterval5->click();
    rig.panel().opModeT->click();
    EXPECT_EQ(rig.host.options.interval128, 5) << "a click is a choice in the options";
    EXPECT_EQ(rig.host.options.mode128, shell::ModeChoice::T);
    rig.issuanceAnswer = Issue();
    rig.ui.AnswerMsg(platform::MsgResult::Yes);
    rig.panel().cbStart->click();
    EXPECT_FALSE(rig.panel().cbStart->isEnabled()) << "busy as soon as it is posted";
    rig.WaitIdle();

    const std::vector<sim::rez128::LoggedFrame> frames = rig.Model().CommandLog();
    ASSERT_EQ(rig.NewLetters(), "S") << "its status is read by the next pass";
    const std::string sent = frames.back().parameter;
    ASSERT_EQ(sent.size(), 9U);
    EXPECT_EQ(sent.substr(7), std::string("\x02\x05", 2));
    EXPECT_EQ(sent.substr(0, 7), logger::rez128::DateTimeREZ(rig.Model().StartTime()));
    EXPECT_TRUE(rig.Model().IsRecording());
    EXPECT_EQ(rig.ui.Questions()[1].text.toStdString(), shell::MsgCL(rig.host.lists[shell::strMsg::ConfirmStart]));

    ASSERT_EQ(rig.issuancePresets.size(), 1U);
    EXPECT_EQ(rig.issuancePresets[0].issuer, "tester");
    const std::string entry = rig.RegisterText();
    EXPECT_EQ(entry.find("Device ID:"), 0U) << entry;
    EXPECT_NE(entry.find("Ausgegeben an:      Ben\r\n"), std::string::npos);
    EXPECT_NE(entry.find("Mess-Intervall:     5 Minuten\r\n"), std::string::npos);
    EXPECT_NE(entry.find("Mess-Modus:         Temperatur\r\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(rig.MarkerFile()));
    EXPECT_EQ(LogKeywords(rig.LogText()), (std::vector<std::string>{"CONNECT:", "START:"}));
    const auto record = logger::DeviceIdList(rig.DatFile(), "").Find("SIM12801");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Mode, 2);
    EXPECT_EQ(record->Interval, 5);
    EXPECT_NE(record->LastStart, 0);

    rig.Pass();
    EXPECT_EQ(rig.NewLetters(), "V") << "the next pass reads whether it records";
    EXPECT_EQ(rig.State(), "Record is running ...");
    ExpectPanel(rig, false, true, false);
    ExpectWindowUsable(rig);
}

TEST(Rez128SideBar, ACancelledIssuanceDialogStartsNothing)
{
    Rez128Rig rig;
    rig.Load({});
    rig.Connect();
    rig.NewLetters();
    rig.host.options.menus.SetChecked(mnLogger, 12, true);  // no question first
    rig.panel().cbStart->click();
    rig.WaitIdle();
    EXPECT_EQ(rig.NewLetters(), "");
    EXPECT_FALSE(rig.Model().IsRecording());
    EXPECT_EQ(rig.issuancePresets.size(), 1U);
    EXPECT_EQ(rig.ui.Beeps(), 2) << "before the dialog and at its cancel";
    EXPECT_EQ(LogKeywords(rig.LogText()), (std::vector<std::string>{"CONNECT:", "START:"}));
    EXPECT_FALSE(fs::exists(rig.MarkerFile()));
    ExpectPanel(rig, true, false, true);
    EXPECT_EQ(rig.State(), "Recording stopped");
    ExpectWindowUsable(rig);
}

TEST(Rez128SideBar, StopRecordsItInTheRegisterAndShowsTheStoppedLogger)
{
    Rez128Rig rig;
    rig.Load({});
    rig.Connect();
    rig.StartAndRecordHalfAnHour();
    rig.NewLetters();

    // While the read-out scheduler is on, Stop only says so.
    rig.host.options.menus.SetChecked(mnTimer, 0, true);
    rig.ui.AnswerMsg(platform::MsgResult::Ok);
    rig.panel().cbStop->click();
    rig.WaitIdle();
    EXPECT_EQ(rig.NewLetters(), "");
    EXPECT_EQ(rig.ui.Questions().back().text, "Timer is enabled! Please stop the timer first!  ");
    rig.host.options.menus.SetChecked(mnTimer, 0, false);

    rig.panel().cbStop->click();
    rig.WaitIdle();
    EXPECT_EQ(rig.NewLetters(), "EVAZ") << "the stop, then the status at once";
    const std::vector<sim::rez128::LoggedFrame> frames = rig.Model().CommandLog();
    ASSERT_TRUE(rig.Model().StopTime());
    EXPECT_EQ(frames[frames.size() - 4].parameter, logger::rez128::DateTimeREZ(*rig.Model().StopTime()));
    EXPECT_FALSE(rig.Model().IsRecording());
    EXPECT_EQ(rig.State(), "Recording stopped");
    ExpectPanel(rig, true, false, true);
    EXPECT_EQ(rig.data().lRecords->text(), "30");
    EXPECT_FALSE(fs::exists(rig.MarkerFile()));
    const std::string text = rig.RegisterText();
    EXPECT_NE(text.find("Gestoppt durch:     tester\r\nGestoppt am:        06.12.2026  15:5"), std::string::npos)
        << text;
    EXPECT_EQ(LogKeywords(rig.LogText()), (std::vector<std::string>{"CONNECT:", "START:", "STOP:"}));
    EXPECT_NE(logger::DeviceIdList(rig.DatFile(), "").Find("SIM12801")->LastStop, 0);
    ExpectWindowUsable(rig);
}

// A logger pulled out as its stop arrives records on: the action log says
// that the stop it shows was not made.
TEST(Rez128SideBar, AStopThatNeverReachedTheLoggerIsLoggedAsAnError)
{
    Rez128Rig rig;
    rig.Load({});
    rig.Connect();
    rig.StartAndRecordHalfAnHour();
    rig.Model().InjectFault(sim::rez128::Fault::Unplug, 'E');
    rig.panel().cbStop->click();
    rig.WaitIdle();
    EXPECT_TRUE(rig.Model().IsRecording());
    EXPECT_EQ(LogKeywords(rig.LogText()),
              (std::vector<std::string>{"CONNECT:", "START:", "STOP:", "ERROR:", "DISCONNECT:"}));
}

// The detection passes after a start, one a second, until `seconds` after
// it: the side bar each shows, and whether the logger was told not started.
std::vector<QString> PassesAfterTheStart(Rez128Rig& rig, int seconds)
{
    std::vector<QString> states;
    for (int second = 0; second < seconds; ++second) {
        rig.host.time.Advance(std::chrono::seconds(1));
        rig.Pass();
        states.push_back(rig.State());
    }
    return states;
}

bool ToldNotStarted(const Rez128Rig& rig)
{
    return std::any_of(rig.ui.Questions().begin(), rig.ui.Questions().end(), [](const auto& question) {
        return question.text.startsWith(QStringLiteral("The data logger could not be started"));
    });
}

// A start whose answer never came may have taken: it is recorded as a
// start (the register's entry, the issued marker, the device-ID list), so
// that the stop that follows ends the issue, and the person is told, in a
// message that holds nothing, that the logger may have started. A start
// the logger refused records nothing. One that still shows its earlier
// recording 10 s after the start did not take it: that message then gives
// way to the one that says so.
TEST(Rez128SideBar, AStartWithoutAnswerIsRecordedAndARefusedOneIsNot)
{
    struct Case {
        const char* what;
        Fault fault;
        bool started;   // the logger took the start
        bool recorded;  // register entry, marker and device-ID list
        const char* told;
    };
    const Case cases[] = {
        {"no answer, not started", Fault::Silence, false, true, "It may have started all the same"},
        {"the answer came too late, started", Fault::Late, true, true, "It may have started all the same"},
        {"refused", Fault::BareNak, false, false, "refused the start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rez128Rig rig;
        ConnectStartingUnasked(rig);
        rig.Model().InjectFault(c.fault, 'S');
        const bool refused = c.fault == Fault::BareNak;
        if (refused)
            rig.ui.AnswerMsg(platform::MsgResult::Ok);
        rig.panel().cbStart->click();
        rig.WaitIdle();
        EXPECT_NE(rig.ui.Questions().back().text.indexOf(c.told), -1) << rig.ui.Questions().back().text.toStdString();
        EXPECT_EQ(rig.ui.Questions().back().kind,
                  refused ? platform::ScriptedUi::Kind::MsgBox : platform::ScriptedUi::Kind::Notice);
        EXPECT_EQ(rig.Model().IsRecording(), c.started);
        EXPECT_EQ(fs::exists(rig.MarkerFile()), c.recorded);
        EXPECT_EQ(rig.RegisterText().find("Ausgegeben an:      Ben\r\n") != std::string::npos, c.recorded)
            << rig.RegisterText();
        EXPECT_EQ(logger::DeviceIdList(rig.DatFile(), "").Find("SIM12801")->LastStart != 0, c.recorded);
        EXPECT_EQ(rig.ui.Questions().size(), 2U) << "the device ID, then the one message";
        const bool notTaken = c.recorded && !c.started;
        if (notTaken) {
            // Still its earlier recording: being checked, said nothing yet.
            const std::vector<QString> states = PassesAfterTheStart(rig, 9);
            EXPECT_EQ(states, std::vector<QString>(9, QStringLiteral("Checking logger ...")));
            EXPECT_FALSE(ToldNotStarted(rig));
            EXPECT_TRUE(rig.ui.OpenNotice(logger::kStartUnansweredNotice));
            rig.ui.AnswerMsg(platform::MsgResult::Ok);
        }
        PassesAfterTheStart(rig, 1);
        EXPECT_EQ(rig.Logger().recording, c.started);
        EXPECT_EQ(ToldNotStarted(rig), notTaken);
        if (notTaken) {
            EXPECT_EQ(rig.State(), "ERROR:  Not started!");
            EXPECT_FALSE(rig.ui.OpenNotice(logger::kStartUnansweredNotice)) << "the message it contradicts goes";
            EXPECT_EQ(LogKeywords(rig.LogText()).back(), "ERROR:");
        }
        EXPECT_EQ(rig.ui.Questions().size(), notTaken ? 3U : 2U);
        if (c.started) {
            // The stop that follows finds the issue and ends it.
            rig.panel().cbStop->click();
            rig.WaitIdle();
            EXPECT_FALSE(fs::exists(rig.MarkerFile()));
            EXPECT_NE(rig.RegisterText().find("Gestoppt durch:     tester\r\n"), std::string::npos)
                << rig.RegisterText();
        }
        ExpectWindowUsable(rig);
    }
}

// A logger takes a moment to show the recording it was started on: the
// passes meanwhile say it is being checked, and only one that still shows
// its earlier recording 10 s after it acknowledged the start is told as not
// started.
TEST(Rez128SideBar, AStartIsJudgedOnlyOnceTheLoggerHasHadTime)
{
    struct Case {
        const char* what;
        int delayMs;
        bool started;
    };
    const Case cases[] = {
        {"at once", 0, true},
        {"1.5 s after the answer", 1500, true},
        {"3 s after the answer", 3000, true},
        {"9.5 s after the answer", 9500, true},
        {"12 s after the answer", 12000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rez128Rig rig;
        ConnectStartingUnasked(rig);
        rig.Model().SetStartDelay(platform::Millis(c.delayMs));
        if (!c.started)
            rig.ui.AnswerMsg(platform::MsgResult::Ok);
        rig.panel().cbStart->click();
        rig.WaitIdle();
        const std::vector<QString> states = PassesAfterTheStart(rig, 12);
        const auto firstRecording = std::find(states.begin(), states.end(), QStringLiteral("Record is running ..."));
        EXPECT_EQ(firstRecording != states.end(), c.started);
        for (auto state = states.begin(); state != firstRecording && state != states.begin() + 9; ++state)
            EXPECT_EQ(*state, QStringLiteral("Checking logger ...")) << "until it shows the new recording";
        EXPECT_EQ(ToldNotStarted(rig), !c.started);
        EXPECT_EQ(rig.Logger().recording, c.started);
        const std::vector<std::string> log = LogKeywords(rig.LogText());
        EXPECT_EQ(std::count(log.begin(), log.end(), "ERROR:"), c.started ? 0 : 1);
        ExpectPanel(rig, !c.started, c.started, !c.started);
        ExpectWindowUsable(rig);
    }
}

// A stopped logger without stop time: found later, it stopped by itself
// (told once, its register says so); right after a start, the start did not
// take.
TEST(Rez128SideBar, AMissingStopTimeIsToldOnce)
{
    Rez128Rig rig;
    StoppedRecording full;
    full.stopStored = false;
    rig.Load(full);
    fs::create_directories(rig.MarkerFile().parent_path());
    testsupport::WriteFileBytes(rig.MarkerFile().string(), "x");
    testsupport::WriteFileBytes((rig.RegisterFolder() / "REZ128_SIM12801.TXT").string(), "earlier\r\n");
    rig.ui.AnswerMsg(platform::MsgResult::Ok);
    rig.Connect();
    ASSERT_EQ(rig.ui.Questions().size(), 2U);
    EXPECT_EQ(rig.ui.Questions()[1].title, " ATTENTION !!!");
    EXPECT_EQ(rig.ui.Questions()[1].style, platform::MsgStyle::Exclamation);
    EXPECT_NE(rig.ui.Questions()[1].text.indexOf("not stopped correctly"), -1);
    EXPECT_TRUE(rig.Logger().endEstimated);
    EXPECT_EQ(rig.data().lEndTime->text(), rig.control->SideBarTime(At(2026, 12, 5, 11, 0, 0)))
        << "60 readings at the nominal minute";
    EXPECT_NE(rig.RegisterText().find("Gestoppt durch:     Speicher voll oder Batterien leer\r\nFestgestellt am:"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(rig.MarkerFile()));
    rig.Pass();
    rig.Pass();
    EXPECT_EQ(rig.ui.Questions().size(), 2U) << "polled again: silent";

    // The logger refuses the start: said at once, and nothing of a start
    // is recorded (device-ID list, issuance register and its marker).
    const std::string registerBefore = rig.RegisterText();
    rig.Model().InjectFault(Fault::BareNak, 'S');
    rig.host.options.menus.SetChecked(mnLogger, 12, true);
    rig.issuanceAnswer = Issue();
    rig.ui.AnswerMsg(platform::MsgResult::Ok);
    rig.panel().cbStart->click();
    rig.WaitIdle();
    EXPECT_NE(rig.ui.Questions().back().text.indexOf("refused the start"), -1);
    EXPECT_EQ(rig.ui.Questions().back().style, platform::MsgStyle::Critical);
    EXPECT_EQ(rig.ui.Questions().back().title, " ERROR !!!");
    EXPECT_EQ(logger::DeviceIdList(rig.DatFile(), "").Find("SIM12801")->LastStart, 0);
    ASSERT_EQ(rig.issuancePresets.size(), 1U) << "the dialog came before the logger was asked";
    EXPECT_EQ(rig.RegisterText(), registerBefore) << "no entry for an issue that never happened";
    EXPECT_FALSE(fs::exists(rig.MarkerFile()));
    EXPECT_EQ(LogKeywords(rig.LogText()), (std::vector<std::string>{"CONNECT:", "START:", "ERROR:"}));
    rig.Pass();
    EXPECT_EQ(rig.State(), "Recording stopped");
    EXPECT_EQ(rig.ui.Questions().size(), 3U) << "told once";
    ExpectWindowUsable(rig);
}

// The window renames the logger and gives it offsets while the device thread
// records a start in the same list: the list has one writer (the session's
// thread), so neither side's change is lost.
TEST(Rez128SideBar, TheWindowAndTheDeviceThreadChangeTheListAndNothingIsLost)
{
    Rez128Rig rig;
    rig.host.options.Ini.IssuanceList.clear();
    rig.Load({});
    rig.Connect();
    for (std::int16_t round = 1; round <= 8; ++round) {
        SCOPED_TRACE(round);
        rig.host.time.Advance(std::chrono::minutes(1));
        ASSERT_TRUE(rig.rez128().PostStart());
        // While the start runs on the device thread.
        rig.control->DeviceIds().UpdateOffset(round, static_cast<std::int16_t>(-round));
        rig.control->frameInfo->tDeviceID->setText(QString("Lab %1").arg(round));
        rig.control->DeviceIds().NewKennung();
        rig.WaitIdle();
        const vb::OleDate started = rig.Model().StartTime();
        const std::string id = "Lab " + std::to_string(round);
        std::optional<logger::DeviceIDRecord> record;
        for (int wait = 0; wait < 5000; ++wait) {
            record = logger::DeviceIdList(rig.DatFile(), "").Find("SIM12801");
            if (record && record->TempOffset == round && record->DeviceIdText() == id &&
                std::abs(record->LastStart - started) < 3.0 / 86400)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(record);
        EXPECT_EQ(record->TempOffset, round);
        EXPECT_EQ(record->HumiOffset, -round);
        EXPECT_NEAR(record->LastStart, started, 3.0 / 86400);
        EXPECT_EQ(record->DeviceIdText(), id);
    }
}

// What a person typed as an ID (a line break, a tab, letters of the code
// page) and what a logger's clock measured (seconds per reading below zero,
// a stop before the start) stand in records the program writes itself:
// the logger is known by its serial, nothing is called damaged, and its
// start, stop, download and offsets change only its own fields; every other
// record stays as it was, byte for byte.
TEST(Rez128SideBar, UnusualIdsAndMeasurementsInTheListAreKeptThroughEveryOperation)
{
    Rez128Rig rig;
    logger::DeviceIDRecord own = logger::DeviceIDRecord::Make("SIM12801", "Lab\n7\tshelf");
    own.LastStart = 46001.5;
    own.LastStop = 46000.25;
    own.SecPerReading5 = -43.2F;
    own.TempOffset = 12;
    own.Reserved[0] = 0x7F;
    logger::DeviceIDRecord before = logger::DeviceIDRecord::Make("OTHER1", "K\xc3\xbchlraum \xe2\x82\xac");
    before.SecPerReading1 = -43.2F;
    const std::string first = logger::EncodeDeviceIDRecord(before);
    const std::string last = logger::EncodeDeviceIDRecord(logger::DeviceIDRecord::Make("OTHER2", "Room 7\n"));
    testsupport::WriteFileBytes(rig.DatFile(), first + logger::EncodeDeviceIDRecord(own) + last);

    rig.Load({});
    rig.Pass();
    EXPECT_EQ(rig.Logger().deviceId, "Lab\n7\tshelf");
    EXPECT_EQ(rig.Logger().tempOffset, 12);
    EXPECT_TRUE(rig.ui.Questions().empty()) << "neither asked for the ID nor told of damage";
    rig.StartAndRecordHalfAnHour();
    rig.panel().cbStop->click();
    rig.WaitIdle();
    rig.panel().cbDownload->click();
    rig.WaitIdle();
    ASSERT_EQ(RezFiles(rig).size(), 1U);
    rig.control->DeviceIds().UpdateOffset(5, -3);
    rig.session->Stop();  // the offsets are written on the device thread

    const std::string after = testsupport::ReadFileBytes(rig.DatFile());
    ASSERT_EQ(after.size(), 384U);
    EXPECT_EQ(after.substr(0, 128), first);
    EXPECT_EQ(after.substr(256), last);
    EXPECT_EQ(after.substr(0, 64 + 128).substr(128), logger::EncodeDeviceIDRecord(own).substr(0, 64))
        << "serial and ID as they were";
    const logger::DeviceIDRecord kept = logger::DecodeDeviceIDRecord(after.substr(128, 128));
    EXPECT_GT(kept.LastStart, 46001.5) << "the start";
    EXPECT_GT(kept.LastStop, kept.LastStart) << "the stop";
    EXPECT_FLOAT_EQ(kept.SecPerReading1, 60.0F) << "the download";
    EXPECT_EQ(kept.SecPerReading5, -43.2F);
    EXPECT_EQ(kept.TempOffset, 5);
    EXPECT_EQ(kept.HumiOffset, -3);
    EXPECT_EQ(kept.Reserved, own.Reserved);
    EXPECT_TRUE(rig.ui.Questions().empty());
    EXPECT_FALSE(fs::exists(rig.DatFile() + ".corrupt"));
}

// ------------------------------------------------------------ download

TEST(Rez128SideBar, DownloadWritesTheLoggersMemoryIntoAMeasurementFile)
{
    Rez128Rig rig;
    rig.Load({});
    rig.Connect();
    rig.NewLetters();
    rig.host.options.menus.SetChecked(mnLogger, 13, true);
    rig.panel().cbDownload->click();
    EXPECT_TRUE(rig.host.plotBusy);
    rig.WaitIdle();
    EXPECT_EQ(rig.NewLetters().substr(0, 2), "RN");

    const std::vector<fs::path> files = RezFiles(rig);
    ASSERT_EQ(files.size(), 1U);
    data::RezHeader header;
    header.Serial = "SIM12801";
    header.DeviceID = "Lab 7";
    std::string expected = data::BeginRezFile(header, 60);
    const std::vector<sim::rez128::Reading> memory = rig.Model().Memory();
    ASSERT_EQ(memory.size(), 60U);
    for (std::size_t k = 0; k < memory.size(); ++k)
        data::AppendRezReading(expected, At(2026, 12, 5, 10, 1 + static_cast<int>(k), 0),
                               static_cast<float>(memory[k].tenths) / 10.0F, memory[k].humidity);
    EXPECT_EQ(testsupport::ReadFileBytes(files[0].string()), expected);
    ASSERT_EQ(rig.host.chartsOpened.size(), 1);
    EXPECT_EQ(rig.host.chartsOpened[0].toStdString(), files[0].string());
    EXPECT_EQ(LogKeywords(rig.LogText()), (std::vector<std::string>{"CONNECT:", "DOWNLOAD:"}));
    EXPECT_FLOAT_EQ(logger::DeviceIdList(rig.DatFile(), "").Find("SIM12801")->SecPerReading1, 60.0F);
    EXPECT_EQ(rig.State(), "Recording stopped");
    ExpectPanel(rig, true, false, true);
    ExpectWindowUsable(rig);
}

// Without a stop time the end is only estimated from the seconds per
// reading: such a download measures nothing for the device-ID list.
TEST(Rez128SideBar, ADownloadWithAnEstimatedEndMeasuresNoSecondsPerReading)
{
    Rez128Rig rig;
    StoppedRecording full;
    full.stopStored = false;
    rig.Load(full);
    rig.ui.AnswerMsg(platform::MsgResult::Ok);  // "not stopped correctly"
    rig.Connect();
    rig.panel().cbDownload->click();
    rig.WaitIdle();
    EXPECT_EQ(RezFiles(rig).size(), 1U);
    EXPECT_EQ(logger::DeviceIdList(rig.DatFile(), "").Find("SIM12801")->SecPerReading1, 0.0F);
    ExpectWindowUsable(rig);
}

TEST(Rez128SideBar, ALoggerWithFewerThanTwoReadingsHasNoReadingsToDownload)
{
    Rez128Rig rig;
    StoppedRecording one;
    one.readings = 1;
    rig.Load(one);
    rig.Connect();
    rig.NewLetters();
    rig.ui.AnswerMsg(platform::MsgResult::Ok);
    rig.panel().cbDownload->click();
    rig.WaitIdle();
    EXPECT_EQ(rig.NewLetters(), "");
    EXPECT_EQ(rig.ui.Beeps(), 1);
    EXPECT_TRUE(rig.ui.Questions().back().text.startsWith("No readings to download"));
    EXPECT_TRUE(RezFiles(rig).empty());
    ExpectPanel(rig, true, false, true);
    ExpectWindowUsable(rig);
}

// A logger pulled out (or silent) at any step: nothing half-written, the
// window usable, the download failure said in words, and the next pass
// finds the logger gone.
TEST(Rez128SideBar, APulledOrSilentLoggerLeavesNoPartialFile)
{
    struct Case {
        const char* what;
        Fault fault;
        char letter;
        int times;
        const char* click;  // "start", "stop", "download"
        const char* told;   // the message of the download, if any
    };
    const Case cases[] = {
        {"pulled during the download", Fault::Unplug, 'N', 1, "download", "the logger was pulled out"},
        // Silent from the first "N" on, also when the download starts over.
        {"silent during the download", Fault::Silence, 0, 10, "download", "the logger stopped answering"},
        {"pulled at the start", Fault::Unplug, 'S', 1, "start", nullptr},
        {"pulled at the status read", Fault::Unplug, 'Z', 1, "stop", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rez128Rig rig;
        ConnectStartingUnasked(rig);
        if (std::string(c.click) == "stop") {
            rig.panel().cbStart->click();
            rig.WaitIdle();
            rig.Pass();
        }
        rig.Model().InjectFault(c.fault, c.letter, c.times);
        QPushButton* button = std::string(c.click) == "download" ? rig.panel().cbDownload
                              : std::string(c.click) == "start"  ? rig.panel().cbStart
                                                                 : rig.panel().cbStop;
        ASSERT_TRUE(button->isEnabled());
        // A start that went out and got no answer may have taken: said.
        if (std::string(c.click) == "start")
            rig.ui.AnswerMsg(platform::MsgResult::Ok);
        button->click();
        rig.WaitIdle();
        rig.Model().ClearFaults();
        if (std::string(c.click) == "start") {
            EXPECT_NE(rig.ui.Questions().back().text.indexOf("may have started"), -1);
        }
        EXPECT_TRUE(RezFiles(rig).empty());
        EXPECT_TRUE(rig.SavedFiles().empty());
        if (c.told)
            EXPECT_NE(DownloadFailureShown().indexOf(c.told), -1) << DownloadFailureShown().toStdString();
        else
            EXPECT_TRUE(DownloadFailureShown().isEmpty());
        EXPECT_TRUE(rig.control->frameBar->PicBar->PicBarL()->text().isEmpty()) << "no \"0%\" left on the bar";
        ExpectWindowUsable(rig);
        if (c.fault == Fault::Unplug) {
            rig.Pass();
            EXPECT_EQ(rig.State(), "No devices found.");
            ExpectPanel(rig, false, false, false);
            EXPECT_EQ(LogKeywords(rig.LogText()).back(), "DISCONNECT:");
            rig.Model().Plug();
            rig.Pass();
            EXPECT_TRUE(rig.Logger().connected) << "plugged in again";
            if (c.told) {
                rig.panel().cbDownload->click();
                rig.WaitIdle();
                EXPECT_EQ(RezFiles(rig).size(), 1U);
                EXPECT_TRUE(DownloadFailureShown().isEmpty()) << "the download that worked closes the old failure";
            }
        } else {
            ExpectPanel(rig, true, false, true);
            EXPECT_TRUE(rig.Logger().connected);
        }
        EXPECT_EQ(rig.ui.Unanswered(), 0);
    }
}

// ------------------------------------------------------------ automatic read-out

TEST(Rez128SideBar, ANewRecordingLoggerIsStoppedDownloadedAndStartedAgain)
{
    Rez128Rig rig;
    rig.Model().Start(rig.host.time.Now(), 3, 1);
    rig.host.time.Advance(std::chrono::minutes(80));
    rig.host.options.menus.SetChecked(mnLogger, 11, true);
    rig.host.options.menus.SetChecked(mnLogger, 12, true);
    rig.issuanceAnswer = Issue();
    rig.Connect();
    rig.NewLetters();
    rig.Tick();
    const std::string letters = rig.NewLetters();
    EXPECT_EQ(letters.substr(0, 5), "EVAZR") << letters;
    EXPECT_EQ(letters.back(), 'S') << letters;
    EXPECT_EQ(rig.Model().CommandLog().back().parameter.substr(7), std::string("\x03\x01", 2))
        << "started again as it was";
    EXPECT_EQ(RezFiles(rig).size(), 1U);
    EXPECT_TRUE(rig.Model().IsRecording());
    EXPECT_EQ(LogKeywords(rig.LogText()),
              (std::vector<std::string>{"CONNECT:", "STOP:", "DOWNLOAD:", "START:"}));
    rig.Tick();
    EXPECT_EQ(rig.NewLetters(), "V") << "read out once: the next second only reads its status";
    ExpectWindowUsable(rig);
}

// While the read-out scheduler is on, a recording logger is its to stop:
// the automatic read-out says so once and leaves it recording.
TEST(Rez128SideBar, TheAutomaticReadoutLeavesARecordingLoggerToTheScheduler)
{
    Rez128Rig rig;
    rig.Model().Start(rig.host.time.Now(), 3, 1);
    rig.host.options.menus.SetChecked(mnLogger, 11, true);
    rig.Connect();
    rig.host.options.menus.SetChecked(mnTimer, 0, true);
    rig.ui.AnswerMsg(platform::MsgResult::Ok);
    rig.Tick();
    rig.Tick();
    EXPECT_EQ(rig.ui.Questions().back().text, "Timer is enabled! Please stop the timer first!  ");
    EXPECT_EQ(rig.ui.Questions().size(), 2U) << "the device ID, then this once";
    EXPECT_EQ(rig.NewLetters(), "VV") << "no stop";
    EXPECT_TRUE(rig.Model().IsRecording());
    ExpectWindowUsable(rig);
}

// A logger whose status cannot be read is not read out; the seconds go on
// looking for it, so its pulling out is seen.
TEST(Rez128SideBar, AnUnreadableLoggerWaitsForItsReadout)
{
    Rez128Rig rig;
    rig.Model().Start(rig.host.time.Now(), 3, 1);
    rig.Model().InjectFault(Fault::Silence, 'V', 100);
    rig.host.options.menus.SetChecked(mnLogger, 11, true);
    rig.Connect();
    rig.Tick();
    rig.Tick();
    EXPECT_EQ(rig.NewLetters(), "VVVV") << "asked again each second, nothing else";
    EXPECT_TRUE(rig.Model().IsRecording());
    ExpectPanel(rig, false, false, false);
    rig.Model().Unplug();
    rig.Tick();
    EXPECT_EQ(rig.State(), "No devices found.");
    EXPECT_EQ(LogKeywords(rig.LogText()), (std::vector<std::string>{"CONNECT:", "DISCONNECT:"}));
    ExpectWindowUsable(rig);
}

// A new logger that holds too few readings to download (none or one) has
// nothing that a start could erase: with "Start automatically" ticked it is
// started again as it was.
TEST(Rez128SideBar, ANewLoggerWithTooFewReadingsIsStartedAgain)
{
    for (const std::size_t readings : {0U, 1U}) {
        SCOPED_TRACE(readings);
        Rez128Rig rig;
        StoppedRecording few;
        few.readings = readings;
        rig.Load(few);
        rig.host.options.menus.SetChecked(mnLogger, 11, true);
        rig.host.options.menus.SetChecked(mnLogger, 12, true);
        rig.issuanceAnswer = Issue();
        rig.Connect();
        rig.NewLetters();
        rig.ui.AnswerMsg(platform::MsgResult::Ok);  // no readings to download
        rig.Tick();
        const std::string letters = rig.NewLetters();
        EXPECT_EQ(letters.find('R'), std::string::npos) << letters;
        EXPECT_EQ(letters.substr(0, 1), "S") << letters;
        EXPECT_TRUE(rig.Model().IsRecording());
        EXPECT_TRUE(rig.ui.Questions().back().text.startsWith("No readings to download"));
        EXPECT_TRUE(RezFiles(rig).empty());
        ExpectWindowUsable(rig);
    }
}

TEST(Rez128SideBar, NoRestartAfterADownloadThatCouldNotBeSaved)
{
    Rez128Rig rig;
    rig.Load({});
    // Neither the data folder nor the fallback folder can be written.
    testsupport::WriteFileBytes(rig.dir.file("plain"), "x");
    rig.host.options.tDir = rig.dir.file("plain/Daten");
    testsupport::WriteFileBytes((rig.dir.path() / "prog" / "unsaved").string(), "x");
    rig.host.options.menus.SetChecked(mnLogger, 11, true);
    rig.host.options.menus.SetChecked(mnLogger, 12, true);
    rig.Connect();
    rig.NewLetters();
    rig.ui.AnswerMsg(platform::MsgResult::Cancel);  // leave the readings in the logger
    rig.Tick();
    const std::string letters = rig.NewLetters();
    EXPECT_EQ(letters.substr(0, 2), "RN");
    EXPECT_EQ(letters.find('S'), std::string::npos) << "a start would erase the readings";
    EXPECT_NE(rig.ui.Questions().back().text.indexOf("still holds"), -1);
    EXPECT_EQ(rig.Model().Memory().size(), 60U);
    rig.Tick();
    EXPECT_EQ(rig.NewLetters(), "") << "not tried again";
    ExpectWindowUsable(rig);
}

} // namespace
