// The main window's start-up and shut-down, its data folder, its window
// limits, the side bar's layout and a change of language.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <set>

#include "logger/LoggerControl.h"
#include "platform/ProgramPaths.h"
#include "platform/SmallServices.h"
#include "platform/qt/WindowServices.h"
#include "shell/ShellSettings.h"
#include "shell/frame_test_support.h"
#include "support/RunEvents.h"
#include "mainwindow/ChartArea.h"
#include "mainwindow/QuickBar.h"

using namespace shell;
using namespace std::chrono_literals;

namespace {

const frametest::IsolatedUser kUser;

// Builds one mouse event at the widget's centre and delivers it at once with sendEvent, without
// the event queue or the real cursor. A release carries no held button, while a press or
// double-click carries the left button.
void SendMouse(QWidget* widget, QEvent::Type type)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void Click(QWidget* widget)
{
    SendMouse(widget, QEvent::MouseButtonPress);
    SendMouse(widget, QEvent::MouseButtonRelease);
}

// Press, release, double-click, release is the order Qt delivers for a real double click: the
// double-click event takes the place of the second press.
void DoubleClick(QWidget* widget)
{
    Click(widget);
    SendMouse(widget, QEvent::MouseButtonDblClick);
    SendMouse(widget, QEvent::MouseButtonRelease);
}

// ------------------------------------------------------------- start-up

TEST(StartupTableTest, EveryRowRunsOrNamesItsAbsentPartAndNoRowIsSilentlyEmpty)
{
    frametest::Frame frame;
    // Each row names a start-up step by its text. The order test finds rows by that text, so the
    // texts must be unique.
    const std::vector<StartupStep> table = frame->StartupTable();
    std::set<std::string> whats;
    for (const StartupStep& step : table) {
        SCOPED_TRACE(step.what);
        // insert().second is false when the text is already in the set, so a repeated row fails
        // here, once per repeat.
        EXPECT_TRUE(whats.insert(step.what).second) << "two rows say the same";
        // A row that does nothing must at least say which part of the window it lacks.
        EXPECT_TRUE(step.Runs() || !step.absentPart.empty());
    }

    // The list of rows without their part is printed and stored as a test property, so the run's
    // report shows it even when every check passes.
    std::string absent;
    for (const StartupStep& step : table)
        if (!step.absentPart.empty())
            absent += "\n  " + step.what + ": " + step.absentPart;
    std::cout << "Start-up rows whose part this window lacks:" << absent << "\n";
    RecordProperty("absent", absent);
}

TEST(StartupTest, RunsItsStepsInOrderAndOpensTheCommandLineFile)
{
    frametest::Frame frame;
    // This file is handed to Load as the command line, and the chart stub should record it as
    // requested.
    const std::string file = frametest::MakeFile(frame.dir.path(), "start.rez", "REZ128A: ");
    std::vector<std::string> order;
    for (const StartupStep& step : frame->StartupTable())
        order.push_back(step.what);
    // Gives a row's position in the table. A row that is missing gives order.size(), so the check
    // against the size below fails when "scheduler check" is absent, and two missing rows compare
    // equal and fail EXPECT_LT.
    const auto at = [&order](const std::string& what) {
        return std::find(order.begin(), order.end(), what) - order.begin();
    };
    // The loggers are looked for only once the window shows; the scheduler
    // runs once the start-up is done.
    EXPECT_LT(at("REZ 128 recording time"), at("window shown, button-colour probe"));
    EXPECT_LT(at("window shown, button-colour probe"), at("first logger detection"));
    EXPECT_LT(at("start-up done, timers on"), at("scheduler check"));
    EXPECT_LT(at("scheduler check"), static_cast<std::ptrdiff_t>(order.size()));
    QStringList log;
    // The hook takes a snapshot of the window's state at the moment the update check is called.
    frame->Hooks().CheckForUpdate = [&] {
        log << QStringLiteral("CheckForUpdate shown=%1 done=%2").arg(frame->isVisible()).arg(frame->StartupDone());
    };

    ASSERT_EQ(frame.Load({file}), std::nullopt);
    // The check ran exactly once, before the window was shown and before start-up was done.
    EXPECT_EQ(log, QStringList{"CheckForUpdate shown=0 done=0"});
    EXPECT_EQ(frame.charts.requested, QStringList{QString::fromStdString(file)});
    // With the file opened and every part present, the last start-up records no absent part.
    EXPECT_TRUE(frame->LastStartup().absent.empty());
    EXPECT_TRUE(frame->TimersRunning());
}

TEST(StartupTest, NamesTheWindowAndTheFilesAndTheUser)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    // The title is fixed text followed by the program's version.
    EXPECT_EQ(frame->windowTitle(), QString("QM REZ-128/500 Varomet  v") + QString::fromStdString(mProgVer::ProgVer()));
    const FrameFiles& files = frame->Files();
    const QString progPath = QString::fromStdString(mExeName::ProgPath());
    EXPECT_EQ(files.ProgPath, progPath);
    // Each file name below is ProgBase plus its extension. For example, ProgBase + "dat" gives the
    // data file.
    EXPECT_EQ(files.ProgBase, progPath + "varomet.");
    EXPECT_EQ(files.DatFile, progPath + "varomet.dat");
    EXPECT_EQ(files.IdFile, progPath + "varomet.id");
    EXPECT_EQ(files.TmpFile, progPath + "varomet.tmp");
    // Only the end of the user-map path is checked, not the folder it lies in.
    EXPECT_TRUE(files.UsrFile.endsWith("varomet.usr"));
    // No user map is set up here, so the name is the login with blanks trimmed.
    EXPECT_EQ(frame->CurrentUser(), QString::fromStdString(mUserName::UserName()).trimmed());
    EXPECT_TRUE(frame->StartupDone());
    EXPECT_TRUE(frame->isVisible());
    // The chart windows of the command line and the limits come later.
    EXPECT_EQ(frame->Options().PublicVar.YMin, -100);
}

