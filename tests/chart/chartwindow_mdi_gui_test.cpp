// Chart windows in the program's own main window, as a person meets them:
// the close button and Ctrl+F4 after a redraw, a switch through the Window
// menu and a language change; a redraw at the new size after maximising and
// restoring; charts in the background taking a new language at once.

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include "chart/ChartWindowPicture.h"
#include "chart/frmPlot.h"
#include "fake_host_support.h"
#include "mainwindow/ChartArea.h"
#include "platform/SettingsStore.h"
#include "platform/qt/Ui.h"
#include "program/Program.h"
#include "shell/MainOptions.h"

namespace {

namespace menu = shell::menu;

testsupport::IsolatedUser user;

bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Lets the program's events run for a while.
void RunFor(std::chrono::milliseconds time)
{
    RunUntil([] { return false; }, time);
}

class MainWindowCharts : public ::testing::Test {
protected:
    MainWindowCharts() : store_(dir_.file("registry"))
    {
        platform::SetUi(&ui_);
        program_ = std::make_unique<program::Program>(
            program::ProgramOptions{&store_, dir_.file("instance.lock"), std::string()});
        EXPECT_EQ(program_->Start(), std::nullopt);
        Window().resize(1400, 900);
    }
    ~MainWindowCharts() override
    {
        program_.reset();
        platform::SetUi(nullptr);
    }

    shell::frmMain& Window() { return program_->Window(); }

    static chart::frmPlot* ChartOf(QMdiSubWindow* sub)
    {
        return sub ? qobject_cast<chart::frmPlot*>(sub->widget()) : nullptr;
    }

    // Opens a week of minute readings as File > Open would, until drawn.
    QMdiSubWindow* Open(const char* name)
    {
        const std::string file = charttest::WriteRezFile(dir_.file(name), vb::DateSerial(2026, 3, 2), 60, 7 * 1440);
        if (!Window().OpenChart(QString::fromStdString(file), shell::ChartOpenPolicy::Ask))
            return nullptr;
        QMdiSubWindow* sub = Window().ActiveChart();
        chart::frmPlot* chart = ChartOf(sub);
        if (!chart || !RunUntil([&] { return chart->ChartReady() && chart->Redraws() > 0; }))
            return nullptr;
        return sub;
    }

    void Trigger(std::string_view name, int index)
    {
        QAction* action = Window().MenuAction(name, index);
        ASSERT_NE(action, nullptr) << name << " " << index;
        ASSERT_TRUE(action->isEnabled()) << name << " " << index;
        action->trigger();
    }

    // The Window menu's entry of chart number (1, 2, ...), as the menu
    // shows it when opened.
    void PickInWindowMenu(int number)
    {
        QMenu* windowMenu = Window().Menu("mnuWindow");
        ASSERT_NE(windowMenu, nullptr);
        emit windowMenu->aboutToShow();
        const QString prefix = QStringLiteral("&%1 ").arg(number);
        for (QAction* action : windowMenu->actions())
            if (action->text().startsWith(prefix)) {
                action->trigger();
                return;
            }
        FAIL() << "no Window menu entry " << number;
    }

    // Switches to the built-in English (the language tables are the
    // process's, so an earlier test may have left another one) and gives
    // the index of the German item.
    int StartInEnglish()
    {
        Window().MenuAction(menu::mnLang, 0)->trigger();
        const shell::MenuModel& menus = Window().Options().menus;
        for (int index = 0; index < 10; ++index)
            if (menus.Has(menu::mnLang, index) && menus.Item(menu::mnLang, index).caption == "Deutsch")
                return index;
        return -1;
    }

    // Two charts in English, the second in front; false when they did not
    // open. german_: the German item of the language menu.
    bool OpenTwoInEnglish()
    {
        german_ = StartInEnglish();
        first_ = Open("First.rez");
        second_ = Open("Second.rez");
        return german_ >= 0 && first_ && second_ && Window().ActiveChart() == second_;
    }

