/*
 * Runs a print dialog for a chart and turns its outcome into the classic printer-settings codes.
 * ShowPrinter checks the page range, prepares the dialog's QPrinter from the options and the
 * process-wide current printer, then either takes the default printer or asks the person through
 * the Ui seam. TakeChoice reads the options back, ReadSettings records each reported setting with
 * a field bit, and MakeCurrent copies them into CurrentPrinter. Printer names come from
 * printers(), which tests may redirect with SetPrinterDirectory. Failures go through Fail, which
 * raises DialogError and then shows a message.
 */
#include "platform/qt/PrintDialog.h"

#include <QDir>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

#include "platform/qt/Ui.h"

namespace platform {

namespace {

// Asks Qt for the installed and default printers afresh on each call, so the answer follows the
// system without caching.
class SystemPrinters final : public PrinterDirectory {
public:
    QStringList Installed() override { return QPrinterInfo::availablePrinterNames(); }
    QString Default() override { return QPrinterInfo::defaultPrinterName(); }
};

// Not owned; null means printers() answers with the system's directory.
PrinterDirectory* installedDirectory = nullptr;

} // namespace

PrinterDirectory& printers()
{
    static SystemPrinters system;
    return installedDirectory ? *installedDirectory : system;
}

void SetPrinterDirectory(PrinterDirectory* replacement)
{
    installedDirectory = replacement;
}

CurrentPrinterSettings& CurrentPrinter()
{
    static CurrentPrinterSettings current;
    return current;
}

// Worked cases: not reported gives copies 1 and no printer count; reported 0 after 3 gives 3 and
// printer 1; reported 2 gives 2 and 2.
CopiesOutcome CopiesAfterDialog(bool reported, int reportedCopies, int previousCopies)
{
    if (!reported)
        return {1, std::nullopt};
    if (reportedCopies < 1)
        return {previousCopies, 1};
    return {reportedCopies, reportedCopies};
}

} // namespace platform

namespace {

// The classic codes of the settings.
constexpr std::int16_t kPortrait = 1, kLandscape = 2;
constexpr std::int16_t kMonochrome = 1, kColour = 2;
constexpr std::int16_t kSimplex = 1, kLongEdge = 2, kShortEdge = 3;

// Rounds, then saturates to the 16-bit range: 2970.4 gives 2970, 40000 gives 32767.
std::int16_t Clamp16(double value)
{
    return static_cast<std::int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
}

// Maps Qt's duplex modes to the classic codes; 0 makes ReadSettings leave duplex unreported.
std::int16_t DuplexCode(QPrinter::DuplexMode mode)
{
    switch (mode) {
    case QPrinter::DuplexNone: return kSimplex;
    case QPrinter::DuplexLongSide: return kLongEdge;
    case QPrinter::DuplexShortSide: return kShortEdge;
    default: return 0;  // the printer's own choice: no side to report
    }
}

// The chosen printer's name: empty when it writes a PDF file.
QString ChosenName(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat ? QString() : printer.printerName();
}

} // namespace

// HighResolution makes the printer use the device's resolution, which ReadSettings reports as
// print quality and Y resolution.
clsPrintDialog::clsPrintDialog() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

clsPrintDialog::~clsPrintDialog() = default;

QString clsPrintDialog::CopyRight()
{
    return QStringLiteral("Print dialog class \u00a9 2000 ZA-Duravuri, on Qt printing");
}

void clsPrintDialog::PD_AllPages(bool all)
{
    if (!all)
        return;
    PD_PageNums = false;
    PD_Selection = false;
}

void clsPrintDialog::ShowPrinter(QWidget* owner, const QString& pdfName)
{
    // Clearing the field bits first makes every ...Valid() false after a cancel or failure, so no
    // setting of an earlier dialog counts.
    cancelled_ = false;
    fields_ = 0;
    // The page range is checked before the printer is touched, so a contradictory range leaves the
    // printer as the last dialog left it.
    if (const QString problem = PageRangeProblem(); !problem.isEmpty()) {
        Fail(InitFailure, problem);
        return;
    }
    PreparePrinter(pdfName);
    if (PD_ReturnDefault) {
        const QString defaultName = platform::printers().Default();
        if (defaultName.isEmpty()) {
            Fail(NoDefaultPrinter, QStringLiteral("The system has no default printer."));
            return;
        }
        printer_->setPrinterName(defaultName);
        TakeChoice(defaultName);
        return;
    }
    if (!AskPerson(owner)) {
        cancelled_ = true;
        return;
    }
    // A chosen printer Qt cannot use is a failure, not a cancel, so Cancelled() stays false.
    if (!printer_->isValid()) {
        Fail(PrinterNotFound, QStringLiteral("The chosen printer cannot be used: ") + printer_->printerName());
        return;
    }
    TakeChoice(ChosenName(*printer_));
}