TEST(StartupTest, TheUpdateCheckDoesNotHoldUpTheStartUp)
{
    frametest::Frame frame;
    int checks = 0;
    frame->Hooks().CheckForUpdate = [&] { ++checks; };
    EXPECT_EQ(frame.Load(), std::nullopt);
    // One frame and one load give exactly one check, and the window is still shown and done.
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->StartupDone());

    // Unticked, the update is not looked for.
    ASSERT_TRUE(frame.store.Write(SettingsKeyPath(), "Update.Check", std::string("0")));
    frame.Restart();
    // The hook is set again on the restarted window, still adding to the same counter, so a count
    // that stays at 1 means no second check.
    frame->Hooks().CheckForUpdate = [&] { ++checks; };
    EXPECT_EQ(frame.Load(), std::nullopt);
    EXPECT_EQ(checks, 1);
}

// ----------------------------------------------------------- data folder

TEST(DataFolderTest, TheNamedFolderIsCreatedWithATrailingSlash)
{
    frametest::Frame frame;
    // Two levels that do not exist yet, so the load must create the whole path.
    const std::string named = frame.dir.file("measurements/2024");
    ASSERT_TRUE(frame.store.Write(SettingsKeyPath(), "DataPath", named));
    ASSERT_EQ(frame.Load(), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory(named));
    // The stored path has no slash at the end. The window adds one.
    EXPECT_EQ(frame->DataFolder(), QString::fromStdString(named + "/"));
}

TEST(DataFolderTest, AFolderThatCannotBeMadeGivesWayToTheDefault)
{
    frametest::Frame frame;
    // A plain file named "file" makes "file/data" impossible to create as a folder.
    testsupport::WriteFileBytes(frame.dir.path() / "file", "x");
    ASSERT_TRUE(frame.store.Write(SettingsKeyPath(), "DataPath", frame.dir.file("file/data")));
    ASSERT_EQ(frame.Load(), std::nullopt);
    const QString folder = frame->DataFolder();
    // The fallback is a "Daten" folder under the isolated user's root, and it is created as well.
    EXPECT_TRUE(folder.endsWith("/Daten/")) << folder.toStdString();
    EXPECT_TRUE(folder.startsWith(QString::fromStdString(kUser.Root().string())));
    EXPECT_TRUE(std::filesystem::is_directory(folder.toStdString()));
}

