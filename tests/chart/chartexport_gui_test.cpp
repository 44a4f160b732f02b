// The chart as an image file, on the clipboard and on paper (a PDF file),
// from a real chart window: sizes from the image-size menu, the offered
// name, files that are whole or not there, failures reported as failures,
// a screen chart left as it was, and the printed page's footer that
// follows its menu item.

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

#include "chart/ChartExport.h"
#include "chart/ChartWindowPicture.h"
#include "chart/frmPlot.h"
#include "fake_host_support.h"
#include "shell/ControlTexts.h"
#include "support/ChildProcess.h"

namespace {

using charttest::ChartBench;
using platform::ScriptedUi;
namespace menu = shell::menu;

const vb::OleDate kStart = vb::DateSerial(2026, 3, 2);

chart::frmPlot* OpenChart(ChartBench& bench, const std::string& deviceId = "Cellar")
{
    bench.Open(QString::fromStdString(
        charttest::WriteRezFile(bench.dir.file("Cellar.rez"), kStart + 0.25, 60, 2 * 1440, deviceId)));
    return bench.Chart();
}

// A chart opened with the menu item "Print footer" ticked or not.
chart::frmPlot* OpenChartToPrint(ChartBench& bench, bool footer)
{
    bench.host.options.menus.SetChecked(menu::mnFile, 23, footer);
    return OpenChart(bench);
}

void TickImageSize(ChartBench& bench, int index)
{
    bench.host.options.menus.UncheckAll(menu::mnRes);
    bench.host.options.menus.SetChecked(menu::mnRes, index, true);
}

QStringList FilesIn(const std::string& folder)
{
    return QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden);
}

const ScriptedUi::Question& LastMessage(const ScriptedUi& ui)
{
    return ui.Questions().back();
}

TEST(ChartImageSize, FromTheTickedMenuCaption)
{
    struct Case {
        std::string caption;
        QSize size;
    };
    for (const Case& c : std::vector<Case>{{"1920 * 1080", {1920, 1080}},
                                           {"800*480", {800, 480}},
                                           {"1024", {1280, 720}},        // no "*"
                                           {"0 * 600", {1280, 720}},      // no usable width
                                           {"99999 * 600", {1280, 720}},  // beyond any image
                                           {"", {1280, 720}}})
        EXPECT_EQ(chart::ImageSizeOfCaption(c.caption), c.size) << c.caption;

    shell::MenuModel menus;
    menus.UncheckAll(menu::mnRes);
    EXPECT_EQ(chart::ExportImageSize(menus), QSize(1280, 720));  // none ticked
    menus.SetChecked(menu::mnRes, 3, true);
    EXPECT_EQ(chart::ExportImageSize(menus), QSize(1024, 768));
}

TEST(ChartImageSize, MessageLayout)
{
    EXPECT_EQ(chart::MsgCL("Saved as:__chart.png"), "Saved as:  \r\nchart.png  ");
    EXPECT_EQ(chart::MsgCL("one_line"), "one_line  ");
}

