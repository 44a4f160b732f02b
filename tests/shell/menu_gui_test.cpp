// The main window's menus: what a person sees in them, ticks kept between
// runs, and what their items do.

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <gtest/gtest.h>

#include "logger/LoggerControl.h"
#include "shell/ControlTexts.h"
#include "shell/ShellSettings.h"
#include "shell/frame_test_support.h"
#include "mainwindow/QuickBar.h"

using namespace shell;

namespace {

// One isolated user for the whole file, so the frames here work under its root.
const frametest::IsolatedUser kUser;

// The items of a menu as a person sees them: caption, shortcut, greyed
// ("off") and tick ("[x]", "[ ]"); "---" for a separator; hidden items are
// left out.
QStringList Shown(const QMenu& menu)
{
    QStringList items;
    for (const QAction* action : menu.actions()) {
        if (!action->isVisible())
            continue;
        if (action->isSeparator()) {
            items << QStringLiteral("---");
            continue;
        }
        // Each item is built as caption, then shortcut, then "off" when greyed, then a tick mark
        // when it can be ticked, each part set apart by two blanks.
        QString item = action->text().trimmed();
        if (!action->shortcut().isEmpty())
            item += QStringLiteral("  ") + action->shortcut().toString(QKeySequence::PortableText);
        if (!action->isEnabled())
            item += QStringLiteral("  off");
        if (action->isCheckable())
            item += action->isChecked() ? QStringLiteral("  [x]") : QStringLiteral("  [ ]");
        items << item;
    }
    return items;
}

// The English menus of a first start, as they open.
TEST(MenuTableTest, TheMenusShowTheirCaptionsKeysTicksAndGreyedItems)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    QStringList bar;
    // Only top-level entries that carry a menu are listed. The Window menu is greyed until a chart
    // is open.
    for (const QAction* top : frame->menuBar()->actions())
        if (top->menu())
            bar << top->text() + (top->isEnabled() ? QString() : QStringLiteral("  off"));
    EXPECT_EQ(bar, (QStringList{"&File", "&Chart", "&Logger", "T&imer", "&Options", "&Window  off", "&Help"}));

    const std::pair<const char*, QStringList> menus[] = {
        {"mnuFile",
         {"&Open ...  Ctrl+O", "&Close  Ctrl+X  off", "---", "&Export image size ...", "&Save Image  Ctrl+S  off",
          "C&opy Image  Ctrl+C  off", "---", "&Print ...  Ctrl+P  off", "Print top &margin  [x]",
          "Print &footer [filename/date]  [x]", "Printer line &thickness ...", "---", "E&xit"}},
        {"mnuChart",
         {"Interpolate humidity values  F2  [x]", "---", "Temperature in °C  F3  [x]",
          "Temperature in °F  F4  [ ]", "---", "Show &humidity line  F6  [x]", "Show &dew point line  Shift+F6  [ ]",
          "Show average &lines  F7  [x]", "Show min/max l&abels  F8  [x]", "Use lines instead of points  F9  [x]", "---",
          "Set &max value ...", "Set mi&n value ...", "&Save min/max values  [ ]", "---", "Chart &offset ...  F11", "---",
          "&Redraw chart  F5  off"}},
        {"mnuLogger",
         {"&Automatically download and save data  [ ]", "Start a&utomatically after download  [ ]",
          "Display &chart after download  [x]", "---", "&Automatically export as CSV file  [x]",
          "&CSV format settings ...", "---", "&Hide Logger sidebar  Ctrl+L  [ ]",
          "Automatically hide Logger Side&bar  [ ]", "---", "&Send current date/time to the logger ...  off"}},
        {"mnuTimer",
         {"Timer &enabled  [ ]", "---", "&Daily  [ ]", "&Weekly   (Mondays)  [x]", "&Monthly  (1st of month)  [ ]", "---",
          "Select &hour ..."}},
        {"mnuOptions", {"&Language ...", "Modern &Window styles  [x]", "Check for &Update  [x]"}},
        {"mnuWindow", {"Arrange &cascade"}},
        {"mnuHelp", {"&About ...  F1"}},
        {"mnuFile > &Export image size ...",
         {"800 * 480  [ ]", "800 * 600  [ ]", "1024 * 600  [ ]", "1024 * 768  [ ]", "1280 * 720  [x]",
          "1280 * 768  [ ]", "1280 * 1024  [ ]", "1920 * 1080  [ ]"}},
        {"mnuFile > Printer line &thickness ...", {"Line thickness: &1  [ ]", "Line thickness: &2  [x]", "Line thickness: &3  [ ]"}},
        {"mnuOptions > &Language ...", {"&English  [x]", "---", "Deutsch  [ ]"}},
    };
    // A name such as "mnuFile > Printer line &thickness ..." names a sub-menu: the part before " >
    // " is the menu's name, and each later part is an item caption, matched exactly with its '&'.
    for (const auto& [name, items] : menus) {
        // A sub-menu by its parent and its caption.
        const QStringList path = QString::fromUtf8(name).split(QStringLiteral(" > "));
        const QMenu* menu = frame->Menu(path[0].toStdString());
        for (qsizetype step = 1; menu && step < path.size(); ++step) {
            const QMenu* parent = menu;
            // When no caption matches, menu stays null, the walk stops, and the ASSERT reports the
            // name.
            menu = nullptr;
            for (const QAction* action : parent->actions())
                if (action->text() == path[step])
                    menu = action->menu();
        }
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_EQ(Shown(*menu), items) << name;
    }
}