// The administrator's INI file in the program folder, removed again.
class IniFile {
public:
    // The file goes next to the program, where the window looks for the administrator's settings.
    // The caller's text supplies the CRLF line ends.
    explicit IniFile(const std::string& text) : path_(mExeName::ProgPath() + "varomet.ini")
    {
        testsupport::WriteFileBytes(path_, text);
    }
    // Removed when the object goes out of scope, also when an ASSERT leaves the test early, so
    // later tests start without a locked folder.
    ~IniFile() { std::filesystem::remove(path_); }

private:
    std::string path_;
};

TEST(DataFolderTest, ALockedFolderIsShownGreyAndCannotBeChanged)
{
    frametest::Frame frame;
    const std::string locked = frame.dir.file("locked");
    std::filesystem::create_directories(locked);
    // The Program section names the locked folder.
    const IniFile ini("[Program]\r\nLockedDataPath=" + locked + "\r\n");
    ASSERT_EQ(frame.Load(), std::nullopt);
    logger::FrameDir& dir = *frame->Logger().frameDir;
    // The field shows the locked folder with a trailing slash added.
    EXPECT_EQ(dir.tDir->text(), QString::fromStdString(locked + "/"));
    EXPECT_TRUE(dir.ckDir->isChecked());
    // The tick is set and greyed, so it cannot be taken off.
    EXPECT_FALSE(dir.ckDir->isEnabled());
    // "Grey" is checked as a base colour that differs from the window's own.
    EXPECT_NE(dir.tDir->palette().color(QPalette::Base), frame->palette().color(QPalette::Base));

    // The button opens the folder instead of the dialog.
    int dialogs = 0;
    // Counts calls to the folder dialog and returns no choice. The locked case must not reach it
    // at all.
    frame->Hooks().DataFolderDialog = [&](const QString&) {
        ++dialogs;
        return std::optional<QString>();
    };
    // Prepares a yes answer for the scripted UI. Opening a folder is recorded there as a question
    // of kind OpenUrl.
    frame.ui.AnswerBool(true);
    dir.cbDir->click();
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(frame.ui.Questions().size(), 1U);
    EXPECT_EQ(frame.ui.Questions().back().kind, platform::ScriptedUi::Kind::OpenUrl);
    // The button opens the folder itself, as a file URL with the trailing slash.
    EXPECT_EQ(frame.ui.Questions().back().text, QString::fromStdString("file://" + locked + "/"));
}

TEST(DataFolderTest, TheFieldKeepsTheStartOfALongPathInSightAndOpensOnADoubleClick)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    logger::DirField* field = frame->Logger().frameDir->tDir;
    // A plain line edit selects all its text when it is tabbed into. This field instead puts the
    // cursor at the end with nothing selected.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(field, &focusIn);
    // Lets any work the field queues on focus run before the cursor is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(field->cursorPosition(), field->text().size());
    EXPECT_FALSE(field->hasSelectedText());
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &focusOut);
    // Leaving the field moves the cursor back to 0, so a long path shows its start.
    EXPECT_EQ(field->cursorPosition(), 0);

    frame.ui.AnswerBool(true);
    DoubleClick(field);
    ASSERT_FALSE(frame.ui.Questions().empty());
    // A double click opens the field's text as a local-file URL.
    EXPECT_EQ(frame.ui.Questions().back().text, QUrl::fromLocalFile(field->text()).toString());

    // Unlocked, the button appends the slash and asks the folder dialog,
    // whose choice becomes the data folder.
    QStringList asked;
    std::optional<QString> answer;
    // Records the text the dialog is given and returns whatever answer holds. An empty answer
    // stands for a cancelled dialog.
    frame->Hooks().DataFolderDialog = [&](const QString& text) {
        asked << text;
        return answer;
    };
    // Typed: what the person types is the data folder.
    field->selectAll();
    // insert replaces the selection as typing does. The option follows the edit at once, with no
    // slash added yet.
    field->insert("/data/here");
    EXPECT_EQ(frame->Options().tDir, "/data/here");
    // The first click has no answer, so the field only gains its slash, and the dialog is asked
    // with the slashed text.
    frame->Logger().frameDir->cbDir->click();
    EXPECT_EQ(field->text(), QString("/data/here/"));
    EXPECT_EQ(asked, QStringList{"/data/here/"});
    // The chosen folder is taken as returned, without a slash appended.
    answer = QString("/data/there/Labor");
    frame->Logger().frameDir->cbDir->click();
    EXPECT_EQ(field->text(), QString("/data/there/Labor"));
    EXPECT_EQ(frame->Options().tDir, "/data/there/Labor");
}

