// The CSV options window: presets, the live sample lines (which must be
// what the export writes), OK storing the options for the next export and
// the settings, and one window at a time.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "data/SaveData.h"
#include "platform/Text.h"
#include "platform/qt/Regional.h"
#include "shell/RegistrySettings.h"
#include "shell/StringTables.h"
#include "shell/frame_test_support.h"
#include "mainwindow/frmCSV.h"

using namespace shell;

namespace {

// Built during static initialisation, before any test below runs, and kept until the test program
// ends, so every test in this file shares it.
const frametest::IsolatedUser kUser;

constexpr vb::OleDate kNow = 45292.6;  // 1 Jan 2024, 14:24

// Each test gets a new frame whose clock stands at kNow, and whose CSV options start as a quote
// prefix, a pipe separator and a decimal point, so any change a test sees comes from the dialog.
class CsvDialogTest : public ::testing::Test {
protected:
    CsvDialogTest()
    {
        frame.time.SetNow(kNow);
        // The expected date and time use the same system regional format that is passed to
        // SaveData below, so the expectations hold in any locale.
        const vb::RegionalFormat region = platform::SystemRegionalFormat();
        date = QString::fromStdString(vb::FormatDate(kNow, "Short Date", region));
        time = QString::fromStdString(vb::FormatDate(kNow, "Long Time", region));
        // These starting values match none of the three presets, so a sample that shows them
        // proves the window read the stored options.
        PublicVars& pub = frame->Options().PublicVar;
        pub.CsvPreSuffix = "'";
        pub.CsvSeparator = "|";
        pub.CsvDecimalComma = false;
    }

    // Runs the menu handler and then looks the window up by objectName; a null result means no
    // frmCSV child exists.
    frmCSV* Open()
    {
        frame->mnLogger_Click(22);
        return frame->findChild<frmCSV*>(QStringLiteral("frmCSV"));
    }
    // ASSERT_NE cannot be used in a function that returns a value, so a missing widget is recorded
    // as a failure naming it, and nullptr is returned.
    template <class W>
    static W* Get(QWidget* dialog, const char* name)
    {
        W* widget = dialog->findChild<W*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // lbSample1 holds the header line and lbSample2 the data line, as the tests below compare
    // them.
    static QString Sample(QWidget* dialog, const char* line) { return Get<QLabel>(dialog, line)->text(); }
    // The data line for the current date and time.
    QString DataLine(const char* pattern) const { return QString::fromUtf8(pattern).arg(date, time); }

    frametest::Frame frame;
    // Set once in the constructor; they fill %1 and %2 of DataLine's patterns.
    QString date, time;
};

TEST_F(CsvDialogTest, PresetsAndTypedChoicesShowInBothSampleLines)
{
    frmCSV* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    // Each field is wrapped in the stored ' and joined by |, and 25.1 keeps its point because
    // CsvDecimalComma starts false.
    EXPECT_EQ(Sample(dialog, "lbSample1"), QStringLiteral("'No.'|'Date'|'Time'|'Temperature'|'Humidity'"));
    EXPECT_EQ(Sample(dialog, "lbSample2"), DataLine("'1'|'%1'|'%2'|'25.1'|'50'"));

    // Each preset sets prefix, separator and decimal sign together; cbXls03 is the only one that
    // writes 25,1.
    struct Case {
        const char* button;
        const char* header;
        const char* data;
    } cases[] = {
        {"cbXls03", "No.;Date;Time;Temperature;Humidity", "1;%1;%2;25,1;50"},
        {"cbXls97", "\"No.\",\"Date\",\"Time\",\"Temperature\",\"Humidity\"", "\"1\",\"%1\",\"%2\",\"25.1\",\"50\""},
        {"cbXls02", "No.;Date;Time;Temperature;Humidity", "1;%1;%2;25.1;50"},
    };
    // The presets are clicked one after another on the same window, so each case also shows that a
    // preset replaces the one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Get<QPushButton>(dialog, c.button)->click();
        EXPECT_EQ(Sample(dialog, "lbSample1"), QString::fromUtf8(c.header));
        EXPECT_EQ(Sample(dialog, "lbSample2"), DataLine(c.data));
    }

