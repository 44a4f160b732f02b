// The chart as an image (saved as PNG or BMP, or copied to the clipboard)
// and on paper. Each draws the current view once more on a target of its
// own, in the image size of the image-size menu or on the printer's page,
// with the chart's own file and offsets. The screen picture, its read-out
// and the chart's drawing state stay as they were.

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QPrinter>

#include "chart/ChartExport.h"
#include "chart/ChartWindowPicture.h"
#include "chart/render/PainterTargets.h"
#include "chart/frmPlot.h"
#include "data/ChartData.h"
#include "platform/Seams.h"
#include "platform/SmallServices.h"
#include "platform/qt/FileDialog.h"
#include "platform/qt/PrintDialog.h"
#include "platform/qt/Ui.h"
#include "shell/MainHost.h"
#include "shell/MainOptions.h"
#include "shell/ShellSettings.h"
#include "shell/StringTables.h"
#include "platform/qt/QtText.h"

namespace chart {

namespace {

const QString kImageFilter = QStringLiteral("PNG (Portable Network Graphics)|*.png|BMP (Microsoft Bitmap)|*.bmp");

using platform::Q;

} // namespace

bool frmPlot::MayExport()
{
    if (chartReady_ && doc_.Loaded())
        return true;
    platform::ui().Beep();
    return false;
}

QImage frmPlot::DrawExportImage(QSize size)
{
    HideReadOut();
    return DrawChartImage(renderer_, Inputs(PictureSetup(size.width(), size.height())), size);
}

void frmPlot::ShowNote(const std::string& text)
{
    platform::ui().MsgBox(Q(text + "    "), platform::MsgStyle::Information, Q(" " + captions_.MsgNote + ":"));
}

void frmPlot::ShowError(const QString& text)
{
    platform::ui().MsgBox(text, platform::MsgStyle::Critical, Q(" " + captions_.MsgError + ":"));
}

// ------------------------------------------------------------------- images

void frmPlot::CopyImage()
{
    if (!MayExport())
        return;
    const QImage image = DrawExportImage(ExportImageSize(host_.Options().menus));
    if (image.isNull()) {
        ShowError(Q(host_.Texts()[shell::strMsg::ChartImageTooLarge]));
        return;
    }
    QGuiApplication::clipboard()->setImage(image);
    ShowNote(host_.Texts()[shell::strMsg::ChartCopied]);
}

void frmPlot::SaveImage()
{
    if (!MayExport())
        return;
    const QSize size = ExportImageSize(host_.Options().menus);
    const QString folder = env_.settings ? Q(env_.settings->Get(shell::setting::LastSavePath)) : QString();
    const QPointer<frmPlot> self(this);
    const QString path = mFileDialog::FileDialog(this, 1, folder + Q(DefaultImageName(*doc_.Data())),
                                                 Q(captions_.MsgSaveTitle), kImageFilter)
                             .trimmed();
    // The dialog ran its own event loop: the chart may have gone meanwhile.
    if (!self || path.isEmpty() || !doc_.Loaded())
        return;

    const QFileInfo file(path);
    std::optional<QString> failure;
    if (const std::optional<ImageFormat> format = ImageFormatOf(path)) {
        failure = WriteChartImage(DrawExportImage(size), path, *format, host_.Texts());
    } else {
        failure = Q(host_.Texts()[shell::strMsg::ChartSaveKinds]);
    }
    if (failure) {
        ShowError(Q(shell::MsgText(host_.Texts(), shell::strMsg::ChartNotSaved,
                                   {file.fileName().toStdString(), failure->toStdString()})));
        return;
    }
    if (env_.settings)
        env_.settings->Save(shell::setting::LastSavePath, (file.absolutePath() + QLatin1Char('/')).toStdString());
    const std::string& saved = host_.Texts()[shell::strMsg::ChartSaved];
    ShowNote(MsgCL(saved + "__" + file.fileName().toStdString() + "\r\n"));
}

// ----------------------------------------------------------------- printing

void frmPlot::ChartPrint()
{
    if (!MayExport())
        return;
    // A chart is one page: no selection and no page range to choose.
    prtDlg_->PD_NoSelection = true;
    prtDlg_->PD_NoPageNums = true;
    prtDlg_->PD_UseDevModeCopies = true;
    const QPointer<frmPlot> self(this);
    prtDlg_->ShowPrinter(this, Q(PrintFileName(*doc_.Data())));
    if (!self || prtDlg_->Cancelled() || !doc_.Loaded())
        return;
    HideReadOut();
    const bool printed = PrintChart();
    const shell::StringLists& texts = host_.Texts();
    if (printed)
        ShowNote(texts[shell::strMsg::Printed]);
    else
        ShowError(Q(texts[shell::strMsg::NotPrinted] + "    "));
}

bool frmPlot::PrintChart()
{
    QPrinter& printer = prtDlg_->Printer();
    printer.setDocName(Q(PrintDocumentName(*doc_.Data())));
    // Whatever the dialog chose: a chart is wider than high.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setFullPage(false);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    DrawPrintedPage(painter);
    return painter.end() && printer.printerState() != QPrinter::Error;
}

DrawResult frmPlot::DrawPrintedPage(QPainter& painter)
{
    PrinterTarget target(painter);
    const platform::Clock* clock = host_.Time().clock;
    FooterInfo footer{mPcName::PcName(), mUserName::UserName(), clock ? clock->Now() : platform::SystemClock().Now()};
    const DrawSetup setup = PrinterSetup(target.ScaleWidth(), target.ScaleHeight(),
                                         ChartOptionsFrom(host_.Options()).PrintFooter, std::move(footer));
    return renderer_.Draw(target, Inputs(setup));
}

} // namespace chart