// ------------------------------------------------------ window and side bar

TEST(WindowLimitsTest, TheWindowCannotBeMadeSmallerThanItsDesignSize)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    // The design width is fixed at 992. The height may only shrink, so the side bar still fits the
    // classic window.
    EXPECT_EQ(frame->DesignWidth(), 992);
    EXPECT_LE(frame->DesignHeight(), 552) << "the side bar no longer fits the classic window";
    // The minimum size is the design size, and the maximum is left unlimited.
    EXPECT_EQ(frame->minimumSize(), QSize(992, frame->DesignHeight()));
    EXPECT_EQ(frame->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // The request is below the minimum. FrmResize runs the window's own resize handling on top of
    // Qt's clamping, and neither may go below the design size.
    frame->resize(600, 300);
    frame->FrmResize();
    EXPECT_GE(frame->width(), 992);
    EXPECT_GE(frame->height(), frame->DesignHeight());
}

TEST(WindowLimitsTest, ARestoredWindowLandsOnAScreen)
{
    frametest::Frame frame;
    // Each "key=value" text is split at its '=', so "WinLeft=-5000" writes "-5000" under
    // "WinLeft". Both places lie far off any screen.
    for (const char* value : {"WinLeft=-5000", "WinTop=9000"}) {
        const std::string text(value);
        const auto equals = text.find('=');
        ASSERT_TRUE(frame.store.Write(SettingsKeyPath(), text.substr(0, equals), text.substr(equals + 1)));
    }
    ASSERT_EQ(frame.Load(), std::nullopt);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The restored position must fall inside the primary screen's available area.
    EXPECT_TRUE(screen.contains(frame->pos())) << frame->x() << "," << frame->y();
}

TEST(SideBarTest, FoldingLeavesAStripWithTheHandlesJustOutside)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    QuickBar* bar = frame->SideBar();
    // Handle 0 is the fold handle at the bar's right edge.
    FoldHandle* handle = bar->pQB(0);
    ASSERT_EQ(bar->width(), frame->SideBarWidth());
    // The handle overlaps the bar's right edge by one pixel. For example, a 200-pixel bar and a
    // 10-pixel handle put it at x = 191.
    EXPECT_EQ(handle->x(), bar->width() - handle->width() + 1);

    // Folding leaves a 3-pixel strip, with the handle starting one pixel left of it. The hide item
    // in the logger menu gets its tick, and the data panel is hidden.
    Click(handle);  // fold
    EXPECT_FALSE(frame->QBshown());
    EXPECT_EQ(bar->width(), 3);
    EXPECT_EQ(handle->x(), -1);
    EXPECT_TRUE(frame->MenuAction("mnLogger", 31)->isChecked());
    EXPECT_FALSE(frame->Logger().frameData->isVisibleTo(bar));

    // Item 32 toggles automatic hiding. While it is on, the folded strip is 2 pixels wide, and
    // turning it off again restores 3.
    frame->MenuAction("mnLogger", 32)->trigger();  // automatic hiding: a thinner strip
    EXPECT_EQ(bar->width(), 2);
    frame->MenuAction("mnLogger", 32)->trigger();
    EXPECT_EQ(bar->width(), 3);

    // Calls the handle's press handler directly, which unfolds the bar to its full width and
    // clears the hide tick.
    frame->pQB_MouseDown();  // unfold
    EXPECT_EQ(bar->width(), frame->SideBarWidth());
    EXPECT_EQ(handle->x(), bar->width() - handle->width() + 1);
    EXPECT_FALSE(frame->MenuAction("mnLogger", 31)->isChecked());
    EXPECT_TRUE(frame->Logger().frameData->isVisibleTo(bar));
}

