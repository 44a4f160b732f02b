#pragma once
// Nobody answers a box while the program ends unasked (a log-out, a
// shut-down): each box and dialog that holds the window, open now or opened
// later, is closed as a cancel, as a person's Esc or close box would.

#include <QObject>
#include <functional>

class QWidget;

namespace shell {

class BoxCloser final : public QObject {
public:
    // closed: runs after each close, once the box's own event loop has had
    // its turn to return.
    explicit BoxCloser(std::function<void()> closed, QObject* parent = nullptr);

    // Closes the boxes open now, and from now on each one as it is shown.
    void CloseAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CloseSoon(QWidget* box);

    std::function<void()> closed_;
    bool watching_ = false;
};

} // namespace shell
