// Chart windows in the program's own main window, as a person meets them:
// the close button and Ctrl+F4 after a redraw, a switch through the Window
// menu and a language change; a redraw at the new size after maximising and
// restoring; charts in the background taking a new language at once; a
// chart that loads: in front, closed at the first try, and nothing left
// behind when the program ends meanwhile.

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QThreadPool>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <gtest/gtest.h>
#include <thread>

#include "chart/ChartWindowPicture.h"
#include "chart/frmPlot.h"
#include "fake_host_support.h"
#include "program_charts_support.h"
#include "mainwindow/ChartArea.h"
#include "platform/ProgramPaths.h"
#include "platform/SettingsStore.h"
#include "platform/qt/Ui.h"
#include "program/Program.h"
#include "shell/MainOptions.h"

namespace {

// Before any test asks for the program's private folder.
[[maybe_unused]] const bool kImportFoldersApart = (charttest::KeepImportFoldersApart(), true);

namespace menu = shell::menu;
using charttest::ChartOf;
using charttest::RunUntil;

testsupport::IsolatedUser user;

// Lets the program's events run for a while, and those posted by now in
// any case, however late the test gets to run.
void RunFor(std::chrono::milliseconds time)
{
    QApplication::processEvents();
    RunUntil([] { return false; }, time);
}

class MainWindowCharts : public charttest::ProgramCharts {
protected:
    MainWindowCharts() { Window().resize(1400, 900); }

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

    // Lets the program's events run (at least those posted by now) until
    // the active chart has been drawn again (redraws: its count before) and
    // no chart's redraw countdown runs any more.
    bool RunUntilRedrawn(int redraws)
    {
        QApplication::processEvents();
        return RunUntil([&] {
            const chart::frmPlot* active = ChartOf(Window().ActiveChart());
            return active && active->Redraws() > redraws && ChartOf(first_)->ResizeCount() == 0 &&
                   ChartOf(second_)->ResizeCount() == 0;
        });
    }
    int ActiveRedraws() { return ChartOf(Window().ActiveChart())->Redraws(); }

    // Opens a CSV file of two days' readings and gives its window, whose
    // load has just started; a test that needs it to go on loading closes
    // the gate first, and the load then waits there until the test opens
    // it or the chart closes.
    QMdiSubWindow* StartLoading(const char* name)
    {
        const std::string csv = charttest::WriteCsvFile(dir_.file(name), vb::DateSerial(2026, 3, 2), 2 * 1440);
        if (!Window().OpenChart(QString::fromStdString(csv), shell::ChartOpenPolicy::Ask))
            return nullptr;
        QMdiSubWindow* sub = Window().ActiveChart();
        return ChartOf(sub) && ChartOf(sub)->Loading() ? sub : nullptr;
    }

    // The number of the Window menu's ticked entry (0: none).
    int TickedInWindowMenu()
    {
        QMenu* windowMenu = Window().Menu("mnuWindow");
        emit windowMenu->aboutToShow();
        for (QAction* action : windowMenu->actions())
            if (action->isChecked() && action->text().startsWith(QLatin1Char('&')))
                return action->text().mid(1, 1).toInt();
        return 0;
    }

    // The files in the test's folder and the program's private import
    // folders.
    std::set<std::string> Files() const
    {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            found.insert(entry.path().filename().string());
        for (const auto& entry : std::filesystem::directory_iterator(mSysTempDir::SysTempDir()))
            if (entry.path().filename().string().rfind("import-", 0) == 0)
                found.insert(entry.path().string());
        return found;
    }

    int german_ = -1;
    QMdiSubWindow* first_ = nullptr;
    QMdiSubWindow* second_ = nullptr;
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

    // F5 (Redraw chart), until the countdown has ended in the redraw.
    int redraws = ActiveRedraws();
    Trigger(menu::mnChart, 101);
    ASSERT_TRUE(RunUntilRedrawn(redraws)) << "F5";
    EXPECT_TRUE(Closable(second)) << "after F5";

    // Window > 1, then Window > 2, each followed by its redraw.
    redraws = ChartOf(first)->Redraws();
    PickInWindowMenu(1);
    ASSERT_EQ(Window().ActiveChart(), first);
    ASSERT_TRUE(RunUntilRedrawn(redraws)) << "Window > 1";
    EXPECT_TRUE(Closable(first)) << "after Window > 1";
    redraws = ChartOf(second)->Redraws();
    PickInWindowMenu(2);
    ASSERT_EQ(Window().ActiveChart(), second);
    ASSERT_TRUE(RunUntilRedrawn(redraws)) << "Window > 2";
    EXPECT_TRUE(Closable(second)) << "after Window > 2";

