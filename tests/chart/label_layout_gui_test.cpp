// The texts around a chart never run into each other, whatever the size of
// the picture and the length of the view: where the axis labels would
// touch, fewer of them are drawn (the short weekday, every second or
// seventh day, fewer hour and scale numbers), and the axis caption stays
// whole. Drawn on a real picture, with the fonts a person sees.

#include <QImage>
#include <QRectF>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/ChartWindowPicture.h"
#include "chart/render/ChartRenderer.h"
#include "chart/render/PainterTargets.h"
#include "chart_fixture_support.h"

namespace {

using namespace charttest;

// A picture that notes the cell of every text drawn on it (pixels).
class LabelledPicture final : public chart::DrawTarget {
public:
    explicit LabelledPicture(QSize size) : image_(chart::BlankChartImage(size)), picture_(image_) {}

    struct Label {
        std::string text;
        QRectF cell;
    };
    std::vector<Label> labels;

    double ScaleWidth() const override { return picture_.ScaleWidth(); }
    double ScaleHeight() const override { return picture_.ScaleHeight(); }
    double TwipsPerPixelX() const override { return picture_.TwipsPerPixelX(); }
    double TwipsPerPixelY() const override { return picture_.TwipsPerPixelY(); }
    void Cls() override { picture_.Cls(); }
    void SetFont(const chart::FontSpec& font) override { picture_.SetFont(font); }
    double TextWidth(std::string_view text) override { return picture_.TextWidth(text); }
    double TextHeight(std::string_view text) override { return picture_.TextHeight(text); }
    void Print(double x, double y, std::string_view text, chart::Rgb colour) override
    {
        Note(text, QRectF(x, y, TextWidth(text), TextHeight(text)));
        picture_.Print(x, y, text, colour);
    }
    void PrintRotated(double x, double y, std::string_view text, chart::Rgb colour, int angle) override
    {
        EXPECT_EQ(angle, 90);
        Note(text, QRectF(x, y - TextWidth(text), TextHeight(text), TextWidth(text)));
        picture_.PrintRotated(x, y, text, colour, angle);
    }
    void Line(double x1, double y1, double x2, double y2, const chart::Pen& pen) override
    {
        picture_.Line(x1, y1, x2, y2, pen);
    }
    void Box(double x1, double y1, double x2, double y2, const chart::Pen& pen) override
    {
        picture_.Box(x1, y1, x2, y2, pen);
    }
    void PSet(double x, double y, const chart::Pen& pen) override { picture_.PSet(x, y, pen); }

private:
    void Note(std::string_view text, const QRectF& twips)
    {
        if (text.empty())
            return;
        const double px = chart::kTwipsPerPixel;
        labels.push_back({std::string(text), QRectF(twips.x() / px, twips.y() / px, twips.width() / px,
                                                    twips.height() / px)});
    }

    QImage image_;
    chart::ImageTarget picture_;
};

// Five-minute readings over a year and a bit, from 2 Mar 2026.
const data::ChartData& YearFile(bool german)
{
    const auto make = [](const vb::RegionalFormat& region) {
        return MakeChart(Series(At(2026, 3, 2), 300, 400 * 288, [](std::size_t i) { return RoomClimate(i / 12.0); }),
                         {}, region);
    };
    static const data::ChartData english = make(vb::RegionalFormat::English());
    static const data::ChartData germanFile = make(vb::RegionalFormat::German());
    return german ? germanFile : english;
}

// The first text cut off by the picture's edge or running into another
// one; empty when there is none.
std::string FirstClash(const std::vector<LabelledPicture::Label>& labels, QSize size)
{
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (!QRectF(0, 0, size.width(), size.height()).contains(labels[i].cell))
            return "\"" + labels[i].text + "\" is cut off";
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            if (labels[i].cell.intersects(labels[j].cell))
                return "\"" + labels[i].text + "\" and \"" + labels[j].text + "\"";
    }
    return {};
}

TEST(ChartLabels, NoTwoTextsOverlapFromTheSmallestPictureToFullHdAndFromADayToAYear)
{
    // Pictures from the smallest chart window's (in a narrow chart area) to
    // a full-HD export,
    // views from a day to a year, both unit scales, both languages.
    const std::vector<QSize> sizes = {{580, 340},  {700, 380},  {720, 420}, {820, 470},
                                      {1024, 600}, {1280, 720}, {1920, 1080}};
    const std::vector<int> days = {1, 2, 3, 5, 7, 10, 14, 20, 30, 31, 45, 90, 180, 366};
    for (const bool german : {false, true})
        for (const chart::TempUnit unit : {chart::TempUnit::Celsius, chart::TempUnit::Fahrenheit})
            for (const QSize size : sizes)
                for (const int span : days) {
                    const data::ChartData& file = YearFile(german);
                    chart::ChartInputs in =
                        InputsFor(file, vb::DateSerial(2026, 3, 2), vb::DateSerial(2026, 3, 2) + span - 1,
                                  size.width(), size.height());
                    in.Options.Unit = unit;
                    in.Options.ShowDewPoint = true;
                    in.Texts.Region = german ? vb::RegionalFormat::German() : vb::RegionalFormat::English();
                    LabelledPicture picture(size);
                    chart::ChartRenderer renderer;
                    ASSERT_EQ(renderer.DrawDiag(picture, in), chart::DrawResult::Drawn);
                    const std::string where = std::to_string(size.width()) + " x " + std::to_string(size.height()) +
                                              ", " + std::to_string(span) + " days" + (german ? ", German" : "") +
                                              (unit == chart::TempUnit::Fahrenheit ? ", °F" : "");
                    EXPECT_EQ(FirstClash(picture.labels, size), "") << where;
                }
}

} // namespace