    // Typed text of several characters is used as typed; clicking a
    // decimal label picks its option.
    Get<QComboBox>(dialog, "coPS")->setEditText(QStringLiteral("'"));
    Get<QComboBox>(dialog, "coSE")->setEditText(QStringLiteral("\t "));
    QLabel* comma = Get<QLabel>(dialog, "lbDecC");
    // A release on the label is what selects the comma option; sending it straight to the label
    // needs neither a real mouse nor window focus.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), comma->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(comma, &release);
    EXPECT_TRUE(Get<QRadioButton>(dialog, "opDecC")->isChecked());
    EXPECT_FALSE(Get<QRadioButton>(dialog, "opDecP")->isChecked());
    // The typed ' still wraps each field, the tab and space stand between fields, and 25,1 shows
    // the comma just picked.
    EXPECT_EQ(Sample(dialog, "lbSample1"), QStringLiteral("'No.'\t 'Date'\t 'Time'\t 'Temperature'\t 'Humidity'"));
    EXPECT_EQ(Sample(dialog, "lbSample2"), DataLine("'1'\t '%1'\t '%2'\t '25,1'\t '50'"));
}

TEST_F(CsvDialogTest, OkStoresWhatTheNextExportWritesAndTheSettingsKeep)
{
    frmCSV* dialog = Open();
    // cbXls03 gives no prefix and a decimal comma; only the separator is then changed, to a tab.
    Get<QPushButton>(dialog, "cbXls03")->click();
    Get<QComboBox>(dialog, "coSE")->setEditText(QStringLiteral("\t"));
    // The samples are read before OK, because the export below is compared byte for byte with
    // them.
    const QString header = Sample(dialog, "lbSample1");
    const QString data = Sample(dialog, "lbSample2");
    Get<QPushButton>(dialog, "cbOk")->click();
    EXPECT_FALSE(dialog->isVisible());
    const PublicVars& pub = frame->Options().PublicVar;
    EXPECT_EQ(pub.CsvPreSuffix, "");
    EXPECT_EQ(pub.CsvSeparator, "\t");
    EXPECT_TRUE(pub.CsvDecimalComma);

    // The export of one reading like the sample's writes the sample's bytes.
    data::DownloadSeries series{{kNow}, {25.1f}, {50}};
    // The options come from what OK stored, not from the dialog, so this checks the path the next
    // export really takes.
    data::SaveDataRequest request;
    request.DataFolder = frame.dir.file("export") + "/";
    request.Serial = "1234";
    request.ExportCsv = true;
    request.Csv.CsvPreSuffix = pub.CsvPreSuffix;
    request.Csv.CsvSeparator = pub.CsvSeparator;
    request.Csv.CsvDecimalComma = pub.CsvDecimalComma;
    const auto saved = data::SaveData(series, request, platform::SystemRegionalFormat());
    ASSERT_TRUE(saved.ok()) << saved.error().detail;
    // Binary mode keeps the CRLF line ends unchanged for the comparison.
    std::ifstream csv(saved.value().CsvFile, std::ios::binary);
    std::stringstream bytes;
    bytes << csv.rdbuf();
    // Expected bytes: the header sample, CRLF, the data sample, CRLF, converted from UTF-8 to
    // CP1252.
    EXPECT_EQ(bytes.str(), text::Utf8ToCp1252((header + "\r\n" + data + "\r\n").toStdString()));

    // The settings keep the options as they are.
    ASSERT_TRUE(SaveSet(frame->Settings(), frame->Options()));
    // A new MainOptions loaded from the same store shows what a restart would see.
    MainOptions reloaded;
    LoadSet(frame->Settings(), reloaded, "/tmp/");
    EXPECT_EQ(reloaded.PublicVar.CsvPreSuffix, "");
    EXPECT_EQ(reloaded.PublicVar.CsvSeparator, "\t");
    EXPECT_TRUE(reloaded.PublicVar.CsvDecimalComma);
}

// "25,1,50" is three fields or two: such options are refused with a
// word, and the window stays open for another choice.
TEST_F(CsvDialogTest, OkRefusesASeparatorThatIsAlsoTheDecimalSignWithoutPrefix)
{
    // The first two cases pair a separator with the decimal sign in use and no prefix; the third
    // wraps each field in quotes, and the last two use a separator other than the decimal sign.
    const struct Case {
        const char* prefix;
        const char* separator;
        bool comma;
        const char* refusal;  // nullptr: taken
    } cases[] = {
        {"", ",", true, "The separator \",\" is also the decimal sign"},
        {"", ".", false, "The separator \".\" is also the decimal sign"},
        {"\"", ",", true, nullptr},
        {"", ",", false, nullptr},
        {"", ";", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + c.separator + (c.comma ? " comma" : " point"));
        // A new ScriptedUi for each case, so Questions holds only this case's refusal.
        frame.ui = platform::ScriptedUi();
        frmCSV* dialog = Open();
        Get<QComboBox>(dialog, "coPS")->setEditText(QString::fromUtf8(c.prefix));
        Get<QComboBox>(dialog, "coSE")->setEditText(QString::fromUtf8(c.separator));
        Get<QRadioButton>(dialog, c.comma ? "opDecC" : "opDecP")->setChecked(true);
        Get<QPushButton>(dialog, "cbOk")->click();
        const PublicVars& pub = frame->Options().PublicVar;
        if (c.refusal) {
            ASSERT_EQ(frame.ui.Questions().size(), 1u);
            EXPECT_TRUE(frame.ui.Questions()[0].text.startsWith(QString::fromUtf8(c.refusal)))
                << frame.ui.Questions()[0].text.toStdString();
            EXPECT_TRUE(dialog->isVisible());
            // Still the fixture's |, so a refusal writes nothing.
            EXPECT_EQ(pub.CsvSeparator, "|");
            dialog->close();
        } else {
            EXPECT_TRUE(frame.ui.Questions().empty());
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(pub.CsvSeparator, c.separator);
        }
        // Handles pending deferred deletions before the next case opens the window again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CsvDialogTest, OneWindowAtATimeAndClosingWithoutOkChangesNothing)
{
    frmCSV* dialog = Open();
    // The preset is clicked but never confirmed; the second Open must then return the same object.
    Get<QPushButton>(dialog, "cbXls97")->click();
    EXPECT_EQ(Open(), dialog) << "a second click raises the open window";
    dialog->close();
    const PublicVars& pub = frame->Options().PublicVar;
    // The fixture's values are still stored, although cbXls97 had changed every field in the
    // window.
    EXPECT_EQ(pub.CsvPreSuffix, "'");
    EXPECT_EQ(pub.CsvSeparator, "|");
    EXPECT_FALSE(pub.CsvDecimalComma);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmCSV* again = Open();
    ASSERT_NE(again, nullptr);
    // After the old window was deleted, the new one reads | from the stored options rather than
    // the unconfirmed preset.
    EXPECT_EQ(Get<QComboBox>(again, "coSE")->currentText(), QStringLiteral("|")) << "a new window starts afresh";
}

} // namespace