    // A language change.
    redraws = ActiveRedraws();
    Trigger(menu::mnLang, german_);
    ASSERT_TRUE(RunUntilRedrawn(redraws)) << "the language change";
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
        EXPECT_TRUE(RunUntil([&] { return chart->Redraws() > drawn && drawnAtItsSize(); }))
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
    EXPECT_TRUE(RunUntil([&] { return behind->Redraws() > drawn; }))
        << "the chart behind was not drawn again";
    EXPECT_NE(behind->Texts().LblDays, before.LblDays);
    EXPECT_NE(behind->Pic()->Image(), picture) << "the chart behind still shows the old texts";
    EXPECT_EQ(Window().ActiveChart(), front) << "the front chart stays in front";
}

// Opened while another chart has the focus, a chart is the active one in
// front with the focus (which the main window gives back after a dialog)
// and the Window menu's tick, at every stage of its load and after it.
TEST_F(MainWindowCharts, ALoadingChartIsTheActiveOneInFrontFromItsFirstFrameToItsLast)
{
    QMdiSubWindow* first = Open("First.rez");
    ASSERT_NE(first, nullptr);
    Window().activateWindow();
    ChartOf(first)->Pic()->setFocus();
    gate_->Close(chart::LoadPhase::Importing);
    QPointer<QMdiSubWindow> loading = StartLoading("Big.csv");
    ASSERT_NE(loading.data(), nullptr);
    ASSERT_NE(loading.data(), first);
    QPointer<chart::frmPlot> chart = ChartOf(loading);
    QMdiArea* area = Window().findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    auto inFront = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_NE(loading.data(), nullptr) << "the chart closed";
        QWidget* focus = Window().focusWidget();
        EXPECT_EQ(Window().ActiveChart(), loading.data());
        EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), loading.data());
        EXPECT_TRUE(focus && loading->isAncestorOf(focus));
        EXPECT_EQ(TickedInWindowMenu(), 2);
    };
    inFront("opened");
    // The load held at each of its stages in turn, and what it told the
    // window of that stage shown.
    const std::pair<chart::LoadPhase, const char*> stages[] = {{chart::LoadPhase::Importing, "importing"},
                                                               {chart::LoadPhase::Reading, "reading"},
                                                               {chart::LoadPhase::Calculating, "calculating"}};
    for (const auto& [phase, name] : stages) {
        gate_->Close(phase);
        ASSERT_TRUE(gate_->WaitUntilHeld()) << name;
        QApplication::processEvents();
        ASSERT_TRUE(chart && chart->Loading()) << name;
        inFront(name);
    }
    gate_->Open();
    while (chart && chart->Loading()) {
        inFront("going on");
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(RunUntil([&] { return !chart || (chart->ChartReady() && chart->Redraws() > 0); }));
    inFront("loaded");
}

// A chart opened while another loads is the active one in front, also
// when the load ends.
TEST_F(MainWindowCharts, TheEndOfALoadLeavesTheChartInFrontThatIsInFront)
{
    gate_->Close(chart::LoadPhase::Importing);
    QPointer<QMdiSubWindow> loading = StartLoading("Big.csv");
    ASSERT_NE(loading.data(), nullptr);
    ASSERT_TRUE(gate_->WaitUntilHeld());
    QMdiSubWindow* second = Open("Second.rez");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(loading.data(), nullptr);
    ASSERT_TRUE(ChartOf(loading)->Loading());
    gate_->Open();
    ASSERT_TRUE(RunUntil([&] { return loading && ChartOf(loading)->ChartReady(); }));
    RunFor(std::chrono::milliseconds(50));
    ASSERT_TRUE(RunUntil([&] { return loading && ChartOf(loading)->ResizeCount() == 0 && ChartOf(second)->ResizeCount() == 0; }))
        << "the redraws after the load";
    EXPECT_EQ(Window().ActiveChart(), second);
    EXPECT_EQ(Window().findChild<QMdiArea*>()->subWindowList(QMdiArea::StackingOrder).last(), second);
}

