// The print dialog class: what the dialog is shown with, what it reads back
// from the chosen printer, the copies and page rules, and the failures it
// reports (no default printer, page numbers that contradict each other, a
// printer that is not installed). Qt's own dialog is driven offscreen once;
// the rest answers it through the Ui seam.

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/qt/PrintDialog.h"
#include "platform/qt/Ui.h"
#include "platform/qt_print_support.h"
#include "support/TestSupport.h"

namespace {

using platform::ScriptedUi;

// Constructed once at namespace scope and kept for the whole run of the test program.
const testsupport::IsolatedUser kUser;

// A printer directory that the tests fill in directly, so the installed printers and the default
// are under test control and not taken from the system.
class ListedPrinters final : public platform::PrinterDirectory {
public:
    QStringList Installed() override { return installed; }
    QString Default() override { return defaultName; }
    QStringList installed;
    QString defaultName;
};

class PrintDialogTest : public ::testing::Test {
protected:
    // The constructor installs the scripted Ui and the printer list and clears the shared current
    // printer, so no state leaks in from earlier tests. The DialogError handler records each code
    // and text and answers with cancelInHandler, so a test chooses what the handler returns. The
    // destructor undoes all three, because ui and printers die with the fixture.
    PrintDialogTest()
    {
        platform::SetUi(&ui);
        platform::SetPrinterDirectory(&printers);
        platform::CurrentPrinter() = {};
        dialog.DialogError = [this](std::int32_t& code, QString& text, bool& cancel) {
            errors.push_back({code, text});
            cancel = cancelInHandler;
        };
    }
    ~PrintDialogTest() override
    {
        platform::SetUi(nullptr);
        platform::SetPrinterDirectory(nullptr);
        platform::CurrentPrinter() = {};
    }

    // The person chooses a PDF file in the given orientation.
    void ChoosePdf(QPageLayout::Orientation orientation)
    {
        // PrinterChoice plays the person's changes to the QPrinter while the dialog is open, and
        // AnswerBool(true) is the dialog being accepted.
        ui.PrinterChoice = [this, orientation](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(dir.file("chart.pdf")));
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setPageOrientation(orientation);
        };
        ui.AnswerBool(true);
    }

    // Keeps only message boxes, in the order they were asked, out of all the recorded questions.
    std::vector<QString> Messages() const
    {
        std::vector<QString> texts;
        for (const auto& q : ui.Questions())
            if (q.kind == ScriptedUi::Kind::MsgBox)
                texts.push_back(q.text);
        return texts;
    }
    int DialogsShown() const
    {
        // One plan is recorded for each dialog actually shown, so the count tells whether
        // ShowPrinter opened a dialog.
        return static_cast<int>(ui.PrintDialogPlans().size());
    }

    struct Error {
        std::int32_t code;
        QString text;
    };
    // dir, ui and printers are declared before dialog, so they are built before it and destroyed
    // after it.
    testsupport::TempDir dir;
    ScriptedUi ui;
    ListedPrinters printers;
    clsPrintDialog dialog;
    std::vector<Error> errors;
    bool cancelInHandler = false;
};

// True when any of the 18 Valid flags is set; it is used to check that nothing counts before the
// first dialog or after a cancel.
bool AnyValid(const clsPrintDialog& d)
{
    return d.DitherTypeValid() || d.MediaTypeValid() || d.ICMIntentValid() || d.ICMMethodValid() ||
           d.FormNameValid() || d.CollateValid() || d.TTOptionValid() || d.YResolutionValid() || d.DuplexValid() ||
           d.ColorValid() || d.PrintQualityValid() || d.DefaultSourceValid() || d.CopiesValid() ||
           d.ScalePercentValid() || d.PaperWidthValid() || d.PaperLengthValid() || d.PaperSizeValid() ||
           d.OrientationValid();
}