TEST(MenuTableTest, TheHourMenuShowsTheFullHoursInTheShortTimeFormat)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    // Each of the 24 hour items shows its hour with two digits, for example "05:00".
    for (int hour = 0; hour < 24; ++hour)
        EXPECT_EQ(frame->MenuAction("mnHour", hour)->text(), QString("%1:00").arg(hour, 2, 10, QChar('0')));
    EXPECT_EQ(frame->HourSymbols()[0], frame->HourSymbols()[12]);
    EXPECT_NE(frame->HourSymbols()[1], frame->HourSymbols()[2]);
}

// Triggers a menu item as a click does.
void Click(frametest::Frame& frame, std::string_view name, int index)
{
    // Since this helper returns void, a failed ASSERT_NE leaves only the helper and the calling
    // test goes on.
    QAction* action = frame->MenuAction(name, index);
    ASSERT_NE(action, nullptr);
    action->trigger();
}

bool Ticked(frametest::Frame& frame, std::string_view name, int index)
{
    // The action is used without a null check, so callers must pass an index that exists.
    return frame->MenuAction(name, index)->isChecked();
}

TEST(MenuSettingsTest, TicksSurviveARestart)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    // Clicks spread over several menus, each changing a tick from its first-start state.
    const std::vector<std::pair<std::string_view, int>> clicks = {
        {"mnFile", 22},  {"mnRes", 7},     {"mnLine", 0},     {"mnChart", 1},   {"mnChart", 12},
        {"mnChart", 23}, {"mnChart", 27},  {"mnChart", 35},   {"mnLogger", 13}, {"mnLogger", 21},
        {"mnLogger", 31}, {"mnTimer", 13}, {"mnHour", 5},
    };
    for (const auto& [name, index] : clicks)
        Click(frame, name, index);
    std::vector<std::pair<std::string, bool>> before;
    // Records the tick of every toggle and radio item by its object name before the close writes
    // the settings.
    for (const ControlText& control : MainWindowControls())
        if (control.role == MenuRole::Toggle || control.role == MenuRole::Radio)
            before.emplace_back(ObjectName(control), Ticked(frame, control.name, control.index));
    ASSERT_TRUE(frame->close());

    frame.Restart();
    ASSERT_EQ(frame.Load(), std::nullopt);
    for (const auto& [object, ticked] : before) {
        // The automatic read-out and start are kept by the logger menu only
        // for the run; the language follows the loaded language.
        if (object == "mnLogger_11" || object == "mnLogger_12" || object.rfind("mnLang_", 0) == 0)
            continue;
        QAction* action = frame->findChild<QAction*>(QString::fromStdString(object));
        ASSERT_NE(action, nullptr) << object;
        EXPECT_EQ(action->isChecked(), ticked) << object;
    }
    EXPECT_FALSE(frame->QBshown());
    // Of the radio pair 11 and 12, the later click on 12 is what the restart keeps.
    EXPECT_TRUE(Ticked(frame, "mnChart", 12));
    EXPECT_FALSE(Ticked(frame, "mnChart", 11));
    EXPECT_TRUE(Ticked(frame, "mnHour", 5));
}

