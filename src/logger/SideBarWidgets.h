#pragma once
// The small drawn pieces of the logger side bar: the memory bar of the REZ
// 500 (`pPrz` with its percent text `lPrz`), the progress bar (`PicBar`
// with its colour strip `PicBarColor` and percent text `PicBarL`), the two
// activity lamps (`pBuf`) and the scheduler's clock face (`lTimer`). Each
// widget paints its whole current state whenever Qt asks, so nothing of an
// earlier value is left standing.

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <optional>

namespace logger {

// QColor from a colour value written &HBBGGRR (red in the low byte).
QColor ColorFromBgr(std::uint32_t bgr);

// The colour of column x of a red-yellow-green ramp that spans width
// columns from the left edge (black where the ramp gives no colour).
QColor RampColor(int x, int width);

// `pPrz`: how full the REZ 500's memory is, drawn as a ramp from the left
// edge up to the percentage, with the percent text `lPrz` centred over it.
class PercentBar final : public QWidget {
    Q_OBJECT
public:
    explicit PercentBar(QWidget* parent = nullptr);

    QLabel* lPrz() const { return lPrz_; }

    // `PrzBar`: shows percent (limited to 0 ... 100). Returns false when the
    // value equals the one shown last, and nothing is repainted.
    bool PrzBar(float percent);
    // The bar is empty again and the next PrzBar draws whatever it gets.
    void ClearBar();
    // `lPrz_Change`: the percent text is centred again (after its caption
    // changed).
    void lPrz_Change();

    // The columns the bar covers now (0 ... width), -1 while it is empty.
    int FilledTo() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* lPrz_;
    std::optional<float> requested_;  // the value asked for last
    std::optional<float> shown_;      // limited to 0 ... 100
};

// `PicBar`: the program's one progress bar. `PicBarColor` is the full
// colour strip it shows the left part of; `PicBarL` the percent text.
class ProgressStrip final : public QWidget {
    Q_OBJECT
public:
    explicit ProgressStrip(QWidget* parent = nullptr);

    QLabel* PicBarL() const { return label_; }
    const QImage& PicBarColor() const { return strip_; }

    // Width of the drawing area in pixels.
    int ScaleWidth() const { return width(); }
    // Rebuilds the colour strip for the present size and centres the empty
    // percent text.
    void Init();
    // Shows the strip up to fill pixels (below 1: the empty bar) and text.
    void Show(int fill, const QString& text);
    int Fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RebuildStrip();
    void CenterLabel();
    QLabel* label_;
    QImage strip_;
    int fill_ = 0;
};

// One of the two activity lamps of the REZ 500 connection (`pBuf`).
class ActivityLamp final : public QWidget {
    Q_OBJECT
public:
    explicit ActivityLamp(QWidget* parent = nullptr);
    void SetBackColor(const QColor& color);
    QColor BackColor() const { return color_; }
    QSize sizeHint() const override { return {12, 12}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

// `lTimer`: the scheduler's clock, a face whose hands show the chosen full
// hour, drawn in its text colour (which the scheduler blinks).
class ClockFace final : public QWidget {
    Q_OBJECT
public:
    explicit ClockFace(QWidget* parent = nullptr);
    void SetHour(int hour);  // 0 ... 23; 0 and 12 look the same
    int Hour() const { return hour_; }
    void SetTextColor(const QColor& color);
    QColor TextColor() const { return color_; }
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int hour_ = 12;
    QColor color_;
};

} // namespace logger