TEST_F(PrintDialogTest, ReadsTheChosenSettingsBackAndMakesThePrinterCurrent)
{
    EXPECT_FALSE(AnyValid(dialog)) << "nothing is valid before the first dialog";
    ChoosePdf(QPageLayout::Landscape);
    dialog.ShowPrinter(nullptr, QStringLiteral("chart.pdf"));
    ASSERT_FALSE(dialog.Cancelled());
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(errors.empty());

    EXPECT_TRUE(dialog.OrientationValid());
    EXPECT_EQ(dialog.Orientation(), 2);
    EXPECT_TRUE(dialog.PaperSizeValid());
    // Orientation 2 is what the chosen landscape page reads back as.
    EXPECT_EQ(dialog.PaperSize(), 9);  // A4
    EXPECT_EQ(dialog.FormName(), QStringLiteral("A4"));
    // A landscape page: its length is the paper's width.
    EXPECT_EQ(dialog.PaperLength(), 2100);
    // The sizes are in tenths of a millimetre: A4 is 210 by 297 mm, and landscape swaps width and
    // length.
    EXPECT_EQ(dialog.PaperWidth(), 2970);
    EXPECT_TRUE(dialog.PrintQualityValid() && dialog.YResolutionValid());
    // PrintQuality reports the printer's resolution.
    EXPECT_EQ(dialog.PrintQuality(), dialog.Printer().resolution());
    EXPECT_TRUE(dialog.ColorValid());
    EXPECT_EQ(dialog.Color(), 2);
    // A PDF file is one copy on one side: no copies, collation or duplex to
    // report, and Copies reads 1.
    EXPECT_FALSE(dialog.CopiesValid());
    EXPECT_FALSE(dialog.CollateValid());
    EXPECT_FALSE(dialog.DuplexValid());
    EXPECT_EQ(dialog.Copies(), 1);
    for (bool never : {dialog.ScalePercentValid(), dialog.DefaultSourceValid(), dialog.TTOptionValid(),
                       dialog.MediaTypeValid(), dialog.ICMMethodValid(), dialog.ICMIntentValid(),
                       dialog.DitherTypeValid()})
        EXPECT_FALSE(never);
    EXPECT_EQ(dialog.DeviceName(), QString());
    // A PDF output file sets PD_PrintToFile, and DeviceName stays empty because no printer is
    // named.
    EXPECT_TRUE(dialog.PD_PrintToFile);

    // The chosen settings are also copied into the shared CurrentPrinter.
    const platform::CurrentPrinterSettings& current = platform::CurrentPrinter();
    EXPECT_EQ(current.name, QString());
    EXPECT_EQ(current.orientation, 2);
    EXPECT_EQ(current.paperSize, 9);
    EXPECT_EQ(current.color, 2);

    // A cancel says nothing, and what was read before no longer counts.
    ui.AnswerBool(false);
    // Answered false, the dialog counts as cancelled. Unanswered 0 at the end shows that both
    // scripted answers were used.
    dialog.ShowPrinter(nullptr, QStringLiteral("chart.pdf"));
    EXPECT_TRUE(dialog.Cancelled());
    EXPECT_FALSE(AnyValid(dialog));
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ui.Unanswered(), 0);
}

