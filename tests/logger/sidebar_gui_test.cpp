// The logger side-bar panels: every control the logger code names, the
// progress bar, the memory bar, the lamps and the emptying of the panels.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "logger/LoggerControl.h"
#include "logger/core/LoggerDevices.h"
#include "logger/SideBarWidgets.h"
#include "logger/fake_host_support.h"

using namespace logger;

namespace {

// Members are built in the order they are declared, so the clock and sleeper exist before the
// session, and the host, the strip and the session exist before the control that takes all three.
// The control is also destroyed first. Moving a member would hand a constructor a reference to a
// member that is not yet built.
struct SideBar {
    loggertest::FakeHost host;
    QWidget strip;
    platform::SystemClock clock;
    platform::ThreadSleeper sleeper;
    LoggerSession session{clock, sleeper, {}, vb::RegionalFormat::English()};
    LoggerControl control{host, &strip, session};
};

// findChild searches every descendant of root, not only direct children, for both the name and the
// type. Each missing name is reported in its own failure message, and because EXPECT does not stop
// the test, the loop still checks every remaining name.
template <class Widget>
void ExpectControls(QWidget& root, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        EXPECT_NE(root.findChild<Widget*>(name), nullptr) << name;
}

TEST(PanelsTest, EveryControlTheLoggerCodeNamesIsThere)
{
    SideBar bar;
    QWidget& root = bar.strip;
    ExpectControls<QFrame>(root, {"FrameInfo", "FrameData", "FrameControl", "FrameControl5", "FrameDir", "FrameBar",
                                  "FrameInterval", "FrameMode", "FrameInterval5", "FrameMode5", "pDownload5"});
    ExpectControls<QLineEdit>(root, {"tSerial", "tDeviceID", "tDir"});
    ExpectControls<QPushButton>(root, {"cbStart", "cbStop", "cbDownload", "cbDownload5", "cbClear5", "cbDir"});
    ExpectControls<QRadioButton>(root, {"opInterval1", "opInterval5", "opModeT", "opModeTH", "opInterval10",
                                        "opInterval60", "opInterval300", "opMode5T", "opMode5TH"});
    ExpectControls<QCheckBox>(root, {"ckDir"});
    ExpectControls<QLabel>(root, {"lState", "lManufacturer", "lDescription", "lCurDate", "lCurTime", "lSysDate",
                                  "lSysTime", "lStartDate", "lStartTime", "lEndDate", "lEndTime", "lDays",
                                  "lRecords", "lbRecords", "lPrz", "lMode", "lInterval", "lbCurDate",
                                  "lbStartDate", "lbEndDate", "lbSavePoint", "lMaxRecordDays", "lbMaxRecordDays",
                                  "lbFInterval", "lbFMode", "lMaxRecordDays5", "lbMaxRecordDays5", "lbFInterval5",
                                  "lbFMode5", "llBatt", "lbBatt", "lbDeviceID", "PicBarL", "lbSysDate",
                                  "lbStatus", "lbSerialNumber", "lbManufacturer", "lbDescription", "lbInterval",
                                  "lbRecMode", "lbSaveAs"});
    // These controls are looked up only as QWidget, so a widget of any class with the right name
    // passes.
    ExpectControls<QWidget>(root, {"pPrz", "pData", "pBuf_0", "pBuf_1", "PicBar", "lTimer"});

    // Captions and tooltips from the window's text table; labels show an
    // access key's "&&" as "&".
    EXPECT_EQ(root.findChild<QPushButton*>("cbClear5")->text(), QString("Clea&r"));
    // A button's text() keeps the raw caption: "&&" stands for a literal ampersand and "&u" marks
    // its access key.
    EXPECT_EQ(root.findChild<QRadioButton*>("opModeTH")->text(), QString("Temperature && h&umidity"));
    EXPECT_EQ(root.findChild<QLabel*>("lbBatt")->toolTip(), QString(" Maximum battery life according to the manual "));
    EXPECT_EQ(root.findChild<QLabel*>("lPrz")->text(), QString("0%"));
    // isVisibleTo asks whether the label would be visible if root were shown. Since root itself is
    // never shown, this fails only if lbSavePoint has been hidden explicitly.
    EXPECT_FALSE(root.findChild<QLabel*>("lbSavePoint")->isVisibleTo(&root));
}

TEST(ProgressBarTest, WidthTextAndWhetherToDraw)
{
    // PicBarCompute is checked directly, without any widget. In every row, redraw is true exactly
    // when the new width differs from lastWidth.
    struct Case {
        const char* what;
        int scaleWidth;
        std::int64_t total, current;
        int lastWidth;
        PicBarStep expected;
    };
    // In "two of three", 300 * 2 / 3 gives 200 px and 66.7 % rounds to "67%". In "below a pixel",
    // 10 * 50 / 1000 = 0.5 comes out as width 0 while the text still reads "5%". In "same width",
    // 200 * 501 / 1000 = 100.2 gives 100, which equals lastWidth, so nothing is drawn. A total of
    // 0 gives width 0 and an empty text.
    const Case cases[] = {
        {"emptied", 200, 0, 0, 57, {true, 0, ""}},
        {"already empty", 200, 0, 0, 0, {false, 0, ""}},
        {"all of it", 200, 200, 200, 0, {true, 200, "100%"}},
        {"two of three", 300, 3, 2, 0, {true, 200, "67%"}},
        {"below a pixel, changed", 10, 1000, 50, 3, {true, 0, "5%"}},
        {"same width, other percentage", 200, 1000, 501, 100, {false, 100, "50%"}},
        {"a full REZ 500", 240, 262143, 262143, 0, {true, 240, "100%"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PicBarStep step = PicBarCompute(c.scaleWidth, c.total, c.current, c.lastWidth);
        EXPECT_EQ(step.redraw, c.expected.redraw);
        EXPECT_EQ(step.width, c.expected.width);
        EXPECT_EQ(step.text, c.expected.text);
    }
}

TEST(ProgressBarTest, DrawsOnlyWhenTheFillChanges)
{
    SideBar bar;
    ProgressStrip& strip = *bar.control.frameBar->PicBar;
    // The offscreen strip has no layout to size it. Its 200-pixel width is the scale that
    // PicBarPos fills against.
    strip.resize(200, 18);
    // PicBarInit runs before the first PicBarPos.
    bar.control.PicBarInit();
    bar.control.PicBarPos(100, 50);
    EXPECT_EQ(strip.Fill(), 100);
    EXPECT_EQ(strip.PicBarL()->text(), QString("50%"));
    // 1000 and 501 give width 100.2, which is 100 px again, so PicBarPos finds no change in the
    // fill and draws nothing. The label keeps its "50%".
    bar.control.PicBarPos(1000, 501);  // the same width
    EXPECT_EQ(strip.PicBarL()->text(), QString("50%"));
    // A total of 0 empties both the fill and the label text.
    bar.control.PicBarPos(0, 0);
    EXPECT_EQ(strip.Fill(), 0);
    EXPECT_EQ(strip.PicBarL()->text(), QString());
}

TEST(ProgressBarTest, TheStripRunsFromRedOverYellowToGreen)
{
    ProgressStrip strip;
    strip.resize(200, 18);
    // Init builds the colour image at the strip's current width, so the resize must come first.
    // Row 9 is the middle of the 18-pixel height.
    strip.Init();
    const QImage& colours = strip.PicBarColor();
    ASSERT_EQ(colours.width(), 200);
    EXPECT_EQ(colours.pixelColor(0, 9), QColor(255, 0, 0));
    EXPECT_EQ(colours.pixelColor(100, 9), QColor(255, 255, 0));
    // The last column is not pure green: its red channel has dropped only to 3 by column 199.
    EXPECT_EQ(colours.pixelColor(199, 9), QColor(3, 255, 0));

    strip.Show(50, QStringLiteral("25%"));
    // grab() renders the widget into a pixmap even though it is never shown on screen.
    const QImage shown = strip.grab().toImage();
    EXPECT_EQ(shown.pixelColor(10, 9), RampColor(10, 200));
    EXPECT_NE(shown.pixelColor(150, 9), colours.pixelColor(150, 9)) << "only the filled part shows the strip";
}

TEST(MemoryBarTest, ShowsTheValueItIsGivenLimitedToTheBar)
{
    PercentBar bar;
    bar.resize(100, 14);
    // -1 means nothing has been drawn yet.
    EXPECT_EQ(bar.FilledTo(), -1);
    // PrzBar limits its argument to 0..100 and returns whether it redrew. Here 150 becomes 100,
    // and -5 below becomes 0.
    EXPECT_TRUE(bar.PrzBar(150));
    EXPECT_EQ(bar.FilledTo(), 100);
    EXPECT_TRUE(bar.PrzBar(-5));
    EXPECT_EQ(bar.FilledTo(), 0);  // one column at the left edge
    EXPECT_FALSE(bar.PrzBar(-5)) << "the same value is not drawn again";

    EXPECT_TRUE(bar.PrzBar(50));
    // Drawing 25 after 50 has to clear columns 25..49. Column 40 below shows that the earlier,
    // longer bar is gone.
    EXPECT_TRUE(bar.PrzBar(25));
    const QImage shown = bar.grab().toImage();
    EXPECT_EQ(shown.pixelColor(10, 7), RampColor(10, 100));
    EXPECT_NE(shown.pixelColor(40, 7), RampColor(40, 100)) << "a smaller value leaves no longer bar standing";

    // ClearBar resets FilledTo to -1, so the next PrzBar call draws even a value that was drawn
    // before.
    bar.ClearBar();
    EXPECT_EQ(bar.FilledTo(), -1);
    EXPECT_TRUE(bar.PrzBar(25)) << "after clearing, the same value is drawn again";
}

TEST(ClearTest, DataAndInfoAreEmptied)
{
    SideBar bar;
    LoggerControl& logger = bar.control;
    // Every field is filled first so that the emptying can be seen; the tooltip on lRecords checks
    // that tooltips are cleared as well.
    logger.frameData->lRecords->setText("300");
    logger.frameData->lRecords->setToolTip("records");
    logger.frameData->lStartDate->setText("01.07.2024");
    logger.frameInfo->tSerial->setText("T5SIM001");
    logger.frameInfo->tDeviceID->setText("Cellar");
    logger.frameInfo->lManufacturer->setText("ZA");
    logger.ClearData();
    logger.ClearInfo();
    for (QLabel* label : {logger.frameData->lRecords, logger.frameData->lStartDate, logger.frameInfo->lManufacturer})
        EXPECT_TRUE(label->text().isEmpty()) << label->objectName().toStdString();
    EXPECT_TRUE(logger.frameData->lRecords->toolTip().isEmpty());
    EXPECT_TRUE(logger.frameInfo->tSerial->text().isEmpty());
    EXPECT_TRUE(logger.frameInfo->tDeviceID->text().isEmpty());
}

// The interval and mode of the status frame are a connected logger's:
// without one they are empty, whatever options are stored (a REZ 128's own
// interval and mode stay). The maximum recording time and the battery life
// say what the REZ 500 options chosen give, with or without a logger.
TEST(ClearTest, TheModeAndIntervalShowOnlyWhileALoggerIsConnected)
{
    struct Case {
        const char* what;
        LoggerKind kind;
        bool connected;
        std::vector<std::string> shown;  // lMode, lInterval, lMaxRecordDays5, llBatt
    };
    // A stored interval of 10 with mode TH gives "20 days" and "~ 190 days" whenever no REZ 500 is
    // connected, including for a REZ 128. With a connected REZ 500 the rows expect its own mode 0
    // and interval code 1 to win, giving "182 days".
    const Case cases[] = {
        {"a port that cannot be opened", LoggerKind::Rez500, false, {"", "", "20 days", "~ 190 days"}},
        {"no logger", LoggerKind::None, false, {"", "", "20 days", "~ 190 days"}},
        {"a REZ 128", LoggerKind::Rez128, true, {"Temperature", "5 minutes", "20 days", "~ 190 days"}},
        {"a connected REZ 500", LoggerKind::Rez500, true, {"Temperature", "1 minute", "182 days", "~ 1,5 years"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SideBar bar;
        LoggerControl& logger = bar.control;
        bar.host.options.interval500 = 10;  // stored; any logger's own settings win
        bar.host.options.mode500 = shell::ModeChoice::TH;
        LoggerState state;
        state.driversChecked = true;
        state.passes = 1;
        state.kind = c.kind;
        state.found = c.kind != LoggerKind::None;
        // Connected, present and statusRead are set together by the chained assignment, so each
        // case is either fully connected or not connected at all.
        state.connected = state.present = state.statusRead = c.connected;
        state.line = StateLine::Of(c.connected ? shell::strStates::Stopped : shell::strStates::CannotOpen, "ttyUSB0");
        // The rows expect a REZ 500 to show mode 0 and intervalCode 1 as "Temperature" and "1
        // minute", and a REZ 128 to show loggerMode 2 and loggerInterval 5 as "Temperature" and "5
        // minutes".
        state.mode = 0;
        state.intervalCode = 1;
        state.loggerMode = 2;
        state.loggerInterval = 5;
        state.readouts = 1;
        logger.StateChanged(state);
        // ShowOptions runs after StateChanged so the test can check that redrawing the stored
        // options does not write them into lMode and lInterval.
        logger.ShowOptions();  // as a language change or a new data folder would
        std::vector<std::string> shown;
        for (QLabel* label : {logger.frameData->lMode, logger.frameData->lInterval,
                              logger.frameControl5->lMaxRecordDays5, logger.frameControl5->llBatt})
            shown.push_back(label->text().toStdString());
        EXPECT_EQ(shown, c.shown);
        // The tooltip prefix is required in every case, whether or not a logger is connected.
        EXPECT_TRUE(logger.frameControl5->lMaxRecordDays5->toolTip().startsWith(" Calculated end of recording:  "))
            << logger.frameControl5->lMaxRecordDays5->toolTip().toStdString();
    }
}

TEST(LampsTest, FollowTheQueuesOnlyWhileShown)
{
    SideBar bar;
    LoggerControl& logger = bar.control;
    ActivityLamp* in = logger.frameData->pBuf[0];
    ActivityLamp* out = logger.frameData->pBuf[1];
    const QColor before = in->BackColor();
    // While pData has not been shown, a call leaves the lamp colour as it was.
    logger.T5_OnComm(true, false);
    EXPECT_EQ(in->BackColor(), before);
    logger.frameData->pData->show();
    // Once pData is shown, each flag in turn lights its own lamp and dims the other one.
    logger.T5_OnComm(true, false);
    EXPECT_EQ(in->BackColor(), ColorFromBgr(0x4080FF));
    EXPECT_EQ(out->BackColor(), ColorFromBgr(0x208040));
    logger.T5_OnComm(false, true);
    EXPECT_EQ(in->BackColor(), ColorFromBgr(0x204080));
    EXPECT_EQ(out->BackColor(), ColorFromBgr(0x40FF80));
}

} // namespace
