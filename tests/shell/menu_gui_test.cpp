// The main window's menus: built from the one table of its controls, ticked
// from the options model, kept between runs, and what their items do.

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

const frametest::IsolatedUser kUser;

QString Utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

TEST(MenuTableTest, EveryItemHasItsIndexCaptionKeyTickAndState)
{
    frametest::Frame frame;  // as designed: no settings loaded yet
    for (const ControlText& control : MainWindowControls()) {
        if (control.kind != ControlKind::Menu)
            continue;
        const QString name = QString::fromStdString(ObjectName(control));
        SCOPED_TRACE(name.toStdString());
        QAction* action = frame->MenuAction(control.name, control.index);
        ASSERT_NE(action, nullptr);
        if (control.role == MenuRole::Bar || control.role == MenuRole::Submenu) {
            QMenu* menu = frame->Menu(name.toStdString());
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->title(), Utf8(control.caption));
            EXPECT_EQ(action, menu->menuAction());
        } else {
            EXPECT_EQ(action->objectName(), name);
            EXPECT_EQ(action->isSeparator(), control.role == MenuRole::Separator);
            if (control.role != MenuRole::Separator) {
                EXPECT_EQ(action->text(), Utf8(control.caption));
            }
            EXPECT_EQ(action->shortcut(), QKeySequence(Utf8(control.shortcut), QKeySequence::PortableText));
            EXPECT_EQ(action->isCheckable(), control.role == MenuRole::Toggle || control.role == MenuRole::Radio);
            EXPECT_EQ(action->isChecked(), control.checked);
        }
        EXPECT_EQ(action->isVisible(), control.visible);
        if (control.visible) {  // a hidden action reads as disabled
            EXPECT_EQ(action->isEnabled(), control.enabled);
        }
        if (!control.parent.empty()) {
            QMenu* parent = frame->Menu(control.parent);
            ASSERT_NE(parent, nullptr);
            EXPECT_TRUE(parent->actions().contains(action));
        }
    }

    // The menus, then the clock (by name: its text is the time).
    QStringList bar;
    for (QAction* top : frame->menuBar()->actions())
        bar << (top->menu() ? top->text() : top->objectName());
    EXPECT_EQ(bar, (QStringList{"&File", "&Chart", "&Logger", "T&imer", "&Options", "&Window", "&Help", "mnuDateTime"}));
    EXPECT_EQ(frame->MenuAction("mnLogger", 41)->objectName(), QString("mnLogger_41"));
}

TEST(MenuTableTest, TheHourMenuShowsTheFullHoursInTheShortTimeFormat)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    for (int hour = 0; hour < 24; ++hour)
        EXPECT_EQ(frame->MenuAction("mnHour", hour)->text(), QString("%1:00").arg(hour, 2, 10, QChar('0')));
    EXPECT_EQ(frame->HourSymbols()[0], frame->HourSymbols()[12]);
    EXPECT_NE(frame->HourSymbols()[1], frame->HourSymbols()[2]);
}

// Triggers a menu item as a click does.
void Click(frametest::Frame& frame, std::string_view name, int index)
{
    QAction* action = frame->MenuAction(name, index);
    ASSERT_NE(action, nullptr);
    action->trigger();
}

bool Ticked(frametest::Frame& frame, std::string_view name, int index)
{
    return frame->MenuAction(name, index)->isChecked();
}