// Each language is listed once, and switching between them leaves the side
// bar as wide as it was, so the data path keeps its room.
TEST(SideBarTest, KeepsItsWidthThroughLanguageSwitches)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    QStringList listed;
    int deutsch = -1;
    // Slots 0 to 16 are scanned. Empty slots give null, and hidden items and separators are
    // skipped. The '&' of a mnemonic is removed before the names are compared.
    for (int slot = 0; slot <= 16; ++slot)
        if (const QAction* item = frame->MenuAction("mnLang", slot); item && item->isVisible() && !item->isSeparator()) {
            listed << item->text().remove(QLatin1Char('&'));
            if (listed.last() == QStringLiteral("Deutsch"))
                deutsch = slot;
        }
    // Exactly two languages, in this order, each once.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("English"), QStringLiteral("Deutsch")}));
    // English is at slot 0, so German must be at a later slot.
    ASSERT_GT(deutsch, 0);

    QuickBar* bar = frame->SideBar();
    const int start = bar->width();
    // Switching there and back twice also catches a width that drifts only after the first return
    // to English.
    for (const int slot : {deutsch, 0, deutsch, 0}) {
        frame->mnLang_Click(slot);
        EXPECT_EQ(bar->width(), start) << "language item " << slot;
    }
}

// The panel that gives way hands its focus to the chart in front: it
// neither stays on a hidden control nor runs on into the chart behind.
TEST(SideBarTest, TheActivePanelFollowsTheLoggerTypeAndHandlesStayCentred)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    logger::LoggerControl& logger = frame->Logger();
    QuickBar* bar = frame->SideBar();
    ASSERT_TRUE(frame->OpenChart(QStringLiteral("behind.rez"), ChartOpenPolicy::Ask));
    // The chart opened second is the active one, in front.
    ASSERT_TRUE(frame->OpenChart(QStringLiteral("front.rez"), ChartOpenPolicy::Ask));
    QMdiSubWindow* front = frame->ActiveChart();
    frame->activateWindow();
    // QApplication::focusWidget reports only the active window's focus, so the test waits up to 20
    // s for the window to become active before it sets any focus.
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return QApplication::activeWindow() == &frame.window(); }, 20s));
    // The Start button is enabled first so that it can take the focus.
    logger.frameControl->cbStart->setEnabled(true);
    logger.frameControl->cbStart->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), logger.frameControl->cbStart);
    frame->SetLastLoggerType(1);
    // Logger type 1 shows the second control panel instead of the first. QBset applies the change,
    // and the focus leaves the now hidden Start button.
    frame->QBset();
    EXPECT_FALSE(logger.frameControl->isVisibleTo(bar));
    EXPECT_TRUE(logger.frameControl5->isVisibleTo(bar));
    EXPECT_TRUE(front->isAncestorOf(QApplication::focusWidget())) << "the focus is not with the chart in front";
    EXPECT_EQ(frame->ActiveChart(), front);
    // The chart in front is still last in stacking order, so the focus move did not raise the
    // chart behind.
    EXPECT_EQ(frame->Charts()->subWindowList(QMdiArea::StackingOrder).back(), front);
    frame->SetLastLoggerType(0);
    frame->QBset();
    EXPECT_TRUE(logger.frameControl->isVisibleTo(bar));
    EXPECT_FALSE(logger.frameControl5->isVisibleTo(bar));

    frame->resize(1200, 900);
    // The resize is processed before FrmResize, so the handle is placed against the new bar
    // height.
    QCoreApplication::processEvents();
    frame->FrmResize();
    const FoldHandle* handle = bar->pQB(0);
    // The handle is centred vertically. For example, an 800-pixel bar and a 40-pixel handle put it
    // at y = 380.
    EXPECT_EQ(handle->y(), bar->height() / 2 - handle->height() / 2);
    // The data folder and the progress bar stay at the bottom of the strip.
    EXPECT_EQ(logger.frameBar->geometry().bottom() + bar->Stack()->contentsMargins().bottom() + 1, bar->height());
}

