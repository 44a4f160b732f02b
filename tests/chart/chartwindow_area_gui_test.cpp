// Chart windows in the program's own main window on a screen of 1280 x 1024,
// with keys sent as the window system sends them: a chart stays inside the
// chart area when the area shrinks again (the main window restored from
// maximised, the side bar shown again), folding the side bar keeps the
// chart in front and its own picture on the screen, the offsets are set
// from the keyboard, Ctrl+F4 closes the active chart after a menu was
// opened and dismissed, and a chart that closes or is refused hands the
// front back to the chart used before it.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "chart/ChartWindowPicture.h"
#include "chart/frmPlot.h"
#include "fake_host_support.h"
#include "program_charts_support.h"
#include "mainwindow/ChartArea.h"
#include "mainwindow/ModalDialog.h"
#include "platform/SettingsStore.h"
#include "platform/qt/Ui.h"
#include "program/Program.h"
#include "shell/MainOptions.h"
#include "shell/ShellSettings.h"

namespace {

// Before any test asks for the program's private folder.
[[maybe_unused]] const bool kImportFoldersApart = (charttest::KeepImportFoldersApart(), true);

// A screen as large as a small desktop's, so that the main window can be
// maximised beyond its start size (before the application is made).
const testsupport::TempDir screenFolder;
[[maybe_unused]] const bool kDesktopScreen = [] {
    const std::string config = screenFolder.file("screen.json");
    testsupport::WriteFileBytes(config, R"({"screens": [{"name": "desk", "x": 0, "y": 0,
        "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    return true;
}();

namespace menu = shell::menu;
using charttest::ChartOf;
using charttest::RunUntil;

testsupport::IsolatedUser user;

// Everything that is pending now, and the deferred deletions it leaves.
void Settle()
{
    for (int round = 0; round < 3; ++round) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class ChartsInTheMainWindow : public charttest::ProgramCharts {
protected:
    ChartsInTheMainWindow()
    {
        Window().activateWindow();
        EXPECT_TRUE(RunUntil([this] { return QApplication::activeWindow() == &Window(); }));
    }

    shell::ChartArea& Area() { return *Window().Charts(); }

    // Three charts, the middle one made the active one through the Window
    // menu; false when they did not open.
    bool OpenThreeAndUseTheSecond()
    {
        for (const char* name : {"A.rez", "B.rez", "C.rez"})
            charts_.push_back(Open(name));
        if (charts_[0] == nullptr || charts_[1] == nullptr || charts_[2] == nullptr)
            return false;
        QMenu* windowMenu = Window().Menu("mnuWindow");
        emit windowMenu->aboutToShow();
        for (QAction* action : windowMenu->actions())
            if (action->text().startsWith(QStringLiteral("&2 ")))
                action->trigger();
        Settle();
        return Window().ActiveChart() == charts_[1];
    }

    // The chart that lies on top of the others.
    QMdiSubWindow* InFront()
    {
        const QList<QMdiSubWindow*> stack = Area().subWindowList(QMdiArea::StackingOrder);
        return stack.isEmpty() ? nullptr : stack.last();
    }

    // A key as the window system delivers it to the window with the focus.
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWindow* focused = QGuiApplication::focusWindow();
        ASSERT_NE(focused, nullptr) << "no window has the focus";
        QTest::keyClick(focused, key, modifiers);
    }

    // Opens a CSV file whose load the test holds at the gate (closed
    // before) and gives its window, still loading.
    QMdiSubWindow* StartHeldLoad(const char* name)
    {
        const std::string csv = charttest::WriteCsvFile(dir_.file(name), vb::DateSerial(2026, 3, 2), 1440);
        if (!Window().OpenChart(QString::fromStdString(csv), shell::ChartOpenPolicy::Ask) || !gate_->WaitUntilHeld())
            return nullptr;
        QMdiSubWindow* sub = Window().ActiveChart();
        return ChartOf(sub) && ChartOf(sub)->Loading() ? sub : nullptr;
    }

    // Picks the language of the language menu named name.
    void ChooseLanguage(const QString& name)
    {
        const shell::MenuModel& menus = Window().Options().menus;
        for (int index = 0; index < 17; ++index)
            if (menus.Has(menu::mnLang, index) &&
                QString::fromStdString(menus.Item(menu::mnLang, index).caption).remove(QLatin1Char('&')) == name) {
                Window().MenuAction(menu::mnLang, index)->trigger();
                return;
            }
        FAIL() << "no language " << name.toStdString();
    }

    // A measurement file of nothing but noise.
    std::string NoiseFile(const char* name)
    {
        std::string noise(5000, '\0');
        for (std::size_t i = 0; i < noise.size(); ++i)
            noise[i] = static_cast<char>((i * 7919 + 13) % 251);
        testsupport::WriteFileBytes(dir_.file(name), noise);
        return dir_.file(name);
    }

    std::vector<QMdiSubWindow*> charts_;
};

// ------------------------------------------------ inside the chart area

// Where the chart lies, seen in the area's viewport, and whether the area
// shows a scroll bar.
struct Placement {
    QRect chart;
    QSize area;
    bool scrollBars = false;
};

std::ostream& operator<<(std::ostream& out, const Placement& p)
{
    return out << p.chart.x() << "," << p.chart.y() << " " << p.chart.width() << " x " << p.chart.height()
               << " in " << p.area.width() << " x " << p.area.height() << (p.scrollBars ? " with scroll bars" : "");
}

TEST_F(ChartsInTheMainWindow, AChartThatFitsLooksTheSameAfterTheAreaGrewAndShrankAgain)
{
    struct Way {
        const char* name;
        std::function<void(shell::frmMain&)> grow, shrink;
    };
    const auto sideBar = [](shell::frmMain& window) { window.MenuAction(menu::mnLogger, 31)->trigger(); };
    const QSize start = Window().size();
    const Way ways[] = {
        {"the main window maximised and restored", [](shell::frmMain& w) { w.showMaximized(); },
         [](shell::frmMain& w) { w.showNormal(); }},
        {"the side bar hidden and shown (Ctrl+L twice)", sideBar, sideBar},
        {"the main window made larger and smaller", [](shell::frmMain& w) { w.resize(1200, 900); },
         [start](shell::frmMain& w) { w.resize(start); }},
    };
    QMdiSubWindow* sub = Open("Room.rez");
    ASSERT_NE(sub, nullptr);
    const auto placement = [&] {
        return Placement{sub->geometry(), Area().viewport()->size(),
                         Area().horizontalScrollBar()->isVisible() || Area().verticalScrollBar()->isVisible()};
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_FALSE(Window().isMaximized());
        const Placement before = placement();
        ASSERT_TRUE(QRect(QPoint(0, 0), before.area).contains(before.chart)) << before;
        ASSERT_LT(before.chart.width(), 720) << "a chart cut to the area at the main window's start size";

        way.grow(Window());
        ASSERT_TRUE(RunUntil([&] { return Area().viewport()->width() > before.area.width() + 50; }))
            << "the area did not grow: " << placement();
        Settle();
        const Placement grown = placement();
        EXPECT_TRUE(QRect(QPoint(0, 0), grown.area).contains(grown.chart)) << grown;

        way.shrink(Window());
        ASSERT_TRUE(RunUntil([&] { return Area().viewport()->width() <= before.area.width(); }))
            << "the area did not shrink again: " << placement();
        Settle();
        const Placement after = placement();
        EXPECT_EQ(after.chart, before.chart) << "before " << before << ", after " << after;
        EXPECT_FALSE(after.scrollBars) << after;
    }
}

TEST_F(ChartsInTheMainWindow, AChartShrinksWithTheAreaButNeverBelowItsSmallestAndAChartMadeSmallerStaysSo)
{
    Window().resize(1280, 980);
    QMdiSubWindow* sub = Open("Room.rez");
    ASSERT_NE(sub, nullptr);
    Settle();
    const QSize large = sub->size();
    ASSERT_GT(large.width(), 720);

    // The area shrinks to the main window's start size: the chart follows.
    Window().resize(Window().DesignWidth(), Window().DesignHeight());
    Settle();
    const QRect area(QPoint(0, 0), Area().viewport()->size());
    EXPECT_TRUE(area.contains(sub->geometry())) << sub->width() << " x " << sub->height();
    EXPECT_EQ(sub->minimumSize(), chart::SmallestChartIn(area.size()));

    // The person makes it smaller than the area; a larger area leaves it so.
    const QSize own = sub->minimumSize() + QSize(10, 10);
    sub->resize(own);
    Window().resize(1280, 980);
    Settle();
    EXPECT_EQ(sub->size(), QSize(720, 480).expandedTo(own)) << "only as large as the smallest chart of the area";
    Window().resize(Window().DesignWidth(), Window().DesignHeight());
    Settle();
    EXPECT_EQ(sub->size(), own);
}

// ------------------------------------------------------------ the side bar

// What the screen shows where a chart's picture is.
QImage OnScreen(const chart::ChartWindowPicture& picture)
{
    const QPoint at = picture.mapTo(picture.window(), QPoint(0, 0));
    return picture.screen()
        ->grabWindow(picture.window()->winId(), at.x(), at.y(), picture.width(), picture.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The screen shows the chart's own picture, none of the other's.
void ExpectItsOwnPicture(QMdiSubWindow* chart, QMdiSubWindow* other)
{
    const chart::ChartWindowPicture& picture = *ChartOf(chart)->Pic();
    const QImage shown = OnScreen(picture);
    const QImage own = ChartOf(chart)->Pic()->Image().copy(picture.rect()).convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(shown == own) << "the screen does not show the chart's picture";
    const QImage others = ChartOf(other)->Pic()->Image().copy(picture.rect()).convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(shown == others) << "the screen shows the other chart's picture";
}

// The side bar folded and unfolded while one of its controls has the focus
// (after a download the focus stays on Start): the chart in front stays in
// front, also when the active chart is minimised, and the screen shows its
// picture, also after it drew again at its new size. With no chart the
// focus goes to the chart area: keys typed then reach no hidden control,
// and the data folder the program stores at its end is the one it had.
TEST_F(ChartsInTheMainWindow, FoldingTheSideBarKeepsTheFrontChartAndItsOwnPicture)
{
    struct Way {
        const char* name;
        std::function<void(shell::frmMain&)> fold;
    };
    const Way ways[] = {
        {"Ctrl+L", [](shell::frmMain&) { Key(Qt::Key_L, Qt::ControlModifier); }},
        {"the handle",
         [](shell::frmMain& w) { QTest::mouseClick(w.findChild<QWidget*>(QStringLiteral("pQB_0")), Qt::LeftButton); }},
    };
    // Each scene adds to the charts of the one before.
    struct Scene {
        const char* name;
        std::function<void()> open;
    };
    QMdiSubWindow* oldest = nullptr;
    QMdiSubWindow* front = nullptr;
    const Scene scenes[] = {
        {"no chart", [] {}},
        {"two charts",
         [&] {
             oldest = Open("Attic.rez", vb::DateSerial(2025, 11, 3), "Attic");
             front = Open("Cellar.rez");
         }},
        {"three charts, the active one minimised",
         [&] {
             QMdiSubWindow* newest = Open("Loft.rez");
             ASSERT_NE(newest, nullptr);
             newest->showMinimized();
             Settle();
         }},
    };
    const std::string storedFolder = Window().Options().tDir;
    for (const Scene& scene : scenes) {
        scene.open();
        ASSERT_FALSE(HasFatalFailure());
        QMdiSubWindow* const active = Window().ActiveChart();
        const QList<QMdiSubWindow*> stack = Area().subWindowList(QMdiArea::StackingOrder);
        ASSERT_EQ(active != nullptr, Window().ChartCount() > 0) << scene.name;
        const bool pictureShown = active && !active->isMinimized();
        const auto redrawn = [&](int before) {
            return RunUntil([&] { return ChartOf(front)->Redraws() > before; });
        };
        for (const Way& way : ways)
            for (const char* name : {"cbStart", "cbDownload", "tDir"}) {
                SCOPED_TRACE(testing::Message() << scene.name << ", " << way.name << " with the focus on " << name);
                auto* holder = Window().findChild<QWidget*>(QLatin1String(name));
                ASSERT_NE(holder, nullptr);
                // Enabled as with a logger attached; the session's detection
                // passes still show that none is, which may disable it again
                // (a late first pass on a busy machine), so until it holds.
                ASSERT_TRUE(RunUntil([&] {
                    if (QApplication::focusWidget() != holder) {
                        holder->setEnabled(true);
                        holder->setFocus(Qt::TabFocusReason);
                        Settle();
                    }
                    return QApplication::focusWidget() == holder;
                })) << "the control did not take the focus";

                const int redraws = pictureShown ? ChartOf(front)->Redraws() : 0;
                way.fold(Window());
                Settle();
                ASSERT_FALSE(holder->isVisible()) << "the side bar did not fold";
                EXPECT_EQ(Window().ActiveChart(), active);
                EXPECT_EQ(Area().subWindowList(QMdiArea::StackingOrder), stack) << "the charts changed places";
                QWidget* focus = QApplication::focusWidget();
                if (active) {
                    EXPECT_TRUE(focus == active || active->isAncestorOf(focus)) << "the focus is not with the active chart";
                } else {
                    EXPECT_EQ(focus, &Area()) << "the focus is not with the chart area";
                    const std::size_t asked = ui_.Questions().size();
                    for (const Qt::Key key : {Qt::Key_Z, Qt::Key_Z, Qt::Key_Space, Qt::Key_Return})
                        Key(key);
                    Settle();
                    EXPECT_EQ(ui_.Questions().size(), asked) << "a hidden control asked something";
                    EXPECT_EQ(Window().Options().tDir, storedFolder) << "the keys went into the data folder";
                }
                if (pictureShown) {
                    ExpectItsOwnPicture(front, oldest);
                    ASSERT_TRUE(redrawn(redraws)) << "the chart did not draw again at its new size";
                    Settle();
                    EXPECT_EQ(InFront(), front);
                    ExpectItsOwnPicture(front, oldest);
                }

                const int folded = pictureShown ? ChartOf(front)->Redraws() : 0;
                way.fold(Window());
                if (pictureShown) {
                    ASSERT_TRUE(redrawn(folded)) << "the chart did not draw again when the side bar unfolded";
                }
                Settle();
                ASSERT_TRUE(holder->isVisible()) << "the side bar did not unfold";
                EXPECT_EQ(Window().ActiveChart(), active);
                EXPECT_EQ(Area().subWindowList(QMdiArea::StackingOrder), stack) << "the charts changed places";
                if (pictureShown)
                    ExpectItsOwnPicture(front, oldest);
            }
    }
    // The program ends (as on Alt+F4) and keeps the data folder it had.
    ASSERT_TRUE(Window().close());
    EXPECT_EQ(shell::ShellSettings(store_).Find("DataPath"), storedFolder);
}

// ------------------------------------------------------------ the offsets

// F11 on a chart, then only keys: Tab reaches both sliders (the first one
// has the focus when the dialog opens), the arrow keys move them a tenth
// the way they point, Page Up and Down a whole unit up and down, and Enter
// writes them into the chart's file.
TEST_F(ChartsInTheMainWindow, TheOffsetSlidersAreSetWithTabAndTheArrowKeys)
{
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        std::int16_t temp, humi;  // from where the case before left them
    } cases[] = {
        {"arrows and pages on each slider",
         {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_Tab, Qt::Key_Left, Qt::Key_Left,
          Qt::Key_PageDown, Qt::Key_Return},
         13, -12},
        {"once round the dialog: the sliders, Reset, Ok, Abort",
         {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Left, Qt::Key_Return}, 12, -12},
        {"back from the buttons to the second slider",
         {Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Right, Qt::Key_Return}, 12,
         -11},
    };
    QMdiSubWindow* behind = Open("Attic.rez");
    QMdiSubWindow* sub = Open("Cellar.rez");
    ASSERT_NE(behind, nullptr);
    ASSERT_NE(sub, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int shown = 0;
        shell::SetModalRunner([&](QDialog& dialog) {
            ++shown;
            dialog.show();
            dialog.activateWindow();
            if (!RunUntil([&] { return QGuiApplication::focusWindow() == dialog.windowHandle(); }))
                return static_cast<int>(QDialog::Rejected);
            auto* temp = dialog.findChild<QScrollBar*>(QStringLiteral("hsTemp"));
            auto* humi = dialog.findChild<QScrollBar*>(QStringLiteral("hsHumi"));
            EXPECT_EQ(QApplication::focusWidget(), temp);
            EXPECT_EQ(temp->mapTo(&dialog, QPoint(0, 0)).x(), humi->mapTo(&dialog, QPoint(0, 0)).x());
            EXPECT_EQ(temp->width(), humi->width());
            for (const Qt::Key key : c.keys)
                QTest::keyClick(QGuiApplication::focusWindow(), key);
            return dialog.result();
        });
        // The offscreen platform gives the focus back to no window when a
        // dialog closes.
        Window().activateWindow();
        ASSERT_TRUE(RunUntil([&] { return QGuiApplication::focusWindow() == Window().windowHandle(); }));
        ChartOf(sub)->Pic()->setFocus();
        Key(Qt::Key_F11);
        shell::SetModalRunner({});
        Settle();
        ASSERT_EQ(shown, 1) << "F11 did not open the dialog";
        ASSERT_TRUE(ChartOf(sub)->FileOffsets());
        EXPECT_EQ(ChartOf(sub)->FileOffsets()->tempOffset, c.temp);
        EXPECT_EQ(ChartOf(sub)->FileOffsets()->humiOffset, c.humi);
    }
}

// ------------------------------------------------------------ Ctrl+F4

TEST_F(ChartsInTheMainWindow, CtrlF4ClosesTheActiveChartAfterAMenuWasOpenedAndDismissed)
{
    struct Way {
        const char* name;
        std::function<void(shell::frmMain&)> open, dismiss;
    };
    const auto clickFile = [](shell::frmMain& w) {
        QMenuBar* bar = w.menuBar();
        const QRect file = bar->actionGeometry(w.Menu("mnuFile")->menuAction());
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, file.center());
    };
    const Way ways[] = {
        {"Alt+F, then Esc", [](shell::frmMain&) { Key(Qt::Key_F, Qt::AltModifier); },
         [](shell::frmMain&) { Key(Qt::Key_Escape); }},
        {"a click on File, then a second click", clickFile, clickFile},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_NE(Open("Room.rez"), nullptr);
        QMenu* file = Window().Menu("mnuFile");
        way.open(Window());
        ASSERT_TRUE(RunUntil([&] { return QApplication::activePopupWidget() == file; })) << "the menu did not open";
        way.dismiss(Window());
        ASSERT_TRUE(RunUntil([&] { return QApplication::activePopupWidget() == nullptr; })) << "the menu stayed open";
        Settle();
        // A desktop's window system gives the focus back to the main window
        // when the menu closes; the offscreen platform leaves it with the
        // menu's hidden window or nowhere.
        if (QGuiApplication::focusWindow() != Window().windowHandle())
            Window().activateWindow();
        ASSERT_TRUE(RunUntil([&] { return QGuiApplication::focusWindow() == Window().windowHandle(); }));
        Key(Qt::Key_F4, Qt::ControlModifier);
        Settle();
        EXPECT_EQ(Window().ChartCount(), 0) << "Ctrl+F4 closed nothing";
    }
}

// A maximised chart brings its window buttons into the main window's menu
// bar; Ctrl+F4 from the side bar still closes it, once.
TEST_F(ChartsInTheMainWindow, CtrlF4FromTheSideBarClosesAMaximisedChart)
{
    QMdiSubWindow* behind = Open("Behind.rez");
    QMdiSubWindow* sub = Open("Room.rez");
    ASSERT_NE(behind, nullptr);
    ASSERT_NE(sub, nullptr);
    sub->showMaximized();
    Settle();
    QWidget* dataFolder = Window().findChild<QWidget*>(QStringLiteral("tDir"));
    ASSERT_NE(dataFolder, nullptr);
    dataFolder->setFocus();
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), dataFolder);
    Key(Qt::Key_F4, Qt::ControlModifier);
    Settle();
    ASSERT_EQ(Window().ChartCount(), 1) << "Ctrl+F4 closed nothing";
    EXPECT_EQ(Area().subWindowList().value(0), behind);
}

