#include "platform/qt/PrintDialog.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include "platform/qt/Ui.h"

clsPrintDialog::clsPrintDialog() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

clsPrintDialog::~clsPrintDialog() = default;

void clsPrintDialog::ShowPrinter(QWidget* owner, const QString& pdfName)
{
    cancelled_ = false;
    // Without an installed printer the printer writes a PDF file; it is
    // offered once, later dialogs keep what the user chose.
    if (!pdfPrepared_ && QPrinterInfo::availablePrinterNames().isEmpty()) {
        pdfPrepared_ = true;
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty())
            folder = QDir::homePath();
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(folder + QLatin1Char('/') + pdfName);
    }
    cancelled_ = !platform::ui().PrintDialog(*printer_, owner, !PD_NoPageNums);
}

QString clsPrintDialog::DeviceName() const
{
    return printer_->outputFormat() == QPrinter::PdfFormat ? QString() : printer_->printerName();
}
