// Window services on real widgets, offscreen.

#include "platform/qt/PlatformResources.h"
#include "platform/qt/Ui.h"
#include "platform/qt/ScreenCapture.h"
#include "platform/qt/WindowServices.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

// Runs pending events until done(), or for 20 s when it never comes.
template <typename Done>
bool ProcessUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    // The timer limits the wait to 20 s; each pass handles events for up to 20 ms, so the loop
    // does not spin idle.
    while (!done() && timer.elapsed() < 20'000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // done() is asked once more, so the result reflects the state after the last pass and is false
    // on a timeout.
    return done();
}

TEST(MinMax, WindowCannotShrinkBelowTheMinimumButGrowsFreely)
{
    QWidget window;
    // The hook sets a lower bound of 992 x 600: the 500 x 300 request is raised to it, while 5000
    // x 4000 is taken as asked.
    mMinMax::HookMinMax(window, 992, 600);
    window.resize(500, 300);
    EXPECT_EQ(window.size(), QSize(992, 600));
    window.resize(5000, 4000);
    EXPECT_EQ(window.size(), QSize(5000, 4000));

    // After unhooking, the same 500 x 300 request takes effect, so the bound is really gone.
    mMinMax::UnhookMinMax(window);
    window.resize(500, 300);
    EXPECT_EQ(window.size(), QSize(500, 300));
}

// The close entry is found by the standard Close shortcut rather than by its text; null means no
// entry has that shortcut.
QAction* CloseAction(QMdiSubWindow& sub)
{
    const auto actions = sub.systemMenu()->actions();
    for (QAction* a : actions)
        if (a->shortcut() == QKeySequence(QKeySequence::Close))
            return a;
    return nullptr;
}

class ChartSubWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        area.resize(600, 400);
        auto* frame = new QWidget;
        // The chart is a child of frame, and frame becomes the sub-window's widget, so the chart
        // sits one level below the sub-window's own widget.
        chart = new QWidget(frame);
        sub = area.addSubWindow(frame);
        area.show();
    }
    QMdiArea area;
    QWidget* chart = nullptr;
    QMdiSubWindow* sub = nullptr;
};