// A page range the dialog cannot show: the first page after the last, or
// outside the limits (when there are limits).
QString clsPrintDialog::PageRangeProblem() const
{
    if (!PD_PageNums)
        return {};
    // For example from 5 to 3 fails here; a maximum of 0 means there are no limits to check
    // against.
    if (PDnFromPage > PDnToPage)
        return QStringLiteral("The page range starts after its end.");
    if (PDnMaxPage > 0 && (PDnMinPage > PDnMaxPage || PDnFromPage < PDnMinPage || PDnToPage > PDnMaxPage))
        return QStringLiteral("The page range lies outside the pages there are.");
    return {};
}

void clsPrintDialog::PreparePrinter(const QString& pdfName)
{
    QPrinter& printer = *printer_;
    // Without an installed printer the printer writes a PDF file; it is
    // offered once, later dialogs keep what the user chose.
    if (!pdfPrepared_ && (platform::printers().Installed().isEmpty() || PD_PrintToFile)) {
        pdfPrepared_ = true;
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty())
            folder = QDir::homePath();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder + QLatin1Char('/') + pdfName);
    } else if (PD_PrintToFile) {
        printer.setOutputFormat(QPrinter::PdfFormat);
    } else if (const QString current = platform::CurrentPrinter().name; !current.isEmpty()) {
        printer.setPrinterName(current);  // no change when it is not installed
    }
    printer.setPrintRange(PD_PageNums ? QPrinter::PageRange : PD_Selection ? QPrinter::Selection : QPrinter::AllPages);
    // From and to are set only when they form a range starting at page 1 or later; otherwise the
    // printer keeps its own.
    if (PDnFromPage > 0 && PDnFromPage <= PDnToPage)
        printer.setFromTo(PDnFromPage, PDnToPage);
    printer.setCollateCopies(PD_Collate);
    // Copies of 0 leave the printer's count as it is.
    if (PDnCopies >= 1)
        printer.setCopyCount(PDnCopies);
}

bool clsPrintDialog::AskPerson(QWidget* owner)
{
    platform::PrintDialogPlan plan;
    // Qt's dialog offers a PDF file or not; greyed and hidden are one here.
    plan.printToFile = !PD_DisablePrintToFile && !PD_HidePrintToFile;
    plan.selection = !PD_NoSelection;
    plan.pageRange = !PD_NoPageNums;
    plan.minPage = PDnMinPage;
    plan.maxPage = PDnMaxPage;
    plan.pageSetup = PD_PrintSetup;
    // ShowPrinter treats false as the person's cancel.
    return platform::ui().PrintDialog(*printer_, owner, plan);
}

// The chosen printer becomes current with its settings; the page range
// and the options the dialog hands back are taken over.
void clsPrintDialog::TakeChoice(const QString& chosenName)
{
    const QPrinter& printer = *printer_;
    // The dialog's answers go back into the public options so that a second ShowPrinter starts
    // from them.
    PD_PageNums = printer.printRange() == QPrinter::PageRange;
    PD_Selection = printer.printRange() == QPrinter::Selection;
    PD_Collate = printer.collateCopies();
    PD_PrintToFile = printer.outputFormat() == QPrinter::PdfFormat;
    if (PD_PageNums) {
        // Qt's page numbers are ints; clamping keeps them within the 16-bit unsigned fields.
        PDnFromPage = static_cast<std::uint16_t>(std::clamp(printer.fromPage(), 0, 65535));
        PDnToPage = static_cast<std::uint16_t>(std::clamp(printer.toPage(), 0, 65535));
    }
    // ReadSettings must come first: MakeCurrent copies only the settings whose field bits it set.
    ReadSettings();
    MakeCurrent(chosenName);
}

