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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

// The background picture: a quiet emblem of the program on a soft colour.
QImage MakeBackgroundPicture(const QString& title);

} // namespace shell