// The chart's own Ctrl+F4 and the main window's are one key: a chart with
// the focus on its picture closes, and only it.
TEST_F(ChartsInTheMainWindow, CtrlF4WithTheFocusInAChartClosesOnlyThatChart)
{
    QMdiSubWindow* first = Open("First.rez");
    QMdiSubWindow* second = Open("Second.rez");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ChartOf(second)->Pic()->setFocus();
    Key(Qt::Key_F4, Qt::ControlModifier);
    Settle();
    ASSERT_EQ(Window().ChartCount(), 1);
    EXPECT_EQ(Area().subWindowList().value(0), first);
}

// ------------------------------------------ the chart used before in front

TEST_F(ChartsInTheMainWindow, AChartClosedWhileItLoadsHandsTheFrontBackToTheChartUsedBefore)
{
    struct Way {
        const char* name;
        std::function<void(shell::frmMain&)> close;
    };
    const Way ways[] = {
        {"File > Close", [](shell::frmMain& w) { w.MenuAction(menu::mnFile, 1)->trigger(); }},
        {"Ctrl+F4", [](shell::frmMain&) { Key(Qt::Key_F4, Qt::ControlModifier); }},
    };
    ASSERT_TRUE(OpenThreeAndUseTheSecond());
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        gate_->Close();
        const QPointer<QMdiSubWindow> loading = StartHeldLoad("Big.csv");
        ASSERT_FALSE(loading.isNull());
        ASSERT_EQ(InFront(), loading.data());
        way.close(Window());
        Settle();
        ASSERT_EQ(Window().ChartCount(), 3) << "the loading chart did not close";
        EXPECT_EQ(Window().ActiveChart(), charts_[1]);
        EXPECT_EQ(InFront(), charts_[1]);
        gate_->Open();
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
        Settle();
    }
}