TEST_F(PrintDialogTest, OptionsBecomeWhatTheDialogOffers)
{
    struct Case {
        const char* name;
        void (*set)(clsPrintDialog&);
        platform::PrintDialogPlan plan;
    };
    // The plan that an untouched dialog produces; each case below differs from it only in the
    // fields its change sets.
    const platform::PrintDialogPlan plain{true, true, true, 0, 0, false};
    // with copies plain and applies one change to the copy, so plain itself is never altered.
    auto with = [plain](auto change) {
        platform::PrintDialogPlan p = plain;
        change(p);
        return p;
    };
    const Case cases[] = {
        {"nothing set", [](clsPrintDialog&) {}, plain},
        {"no selection", [](clsPrintDialog& d) { d.PD_NoSelection = true; },
         with([](auto& p) { p.selection = false; })},
        {"no page numbers", [](clsPrintDialog& d) { d.PD_NoPageNums = true; },
         with([](auto& p) { p.pageRange = false; })},
        {"print to file disabled", [](clsPrintDialog& d) { d.PD_DisablePrintToFile = true; },
         with([](auto& p) { p.printToFile = false; })},
        {"print to file hidden", [](clsPrintDialog& d) { d.PD_HidePrintToFile = true; },
         with([](auto& p) { p.printToFile = false; })},
        {"page set-up", [](clsPrintDialog& d) { d.PD_PrintSetup = true; },
         with([](auto& p) { p.pageSetup = true; })},
        {"page limits", [](clsPrintDialog& d) { d.PDnMinPage = 2, d.PDnMaxPage = 9; },
         with([](auto& p) { p.minPage = 2, p.maxPage = 9; })},
        {"kept only", [](clsPrintDialog& d) {
             // These flags are accepted but leave the plan exactly as plain.
             d.PD_ReturnDC = d.PD_ReturnIC = d.PD_NoWarning = d.PD_HelpButton = d.PD_UseDevModeCopies =
                 d.PD_NONETWORKBUTTON = true;
         }, plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog for each case keeps flags from adding up, and the false answer cancels
        // it, so only the plan is read.
        clsPrintDialog fresh;
        c.set(fresh);
        ui.AnswerBool(false);
        fresh.ShowPrinter();
        ASSERT_FALSE(ui.PrintDialogPlans().empty());
        EXPECT_EQ(ui.PrintDialogPlans().back(), c.plan);
        EXPECT_TRUE(fresh.Cancelled());
    }
}

TEST_F(PrintDialogTest, PageRangesAndAllPages)
{
    // Writing PD_AllPages true clears a chosen range and selection; false
    // changes nothing.
    struct AllPagesCase { bool pageNums, selection, write, pageNumsAfter, selectionAfter; };
    // Columns: PD_PageNums and PD_Selection before, the value written to PD_AllPages, then both
    // flags after; PD_AllPages reads true only when both are false.
    const AllPagesCase allPages[] = {
        {true, true, true, false, false},
        {true, false, false, true, false},
        {false, true, false, false, true},
        {false, false, true, false, false},
    };
    for (const auto& c : allPages) {
        clsPrintDialog d;
        d.PD_PageNums = c.pageNums;
        d.PD_Selection = c.selection;
        d.PD_AllPages(c.write);
        EXPECT_EQ(d.PD_PageNums, c.pageNumsAfter);
        EXPECT_EQ(d.PD_Selection, c.selectionAfter);
        EXPECT_EQ(d.PD_AllPages(), !c.pageNumsAfter && !c.selectionAfter);
    }

    // A page range is shown only when it makes sense; the chosen range
    // comes back.
    struct RangeCase { std::uint16_t from, to, min, max; bool shown; };
    const RangeCase ranges[] = {
        {2, 5, 1, 9, true},
        {3, 3, 0, 0, true},   // no limits
        {5, 2, 1, 9, false},  // starts after its end
        {0, 5, 1, 9, false},  // before the first page
        {2, 12, 1, 9, false}, // past the last page
        {2, 5, 9, 1, false},  // limits the wrong way round
    };
    for (const auto& c : ranges) {
        SCOPED_TRACE(testing::Message() << c.from << "-" << c.to << " of " << c.min << "-" << c.max);
        errors.clear();
        const int shownBefore = DialogsShown();
        const std::size_t messagesBefore = Messages().size();
        // The fixture's dialog is reused across rows, so the range fields and PD_PageNums are set
        // again each time.
        dialog.PD_PageNums = true;
        dialog.PDnFromPage = c.from, dialog.PDnToPage = c.to, dialog.PDnMinPage = c.min, dialog.PDnMaxPage = c.max;
        if (c.shown) {
            // The scripted person picks page 4 to page 4, which must come back in PDnFromPage and
            // PDnToPage while the limits stay unchanged.
            ui.PrinterChoice = [](QPrinter& printer) { printer.setFromTo(4, 4); };
            ui.AnswerBool(true);
        } else {
            // An invalid range opens no dialog. InitFailure goes to the handler, then one message
            // box says the handler did not cancel, and Cancelled stays false.
            ui.AnswerMsg(platform::MsgResult::Ok);
        }
        dialog.ShowPrinter();
        EXPECT_EQ(DialogsShown(), shownBefore + (c.shown ? 1 : 0));
        if (c.shown) {
            EXPECT_TRUE(errors.empty());
            EXPECT_TRUE(dialog.PD_PageNums);
            EXPECT_EQ(dialog.PDnFromPage, 4);
            EXPECT_EQ(dialog.PDnToPage, 4);
            EXPECT_EQ(dialog.PDnMinPage, c.min);
            EXPECT_EQ(dialog.PDnMaxPage, c.max);
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].code, clsPrintDialog::InitFailure);
            EXPECT_FALSE(dialog.Cancelled());
            ASSERT_EQ(Messages().size(), messagesBefore + 1);
            EXPECT_EQ(Messages().back(), QStringLiteral("Cancel war nicht gesetzt"));
        }
    }
    EXPECT_EQ(ui.Unanswered(), 0);
}

