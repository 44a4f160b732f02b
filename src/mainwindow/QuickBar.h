#pragma once
// The logger side bar (`QuickBar`): a strip at the left edge of the main
// window holding the logger panels, with two small handles (`pQB_0` while
// no logger is connected, `pQB_1` while one is) on its right edge by which
// the user folds the strip away and back.

#include <QWidget>

class QVBoxLayout;

namespace shell {

// A fold handle: a narrow tab with an arrow pointing the way the strip
// moves when it is clicked.
class FoldHandle final : public QWidget {
    Q_OBJECT
public:
    FoldHandle(int index, QWidget* parent);
    void SetFolded(bool folded);
    QSize sizeHint() const override { return {kWidth, kHeight}; }
    static constexpr int kWidth = 8, kHeight = 44;

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int index_;
    bool folded_ = false;
};

class QuickBar final : public QWidget {
    Q_OBJECT
public:
    explicit QuickBar(QWidget* parent = nullptr);

    // The panels stacked from the top; stretch separates the top panels from
    // those pinned to the bottom.
    QVBoxLayout* Stack() const { return stack_; }
    FoldHandle* pQB(int index) const { return handles_[index]; }

    // Width of the strip, and where the handles sit: folded, at one pixel
    // left of the strip's edge; unfolded, flush with its right edge and one
    // pixel beyond it.
    void SetStripWidth(int width, bool folded);
    // Each handle centred vertically.
    void CenterHandles();
    // Space kept free at the right for the handles.
    static constexpr int kHandleMargin = 9;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceHandles();
    QVBoxLayout* stack_;
    FoldHandle* handles_[2];
    bool folded_ = false;
};

} // namespace shell
