#pragma once
// The area of the chart windows, with the main window's background picture
// (`PicBG`) centred in it, uncut and unscaled; around the picture the area
// takes the colour of the picture's top-left pixel, so the two meet without
// a seam.

#include <QImage>
#include <QMdiArea>

namespace shell {

class ChartArea final : public QMdiArea {
    Q_OBJECT
public:
    explicit ChartArea(QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }
    // Where the picture is drawn in the viewport.
    QRect PictureRect() const;

    // Arranges the shown charts as a cascade from the top-left corner, the
    // active one at the last step and in front (a minimised active chart
    // stays so, and the chart in front becomes the active one), all of them
    // inside the area: each as large as the area leaves after the steps of
    // its run.
    // The steps shrink to fit all charts into one run, down to a row of a
    // title's text; only where even that leaves too little room do the
    // charts cascade in more than one run.
    // (Used instead of QMdiArea::cascadeSubWindows, which sizes the charts by
    // what they prefer and lets them run out of a small area; a name of its
    // own, so that a call through a QMdiArea pointer cannot reach Qt's.)
    void CascadeInside();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

// The background picture: a quiet emblem of the program on a soft colour.
QImage MakeBackgroundPicture(const QString& title);

} // namespace shell
