#include "mainwindow/BoxCloser.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>
#include <utility>

namespace shell {

namespace {

bool HoldsTheWindow(const QWidget& widget)
{
    return widget.isWindow() && widget.isModal();
}

} // namespace

BoxCloser::BoxCloser(std::function<void()> closed, QObject* parent) : QObject(parent), closed_(std::move(closed))
{
}

void BoxCloser::CloseAll()
{
    if (!std::exchange(watching_, true))
        qApp->installEventFilter(this);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && HoldsTheWindow(*window))
            CloseSoon(window);
}

bool BoxCloser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType())
        if (auto* widget = static_cast<QWidget*>(watched); HoldsTheWindow(*widget))
            CloseSoon(widget);
    return QObject::eventFilter(watched, event);
}

// Closed from the events of its own loop: a box closed while it is being
// shown, before its loop runs, would leave that loop waiting for good. A
// message box without a cancel button ignores its close box, so a dialog is
// rejected rather than closed. What comes after is posted from inside the
// box's loop, which returns before it runs.
void BoxCloser::CloseSoon(QWidget* box)
{
    QMetaObject::invokeMethod(
        box,
        [this, box] {
            if (!box->isVisible()) {
                // Closed meanwhile.
            } else if (auto* dialog = qobject_cast<QDialog*>(box)) {
                dialog->reject();
            } else {
                box->close();
            }
            // One that refused its close is not tried again and again.
            if (!box->isVisible())
                QMetaObject::invokeMethod(this, [this] { closed_(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

} // namespace shell
