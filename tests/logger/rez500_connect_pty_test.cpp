// The REZ 500 in the main window's side bar, against the simulated logger on
// a pseudo-terminal: finding and connecting it, the status read-out, the
// recording state and its action-log entries, time-outs, pulling it out,
// the side-bar commands as the logger receives them, and one command at a
// time.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <regex>

#include "comm/DRV.h"
#include "comm/m_REZ500.h"
#include "logger/LoggerPanels.h"
#include "logger/SideBarWidgets.h"
#include "logger/rez500_rig_support.h"
#include "platform/SmallServices.h"
#include "platform/Text.h"
#include "shell/ControlTexts.h"
#include "sim/rez500/Cp210xSysfsFixture.h"

using namespace loggertest;

namespace {

using shell::menu::mnLogger;

// Driver source that reports an empty library description and no FTDI devices. The no-driver test
// installs it after removing the simulated sysfs bus and module folders, so the pass finds no
// driver of either kind.
class NoFtdiDriver final : public DRV::FtdiDriverSource {
public:
    DRV::FtdiLibraryFacts Library() override { return {}; }
    std::vector<DRV::FtdiUsbDevice> Devices() override { return {}; }
};

// The user name padded on the right to 16 columns. The log lines compared below only match at this
// exact width.
std::string UserColumn()
{
    return text::PadRight(mUserName::UserName(), 16);
}

// One expected action-log entry. The keyword is already padded by the caller. For example,
// Line("STOP:        ", "Cellar") gives "STOP:        ", then 19 '#', then "   USER: ", the
// 16-column name, "   ID: Cellar".
std::string Line(const char* keyword, const std::string& id)
{
    return std::string(keyword) + std::string(19, '#') + "   USER: " + UserColumn() + "   ID: " + id;
}

// Exact whole-string match, so "2I" is not found inside a longer request such as "12I".
bool Has(const std::vector<std::string>& requests, const std::string& request)
{
    return std::find(requests.begin(), requests.end(), request) != requests.end();
}

// The requests that change the logger (queries left out).
std::vector<std::string> Changes(const std::vector<std::string>& requests)
{
    // The single-letter queries v, o, d and a are dropped and every other request is kept in
    // order. For example, {"v", "1I", "a", "R"} becomes {"1I", "R"}.
    std::vector<std::string> changes;
    for (const std::string& r : requests)
        if (r != "v" && r != "o" && r != "d" && r != "a")
            changes.push_back(r);
    return changes;
}

// A command carries its argument before a final letter ("1I", "0C", a clock ending in 'T'), so its
// last character identifies its kind whatever the argument. Empty requests are skipped because
// back() needs at least one character.
bool AnyEndsWith(const std::vector<std::string>& requests, char letter)
{
    return std::any_of(requests.begin(), requests.end(),
                       [letter](const std::string& r) { return !r.empty() && r.back() == letter; });
}

// The Button role of the palette, which is where the panel's background colour for the download
// button is read back from.
QColor Back(QWidget* widget)
{
    return widget->palette().color(QPalette::Button);
}

// A recording logger built from a stopped one holding 300 readings. Tests use it when they need
// "Record is running ..." from the first pass.
rez500sim::Rez500Config RecordingLogger()
{
    rez500sim::Rez500Config config = StoppedLogger(300);
    config.recording = true;
    config.startDate.reset();  // the readings end now
    return config;
}

// The ID answer is scripted before the pass because the InputBox is asked inside the pass itself.
// Only one question may appear in the whole test.
TEST(Rez500Connection, AStoppedLoggerIsFoundReadAndShown)
{
    Rez500Rig rig({StoppedLogger(2000, 1, 0)});
    rig.ui.AnswerText("Cellar");
    rig.Pass();

    const auto& questions = rig.ui.Questions();
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_EQ(questions[0].kind, platform::ScriptedUi::Kind::InputBox);
    EXPECT_EQ(questions[0].text, QString("A not registered data logger with serial number R5000123 has been found."
                                         "\r\n\r\nPlease enter an ID for this Datalogger:"));
    EXPECT_EQ(questions[0].title, QString(" REZ device ID"));

    // Identity, and the REZ 500 panel in place of the REZ 128 one.
    const QString port = QString::fromStdString(rig.session->DevicePath()).mid(5);  // "pts/N"
    EXPECT_EQ(rig.info().tSerial->text(), QString("R5000123"));
    EXPECT_EQ(rig.info().tDeviceID->text(), QString("Cellar"));
    EXPECT_EQ(rig.info().lManufacturer->text(), QString("ZA-Duravuri"));
    // The description is the product name, two blanks and the port in brackets, as in "REZ500
    // (pts/3)".
    EXPECT_EQ(rig.info().lDescription->text(), "REZ500  (" + port + ")");
    EXPECT_EQ(rig.info().lDescription->toolTip(), QString(" REZ500 Version REZ500 V1.07 "));
    EXPECT_FALSE(rig.control->frameControl5->isHidden());
    EXPECT_TRUE(rig.control->frameControl->isHidden());
    EXPECT_FALSE(rig.data().pData->isHidden());
    EXPECT_TRUE(rig.Logger().connected);
    EXPECT_TRUE(rig.Logger().present);
    EXPECT_EQ(rig.host.options.LastLoggerType, 1);

    // Status read-out.
    EXPECT_EQ(rig.State(), QString("Recording stopped"));
    EXPECT_EQ(rig.data().lRecords->text(), QString("2000"));
    EXPECT_EQ(rig.data().lStartDate->text(), QString("Thu, 03-05-2026"));
    EXPECT_EQ(rig.data().lStartTime->text(), QString("7:08:50 AM"));
    EXPECT_EQ(rig.data().lEndDate->text(), QString("Thu, 03-05-2026"));  // 2000 readings of 10 s later
    // The end is count times interval after the start. 2000 × 10 s = 20000 s, which is 5 h 33 min
    // 20 s after 7:08:50 AM, giving 12:42:10 PM.
    EXPECT_EQ(rig.data().lEndTime->text(), QString("12:42:10 PM"));
    EXPECT_EQ(rig.data().lDays->text(), QString("1 day"));
    EXPECT_EQ(rig.data().lPrz->text(), QString("1.1%"));
    EXPECT_EQ(rig.data().lMode->text(), QString("Temperature + Humidity"));
    EXPECT_EQ(rig.data().lInterval->text(), QString("10 seconds"));
    EXPECT_TRUE(rig.panel().opInterval10->isChecked());
    EXPECT_TRUE(rig.panel().opMode5TH->isChecked());
    EXPECT_EQ(rig.Logger().mode, 1);
    EXPECT_EQ(rig.panel().lMaxRecordDays5->text(), QString("20 days"));
    EXPECT_EQ(rig.panel().llBatt->text(), QString("~ 190 days"));
    // The end date's text colour marks the state. The recording test expects a different colour
    // here.
    EXPECT_EQ(rig.data().lEndDate->palette().color(QPalette::WindowText), logger::ColorFromBgr(0x800080));
    EXPECT_TRUE(rig.data().lbSavePoint->isHidden());

    // A stopped logger with readings: everything usable, the download in front,
    // but its interval and mode stay as they are until it is cleared: a change
    // would re-time the readings it holds.
    EXPECT_TRUE(rig.panel().cbDownload5->isEnabled());
    EXPECT_EQ(Back(rig.panel().cbDownload5), logger::ColorFromBgr(0x4040FF));
    EXPECT_TRUE(rig.panel().cbClear5->isEnabled());
    EXPECT_TRUE(rig.panel().FrameInterval5->isEnabled());
    for (QRadioButton* option : {rig.panel().opInterval10, rig.panel().opInterval60, rig.panel().opInterval300,
                                 rig.panel().opMode5T, rig.panel().opMode5TH})
        EXPECT_FALSE(option->isEnabled()) << option->objectName().toStdString();
    EXPECT_TRUE(rig.control->frameInfo->isEnabled());
    // Item 41 is the menu entry whose handler, mnLogger41_Click, sets the logger's clock in the
    // command test.
    EXPECT_TRUE(rig.host.options.menus.Item(mnLogger, 41).enabled);
    EXPECT_FALSE(rig.host.options.menus.Item(mnLogger, 11).enabled);
    EXPECT_FALSE(rig.host.options.menus.Item(shell::menu::mnuTimer).visible);

    // The new device-ID record, byte for byte.
    const std::string expectedRecord = "R5000123        " + text::PadRight("Cellar", 48) + std::string(64, '\0');
    EXPECT_EQ(testsupport::ReadFileBytes(rig.DatFile()), expectedRecord);
    // A new connection writes an empty line, then the CONNECT entry.
    EXPECT_EQ(LogLinesWithoutTime(rig.LogText()), (std::vector<std::string>{"", Line("CONNECT:     ", "Cellar")}));
    // NewRequests returns what the logger received since the previous call and starts a new
    // record. Tests call it only to discard earlier traffic before the steps they check.
    const auto first = rig.NewRequests();
    for (const char* query : {"v", "o", "d", "a"})
        EXPECT_TRUE(Has(first, query)) << query;

    // The next passes only ask whether it records (and, once a minute, how
    // many readings it has).
    rig.Pass();
    // Neither the full read (v, o) nor a setting is repeated once the logger is known.
    for (const std::string& request : rig.NewRequests())
        EXPECT_TRUE(request == "a" || request == "d") << request;
    EXPECT_EQ(rig.State(), QString("Recording stopped"));
    // The stored ID is found again, so no second question is asked.
    EXPECT_EQ(rig.ui.Questions().size(), 1U);
}

TEST(Rez500Connection, TheRecordingStateIsLoggedAsItChangesButPullingTheLoggerIsNoStop)
{
    // The logger already records when plugged in, so the first pass logs START ahead of the
    // connection.
    Rez500Rig rig({RecordingLogger()});
    rig.ui.AnswerText("Cellar");
    rig.Pass();
    EXPECT_EQ(rig.State(), QString("Record is running ..."));
    EXPECT_FALSE(rig.data().lbSavePoint->isHidden());
    EXPECT_TRUE(rig.data().lbEndDate->isHidden());
    EXPECT_EQ(rig.data().lEndDate->palette().color(QPalette::WindowText), logger::ColorFromBgr(0x0000FF));
    EXPECT_FALSE(rig.panel().cbClear5->isEnabled()) << "no clearing while it records";
    EXPECT_TRUE(rig.panel().cbDownload5->isEnabled());
    EXPECT_EQ(Back(rig.panel().cbDownload5), logger::ColorFromBgr(0x4040FF));
    // Enabling the panel while it records leaves clearing and settings off.
    rig.rez500().Enable5(true);
    EXPECT_FALSE(rig.panel().cbClear5->isEnabled());
    EXPECT_FALSE(rig.panel().lMaxRecordDays5->isEnabled());
    EXPECT_TRUE(rig.panel().FrameInterval5->isEnabled());
    EXPECT_EQ(Back(rig.panel().cbDownload5), logger::ColorFromBgr(0x4040FF));
    EXPECT_EQ(rig.panel().pDownload5->palette().color(QPalette::Window), logger::ColorFromBgr(0xC0));

    // The simulated logger stops by itself. The next pass must notice this through the 'a' query
    // and log a STOP entry.
    rig.Model().SetRecording(false);
    rig.Pass();
    EXPECT_EQ(rig.State(), QString("Recording stopped"));
    EXPECT_TRUE(rig.panel().cbClear5->isEnabled());
    // Enable5 is called again so the colour reflects the stopped state that the pass just read.
    rig.rez500().Enable5(true);
    EXPECT_EQ(Back(rig.panel().cbDownload5), logger::ColorFromBgr(0x40FF40)) << "green once it has stopped";

    rig.Model().SetRecording(true);
    rig.Pass();
    EXPECT_EQ(rig.State(), QString("Record is running ..."));

    // The logger disappears while still recording. The expected log ends with DISCONNECT and has
    // no STOP after the last START.
    rig.Unplug();
    rig.Pass();
    EXPECT_EQ(rig.State(), QString("No devices found."));
    EXPECT_TRUE(rig.info().tSerial->text().isEmpty());
    EXPECT_FALSE(rig.Logger().connected);
    EXPECT_FALSE(rig.panel().cbDownload5->isEnabled());
    EXPECT_TRUE(rig.data().pData->isHidden());

    // A recording logger plugged in writes its start before its connection.
    EXPECT_EQ(LogLinesWithoutTime(rig.LogText()),
              (std::vector<std::string>{Line("START:       ", "Cellar"), "", Line("CONNECT:     ", "Cellar"),
                                        Line("STOP:        ", "Cellar"), Line("START:       ", "Cellar"),
                                        Line("DISCONNECT:  ", "Cellar")}));
}

TEST(Rez500Connection, ALostAnswerClosesThePortWithoutAFalseStopAndTheNextPassReopensIt)
{
    Rez500Rig rig({RecordingLogger()});
    rig.ui.AnswerText("Cellar");
    rig.Pass();
    const std::string logBefore = rig.LogText();
    // A Silent fault on the 'a' query. The simulator leaves that answer out, so the next pass's
    // recording check runs into a time-out.
    rig.Model().AddFault({rez500sim::FaultKind::Silent, 'a', -1, 1});
    rig.NewRequests();

    // A time-out reports "Timeout!", beeps once and drops the connection, but the recording state
    // is not changed to stopped.
    rig.Pass();
    EXPECT_EQ(rig.State(), QString("Timeout!"));
    EXPECT_EQ(rig.ui.Beeps(), 1);
    EXPECT_FALSE(rig.Logger().connected);

    // The pass after the time-out opens the port again and reads the logger as it is. The stored
    // ID and unchanged state mean nothing new is logged.
    rig.Pass();
    EXPECT_TRUE(rig.Logger().connected);
    EXPECT_EQ(rig.State(), QString("Record is running ...")) << "read again once it answers";
    EXPECT_EQ(rig.LogText(), logBefore) << "no STOP/START pair of a lost answer, no new connection";
    EXPECT_EQ(rig.info().tDeviceID->text(), QString("Cellar"));
    EXPECT_EQ(rig.ui.Questions().size(), 1U);
}

// The first read fails at the 'o' query. Nothing reaches the log, and the whole read, including
// the ID question, runs again on the next pass.
TEST(Rez500Connection, ATimeOutOnTheFirstReadIsReadAgainFromTheStart)
{
    Rez500Rig rig({StoppedLogger(50)});
    rig.Model().AddFault({rez500sim::FaultKind::Silent, 'o', -1, 1});
    rig.Pass();
    EXPECT_EQ(rig.State(), QString("Timeout!"));
    EXPECT_TRUE(rig.LogText().empty());

    rig.ui.AnswerText("Cellar");
    rig.Pass();
    EXPECT_EQ(rig.State(), QString("Recording stopped"));
    EXPECT_EQ(rig.info().tDeviceID->text(), QString("Cellar"));
    EXPECT_EQ(LogLinesWithoutTime(rig.LogText()), (std::vector<std::string>{"", Line("CONNECT:     ", "Cellar")}));
}

TEST(Rez500Connection, TheRecordCountIsAskedOnceAMinuteAndAChangeIsShown)
{
    Rez500Rig rig({RecordingLogger()});
    rig.ui.AnswerText("Cellar");
    // Two passes are made so the count is read after connecting and after one ordinary pass. The
    // minute shift then moves on from a known value.
    rig.Pass();
    rig.Pass();
    const int before = rig.data().lRecords->text().toInt();
    rig.NewRequests();
    // 60 s on the rig clock is one minute of readings at 10 s each, so at least 6 more.
    rig.time.Shift(60);
    rig.Pass();
    EXPECT_TRUE(Has(rig.NewRequests(), "d"));
    EXPECT_GE(rig.data().lRecords->text().toInt(), before + 6) << "a reading every 10 s of the minute";
}

TEST(Rez500Connection, TheSecondAdapterIsTheLoggerWhenOnlyItsNameSaysRez500)
{
    RigOptions options{StoppedLogger(20)};
    options.ttyName = "ttyUSB1";
    Rez500Rig rig(options);
    rez500sim::UsbSerialFixture other;
    other.product = "CP2102 USB to UART Bridge Controller";
    other.manufacturer = "Silicon Labs";
    other.serial = "0001";
    rez500sim::UsbSerialFixture logger;
    logger.product = "REZ500";  // no blank: the whole name is shown
    // The logger is the second adapter.
    other.ttyName = "ttyUSB0";
    logger.ttyName = "ttyUSB1";
    // The rig's own sysfs tree is removed so the tree written next holds exactly these two
    // adapters. Only the product name tells them apart.
    std::filesystem::remove_all(rig.session->SysfsRoot());
    ASSERT_TRUE(rez500sim::WriteSysfsFixture(rig.session->SysfsRoot(), {other, logger}));
    rig.ui.AnswerText("Cellar");
    rig.Pass();
    const QString port = QString::fromStdString(rig.session->DevicePath()).mid(5);
    EXPECT_EQ(rig.info().lDescription->text(), "REZ500  (" + port + ")");
    EXPECT_EQ(rig.State(), QString("Recording stopped"));
}

TEST(Rez500Connection, WithAutomaticHidingTheSideBarShowsWhetherALoggerIsConnected)
{
    Rez500Rig rig({StoppedLogger(20)});
    // Item 32 is checked and the bar starts hidden. Connecting must show it and unplugging must
    // hide it again.
    rig.host.options.menus.SetChecked(mnLogger, 32, true);
    rig.host.options.QBshown = false;
    rig.ui.AnswerText("Cellar");
    rig.Pass();
    EXPECT_TRUE(rig.host.options.QBshown);
    rig.Pass();
    // qbSets counts side-bar layouts. One layout for the connect, none for the unchanged second
    // pass, and one more for the unplug.
    EXPECT_EQ(rig.host.qbSets, 1) << "laid out when it changes, not every second";
    rig.Unplug();
    rig.Pass();
    EXPECT_FALSE(rig.host.options.QBshown);
    EXPECT_EQ(rig.host.qbSets, 2);
}

TEST(Rez500Connection, WithoutAnyDriverThePassOnlySaysSoAndTheTimersRunOn)
{
    Rez500Rig rig({StoppedLogger(20)});
    std::filesystem::remove_all(rig.session->SysfsRoot() / "bus");
    std::filesystem::remove_all(rig.session->SysfsRoot() / "module");
    // The stub source is set back to nullptr right after the pass, so it does not outlive this
    // test.
    DRV::SetDriverSource(std::make_shared<NoFtdiDriver>());
    rig.Pass();
    DRV::SetDriverSource(nullptr);
    EXPECT_EQ(rig.State(), QString("Driver is not installed!"));
    // A failed driver check leaves no holds, so the once-a-second timers keep running, and nothing
    // is sent to the logger.
    EXPECT_EQ(rig.host.holds.Count(), 0);
    EXPECT_TRUE(rig.NewRequests().empty());
}

// ------------------------------------------------------------- commands

TEST(Rez500Commands, EachSettingReachesTheLoggerAsItsCommandLogShows)
{
    Rez500Rig rig({StoppedLogger(0, 1, 0)});  // settings change only on an empty logger
    rig.ui.AnswerText("Cellar");
    rig.Pass();
    rig.NewRequests();

    rig.panel().opInterval60->click();
    // A click only starts the command on the session's thread. WaitIdle waits for it before the
    // requests and labels are read.
    rig.WaitIdle();
    EXPECT_EQ(Changes(rig.NewRequests()), std::vector<std::string>{"1I"});
    EXPECT_EQ(rig.Model().IntervalCode(), 1);
    EXPECT_EQ(rig.data().lInterval->text(), QString("1 minute"));
    // Six times the 20 days shown at 10 s, since a 1-minute interval is six times longer.
    EXPECT_EQ(rig.panel().lMaxRecordDays5->text(), QString("120 days"));

    rig.panel().opMode5T->click();
    rig.WaitIdle();
    EXPECT_EQ(Changes(rig.NewRequests()), std::vector<std::string>{"0C"});
    EXPECT_EQ(rig.Model().Mode(), 0);
    EXPECT_EQ(rig.data().lMode->text(), QString("Temperature"));

    rig.rez500().mnLogger41_Click();
    rig.WaitIdle();
    const auto clock = Changes(rig.NewRequests());
    ASSERT_EQ(clock.size(), 1U);
    // The clock command is digits in fixed groups ending in 'T'. Exactly one change request is
    // sent for it.
    EXPECT_TRUE(std::regex_match(clock[0], std::regex(R"(\d\d\.\d\d\.\d\d \d\d \d\d \d\dT)"))) << clock[0];
    // The logger clock is counted in days, so 3.0 / 86400 allows three seconds.
    EXPECT_NEAR(rig.Model().LoggerClock(), rig.time.Now(), 3.0 / 86400);
    EXPECT_EQ(rig.State(), QString("Recording stopped")) << "the status text comes back";
    EXPECT_EQ(rig.host.holds.Count(), 0);
}

TEST(Rez500Commands, ClearAsksFirstAndGivesTheLoggerItsModeAndIntervalBack)
{
    // After the clear the logger gets mode 0 and interval code 1 back, which are the second and
    // third arguments given here.
    Rez500Rig rig({StoppedLogger(10, 0, 1)});
    rig.ui.AnswerText("Cellar");
    rig.Pass();
    rig.NewRequests();

    // Declined: nothing happens.
    rig.ui.AnswerMsg(platform::MsgResult::No);
    rig.panel().cbClear5->click();
    EXPECT_TRUE(Changes(rig.NewRequests()).empty());
    EXPECT_EQ(rig.Model().StoredCount(), 10);
    const auto& confirm = rig.ui.Questions().back();
    EXPECT_EQ(confirm.text, QString("Do you really want to clear data on Datalogger?    "));
    EXPECT_EQ(confirm.title, QString(" ATTENTION !!!"));
    EXPECT_EQ(confirm.style, 308);

    rig.ui.AnswerMsg(platform::MsgResult::Yes);
    rig.panel().cbClear5->click();
    rig.WaitIdle();
    const auto cleared = Changes(rig.NewRequests());
    // The clear is sent first, then the mode, the interval and the clock, in that order.
    ASSERT_GE(cleared.size(), 4U);
    EXPECT_EQ(cleared[0], "R");
    EXPECT_EQ(cleared[1], "0C") << "its mode and interval go back to it";
    EXPECT_EQ(cleared[2], "1I");
    EXPECT_EQ(cleared[3].back(), 'T');
    EXPECT_EQ(rig.Model().StoredCount(), 0);
    EXPECT_EQ(rig.Model().Mode(), 0);
    EXPECT_EQ(rig.Model().IntervalCode(), 1);
    EXPECT_EQ(rig.data().lRecords->text(), QString("0"));
    EXPECT_EQ(rig.data().lDays->text(), QString("0 days"));
    EXPECT_TRUE(rig.data().lPrz->text().isEmpty());
    EXPECT_FALSE(rig.panel().cbDownload5->isEnabled());
    // The clear ends with the same full read as a plug-in, so the stored ID appears again.
    EXPECT_EQ(rig.info().tDeviceID->text(), QString("Cellar")) << "read again as at plug-in";
    EXPECT_EQ(rig.State(), QString("Recording stopped"));
    EXPECT_EQ(rig.host.holds.Count(), 0);
    EXPECT_EQ(LogLinesWithoutTime(rig.LogText()).back(), Line("CLEAR DARA:  ", "Cellar"));
}

TEST(Rez500Commands, ALoggerClockFarOffIsSetAtTheReadOut)
{
    struct Case {
        int offsetMinutes;
        bool set;
    };
    // Offsets of ±35 minutes must be corrected and ±25 minutes must not, with the same rule for
    // both signs. For example, 35 × 60 = 2100 s ahead gets a 'T' request.
    for (const Case c : {Case{35, true}, Case{-35, true}, Case{25, false}, Case{-25, false}}) {
        SCOPED_TRACE(c.offsetMinutes);
        rez500sim::Rez500Config config = StoppedLogger(10);
        config.clockOffsetSeconds = c.offsetMinutes * 60;
        Rez500Rig rig({config});
        rig.ui.AnswerText("Cellar");
        rig.Pass();
        EXPECT_EQ(AnyEndsWith(rig.NewRequests(), 'T'), c.set);
        if (c.set) {
            EXPECT_NEAR(rig.Model().LoggerClock(), rig.time.Now(), 3.0 / 86400);
        }
    }
}

TEST(Rez500Commands, AClickWhileACommandRunsIsNotTaken)
{
    Rez500Rig rig({StoppedLogger(10)});
    rig.ui.AnswerText("Cellar");
    rig.Pass();
    ASSERT_TRUE(rig.panel().cbClear5->isEnabled());
    rig.NewRequests();
    const std::size_t questions = rig.ui.Questions().size();

    // A command talks to the logger on the session's thread; meanwhile the
    // person clicks everything, and the once-a-second pass comes.
    ASSERT_TRUE(rig.loggerSession->DateTime5());
    rig.panel().cbClear5->click();
    rig.panel().opInterval300->click();
    rig.panel().cbDownload5->click();
    rig.rez500().mnLogger41_Click();
    // ChkREZ refuses to start a detection pass while the command holds the session.
    EXPECT_FALSE(rig.loggerSession->ChkREZ(rig.control->CommandOptions())) << "no pass while a command runs";
    rig.WaitIdle();

    const auto requests = rig.NewRequests();
    EXPECT_FALSE(Has(requests, "R"));
    EXPECT_FALSE(Has(requests, "2I"));
    // Only the DateTime5 clock request is sent. The menu click's own clock command was not taken.
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const std::string& r) { return r.back() == 'T'; }),
              1)
        << "only the clock of the command that ran";
    // No request ends in 'F', so the download click started no download.
    EXPECT_FALSE(AnyEndsWith(requests, 'F'));
    EXPECT_EQ(rig.ui.Questions().size(), questions) << "no question of a command that was not taken";
    EXPECT_EQ(rig.ui.Beeps(), 1) << "the menu command beeps";
    // The rejected interval click is undone, so the option again shows the logger's 10-second
    // interval.
    EXPECT_TRUE(rig.panel().opInterval10->isChecked()) << "the option shows the logger's setting again";
    EXPECT_EQ(rig.Model().StoredCount(), 10);
    EXPECT_EQ(rig.host.holds.Count(), 0);
}

// The once-a-second pass is no command: a click while it runs is taken and
// runs right after it.
TEST(Rez500Commands, AClickDuringADetectionPassRunsAfterIt)
{
    Rez500Rig rig({StoppedLogger(0)});
    rig.ui.AnswerText("Cellar");
    rig.Pass();
    rig.NewRequests();

    // ChkREZ starts a pass and returns with the session still working. The click therefore lands
    // during that pass.
    rig.control->ChkREZ();
    ASSERT_FALSE(rig.loggerSession->Idle());
    rig.panel().opInterval300->click();
    // Unlike a command, the pass leaves the click queued, and the session reports busy until it
    // has run.
    EXPECT_TRUE(rig.loggerSession->Busy());
    rig.WaitIdle();

    const auto requests = rig.NewRequests();
    ASSERT_TRUE(Has(requests, "2I")) << "the click was taken";
    // "2I" is the last request, which shows the queued click ran after the pass's own queries.
    EXPECT_EQ(requests.back(), "2I") << "after the pass's own requests";
    EXPECT_EQ(rig.Model().IntervalCode(), 2);
    EXPECT_TRUE(rig.panel().opInterval300->isChecked());
    EXPECT_EQ(rig.host.holds.Count(), 0);
}

} // namespace