TEST(ChartExport, PngAndBmpOfOneChartHaveTheSamePixelsAtTheMenuSizeAndLeaveNothingElse)
{
    ChartBench bench;
    TickImageSize(bench, 7);  // "1920 * 1080"
    chart::frmPlot* chart = OpenChart(bench);
    ASSERT_NE(chart, nullptr);
    const QImage screen = chart->Pic()->Image();
    const std::size_t columns = chart->ReadOut().Columns();
    const int redraws = chart->Redraws();

    const std::string folder = bench.dir.file("images");
    QDir().mkpath(QString::fromStdString(folder));
    const QString png = QString::fromStdString(folder + "/chart.PNG");  // capitals count too
    const QString bmp = QString::fromStdString(folder + "/chart.bmp");
    for (const QString& path : {png, bmp}) {
        bench.ui.AnswerText(path);
        bench.ui.AnswerMsg(platform::MsgResult::Ok);
        chart->SaveImage();
        EXPECT_EQ(LastMessage(bench.ui).style, platform::MsgStyle::Information);
        EXPECT_EQ(LastMessage(bench.ui).title, QStringLiteral(" NOTE:"));
        EXPECT_TRUE(LastMessage(bench.ui).text.startsWith(QStringLiteral("Chart has been saved as:  \r\n  \r\nchart.")))
            << LastMessage(bench.ui).text.toStdString();
    }
    EXPECT_EQ(bench.ui.Unanswered(), 0);

    // The first dialog offered the device ID and the last reading, in the
    // folder of no earlier save; the second the folder of the first.
    const std::vector<platform::FileDialogPlan>& plans = bench.ui.FileDialogPlans();
    ASSERT_EQ(plans.size(), 2u);
    // (The name field holds the name without its type, which follows the
    // chosen filter.)
    EXPECT_EQ(plans[0].fileName, QStringLiteral("Cellar (20260304-0559) "));
    EXPECT_EQ(plans[0].defaultSuffix, QStringLiteral("png"));
    EXPECT_EQ(plans[1].folder, QString::fromStdString(folder + "/"));
    EXPECT_EQ(bench.settings.Get(shell::setting::LastSavePath), folder + "/");

    const QImage fromPng(png, "png");
    const QImage fromBmp(bmp, "bmp");
    ASSERT_FALSE(fromPng.isNull());
    ASSERT_FALSE(fromBmp.isNull());
    EXPECT_EQ(fromPng.size(), QSize(1920, 1080));
    EXPECT_EQ(fromPng.convertToFormat(QImage::Format_RGB32), fromBmp.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(FilesIn(folder), (QStringList{"chart.bmp", "chart.PNG"}));

    // The copy is the same image, at the same size.
    bench.ui.AnswerMsg(platform::MsgResult::Ok);
    chart->CopyImage();
    EXPECT_EQ(LastMessage(bench.ui).text, QStringLiteral("Chart has been copied to the clipboard.    "));
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              fromBmp.convertToFormat(QImage::Format_RGB32));

    // The screen chart and its read-out are as they were, not drawn again.
    EXPECT_EQ(chart->Pic()->Image(), screen);
    EXPECT_EQ(chart->ReadOut().Columns(), columns);
    EXPECT_EQ(chart->Redraws(), redraws);
}

TEST(ChartExport, AFolderThatCannotBeWrittenIsReportedAndNothingIsLeft)
{
    ChartBench bench;
    chart::frmPlot* chart = OpenChart(bench, "A/B:C");  // an ID no file name can hold
    ASSERT_NE(chart, nullptr);
    const std::string blocker = bench.dir.file("not-a-folder");
    testsupport::WriteFileBytes(blocker, "x");
    const std::string before = bench.settings.Get(shell::setting::LastSavePath, "<unset>");

    for (const char* name : {"/chart.png", "/chart.bmp"}) {
        bench.ui.AnswerText(QString::fromStdString(blocker + name));
        bench.ui.AnswerMsg(platform::MsgResult::Ok);
        chart->SaveImage();
        EXPECT_EQ(LastMessage(bench.ui).style, platform::MsgStyle::Critical) << name;
        EXPECT_EQ(LastMessage(bench.ui).title, QStringLiteral(" ERROR:"));
        EXPECT_TRUE(LastMessage(bench.ui).text.contains(QStringLiteral("not saved"))) << name;
    }
    EXPECT_EQ(bench.ui.FileDialogPlans().front().fileName, QStringLiteral("ABC (20260304-0559) "));
    // A name of another kind is not written either, and said so.
    bench.ui.AnswerText(QString::fromStdString(bench.dir.file("chart.jpg")));
    bench.ui.AnswerMsg(platform::MsgResult::Ok);
    chart->SaveImage();
    EXPECT_EQ(LastMessage(bench.ui).style, platform::MsgStyle::Critical);

    EXPECT_EQ(bench.settings.Get(shell::setting::LastSavePath, "<unset>"), before);
    EXPECT_EQ(FilesIn(bench.dir.file("")).filter(QRegularExpression(QStringLiteral("chart|\\.tmp|~"))),
              QStringList());
    EXPECT_EQ(bench.ui.Unanswered(), 0);

    // Cancelling the dialog writes nothing and says nothing.
    const std::size_t questions = bench.ui.Questions().size();
    bench.ui.AnswerText(QString());
    chart->SaveImage();
    EXPECT_EQ(bench.ui.Questions().size(), questions + 1);
}

