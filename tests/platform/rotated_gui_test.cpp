// Rotated text on an image: where the ink lands and how big it is. Geometry
// only, with a font that is installed everywhere the program runs; no pixel
// comparisons.

#include "platform/paint/RotatedText.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

const QString kFace = QStringLiteral("DejaVu Sans");

QImage Canvas()
{
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    // 96 dpi, as every image the program draws.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

// Bounding box of the non-white pixels; null when there are none.
QRect Ink(const QImage& image)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) > 200)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QFont Em(int pixels)
{
    QFont font(kFace);
    font.setPixelSize(pixels);
    return font;
}

template <typename Draw>
QRect InkOf(Draw draw)
{
    QImage image = Canvas();
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        draw(painter);
    }
    return Ink(image);
}

class RotatedText : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QFontInfo(QFont(kFace)).family() != kFace)
            GTEST_SKIP() << "font " << kFace.toStdString() << " is not installed";
    }
};

TEST_F(RotatedText, UnturnedTextHangsBelowItsPoint)
{
    const QFont font = Em(40);
    const QFontMetricsF metrics(font);
    const QRect ink = InkOf([&](QPainter& p) { platform::DrawRotatedText(p, {100, 100}, "HHHH", font, 0); });
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.left(), 100);
    EXPECT_LE(ink.right(), 100 + metrics.horizontalAdvance("HHHH") + 1);
    // Capitals stand on the baseline, one ascent below the point.
    EXPECT_GT(ink.top(), 100);
    EXPECT_NEAR(ink.bottom() + 1, 100 + metrics.ascent(), 1.5);
}

TEST_F(RotatedText, NinetyDegreesReadsUpwardsRightOfThePoint)
{
    const QFont font = Em(40);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance("HHHH");
    const QRect ink = InkOf([&](QPainter& p) { platform::DrawRotatedText(p, {100, 300}, "HHHH", font, 90); });
    ASSERT_FALSE(ink.isNull());
    // The text runs up from the point; the letters' tops face left, so the
    // baseline lies one ascent to the right of the point.
    EXPECT_LE(ink.bottom(), 300);
    EXPECT_GE(ink.top(), 300 - width - 1);
    EXPECT_GT(ink.height(), ink.width());
    EXPECT_GT(ink.left(), 100);
    EXPECT_NEAR(ink.right() + 1, 100 + metrics.ascent(), 1.5);
}

TEST_F(RotatedText, ThirtyDegreesRisesToTheRight)
{
    const QRect ink = InkOf([&](QPainter& p) { platform::DrawRotatedText(p, {100, 300}, "HHHHHHHH", Em(20), 30); });
    ASSERT_FALSE(ink.isNull());
    EXPECT_LT(ink.top(), 300 - 50);  // sin(30) x the text's length above the point
    EXPECT_GE(ink.left(), 99);
}

TEST_F(RotatedText, PrintRTextUsesTheSurfaceFontAtScreenSize)
{
    QFont surface(kFace);
    surface.setPointSizeF(30);  // 30 x 20 / 15 = 40 pixels to the em
    const QRect viaSurface =
        InkOf([&](QPainter& p) { mPrintRText::PrintRText(p, {100, 300}, "HHHH", surface, 90); });
    const QRect direct = InkOf([&](QPainter& p) { platform::DrawRotatedText(p, {100, 300}, "HHHH", Em(40), 90); });
    EXPECT_EQ(viaSurface, direct);

    surface.setBold(true);
    const QRect bold = InkOf([&](QPainter& p) { mPrintRText::PrintRText(p, {100, 300}, "HHHH", surface, 90); });
    EXPECT_GT(bold.height(), direct.height());
}

TEST_F(RotatedText, RTextHeightIsTheCellHeightWhenPositive)
{
    // A cell of 60 pixels: the face's ascent + descent fill it.
    QFont probe = Em(1000);
    const QFontMetricsF m(probe);
    const double ascentShare = m.ascent() / (m.ascent() + m.descent());
    const QRect cell = InkOf([&](QPainter& p) { mRText::RText(p, 100, 100, kFace, 60, 0, 0, 0, "HHHH"); });
    ASSERT_FALSE(cell.isNull());
    EXPECT_NEAR(cell.bottom() + 1, 100 + 60 * ascentShare, 2.0);

    // A negative height is the em height: bigger letters than the same cell.
    const QRect em = InkOf([&](QPainter& p) { mRText::RText(p, 100, 100, kFace, -60, 0, 0, 0, "HHHH"); });
    EXPECT_GT(em.height(), cell.height());
}

TEST_F(RotatedText, RTextDrawsUpwardsAtNinetyDegrees)
{
    const QRect ink = InkOf([&](QPainter& p) { mRText::RText(p, 50, 350, kFace, 30, 1, 0, 90, "Temperature"); });
    ASSERT_FALSE(ink.isNull());
    EXPECT_LE(ink.bottom(), 350);
    EXPECT_GT(ink.height(), 3 * ink.width());
    EXPECT_GE(ink.left(), 50);
}

TEST_F(RotatedText, EmptyTextDrawsNothing)
{
    EXPECT_TRUE(InkOf([&](QPainter& p) { mRText::RText(p, 10, 10, kFace, 30, 1, 0, 0, QString()); }).isNull());
    EXPECT_TRUE(InkOf([&](QPainter& p) { mPrintRText::PrintRText(p, {10, 10}, QString(), Em(20), 90); }).isNull());
}

TEST_F(RotatedText, RTextWithoutBoldIsRegularNotLight)
{
    // Asked for weight 200; the faces in use have no light cut on the
    // original desktop, so it must look like regular text here too.
    QImage light = Canvas(), regular = Canvas();
    {
        QPainter p(&light);
        mRText::RText(p, 20, 20, kFace, -40, 0, 0, 0, "Humidity");
    }
    {
        QPainter p(&regular);
        platform::DrawRotatedText(p, {20, 20}, "Humidity", Em(40), 0);
    }
    EXPECT_EQ(light, regular);
}

} // namespace