// A control that can no longer take keys hands the focus to the chart in
// front, never along the tab chain into a field: disabled, hidden, or in a
// panel that is disabled, with the window in front or behind another window
// at that moment (it then gets the focus back at the chart). The window's
// first activation, with no control given the focus yet, leaves the fields
// alone too.
TEST(SideBarTest, AControlThatCanNoLongerTakeKeysHandsTheFocusToTheFrontChart)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    // Brings a window to the front and waits up to 20 s for Qt to report it active. It returns
    // false on timeout.
    const auto inFront = [&](QWidget& window) {
        window.activateWindow();
        return testsupport::RunEventsUntil([&] { return QApplication::activeWindow() == &window; }, 20s);
    };
    ASSERT_TRUE(inFront(frame.window()));
    // Right after the first activation the focus is on the chart area itself, not on a field of
    // the side bar.
    EXPECT_EQ(QApplication::focusWidget(), frame->Charts()) << "the first activation";
    ASSERT_TRUE(frame->OpenChart(QStringLiteral("behind.rez"), ChartOpenPolicy::Ask));
    ASSERT_TRUE(frame->OpenChart(QStringLiteral("front.rez"), ChartOpenPolicy::Ask));
    QMdiSubWindow* front = frame->ActiveChart();
    logger::LoggerControl& logger = frame->Logger();
    QWidget* start = logger.frameControl->cbStart;
    QWidget* deviceId = logger.frameInfo->tDeviceID;
    // holder is given the focus, and lose then makes it unable to take keys.
    struct Case {
        const char* what;
        QWidget* holder;
        std::function<void()> lose;
    };
    const Case cases[] = {
        {"Start disabled", start, [&] { start->setEnabled(false); }},
        {"Start hidden", start, [&] { start->hide(); }},
        {"the device-ID box in a disabled panel", deviceId, [&] { logger.frameInfo->setEnabled(false); }},
    };
    // A second top-level window to put in front of the main window.
    QWidget other;
    other.show();
    for (const Case& c : cases)
        for (const bool behind : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (behind ? ", behind another window" : ", in front"));
            // Each round first undoes what the previous round did, since that round disabled or
            // hid the holder or its panel.
            logger.frameInfo->setEnabled(true);
            c.holder->setEnabled(true);
            c.holder->show();
            // The tab reason gives the same focus as a Tab press would.
            c.holder->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), c.holder);
            if (behind) {
                // With another window active, the loss happens while the main window is behind.
                ASSERT_TRUE(inFront(other));
            }
            c.lose();
            if (behind) {
                // Back in front, the window must hand the focus to the chart in front, not to the
                // next field in the tab chain.
                ASSERT_TRUE(inFront(frame.window()));
            }
            QWidget* focus = QApplication::focusWidget();
            EXPECT_TRUE(focus && front->isAncestorOf(focus)) << "the focus is not with the chart in front";
            EXPECT_EQ(frame->ActiveChart(), front);
        }
}

TEST(SideBarTest, TheButtonColourProbeSeesWhatTheStylePaints)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    // Classic visual styles are switched on before the probe runs again, and then modern styles
    // are switched back on below.
    mCommonControls::SetVisualStyles(false, true);  // classic buttons paint their colour flat
    frame->ChkSkin();
    EXPECT_TRUE(frame->ClassicSkin());
    mCommonControls::SetVisualStyles(true, true);
    frame->ChkSkin();
    EXPECT_FALSE(frame->ClassicSkin());
}

// ----------------------------------------------------------------- language

int LanguageIndex(frmMain& window, const QString& name)
{
    for (int index : window.Options().menus.Indexes("mnLang"))
        if (QString::fromStdString(window.Options().menus.Item("mnLang", index).caption).remove('&') == name)
            return index;
    return -1;
}