TEST(PrintDialogCopies, FollowWhatThePrinterReports)
{
    struct Case { bool reported; int count, previous; platform::CopiesOutcome outcome; };
    // The outcome holds the Copies value and the count the printer makes, or nullopt when the
    // printer is left alone. For example {true, 0, 5} keeps Copies at 5 and the printer makes 1.
    const Case cases[] = {
        {true, 3, 1, {3, 3}},
        {true, 1, 5, {1, 1}},
        {true, 0, 5, {5, 1}},   // a count below 1: Copies stays, the printer makes one
        {true, -2, 0, {0, 1}},
        {false, 3, 7, {1, std::nullopt}},  // no count: one copy, the printer untouched
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::CopiesAfterDialog(c.reported, c.count, c.previous), c.outcome)
            << c.reported << " " << c.count << " " << c.previous;
}

TEST_F(PrintDialogTest, DefaultPrinterAndPrinterChoiceByName)
{
    printers.installed = {QStringLiteral("Office"), QStringLiteral("Lab")};

    // No default printer: the name is empty, the handler hears why and the
    // message says whether it cancelled.
    for (const bool cancel : {false, true}) {
        // Each pass sets the handler's answer, and the newest message box shows whether it
        // cancelled.
        cancelInHandler = cancel;
        errors.clear();
        EXPECT_EQ(dialog.GetDefaultPrinterName(), QString());
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].code, clsPrintDialog::NoDefaultPrinter);
        EXPECT_EQ(Messages().back(), cancel ? QStringLiteral("Cancel war gesetzt") : QStringLiteral("Cancel war nicht gesetzt"));
    }
    cancelInHandler = false;
    errors.clear();
    // With PD_ReturnDefault and no default printer, ShowPrinter reports one error and opens no
    // dialog.
    dialog.PD_ReturnDefault = true;
    dialog.ShowPrinter();
    EXPECT_EQ(errors.size(), 1u) << "no default printer to return";
    EXPECT_EQ(DialogsShown(), 0);

    // With one, it is returned without a dialog and becomes current.
    printers.defaultName = QStringLiteral("Office");
    // With a default set, ShowPrinter returns it without a dialog, and it becomes DeviceName and
    // the current printer.
    errors.clear();
    EXPECT_EQ(dialog.GetDefaultPrinterName(), QStringLiteral("Office"));
    dialog.ShowPrinter();
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(dialog.Cancelled());
    EXPECT_EQ(DialogsShown(), 0);
    EXPECT_EQ(dialog.DeviceName(), QStringLiteral("Office"));
    EXPECT_EQ(platform::CurrentPrinter().name, QStringLiteral("Office"));
    EXPECT_TRUE(dialog.OrientationValid());

    // A printer is made current by its exact name only.
    for (const char* name : {"", "lab", "La", "Printer"})
        EXPECT_FALSE(mPrinterSelect::PrinterSelect(QString::fromUtf8(name))) << name;
    // The refused names above (empty, lower case, a prefix, unknown) left the current printer
    // unchanged; only the exact installed name "Lab" switches it.
    EXPECT_EQ(platform::CurrentPrinter().name, QStringLiteral("Office"));
    EXPECT_TRUE(mPrinterSelect::PrinterSelect(QStringLiteral("Lab")));
    EXPECT_EQ(platform::CurrentPrinter().name, QStringLiteral("Lab"));

    // The document settings of an installed printer change nothing; an
    // unknown printer is reported to the handler only.
    const std::size_t messages = Messages().size();
    // An installed printer raises no error. An unknown one goes to the handler with
    // InvalidPrinterName and no message box, and the current printer stays as it was.
    dialog.ChangeDocProperties(QStringLiteral("Lab"));
    EXPECT_TRUE(errors.empty());
    dialog.ChangeDocProperties(QStringLiteral("Basement"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, clsPrintDialog::InvalidPrinterName);
    EXPECT_EQ(errors[0].text, QStringLiteral("Fehler in ChangeDocProperties"));
    EXPECT_EQ(Messages().size(), messages);
    EXPECT_EQ(platform::CurrentPrinter().name, QStringLiteral("Lab"));
}

