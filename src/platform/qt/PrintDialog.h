#pragma once
// The print dialog of a chart window: the options it is shown with, the
// printer it fills, whether the user cancelled, and the settings the chosen
// printer reports afterwards (orientation, paper, copies, resolution,
// colour, duplex, collation, page range).
//
// The dialog's printer lives as long as the dialog, so a second print of
// the same chart starts from the printer and settings chosen the first
// time; Qt's dialog writes the chosen printer, copies, duplex, colour mode
// and paper straight into it. Where no printer is installed the printer
// writes a PDF file (offered under a name in the user's documents folder),
// so a chart can always be printed.
//
// The chosen printer also becomes the program's current printer (see
// CurrentPrinter), which the next dialog of any chart starts from and which
// mPrinterSelect can set by name.
//
// The dialog itself is shown through the Ui seam, which tests answer; the
// installed printers come from a PrinterDirectory, which tests replace.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;

namespace platform {

// The printers installed on the system: CUPS through Qt in the program, a
// list of names in tests.
class PrinterDirectory {
public:
    virtual ~PrinterDirectory() = default;
    // The installed printers' names in the system's order.
    virtual QStringList Installed() = 0;
    // The system's default printer; empty when it has none.
    virtual QString Default() = 0;
};

// The process-wide directory (the system's unless a test installed another).
PrinterDirectory& printers();
// Installs a directory (not owned); nullptr restores the system's.
void SetPrinterDirectory(PrinterDirectory* replacement);

// The program's current printer and the settings last applied to it. The
// values use the classic printer-settings codes (see clsPrintDialog); 0 is
// "not set".
struct CurrentPrinterSettings {
    QString name;  // empty: the system's default printer, or a PDF file
    int orientation = 0;
    int paperSize = 0;
    int copies = 1;
    int printQuality = 0;
    int color = 0;
    int duplex = 0;

    bool operator==(const CurrentPrinterSettings&) const = default;
};
CurrentPrinterSettings& CurrentPrinter();

// What the Copies setting and the current printer's copies become after a
// dialog: the printer's count when it reports one of at least 1; a count
// below 1 leaves Copies as it was and the printer at 1; a printer that
// reports no count (it prints one copy per job) gives Copies 1 and leaves
// the printer's copies alone.
struct CopiesOutcome {
    int copies;
    std::optional<int> printerCopies;  // empty: the current printer's copies stay
    bool operator==(const CopiesOutcome&) const = default;
};
CopiesOutcome CopiesAfterDialog(bool reported, int reportedCopies, int previousCopies);

} // namespace platform

class clsPrintDialog {
public:
    clsPrintDialog();
    ~clsPrintDialog();
    clsPrintDialog(const clsPrintDialog&) = delete;
    clsPrintDialog& operator=(const clsPrintDialog&) = delete;

    // Error codes handed to DialogError: those of the classic print dialog
    // and printer calls, so that a handler keyed to them still works.
    enum ErrorCode : std::int32_t {
        InitFailure = 0x1006,         // the page numbers contradict each other
        NoDefaultPrinter = 0x1008,    // the system has no default printer
        PrinterNotFound = 0x100B,     // the chosen printer cannot be used
        InvalidPrinterName = 1801,    // ChangeDocProperties: no such printer
    };

    static QString Version() { return QStringLiteral("1.00 (14.01.2000)"); }
    static QString CopyRight();

    // Page numbers shown in the dialog; ShowPrinter writes the first four
    // back. Copies is the count the dialog starts with (0: the printer's).
    std::uint16_t PDnFromPage = 0, PDnToPage = 0, PDnMinPage = 0, PDnMaxPage = 0, PDnCopies = 0;

    // True when neither a page range nor the selection is chosen; setting it
    // true clears both (setting it false changes nothing).
    bool PD_AllPages() const { return !PD_PageNums && !PD_Selection; }
    void PD_AllPages(bool all);

    // The dialog's options. Those the dialog can hand back (page range,
    // selection, collate, print to file) are written back by ShowPrinter.
    bool PD_PageNums = false;            // the page range is chosen
    bool PD_Selection = false;           // the selection is chosen
    bool PD_Collate = false;             // copies are collated
    bool PD_DisablePrintToFile = false;  // no PDF file offered
    bool PD_HidePrintToFile = false;     // no PDF file offered
    bool PD_NoPageNums = false;          // no page range offered
    bool PD_NoSelection = false;         // no selection offered
    bool PD_NoWarning = false;           // kept only: the dialog never warns about a missing default printer
    bool PD_PrintSetup = false;          // the page set-up (paper, orientation) instead of the print dialog
    bool PD_PrintToFile = false;         // a PDF file is chosen
    bool PD_ReturnDC = false;            // kept only: a QPrinter is its own drawing context
    bool PD_ReturnIC = false;            // kept only: likewise
    bool PD_ReturnDefault = false;       // no dialog: the system's default printer is chosen
    bool PD_HelpButton = false;          // kept only: the dialog has no help button
    bool PD_UseDevModeCopies = false;    // kept only: copies always go into the printer's settings
    bool PD_NONETWORKBUTTON = false;     // kept only: the dialog has no network button

    // Raised when the dialog or a printer cannot be used for another reason
    // than the user's cancel; a handler may set cancel, which the message
    // that follows reports.
    std::function<void(std::int32_t& code, QString& text, bool& cancel)> DialogError;

    // Shows the dialog over owner; afterwards Cancelled() says whether the
    // user cancelled. A failure (DialogError, then a message) counts as
    // neither: nothing was chosen and nothing prints. pdfName is the file
    // name offered when the printer writes a PDF.
    void ShowPrinter(QWidget* owner = nullptr, const QString& pdfName = QString());
    bool Cancelled() const { return cancelled_; }