TEST(MenuChartTest, ClickingTheTickedUnitKeepsItAndStillResetsTheLimits)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    ASSERT_TRUE(frame->OpenChart("one.rez", ChartOpenPolicy::Ask));
    frame.charts.commands.clear();
    ASSERT_TRUE(Ticked(frame, "mnChart", 11));
    // Clicking the unit that is already ticked keeps the tick but still resets the limits to this
    // unit's defaults, -20 to 100.
    Click(frame, "mnChart", 11);
    EXPECT_TRUE(Ticked(frame, "mnChart", 11));
    EXPECT_FALSE(Ticked(frame, "mnChart", 12));
    EXPECT_EQ(frame->Options().PublicVar.YMin, -20);
    EXPECT_EQ(frame->Options().PublicVar.YMax, 100);
    EXPECT_TRUE(Ticked(frame, "mnuMin", 130));  // "-20"
    // The tick of each limit menu follows the reset values.
    EXPECT_TRUE(Ticked(frame, "mnuMax", 50));   // "100"

    // The other unit resets the limits to -10 to 180. The open chart gets one command per click,
    // each with its unit.
    Click(frame, "mnChart", 12);
    EXPECT_TRUE(Ticked(frame, "mnChart", 12));
    EXPECT_FALSE(Ticked(frame, "mnChart", 11));
    EXPECT_EQ(frame->Options().PublicVar.YMin, -10);
    EXPECT_EQ(frame->Options().PublicVar.YMax, 180);
    EXPECT_EQ(frame.charts.commands, (QStringList{"SetTempC 1", "SetTempF 1"}));
}

TEST(MenuChartTest, LimitsKeepARangeAndRedrawOnlyAnOpenChart)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    PublicVars& limits = frame->Options().PublicVar;

    // No chart open: the limit and its tick change, nothing is drawn.
    Click(frame, "mnuMin", 110);  // "0", while no maximum is chosen yet
    EXPECT_EQ(limits.YMin, 0);
    EXPECT_EQ(limits.YMax, 100) << "the unchosen maximum takes the unit's default";
    EXPECT_TRUE(Ticked(frame, "mnuMin", 110));

    ASSERT_TRUE(frame->OpenChart("one.rez", ChartOpenPolicy::Ask));
    frame.charts.commands.clear();
    // Before each click the limits and their ticks are reset to -20 and 100.
    frame->SetTempMnu(-20, 100);
    Click(frame, "mnuMax", 150);  // "0" is above -20
    EXPECT_EQ(limits.YMax, 0);
    EXPECT_TRUE(Ticked(frame, "mnuMax", 150));
    frame->SetTempMnu(-20, 100);
    // A minimum of 100 against a maximum of 100 would leave no range, so the minimum becomes 90
    // and the tick moves to that item.
    Click(frame, "mnuMin", 10);  // "100" with the maximum at 100
    EXPECT_EQ(limits.YMin, 90);
    EXPECT_TRUE(Ticked(frame, "mnuMin", 20));  // "90"
    // Each limit change redraws the open chart once.
    EXPECT_EQ(frame.charts.commands, (QStringList{"SetSE", "SetSE"}));
}

TEST(MenuChartTest, OptionTicksRedrawTheActiveChartOnly)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    // With no chart open, the tick turns off and no command is sent.
    Click(frame, "mnChart", 25);
    EXPECT_FALSE(Ticked(frame, "mnChart", 25));
    EXPECT_TRUE(frame.charts.commands.isEmpty());
    ASSERT_TRUE(frame->OpenChart("one.rez", ChartOpenPolicy::Ask));
    // With a chart open, the click ticks the item again and sends one SetSE.
    Click(frame, "mnChart", 25);
    // The chart windows enable these two; their handlers act on the chart.
    frame->mnChart_Click(101);
    frame->mnFile_Click(21);
    EXPECT_TRUE(Ticked(frame, "mnChart", 25));
    EXPECT_EQ(frame.charts.commands, (QStringList{"SetSE", "SetSE", "ChartPrint"}));
}

TEST(MenuLoggerTest, TheAutomaticStartIsConfirmedWhenTicked)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    // A No answer to the confirmation leaves the item unticked.
    frame.ui.AnswerMsg(platform::MsgResult::No);
    Click(frame, "mnLogger", 12);
    EXPECT_FALSE(Ticked(frame, "mnLogger", 12));
    ASSERT_EQ(frame.ui.Questions().size(), 1U);
    const auto& asked = frame.ui.Questions()[0];
    EXPECT_EQ(asked.title, QString(" ATTENTION !!!"));
    EXPECT_EQ(asked.style, 308);
    // The text is compared exactly, including the CRLF and the trailing blanks.
    EXPECT_EQ(asked.text, QString("Do you really want to start automatic recording?  \r\n"
                                  "At startup, all recorded data will be overwritten!    "));

    frame.ui.AnswerMsg(platform::MsgResult::Yes);
    Click(frame, "mnLogger", 12);
    EXPECT_TRUE(Ticked(frame, "mnLogger", 12));
    Click(frame, "mnLogger", 12);  // unticking asks nothing
    EXPECT_FALSE(Ticked(frame, "mnLogger", 12));
    // Two ticking attempts asked one question each, and the untick asked none.
    EXPECT_EQ(frame.ui.Questions().size(), 2U);
}

