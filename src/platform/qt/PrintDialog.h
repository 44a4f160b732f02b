#pragma once
// The print dialog of a chart window: the options it is shown with, the
// printer it fills and whether the user cancelled. The printer is the
// dialog's own and lives as long as the dialog, so a second print of the
// same chart starts from the printer and settings chosen the first time.
//
// Qt's dialog writes the chosen printer, copies, duplex, colour mode and
// paper straight into that printer; nothing has to be copied over from the
// dialog afterwards. Where no printer is installed, the printer writes a PDF
// file (offered under a name in the user's documents folder), so a chart can
// always be printed.
//
// The dialog itself is shown through the Ui seam, which tests answer.

#include <QString>
#include <memory>

class QPrinter;
class QWidget;

class clsPrintDialog {
public:
    clsPrintDialog();
    ~clsPrintDialog();
    clsPrintDialog(const clsPrintDialog&) = delete;
    clsPrintDialog& operator=(const clsPrintDialog&) = delete;

    // The dialog offers no page range. (It never offers a "selection", and
    // the number of copies always goes into the printer's settings.)
    bool PD_NoPageNums = false;

    // Shows the dialog; afterwards Cancelled() says whether the user
    // cancelled (a dialog that failed counts as cancelled: nothing prints).
    // pdfName is the file name offered when the printer writes a PDF.
    void ShowPrinter(QWidget* owner, const QString& pdfName);
    bool Cancelled() const { return cancelled_; }
    // The chosen printer's name ("" for a PDF file).
    QString DeviceName() const;

    QPrinter& Printer() { return *printer_; }

private:
    std::unique_ptr<QPrinter> printer_;
    bool cancelled_ = false;
    bool pdfPrepared_ = false;
};
