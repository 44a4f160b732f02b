#include "platform/qt/WindowServices.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QWidget>

namespace mMinMax {

void HookMinMax(QWidget& window, int minWidth, int minHeight)
{
    window.setMinimumSize(minWidth, minHeight);
}

void UnhookMinMax(QWidget& window)
{
    window.setMinimumSize(0, 0);
}

} // namespace mMinMax

namespace mDisableCloseBtn {

namespace {

const char* const kGuardName = "DisableCloseBtnGuard";

// Lives as a child of the window while closing is disabled and remembers what
// it took away, so that enabling puts back exactly that.
class CloseGuard final : public QObject {
public:
    explicit CloseGuard(QWidget& window) : QObject(&window)
    {
        setObjectName(QLatin1String(kGuardName));
        window.installEventFilter(this);
    }

    bool hadSystemMenu = false;
    bool hadCloseButton = false;
    QPointer<QAction> disabledClose;

protected:
    // A close asked for by the window system is the user's; the program's
    // own close() is not spontaneous and passes.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Close && event->spontaneous()) {
            event->ignore();
            return true;
        }
        return false;
    }
};

// The window the user would close: the sub-window that frames the widget (a
// chart), else its top-level window.
QWidget& ClosableWindow(QWidget& window)
{
    for (QWidget* w = &window; w && !w->isWindow(); w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return *sub;
    return *window.window();
}

CloseGuard* GuardOf(QWidget& window)
{
    return window.findChild<CloseGuard*>(QLatin1String(kGuardName), Qt::FindDirectChildrenOnly);
}

QAction* CloseAction(QMdiSubWindow& sub)
{
    if (!sub.systemMenu())
        return nullptr;
    for (QAction* action : sub.systemMenu()->actions())
        if (action->shortcut() == QKeySequence(QKeySequence::Close))
            return action;
    return nullptr;
}

// Qt draws a sub-window's close button with its window menu, so both go for
// the time being; the title, minimise and maximise stay.
void Disable(QWidget& window)
{
    auto* guard = new CloseGuard(window);
    auto* sub = qobject_cast<QMdiSubWindow*>(&window);
    if (!sub)
        return;
    guard->hadSystemMenu = sub->windowFlags().testFlag(Qt::WindowSystemMenuHint);
    guard->hadCloseButton = sub->windowFlags().testFlag(Qt::WindowCloseButtonHint);
    sub->setWindowFlag(Qt::WindowSystemMenuHint, false);
    sub->setWindowFlag(Qt::WindowCloseButtonHint, false);
    if (QAction* close = CloseAction(*sub); close && close->isEnabled()) {
        close->setEnabled(false);
        guard->disabledClose = close;
    }
}

void Enable(QWidget& window, CloseGuard* guard)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(&window)) {
        if (guard->hadSystemMenu)
            sub->setWindowFlag(Qt::WindowSystemMenuHint, true);
        if (guard->hadCloseButton)
            sub->setWindowFlag(Qt::WindowCloseButtonHint, true);
        if (guard->disabledClose)
            guard->disabledClose->setEnabled(true);
    }
    window.removeEventFilter(guard);
    delete guard;
}

} // namespace

bool DisableCloseBtn(QWidget& window, bool enable)
{
    QWidget& target = ClosableWindow(window);
    CloseGuard* guard = GuardOf(target);
    if (enable == (guard == nullptr))
        return false;
    if (enable)
        Enable(target, guard);
    else
        Disable(target);
    return true;
}

} // namespace mDisableCloseBtn

namespace mLockWindowUpdate {

namespace {
QPointer<QWidget>& Locked()
{
    static QPointer<QWidget> locked;
    return locked;
}
} // namespace

bool LockWnd(QWidget& window)
{
    QPointer<QWidget>& locked = Locked();
    if (locked && locked != &window)
        return false;
    locked = &window;
    window.setUpdatesEnabled(false);
    return true;
}

void UnlockWnd()
{
    QPointer<QWidget>& locked = Locked();
    if (locked)
        locked->setUpdatesEnabled(true);
    locked = nullptr;
}

} // namespace mLockWindowUpdate

namespace mMDIpicture {

void MDIpicture(QWidget& form)
{
    auto* area = qobject_cast<QMdiArea*>(&form);
    if (!area)
        area = form.findChild<QMdiArea*>();
    if (area)
        area->viewport()->update();
}

} // namespace mMDIpicture

namespace mCommonControls {

void SetVisualStyles(bool enable, bool /*includeForms*/)
{
    const QString wanted = enable ? QStringLiteral("Fusion") : QStringLiteral("Windows");
    if (QApplication::style()->name().compare(wanted, Qt::CaseInsensitive) == 0)
        return;
    QApplication::setStyle(wanted);
}

} // namespace mCommonControls

namespace mFormFG {

bool IsForeground(const QWidget& form)
{
    return QApplication::activeWindow() == &form;
}

} // namespace mFormFG