TEST(MenuLoggerTest, AutomaticHidingTakesTheHideItemOver)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    // Automatic hiding greys the hide item, removes its tick while the bar is shown, and hides
    // both handles.
    Click(frame, "mnLogger", 32);
    QAction* hide = frame->MenuAction("mnLogger", 31);
    EXPECT_FALSE(hide->isEnabled());
    EXPECT_FALSE(hide->isChecked());  // the bar is shown
    EXPECT_TRUE(frame->SideBar()->pQB(0)->isHidden());
    EXPECT_TRUE(frame->SideBar()->pQB(1)->isHidden());
    // With the bar hidden and automatic hiding turned off, the hide item is enabled again and
    // ticked to match the hidden bar.
    frame->SetQBshown(false);
    Click(frame, "mnLogger", 32);
    EXPECT_TRUE(hide->isEnabled());
    EXPECT_TRUE(hide->isChecked());
    // Clicking the ticked hide item shows the bar and removes the tick.
    Click(frame, "mnLogger", 31);  // shows the bar again
    EXPECT_TRUE(frame->QBshown());
    EXPECT_FALSE(hide->isChecked());
}

TEST(MenuOptionsTest, TheStyleIsStoredAtOnce)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    // Each toggle is written to the store at once and switches the application style: "0" gives
    // windows, "1" gives fusion.
    Click(frame, "mnOptions", 5);
    EXPECT_EQ(frametest::StoredText(frame.store, "WinGUIstyles"), "0");
    EXPECT_EQ(QApplication::style()->name().toLower(), QString("windows"));
    Click(frame, "mnOptions", 5);
    EXPECT_EQ(frametest::StoredText(frame.store, "WinGUIstyles"), "1");
    EXPECT_EQ(QApplication::style()->name().toLower(), QString("fusion"));
}

TEST(MenuOptionsTest, TickingTheUpdateCheckRunsItNow)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    int checks = 0;
    // The hook checks that "Update.Last" already reads "0" when the check runs.
    frame->Hooks().CheckForUpdate = [&] {
        EXPECT_EQ(frametest::StoredText(frame.store, "Update.Last"), "0");
        ++checks;
        return false;
    };
    // The item starts ticked, so the first click turns the check off and runs nothing.
    Click(frame, "mnOptions", 10);  // off: nothing more
    EXPECT_EQ(checks, 0);
    Click(frame, "mnOptions", 10);
    EXPECT_EQ(checks, 1);
}

TEST(MenuWindowTest, ListsTheOpenChartsAndArrangesThem)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    QMenu* windows = frame->Menu("mnuWindow");
    EXPECT_FALSE(windows->menuAction()->isEnabled());
    ASSERT_TRUE(frame->OpenChart("one.rez", ChartOpenPolicy::Ask));
    ASSERT_TRUE(frame->OpenChart("two.rez", ChartOpenPolicy::Ask));
    EXPECT_TRUE(windows->menuAction()->isEnabled());
    // Emitting aboutToShow makes the menu fill its list. Listed entries without an object name are
    // the open charts, numbered in opening order.
    emit windows->aboutToShow();
    QStringList listed;
    for (QAction* item : windows->actions())
        if (!item->isSeparator() && item->objectName().isEmpty())
            listed << item->text();
    EXPECT_EQ(listed, (QStringList{"&1 one.rez", "&2 two.rez"}));
    // Item 0 of the window menu arranges the charts in a cascade.
    Click(frame, "mnWin", 0);

    frame->ActiveChart()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->ChartCount(), 1);
    // With one chart left, the menu stays enabled. It is greyed only after the last chart has
    // closed.
    EXPECT_TRUE(windows->menuAction()->isEnabled());
    frame->ActiveChart()->close();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(windows->menuAction()->isEnabled());
}

TEST(MenuFileTest, ExitEndsTheProgram)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    // Item 101 is Exit. It hides the window and, like a close, stores the window's place.
    Click(frame, "mnFile", 101);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(frametest::StoredText(frame.store, "WinWidth"));
}

} // namespace