// Ctrl+F4 at the end of a load: while its outcome is on its way to the
// window, and just after the window took it.
TEST_F(ChartsInTheMainWindow, CtrlF4AtTheLastInstantOfALoadClosesTheChart)
{
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "the outcome taken" : "the outcome on its way");
        gate_->Close(chart::LoadPhase::Calculating);
        const QPointer<QMdiSubWindow> loading = StartHeldLoad("Hall.csv");
        ASSERT_FALSE(loading.isNull());
        gate_->Open();
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
        if (taken) {
            ASSERT_TRUE(RunUntil([&] { return loading && !ChartOf(loading)->Loading(); }));
        }
        Key(Qt::Key_F4, Qt::ControlModifier);
        Settle();
        EXPECT_EQ(Window().ChartCount(), 0) << "Ctrl+F4 was lost";
    }
}

TEST_F(ChartsInTheMainWindow, ARefusedFileHandsTheFrontBackToTheChartUsedBefore)
{
    ASSERT_TRUE(OpenThreeAndUseTheSecond());
    const std::string random = NoiseFile("Random.rez");
    ASSERT_TRUE(Window().OpenChart(QString::fromStdString(random), shell::ChartOpenPolicy::Ask));
    ASSERT_TRUE(RunUntil([&] { return Window().ChartCount() == 3; })) << "the file was not refused";
    Settle();
    EXPECT_EQ(Window().ActiveChart(), charts_[1]);
    EXPECT_EQ(InFront(), charts_[1]);
}