// The pages of a PDF file and the size of its first page (points).
struct PdfFacts {
    int pages = 0;
    double width = 0, height = 0;
};
PdfFacts ReadPdf(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(file.readAll());
    PdfFacts facts;
    facts.pages = static_cast<int>(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)")).match(text);
    if (box.hasMatch()) {
        facts.width = box.captured(1).toDouble();
        facts.height = box.captured(2).toDouble();
    }
    return facts;
}

TEST(ChartPrint, OneLandscapePageWhateverTheDialogChoseAndTheScreenUnchanged)
{
    for (const bool footer : {true, false}) {
        SCOPED_TRACE(footer ? "footer" : "no footer");
        ChartBench bench;
        chart::frmPlot* chart = OpenChartToPrint(bench, footer);
        ASSERT_NE(chart, nullptr);
        const QImage screen = chart->Pic()->Image();
        const std::string pdf = bench.dir.file("chart.pdf");
        QString docName;
        bench.ui.PrinterChoice = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            printer.setPageOrientation(QPageLayout::Portrait);
        };
        bench.ui.AnswerBool(true);
        bench.ui.AnswerMsg(platform::MsgResult::Ok);
        chart->ChartPrint();
        ASSERT_EQ(bench.ui.Unanswered(), 0);
        EXPECT_EQ(LastMessage(bench.ui).text, QStringLiteral("The chart successful printed!    "));
        EXPECT_EQ(LastMessage(bench.ui).title, QStringLiteral(" NOTE:"));

        const PdfFacts facts = ReadPdf(pdf);
        EXPECT_EQ(facts.pages, 1);
        EXPECT_GT(facts.width, facts.height);
        EXPECT_EQ(chart->Pic()->Image(), screen);
        EXPECT_TRUE(chart->findChild<QWidget*>(QStringLiteral("coStart"))->isEnabled());
    }
}

constexpr int kPageDpi = 150;

// The page ChartPrint sends to the printer, drawn into an image of an A4
// landscape page's printable area.
QImage PrintedPage(chart::frmPlot& chart)
{
    constexpr int kDpi = kPageDpi;
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                             QPageLayout::Millimeter);
    QImage page(layout.paintRectPixels(kDpi).size(), QImage::Format_RGB32);
    const int dotsPerMeter = qRound(kDpi / 0.0254);
    page.setDotsPerMeterX(dotsPerMeter);
    page.setDotsPerMeterY(dotsPerMeter);
    page.fill(Qt::white);
    QPainter painter(&page);
    EXPECT_EQ(chart.DrawPrintedPage(painter), chart::DrawResult::Drawn);
    return page;
}

// Black or dark grey pixels (black text) in rectangle area of image.
int DarkPixels(const QImage& image, const QRect& area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            dark += std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 100 ? 1 : 0;
        }
    return dark;
}

// The first row of image that holds black text.
int FirstDarkRow(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        if (DarkPixels(image, QRect(0, y, image.width(), 1)) > 0)
            return y;
    return -1;
}

TEST(ChartPrint, TheFooterIsOnThePageOnlyWhenItsMenuItemIsTicked)
{
    int titleTop[2] = {-1, -1};
    for (const bool footer : {true, false}) {
        SCOPED_TRACE(footer ? "footer" : "no footer");
        ChartBench bench;
        chart::frmPlot* chart = OpenChartToPrint(bench, footer);
        ASSERT_NE(chart, nullptr);
        const QImage page = PrintedPage(*chart);
        // The footer's line along the bottom edge, 12 of the chart's pixels
        // high, below the legend and the serial number: the file name at
        // the left, the date at the right.
        const int band = kPageDpi * 12 / 96;
        const QRect left(0, page.height() - band, page.width() / 3, band);
        const QRect right(page.width() - page.width() / 3, page.height() - band, page.width() / 3, band);
        const QRect middle(left.right() + 1, left.top(), right.left() - left.right() - 1, band);
        if (footer) {
            EXPECT_GT(DarkPixels(page, left), 100);
            EXPECT_GT(DarkPixels(page, right), 100);
        } else {
            EXPECT_EQ(DarkPixels(page, left), 0);
            EXPECT_EQ(DarkPixels(page, right), 0);
        }
        EXPECT_EQ(DarkPixels(page, middle), 0) << "nothing else reaches the footer's line";
        // Above it the chart itself was printed.
        EXPECT_GT(DarkPixels(page, QRect(0, 0, page.width(), page.height() - band)), 1000);
        titleTop[footer ? 1 : 0] = FirstDarkRow(page);
    }
    // With the footer the title starts 50 of the chart's pixels lower.
    EXPECT_NEAR(titleTop[1] - titleTop[0], kPageDpi * 50 / 96, 2);
}