TEST(PrintDialogText, ClipNullCharAndFixedTexts)
{
    // ClipNullChar cuts the text at the first NUL, so a leading NUL leaves an empty text.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Office"), QStringLiteral("Office")},
        {QString(), QString()},
        {QString(QChar(u'\0')) + QStringLiteral("Office"), QString()},
        {QStringLiteral("Lab") + QChar(u'\0') + QStringLiteral("junk"), QStringLiteral("Lab")},
    };
    for (const auto& [text, clipped] : cases)
        EXPECT_EQ(clsPrintDialog::ClipNullChar(text), clipped);
    EXPECT_EQ(clsPrintDialog::Version(), QStringLiteral("1.00 (14.01.2000)"));
    EXPECT_FALSE(clsPrintDialog::CopyRight().isEmpty());
}

// Qt's own dialog, offscreen: it is set up as planned, and what it writes
// into the printer is read back.
TEST(PrintDialogQt, TheRealDialogOffersWhatWasPlannedAndIsReadBack)
{
    // No fixture runs here, so this test installs an empty printer list itself, sets PDF output on
    // the dialog's own printer, and resets the shared state at the end.
    testsupport::TempDir dir;
    ListedPrinters none;
    platform::SetPrinterDirectory(&none);
    clsPrintDialog dialog;
    dialog.PD_NoSelection = true;
    dialog.PD_NoPageNums = true;
    dialog.Printer().setOutputFormat(QPrinter::PdfFormat);
    dialog.Printer().setOutputFileName(QString::fromStdString(dir.file("out.pdf")));
    dialog.Printer().setPageOrientation(QPageLayout::Landscape);
    QAbstractPrintDialog::PrintDialogOptions offered;
    bool seen = false;
    // A zero timer fires once the modal dialog's event loop runs inside ShowPrinter. It finds the
    // dialog as the active modal widget, records its options and accepts it, and seen proves it
    // ran; the ASSERT inside the lambda returns only from the lambda.
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        seen = true;
        offered = shown->options();
        shown->accept();
    });
    dialog.ShowPrinter();
    ASSERT_TRUE(seen);
    // With PD_NoSelection and PD_NoPageNums, neither selection nor page range is offered, and the
    // current page is not offered either, while print to file is.
    EXPECT_FALSE(offered.testFlag(QAbstractPrintDialog::PrintSelection));
    EXPECT_FALSE(offered.testFlag(QAbstractPrintDialog::PrintPageRange));
    EXPECT_FALSE(offered.testFlag(QAbstractPrintDialog::PrintCurrentPage));
    EXPECT_TRUE(offered.testFlag(QAbstractPrintDialog::PrintToFile));
    EXPECT_FALSE(dialog.Cancelled());
    EXPECT_EQ(dialog.Orientation(), 2);
    EXPECT_TRUE(dialog.PaperSizeValid());
    platform::SetPrinterDirectory(nullptr);
    platform::CurrentPrinter() = {};
}

} // namespace