// What the printer reports: a PDF file holds colour but no duplex and no
// copies (the file is one copy); an installed printer reports the colour
// modes and duplex sides it has, and copies when it makes them itself.
void clsPrintDialog::ReadSettings()
{
    QPrinter& printer = *printer_;
    const QPageLayout layout = printer.pageLayout();
    orientation_ = layout.orientation() == QPageLayout::Landscape ? kLandscape : kPortrait;
    fields_ |= kOrientation;

    const QPageSize size = layout.pageSize();
    if (size.isValid()) {
        paperSize_ = static_cast<std::int16_t>(size.windowsId());
        formName_ = size.name();
        const QSizeF portrait = size.size(QPageSize::Millimeter);
        const bool landscape = orientation_ != kPortrait;
        // Qt gives the paper upright; for A4 (210 by 297 mm) a portrait page reads length 2970 and
        // width 2100, a landscape page length 2100 and width 2970.
        paperLength_ = Clamp16((landscape ? portrait.width() : portrait.height()) * 10);
        paperWidth_ = Clamp16((landscape ? portrait.height() : portrait.width()) * 10);
        fields_ |= kPaperSize | kPaperLength | kPaperWidth | kFormName;
    }

    printQuality_ = yResolution_ = Clamp16(printer.resolution());
    fields_ |= kPrintQuality | kYResolution;

    const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
    // For a PDF no installed printer is looked up; colour is then reported unconditionally.
    const QPrinterInfo info = pdf ? QPrinterInfo() : QPrinterInfo::printerInfo(printer.printerName());
    if (pdf || !info.supportedColorModes().isEmpty()) {
        color_ = printer.colorMode() == QPrinter::Color ? kColour : kMonochrome;
        fields_ |= kColor;
    }
    // Duplex counts only when the printer lists duplex modes and the chosen mode is one of the
    // three sides, not the printer's own choice.
    if (!info.supportedDuplexModes().isEmpty() && DuplexCode(printer.duplex()) != 0) {
        duplex_ = DuplexCode(printer.duplex());
        fields_ |= kDuplex;
    }
    const bool printerMakesCopies = printer.supportsMultipleCopies();
    if (printerMakesCopies) {
        collate_ = printer.collateCopies() ? 1 : 0;
        fields_ |= kCollate;
    }
    // copies_ always changes, but its field bit is set only when the printer makes copies itself;
    // a printer count below 1 is reset to 1 on the printer and in CurrentPrinter.
    const platform::CopiesOutcome copies = platform::CopiesAfterDialog(printerMakesCopies, printer.copyCount(), copies_);
    copies_ = static_cast<std::int16_t>(std::clamp(copies.copies, -32768, 32767));
    if (copies.printerCopies) {
        printer.setCopyCount(*copies.printerCopies);
        platform::CurrentPrinter().copies = *copies.printerCopies;
    }
    if (printerMakesCopies)
        fields_ |= kCopies;
}

void clsPrintDialog::MakeCurrent(const QString& chosenName)
{
    platform::CurrentPrinterSettings& current = platform::CurrentPrinter();
    // Name, orientation and print quality always overwrite the current printer; paper size, colour
    // and duplex keep their old values when this printer did not report them.
    current.name = chosenName;
    deviceName_ = chosenName;
    current.orientation = orientation_;
    if (PaperSizeValid())
        current.paperSize = paperSize_;
    current.printQuality = printQuality_;
    if (ColorValid())
        current.color = color_;
    if (DuplexValid())
        current.duplex = duplex_;
}

bool clsPrintDialog::RaiseDialogError(ErrorCode code, const QString& reason)
{
    // The handler takes references, so the code and reason are copied into locals; whatever it
    // writes into them is not used further. Without a handler the result is false.
    std::int32_t reported = code;
    QString text = reason;
    bool cancel = false;
    if (DialogError)
        DialogError(reported, text, cancel);
    return cancel;
}

// A dialog that could not be used: the handler hears why, the person hears
// whether the handler cancelled.
void clsPrintDialog::Fail(ErrorCode code, const QString& reason)
{
    const bool cancel = RaiseDialogError(code, reason);
    // The message tells the person whether the handler set cancel; nothing else depends on it.
    platform::ui().MsgBox(cancel ? QStringLiteral("Cancel war gesetzt") : QStringLiteral("Cancel war nicht gesetzt"),
                          platform::MsgStyle::OkOnly, QGuiApplication::applicationDisplayName());
}

QString clsPrintDialog::GetDefaultPrinterName(QWidget*)
{
    const QString name = platform::printers().Default();
    if (name.isEmpty())
        Fail(NoDefaultPrinter, QStringLiteral("The system has no default printer."));
    return name;
}

void clsPrintDialog::ChangeDocProperties(const QString& deviceName, QWidget*)
{
    // Only installation is checked, and the handler's cancel answer is ignored.
    if (!platform::printers().Installed().contains(deviceName))
        RaiseDialogError(InvalidPrinterName, QStringLiteral("Fehler in ChangeDocProperties"));
}

QString clsPrintDialog::ClipNullChar(const QString& text)
{
    // For example, abc followed by a NUL and def gives abc.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

namespace mPrinterSelect {

bool PrinterSelect(const QString& name)
{
    // Setting only the name leaves the other current settings as the previous printer left them.
    if (name.isEmpty() || !platform::printers().Installed().contains(name))
        return false;
    platform::CurrentPrinter().name = name;
    return true;
}

} // namespace mPrinterSelect