// What a program prints on its standard output, empty when it fails.
QByteArray Output(const std::string& program, const std::vector<std::string>& arguments)
{
    const testsupport::ChildResult child = testsupport::RunChild(program, arguments);
    return child.Succeeded() ? QByteArray::fromStdString(child.out) : QByteArray();
}

// The first page of a PDF file as the reader shows it (poppler's renderer).
QImage RenderedPage(const std::string& pdf)
{
    const QByteArray ppm = Output("pdftoppm", {"-r", "72", "-f", "1", "-l", "1", pdf});
    return QImage::fromData(ppm, "PPM").convertToFormat(QImage::Format_RGB32);
}

TEST(ChartPrint, TwoPrintsInARowGiveTheSamePageTitledByTheChart)
{
    ChartBench bench;
    chart::frmPlot* chart = OpenChartToPrint(bench, false);
    ASSERT_NE(chart, nullptr);
    std::vector<std::string> pdfs;
    for (const char* name : {"first.pdf", "second.pdf"}) {
        const std::string pdf = bench.dir.file(name);
        bench.ui.PrinterChoice = [pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
        };
        bench.ui.AnswerBool(true);
        bench.ui.AnswerMsg(platform::MsgResult::Ok);
        chart->ChartPrint();
        ASSERT_EQ(LastMessage(bench.ui).text, QStringLiteral("The chart successful printed!    "));
        pdfs.push_back(pdf);
    }
    const QImage first = RenderedPage(pdfs[0]);
    const QImage second = RenderedPage(pdfs[1]);
    ASSERT_FALSE(first.isNull()) << "pdftoppm (poppler-utils) renders the page";
    EXPECT_GT(DarkPixels(first, first.rect()), 1000) << "black titles";
    EXPECT_TRUE(second == first) << "nothing of the first job carries over to the second";

    const QString info = QString::fromUtf8(Output("pdfinfo", {pdfs[1]}));
    const QRegularExpressionMatch title = QRegularExpression(QStringLiteral("^Title:\\s*(.*)$"),
                                                             QRegularExpression::MultilineOption)
                                              .match(info);
    ASSERT_TRUE(title.hasMatch()) << info.toStdString();
    EXPECT_EQ(title.captured(1).trimmed().toStdString(), "Cellar (2603040559)");
}

TEST(ChartPrint, APrinterThatFailsIsReportedAndACancelSaysNothing)
{
    ChartBench bench;
    chart::frmPlot* chart = OpenChart(bench);
    ASSERT_NE(chart, nullptr);
    const std::string blocker = bench.dir.file("not-a-folder");
    testsupport::WriteFileBytes(blocker, "x");
    bench.ui.PrinterChoice = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(blocker + "/chart.pdf"));
    };
    bench.ui.AnswerBool(true);
    bench.ui.AnswerMsg(platform::MsgResult::Ok);
    chart->ChartPrint();
    EXPECT_EQ(LastMessage(bench.ui).text, QStringLiteral("Chart was not printed!    "));
    EXPECT_EQ(LastMessage(bench.ui).style, platform::MsgStyle::Critical);
    EXPECT_EQ(LastMessage(bench.ui).title, QStringLiteral(" ERROR:"));

    const std::size_t questions = bench.ui.Questions().size();
    bench.ui.AnswerBool(false);
    chart->ChartPrint();
    EXPECT_EQ(bench.ui.Questions().size(), questions + 1);  // the dialog only
    EXPECT_TRUE(chart->findChild<QWidget*>(QStringLiteral("coStart"))->isEnabled());
    EXPECT_EQ(bench.ui.Unanswered(), 0);
}

} // namespace