TEST(LanguageTest, ASwitchRelabelsTheWindowAndEveryOpenChart)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    ASSERT_TRUE(frame->OpenChart("one.rez", ChartOpenPolicy::Ask));
    ASSERT_TRUE(frame->OpenChart("two.rez", ChartOpenPolicy::Ask));
    const int german = LanguageIndex(frame.window(), "Deutsch");
    // The ASSERT also fails on -1, when no German entry is listed.
    ASSERT_GE(german, 2) << "the German language file is listed";
    QAction* item = frame->MenuAction("mnLang", german);
    ASSERT_TRUE(item->isVisible());

    // Cleared so that only the commands of the language switch are compared.
    frame.charts.commands.clear();
    item->trigger();
    EXPECT_EQ(frame->Menu("mnuFile")->title(), QString("&Datei"));
    EXPECT_EQ(frame->findChild<QLabel*>("lbSysDate")->text(), QString("PC-Uhr:"));
    EXPECT_TRUE(item->isChecked());
    EXPECT_FALSE(frame->MenuAction("mnLang", 0)->isChecked());
    // Each of the two open charts is relabelled once, followed by a single SetSE.
    EXPECT_EQ(frame.charts.commands, (QStringList{"Relabel", "Relabel", "SetSE"}));

    frame->MenuAction("mnLang", 0)->trigger();  // back to English
    EXPECT_EQ(frame->Menu("mnuFile")->title(), QString("&File"));
    EXPECT_EQ(frame->findChild<QPushButton*>("cbStart")->text(), QString("&Start"));
    // Returning to English also stores "English" as the chosen language.
    EXPECT_EQ(frame->Options().Language, "English");
}

// ---------------------------------------------------------------- shut-down

// Closed by the person, the program says so in a box. Ended by a log-out
// or shut-down, nobody is there to read a box: the standard error keeps
// the message.
TEST(ShutDownTest, AFailedSettingsWriteIsReportedAndTheProgramStillEnds)
{
    // Both ways of ending use a fresh frame, so the replaced settings store of one round cannot
    // reach the other.
    for (const bool unasked : {false, true}) {
        SCOPED_TRACE(unasked ? "ended unasked" : "closed");
        frametest::Frame frame;
        ASSERT_EQ(frame.Load(), std::nullopt);
        ASSERT_TRUE(frame->OpenChart("one.rez", ChartOpenPolicy::Ask));
        // The settings file can no longer be replaced: its folder became a file.
        std::filesystem::remove(frame.dir.file("registry"));
        std::filesystem::remove(frame.dir.file("registry.lock"));
        testsupport::WriteFileBytes(frame.dir.path() / "blocked", "x");
        platform::SettingsStore unwritable(frame.dir.file("blocked/registry"));
        ShellSettings& settings = frame->Settings();
        // The window's settings are replaced by ones bound to the store that cannot be written.
        settings = ShellSettings(unwritable);

        // Only a close by the person shows a box, so only that round prepares an answer for it.
        if (!unasked)
            frame.ui.AnswerMsg(platform::MsgResult::Ok);
        // Standard error is captured in both rounds, since the message must reach it either way.
        testing::internal::CaptureStderr();
        if (unasked)
            frame->EndUnasked();
        else
            EXPECT_TRUE(frame->close());
        EXPECT_NE(testing::internal::GetCapturedStderr().find("The settings could not be saved"), std::string::npos);
        EXPECT_FALSE(frame->TimersRunning());
        // One critical box when closed, and none when ended unasked.
        ASSERT_EQ(frame.ui.Questions().size(), unasked ? 0U : 1U);
        if (!unasked) {
            EXPECT_TRUE(frame.ui.Questions()[0].text.startsWith("The settings could not be saved"));
            EXPECT_EQ(frame.ui.Questions()[0].style, platform::MsgStyle::Critical);
        }
        EXPECT_FALSE(frame->isVisible());
        // Events are processed so that the closing charts are gone before they are counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->ChartCount(), 0);
    }
}

TEST(ShutDownTest, AWrittenSettingsFileKeepsTheWindowsPlace)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    frame->move(40, 30);
    frame->resize(1100, 700);
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(frame.ui.Questions().empty());
    // A successful close asks nothing and stores the width and height that were set just before.
    EXPECT_EQ(frametest::StoredText(frame.store, "WinWidth"), "1100");
    EXPECT_EQ(frametest::StoredText(frame.store, "WinHeight"), "700");
}

TEST(ShutDownTest, ACloseWhileAnOperationRunsWaitsForItsEnd)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    // While the hold is alive, a close is refused with one beep, the window stays shown, and
    // nothing is written.
    TimerHold download = frame->HoldTimers();
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(frame.ui.Beeps(), 1);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frametest::StoredText(frame.store, "WinWidth"));

    // Releasing the hold lets the waiting close finish once events are processed, and the window's
    // place is then stored.
    download.Release();
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(frametest::StoredText(frame.store, "WinWidth"));
}

} // namespace