// ------------------------------------------------------ the loading picture

bool AllWhite(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

// While the load tells nothing (held at its gate, as a workbook's library
// holds it while it opens a large file), a strip moves under the bar of the
// stage it is in; the load's next news and its end take the strip away.
TEST_F(ChartsInTheMainWindow, AStripMovesUnderTheBarWhileTheLoadTellsNothing)
{
    gate_->Close(chart::LoadPhase::Reading);
    const QPointer<QMdiSubWindow> loading = StartHeldLoad("Hall.csv");
    ASSERT_FALSE(loading.isNull());
    const QPointer<chart::ChartWindowPicture> picture = ChartOf(loading)->Pic();
    const QPointer<const QProgressBar> strip = picture->LoadBusy();
    Settle();  // the news of the steps before the gate
    ASSERT_TRUE(RunUntil([&] { return strip && strip->isVisible(); })) << "nothing moves while the load tells nothing";
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(strip->minimum(), strip->maximum()) << "a bar without a measure moves to and fro";
    EXPECT_TRUE(picture->rect().contains(strip->geometry()));
    EXPECT_GT(strip->width(), picture->width() / 2);
    EXPECT_GT(strip->y(), 80) << "under the second stage's bar";
    gate_->Open();
    ASSERT_TRUE(RunUntil([&] { return loading && !ChartOf(loading)->Loading(); }));
    ASSERT_FALSE(strip.isNull());
    EXPECT_FALSE(strip->isVisible());
}

// A file named .rez that holds noise is refused without ever having
// claimed a number of readings: until its reader knows, the picture holds
// no text, only the moving strip.
TEST_F(ChartsInTheMainWindow, AMeasurementFileClaimsNoNumberOfReadingsBeforeItsReaderKnows)
{
    ASSERT_TRUE(Window().OpenChart(QString::fromStdString(NoiseFile("Noise.rez")), shell::ChartOpenPolicy::Ask));
    chart::frmPlot* chart = ChartOf(Window().ActiveChart());
    ASSERT_NE(chart, nullptr);
    // What the chart shows from its first frame, before any news of its load.
    EXPECT_TRUE(AllWhite(chart->Pic()->Image())) << "the picture says something before the reader knows";
    EXPECT_TRUE(chart->Pic()->LoadBusy()->isVisible());
    ASSERT_TRUE(RunUntil([&] { return Window().ChartCount() == 0; })) << "the file was not refused";
}

// A language chosen while a chart loads re-texts all of its loading
// picture, the stages shown so far included; choosing the first language
// again gives the very picture of before.
TEST_F(ChartsInTheMainWindow, ALanguageChosenDuringALoadReTextsTheWholeLoadingPicture)
{
    ChooseLanguage(QStringLiteral("English"));
    gate_->Close(chart::LoadPhase::Calculating);
    const QPointer<QMdiSubWindow> loading = StartHeldLoad("Hall.csv");
    ASSERT_FALSE(loading.isNull());
    Settle();
    ASSERT_FALSE(loading.isNull());
    const QPointer<chart::ChartWindowPicture> picture = ChartOf(loading)->Pic();
    const QImage english = picture->Image();
    const QString wait = picture->lbWait()->text();
    ChooseLanguage(QStringLiteral("Deutsch"));
    Settle();
    ASSERT_FALSE(picture.isNull());
    const QImage german = picture->Image();
    ASSERT_EQ(german.size(), english.size());
    // Each stage's text row changed; its bar stayed.
    for (const int row : {0, 1, 2}) {
        const int text = 8 + row * 80, bar = 40 + row * 80;
        EXPECT_NE(german.copy(0, text, german.width(), 28), english.copy(0, text, english.width(), 28))
            << "stage " << row << " still in the old language";
        EXPECT_EQ(german.copy(0, bar, german.width(), 30), english.copy(0, bar, english.width(), 30)) << "stage " << row;
    }
    EXPECT_NE(picture->lbWait()->text(), wait);
    ChooseLanguage(QStringLiteral("English"));
    Settle();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture->Image(), english);
}

} // namespace