TEST_F(ChartSubWindow, DisablingTakesAwayEveryWayTheUserClosesIt)
{
    // Asserted first because the later checks dereference CloseAction without testing for null.
    ASSERT_NE(CloseAction(*sub), nullptr);
    // The chart passes itself (a widget somewhere inside the sub-window);
    // the sub-window that frames it is what changes.
    EXPECT_TRUE(mDisableCloseBtn::DisableCloseBtn(*chart, false));
    // Disabling removes the system menu and close button hints and disables the menu's close
    // entry, while the window stays visible.
    EXPECT_FALSE(sub->windowFlags().testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(sub->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(CloseAction(*sub)->isEnabled());
    EXPECT_TRUE(sub->isVisible());

    // Disabling again finds nothing left to disable.
    EXPECT_FALSE(mDisableCloseBtn::DisableCloseBtn(*chart, false));

    // True reports a change: enabling restores all three, and a second enable returns false.
    EXPECT_TRUE(mDisableCloseBtn::DisableCloseBtn(*chart, true));
    EXPECT_TRUE(sub->windowFlags().testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(sub->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(CloseAction(*sub)->isEnabled());
    EXPECT_FALSE(mDisableCloseBtn::DisableCloseBtn(*chart, true));
}

TEST_F(ChartSubWindow, TheProgramCanStillCloseADisabledChart)
{
    // Here the sub-window itself is passed, and the program's own close() still succeeds.
    mDisableCloseBtn::DisableCloseBtn(*sub, false);
    EXPECT_TRUE(sub->close());
    EXPECT_FALSE(sub->isVisible());
}

TEST(DisableCloseBtn, TheProgramCanStillCloseADisabledTopLevel)
{
    // Only a close the window system asks for (the title bar's button) is
    // refused; offscreen has no window manager to ask, so this checks the
    // other half: the program's own close goes through.
    QWidget window;
    window.show();
    // The result reports whether anything changed: true the first time, false on the repeat.
    EXPECT_TRUE(mDisableCloseBtn::DisableCloseBtn(window, false));
    EXPECT_FALSE(mDisableCloseBtn::DisableCloseBtn(window, false));
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(mDisableCloseBtn::DisableCloseBtn(window, true));
}

TEST(LockWindowUpdate, OneWindowAtATime)
{
    QWidget first, second;
    // Only one window can be locked at a time: the second lock is refused and leaves that window's
    // updates on.
    EXPECT_TRUE(mLockWindowUpdate::LockWnd(first));
    EXPECT_FALSE(first.updatesEnabled());
    EXPECT_FALSE(mLockWindowUpdate::LockWnd(second));
    EXPECT_TRUE(second.updatesEnabled());

    // Unlocking turns the first window's updates back on and frees the lock for the second.
    mLockWindowUpdate::UnlockWnd();
    EXPECT_TRUE(first.updatesEnabled());
    EXPECT_TRUE(mLockWindowUpdate::LockWnd(second));
    mLockWindowUpdate::UnlockWnd();
    EXPECT_TRUE(second.updatesEnabled());
}

TEST(LockWindowUpdate, UnlockAfterTheWindowWentAwayIsHarmless)
{
    {
        QWidget gone;
        // The locked widget is destroyed while still locked; UnlockWnd must then neither fail nor
        // keep the lock taken.
        mLockWindowUpdate::LockWnd(gone);
    }
    mLockWindowUpdate::UnlockWnd();
    QWidget next;
    EXPECT_TRUE(mLockWindowUpdate::LockWnd(next));
    mLockWindowUpdate::UnlockWnd();
}

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    // Counts paint events and returns false, so every event still reaches its widget.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST(MDIpicture, RepaintsTheFramesMultipleDocumentArea)
{
    QMainWindow frame;
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    frame.resize(400, 300);
    frame.show();
    // Waits until the viewport is shown, then flushes pending events so that the paint from
    // showing is not counted.
    ProcessUntil([&] { return area->viewport()->isVisible(); });
    QApplication::processEvents();

    PaintCounter counter;
    // The filter is installed only now, so any paint counted follows the MDIpicture call.
    area->viewport()->installEventFilter(&counter);
    mMDIpicture::MDIpicture(frame);
    EXPECT_TRUE(ProcessUntil([&] { return counter.paints > 0; }));
}

TEST(CommonControls, ModernStylesAreFusionOtherwiseWindows)
{
    // The style is application-wide, so the one found here is set back at the end.
    const QString before = QApplication::style()->name();
    // In these calls the first argument decides the style: false gives "windows" and true gives
    // "fusion".
    mCommonControls::SetVisualStyles(false, true);
    EXPECT_EQ(QApplication::style()->name(), "windows");
    mCommonControls::SetVisualStyles(true, false);
    EXPECT_EQ(QApplication::style()->name(), "fusion");

    // The same choice again keeps the style object (no re-polish of every
    // widget each time a chart opens).
    const QStyle* fusion = QApplication::style();
    mCommonControls::SetVisualStyles(true, true);
    EXPECT_EQ(QApplication::style(), fusion);
    QApplication::setStyle(before);
}

TEST(FormFG, OnlyTheActiveWindowIsInTheForeground)
{
    QWidget main, other;
    main.show();
    other.show();
    // Activation is asynchronous, so each check waits until the application reports the new active
    // window.
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &main; }));
    EXPECT_TRUE(mFormFG::IsForeground(main));
    EXPECT_FALSE(mFormFG::IsForeground(other));

    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &other; }));
    EXPECT_FALSE(mFormFG::IsForeground(main));
}

class CaptureWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(200, 120);
        // A white window with a magenta 30 x 30 child at (10, 20) lets the captured colours show
        // which area was copied.
        QPalette white;
        white.setColor(QPalette::Window, Qt::white);
        window.setPalette(white);
        window.setAutoFillBackground(true);
        button = new QWidget(&window);
        QPalette magenta;
        magenta.setColor(QPalette::Window, QColor(255, 0, 255));
        button->setPalette(magenta);
        button->setAutoFillBackground(true);
        button->setGeometry(10, 20, 30, 30);
        window.show();
    }
    QWidget window;
    QWidget* button = nullptr;
};

TEST_F(CaptureWindow, CopiesAnAreaGivenInTwips)
{
    QImage picture;
    // With false the area is given in twips, 15 to a pixel here: 150, 300, 450, 450 become 10, 20,
    // 30, 30, exactly the magenta child.
    ASSERT_TRUE(mScreenShot::CaptureWindow(picture, &window, 10 * 15, 20 * 15, 30 * 15, 30 * 15, false));
    EXPECT_EQ(picture.size(), QSize(30, 30));
    EXPECT_EQ(picture.format(), QImage::Format_RGB32);
    // Both corners are magenta, so no white from around the child was included.
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(255, 0, 255));
    EXPECT_EQ(picture.pixelColor(29, 29), QColor(255, 0, 255));
}

TEST_F(CaptureWindow, CopiesAnAreaGivenInPixelsAndZeroMeansTheWholeWindow)
{
    QImage picture;
    // With true the values are pixels, and a zero width and height take the whole window; (10, 20)
    // is the child's top-left pixel.
    ASSERT_TRUE(mScreenShot::CaptureWindow(picture, &window, 0, 0, 0, 0, true));
    EXPECT_EQ(picture.size(), window.size());
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(10, 20), QColor(255, 0, 255));
}

TEST_F(CaptureWindow, FailsWithoutAWindowOrOutsideIt)
{
    QImage picture;
    // Both a null window and an area past the 200 x 120 window fail, and the picture stays null
    // after each failure.
    EXPECT_FALSE(mScreenShot::CaptureWindow(picture, nullptr, 0, 0, 10, 10, true));
    EXPECT_FALSE(mScreenShot::CaptureWindow(picture, &window, 500, 500, 10, 10, true));
    EXPECT_TRUE(picture.isNull());
}

TEST(AppIcon, IsBuiltIntoTheProgramInEverySize)
{
    const QIcon icon = platform::AppIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
    // Besides the stored 16 and 256 sizes, a 48 x 48 request must give a pixmap of exactly that
    // size.
    EXPECT_EQ(icon.pixmap(48, 48).size(), QSize(48, 48));
}

} // namespace

// A message that waits for no answer stays open beside its window; a newer
// one of the same name takes its place (never two on screen), and the
// program can take it away.
TEST(NoticeBox, ANewerNoticeReplacesTheOpenOneAndCanBeClosed)
{
    QMainWindow window;
    window.show();
    const QString name = QStringLiteral("Notice");
    // Collects the texts of the visible message boxes under the window that carry the notice's
    // object name.
    const auto shown = [&window, &name] {
        QStringList texts;
        for (QMessageBox* box : window.findChildren<QMessageBox*>())
            if (box->isVisible() && box->objectName() == name)
                texts << box->text();
        return texts;
    };
    QMessageBox* first = platform::OpenNoticeBox(name, QStringLiteral("first"), platform::MsgStyle::Exclamation,
                                                 QStringLiteral("Attention"), &window);
    // The notice box is not modal, so the window stays usable while it is open.
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(shown(), QStringList{QStringLiteral("first")});
    platform::OpenNoticeBox(name, QStringLiteral("second"), platform::MsgStyle::Exclamation,
                            QStringLiteral("Attention"), &window);
    // The second notice replaces the first rather than opening beside it.
    EXPECT_EQ(shown(), QStringList{QStringLiteral("second")});
    platform::CloseNoticeBox(name, &window);
    EXPECT_TRUE(shown().isEmpty());
    // The boxes disappear from the window's children only after further event processing, so the
    // test waits for it.
    EXPECT_TRUE(ProcessUntil([&window] { return window.findChildren<QMessageBox*>().isEmpty(); }))
        << "closed boxes are deleted";
}