    int german_ = -1;
    QMdiSubWindow* first_ = nullptr;
    QMdiSubWindow* second_ = nullptr;
    testsupport::TempDir dir_;
    platform::SettingsStore store_;
    platform::ScriptedUi ui_;
    std::unique_ptr<program::Program> program_;
};

// The title bar's close button and the enabled Close entry of the window
// menu (Ctrl+F4), each looked at as the person would use them.
::testing::AssertionResult Closable(QMdiSubWindow* sub)
{
    if (!sub)
        return ::testing::AssertionFailure() << "no chart";
    if (!sub->windowFlags().testFlag(Qt::WindowCloseButtonHint))
        return ::testing::AssertionFailure() << sub->windowTitle().toStdString() << " has no close button";
    if (!sub->windowFlags().testFlag(Qt::WindowSystemMenuHint))
        return ::testing::AssertionFailure() << sub->windowTitle().toStdString() << " has no window menu";
    for (QAction* action : sub->systemMenu()->actions())
        if (action->shortcut() == QKeySequence(QKeySequence::Close) && !action->isEnabled())
            return ::testing::AssertionFailure() << sub->windowTitle().toStdString() << ": Close is greyed";
    return ::testing::AssertionSuccess();
}

TEST_F(MainWindowCharts, TheActiveChartKeepsItsCloseButtonAndCtrlF4)
{
    ASSERT_TRUE(OpenTwoInEnglish());
    QMdiSubWindow* first = first_;
    QMdiSubWindow* second = second_;
    EXPECT_TRUE(Closable(second));

    // F5 (Redraw chart), then the countdown's time and more.
    Trigger(menu::mnChart, 101);
    RunFor(std::chrono::milliseconds(1600));
    EXPECT_TRUE(Closable(second)) << "after F5";

    // Window > 1, then Window > 2, each followed by its redraw.
    PickInWindowMenu(1);
    RunFor(std::chrono::milliseconds(1600));
    EXPECT_EQ(Window().ActiveChart(), first);
    EXPECT_TRUE(Closable(first)) << "after Window > 1";
    PickInWindowMenu(2);
    RunFor(std::chrono::milliseconds(1600));
    EXPECT_EQ(Window().ActiveChart(), second);
    EXPECT_TRUE(Closable(second)) << "after Window > 2";

    // A language change.
    Trigger(menu::mnLang, german_);
    RunFor(std::chrono::milliseconds(1600));
    EXPECT_TRUE(Closable(second)) << "after a language change";
    EXPECT_TRUE(Closable(first)) << "after a language change";

    // And Ctrl+F4 closes the active chart, wherever the focus is in it.
    QWidget* focus = QApplication::focusWidget();
    charttest::PressKey(focus ? focus : second, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(RunUntil([&] { return Window().ChartCount() == 1; })) << "Ctrl+F4 closed nothing";
}

TEST_F(MainWindowCharts, MaximisingAndRestoringRedrawAtTheNewSize)
{
    QMdiSubWindow* sub = Open("Room.rez");
    ASSERT_NE(sub, nullptr);
    chart::frmPlot* chart = ChartOf(sub);
    auto drawnAtItsSize = [&] {
        return chart->Pic()->Image().size() == chart->Pic()->size() && chart->ResizeCount() == 0;
    };
    for (const bool maximise : {true, false}) {
        const QSize before = chart->Pic()->size();
        const int drawn = chart->Redraws();
        if (maximise)
            sub->showMaximized();
        else
            sub->showNormal();
        ASSERT_TRUE(RunUntil([&] { return chart->Pic()->size() != before; })) << "the size did not change";
        EXPECT_TRUE(RunUntil([&] { return chart->Redraws() > drawn && drawnAtItsSize(); }, std::chrono::seconds(4)))
            << (maximise ? "maximised" : "restored") << ": picture " << chart->Pic()->Image().width() << " x "
            << chart->Pic()->Image().height() << ", window " << chart->Pic()->width() << " x "
            << chart->Pic()->height();
    }
}

TEST_F(MainWindowCharts, ChartsInTheBackgroundTakeANewLanguageAtOnce)
{
    ASSERT_TRUE(OpenTwoInEnglish());
    QMdiSubWindow* front = second_;
    chart::frmPlot* behind = ChartOf(first_);
    const int drawn = behind->Redraws();
    const QImage picture = behind->Pic()->Image();
    const chart::ChartTexts before = behind->Texts();
    Trigger(menu::mnLang, german_);
    EXPECT_TRUE(RunUntil([&] { return behind->Redraws() > drawn; }, std::chrono::seconds(3)))
        << "the chart behind was not drawn again";
    EXPECT_NE(behind->Texts().LblDays, before.LblDays);
    EXPECT_NE(behind->Pic()->Image(), picture) << "the chart behind still shows the old texts";
    EXPECT_EQ(Window().ActiveChart(), front) << "the front chart stays in front";
}

} // namespace