TEST(MenuSettingsTest, TicksSurviveARestart)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    const std::vector<std::pair<std::string_view, int>> clicks = {
        {"mnFile", 22},  {"mnRes", 7},     {"mnLine", 0},     {"mnChart", 1},   {"mnChart", 12},
        {"mnChart", 23}, {"mnChart", 27},  {"mnChart", 35},   {"mnLogger", 13}, {"mnLogger", 21},
        {"mnLogger", 31}, {"mnTimer", 13}, {"mnHour", 5},
    };
    for (const auto& [name, index] : clicks)
        Click(frame, name, index);
    std::vector<std::pair<std::string, bool>> before;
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
    Click(frame, "mnChart", 11);
    EXPECT_TRUE(Ticked(frame, "mnChart", 11));
    EXPECT_FALSE(Ticked(frame, "mnChart", 12));
    EXPECT_EQ(frame->Options().PublicVar.YMin, -20);
    EXPECT_EQ(frame->Options().PublicVar.YMax, 100);
    EXPECT_TRUE(Ticked(frame, "mnuMin", 130));  // "-20"
    EXPECT_TRUE(Ticked(frame, "mnuMax", 50));   // "100"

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
    frame->SetTempMnu(-20, 100);
    Click(frame, "mnuMax", 150);  // "0" is above -20
    EXPECT_EQ(limits.YMax, 0);
    EXPECT_TRUE(Ticked(frame, "mnuMax", 150));
    frame->SetTempMnu(-20, 100);
    Click(frame, "mnuMin", 10);  // "100" with the maximum at 100
    EXPECT_EQ(limits.YMin, 90);
    EXPECT_TRUE(Ticked(frame, "mnuMin", 20));  // "90"
    EXPECT_EQ(frame.charts.commands, (QStringList{"SetSE", "SetSE"}));
}

TEST(MenuChartTest, OptionTicksRedrawTheActiveChartOnly)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    Click(frame, "mnChart", 25);
    EXPECT_FALSE(Ticked(frame, "mnChart", 25));
    EXPECT_TRUE(frame.charts.commands.isEmpty());
    ASSERT_TRUE(frame->OpenChart("one.rez", ChartOpenPolicy::Ask));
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
    frame.ui.AnswerMsg(platform::MsgResult::No);
    Click(frame, "mnLogger", 12);
    EXPECT_FALSE(Ticked(frame, "mnLogger", 12));
    ASSERT_EQ(frame.ui.Questions().size(), 1U);
    const auto& asked = frame.ui.Questions()[0];
    EXPECT_EQ(asked.title, QString(" ATTENTION !!!"));
    EXPECT_EQ(asked.style, 308);
    EXPECT_EQ(asked.text, QString("Do you really want to start automatic recording?  \r\n"
                                  "At startup, all recorded data will be overwritten!    "));

    frame.ui.AnswerMsg(platform::MsgResult::Yes);
    Click(frame, "mnLogger", 12);
    EXPECT_TRUE(Ticked(frame, "mnLogger", 12));
    Click(frame, "mnLogger", 12);  // unticking asks nothing
    EXPECT_FALSE(Ticked(frame, "mnLogger", 12));
    EXPECT_EQ(frame.ui.Questions().size(), 2U);
}

TEST(MenuLoggerTest, AutomaticHidingTakesTheHideItemOver)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    Click(frame, "mnLogger", 32);
    QAction* hide = frame->MenuAction("mnLogger", 31);
    EXPECT_FALSE(hide->isEnabled());
    EXPECT_FALSE(hide->isChecked());  // the bar is shown
    EXPECT_TRUE(frame->SideBar()->pQB(0)->isHidden());
    EXPECT_TRUE(frame->SideBar()->pQB(1)->isHidden());
    frame->SetQBshown(false);
    Click(frame, "mnLogger", 32);
    EXPECT_TRUE(hide->isEnabled());
    EXPECT_TRUE(hide->isChecked());
    Click(frame, "mnLogger", 31);  // shows the bar again
    EXPECT_TRUE(frame->QBshown());
    EXPECT_FALSE(hide->isChecked());
}

TEST(MenuOptionsTest, TheStyleIsStoredAtOnce)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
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
    frame->Hooks().CheckForUpdate = [&] {
        EXPECT_EQ(frametest::StoredText(frame.store, "Update.Last"), "0");
        ++checks;
        return false;
    };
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
    emit windows->aboutToShow();
    QStringList listed;
    for (QAction* item : windows->actions())
        if (!item->isSeparator() && item->objectName().isEmpty())
            listed << item->text();
    EXPECT_EQ(listed, (QStringList{"&1 one.rez", "&2 two.rez"}));
    Click(frame, "mnWin", 0);

    frame->ActiveChart()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->ChartCount(), 1);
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
    Click(frame, "mnFile", 101);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(frametest::StoredText(frame.store, "WinWidth"));
}

} // namespace