    // The chosen printer's name ("" for a PDF file).
    QString DeviceName() const { return deviceName_; }
    void DeviceName(const QString& name) { deviceName_ = name; }

    // The chosen printer's settings after the last dialog that was not
    // cancelled, in the classic codes: orientation 1 portrait, 2 landscape;
    // paper size as the classic paper number (256 for a size it has none
    // for); paper length and width in tenths of a millimetre as the page
    // stands (a landscape page's length is the paper's width); print quality
    // and Y resolution in dots per inch; colour 1 monochrome, 2 colour;
    // duplex 1 simplex, 2 long edge, 3 short edge; collate 1 or 0. Each
    // counts only when its ...Valid() is true: the printer reported it.
    // Scale, paper source, TrueType option and media type have no Qt
    // counterpart and are never valid; driver version, ICM method and
    // intent and dither type read 0 as they never did.
    std::int16_t DriverVersion() const { return 0; }
    std::int32_t DitherType() const { return 0; }
    std::int32_t MediaType() const { return 0; }
    std::int32_t ICMIntent() const { return 0; }
    std::int32_t ICMMethod() const { return 0; }
    QString FormName() const { return formName_; }
    std::int16_t Collate() const { return collate_; }
    std::int16_t TTOption() const { return 0; }
    std::int16_t YResolution() const { return yResolution_; }
    std::int16_t Duplex() const { return duplex_; }
    std::int16_t Color() const { return color_; }
    std::int16_t PrintQuality() const { return printQuality_; }
    std::int16_t DefaultSource() const { return 0; }
    std::int16_t Copies() const { return copies_; }
    std::int16_t ScalePercent() const { return 0; }
    std::int16_t PaperWidth() const { return paperWidth_; }
    std::int16_t PaperLength() const { return paperLength_; }
    std::int16_t PaperSize() const { return paperSize_; }
    std::int16_t Orientation() const { return orientation_; }

    bool DitherTypeValid() const { return Has(kDitherType); }
    bool MediaTypeValid() const { return Has(kMediaType); }
    bool ICMIntentValid() const { return Has(kIcmIntent); }
    bool ICMMethodValid() const { return Has(kIcmMethod); }
    bool FormNameValid() const { return Has(kFormName); }
    bool CollateValid() const { return Has(kCollate); }
    bool TTOptionValid() const { return Has(kTTOption); }
    bool YResolutionValid() const { return Has(kYResolution); }
    bool DuplexValid() const { return Has(kDuplex); }
    bool ColorValid() const { return Has(kColor); }
    bool PrintQualityValid() const { return Has(kPrintQuality); }
    bool DefaultSourceValid() const { return Has(kDefaultSource); }
    bool CopiesValid() const { return Has(kCopies); }
    bool ScalePercentValid() const { return Has(kScale); }
    bool PaperWidthValid() const { return Has(kPaperWidth); }
    bool PaperLengthValid() const { return Has(kPaperLength); }
    bool PaperSizeValid() const { return Has(kPaperSize); }
    bool OrientationValid() const { return Has(kOrientation); }

    // The system's default printer; empty (after DialogError and a message)
    // when it has none.
    QString GetDefaultPrinterName(QWidget* owner = nullptr);

    // Checks that the named printer is installed and can be asked for its
    // document settings; changes nothing and shows nothing. An unknown
    // printer raises DialogError (InvalidPrinterName, "Fehler in
    // ChangeDocProperties").
    void ChangeDocProperties(const QString& deviceName, QWidget* owner = nullptr);

    // The text before its first NUL character (all of it when it has none).
    static QString ClipNullChar(const QString& text);

    QPrinter& Printer() { return *printer_; }

private:
    // Which settings the printer reported, as the classic field bits.
    enum Field : std::uint32_t {
        kOrientation = 0x1, kPaperSize = 0x2, kPaperLength = 0x4, kPaperWidth = 0x8, kScale = 0x10,
        kCopies = 0x100, kDefaultSource = 0x200, kPrintQuality = 0x400, kColor = 0x800, kDuplex = 0x1000,
        kYResolution = 0x2000, kTTOption = 0x4000, kCollate = 0x8000, kFormName = 0x10000,
        kIcmMethod = 0x800000, kIcmIntent = 0x1000000, kMediaType = 0x2000000, kDitherType = 0x4000000,
    };
    bool Has(Field field) const { return (fields_ & field) != 0; }

    QString PageRangeProblem() const;
    void PreparePrinter(const QString& pdfName);
    bool AskPerson(QWidget* owner);
    void TakeChoice(const QString& chosenName);
    void ReadSettings();
    void MakeCurrent(const QString& chosenName);
    bool RaiseDialogError(ErrorCode code, const QString& reason);
    void Fail(ErrorCode code, const QString& reason);

    std::unique_ptr<QPrinter> printer_;
    bool cancelled_ = false;
    bool pdfPrepared_ = false;
    QString deviceName_;
    std::uint32_t fields_ = 0;
    QString formName_;
    std::int16_t orientation_ = 0, paperSize_ = 0, paperLength_ = 0, paperWidth_ = 0, copies_ = 0,
                 printQuality_ = 0, color_ = 0, duplex_ = 0, yResolution_ = 0, collate_ = 0;
};

namespace mPrinterSelect {

// Makes the first installed printer of that name the current printer; an
// empty or unknown name changes nothing. True when it was made current.
bool PrinterSelect(const QString& name);

} // namespace mPrinterSelect