// A loading chart closes at the first try, whichever way, and the folder
// stays as it was: the import's measurement file goes with it.
TEST_F(MainWindowCharts, ALoadingChartClosesAtTheFirstTry)
{
    struct Way {
        const char* name;
        std::function<void(QMdiSubWindow&)> close;
    };
    const Way ways[] = {
        {"a click on the title bar's X",
         [](QMdiSubWindow& sub) {
             QStyleOptionTitleBar option;
             option.initFrom(&sub);
             option.rect = QRect(0, 0, sub.width(), sub.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &sub));
             option.subControls = QStyle::SC_All;
             option.titleBarFlags = sub.windowFlags();
             option.titleBarState = sub.windowState() | Qt::WindowActive;
             option.state |= QStyle::State_Active;
             const QPoint x = sub.style()
                                  ->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, &sub)
                                  .center();
             // The pointer comes over the button, presses and lets go.
             for (const QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                 QMouseEvent event(type, x, sub.mapToGlobal(x), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                                   type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                 QApplication::sendEvent(&sub, &event);
             }
         }},
        {"Ctrl+F4 where the main window has its focus",
         [this](QMdiSubWindow&) {
             QWidget* focus = Window().focusWidget();
             charttest::PressKey(focus ? focus : &Window(), Qt::Key_F4, Qt::ControlModifier);
         }},
        {"File > Close", [this](QMdiSubWindow&) { Trigger(menu::mnFile, 1); }},
    };
    // Held while it reads the measurement file its import wrote: closing
    // must take that file away again.
    gate_->Close(chart::LoadPhase::Reading);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        std::set<std::string> before = Files();
        before.erase("Big.csv");
        QMdiSubWindow* loading = StartLoading("Big.csv");
        ASSERT_NE(loading, nullptr);
        ASSERT_TRUE(gate_->WaitUntilHeld());
        QApplication::processEvents();
        ASSERT_TRUE(ChartOf(loading)->Loading());
        way.close(*loading);
        EXPECT_TRUE(RunUntil([&] { return Window().ChartCount() == 0; }))
            << "the first try closed nothing";
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000)) << "the load ends with its chart";
        RunFor(std::chrono::milliseconds(50));
        std::set<std::string> after = Files();
        after.erase("Big.csv");
        EXPECT_EQ(after, before) << "the folder as it was";
    }
}

// The program ends when two imports have written their measurement files,
// one into the private folder (a file of the import's name lies beside the
// source), one beside its source, but before the window took them: no file
// of either stays.
TEST_F(MainWindowCharts, EndingTheProgramDuringAnImportLeavesNoFileOfIt)
{
    charttest::WriteRezFile(dir_.file("Hall.rez"), vb::DateSerial(2026, 3, 2), 60, 50);
    const std::set<std::string> before = Files();
    QMdiSubWindow* intoPrivate = StartLoading("Hall.csv");
    QMdiSubWindow* beside = StartLoading("Room.csv");
    ASSERT_NE(intoPrivate, nullptr);
    ASSERT_NE(beside, nullptr);
    QThreadPool::globalInstance()->waitForDone(20000);  // the window thread runs nothing meanwhile
    program_.reset();
    QThreadPool::globalInstance()->waitForDone(10000);
    std::set<std::string> after = Files();
    after.erase("Hall.csv");
    after.erase("Room.csv");
    EXPECT_EQ(after, before);
}

// A loading chart takes the focus itself whenever it shows, so that its
// keys reach it: put elsewhere meanwhile (the data folder field) while the
// chart lay minimised, the focus comes back to the chart when it is
// restored, and Ctrl+F4 there closes it.
TEST_F(MainWindowCharts, ALoadingChartTakesTheFocusBackWhenItShowsAgain)
{
    Window().activateWindow();
    ASSERT_TRUE(RunUntil([&] { return QApplication::activeWindow() == &Window(); }));
    gate_->Close();
    QPointer<QMdiSubWindow> loading = StartLoading("Big.csv");
    ASSERT_NE(loading.data(), nullptr);
    QWidget* elsewhere = Window().findChild<QWidget*>(QStringLiteral("tDir"));
    ASSERT_NE(elsewhere, nullptr);
    loading->showMinimized();
    elsewhere->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), elsewhere);
    loading->showNormal();
    QApplication::processEvents();
    ASSERT_NE(loading.data(), nullptr);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && ChartOf(loading)->isAncestorOf(focus))
        << "the focus is on " << (focus ? focus->metaObject()->className() : "nothing");
    charttest::PressKey(focus, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(RunUntil([&] { return Window().ChartCount() == 0; }));
}

} // namespace
