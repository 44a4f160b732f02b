/*
 * Builds the CSV options window and keeps its two sample lines in step with its controls. The
 * constructor fills the controls from the stored options, draws the samples once, and only then
 * connects the edits and the point radio button to Sample. The presets and the label clicks change
 * only the controls, which fires the same rebuild. OK alone writes back to the host's options, and
 * only when the decimal-sign check passes. ShowCsvOptions reuses a shown window among the owner's
 * direct children, found by its object name.
 */
#include "mainwindow/frmCSV.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/Seams.h"
#include "platform/Text.h"
#include "platform/qt/Ui.h"
#include "platform/qt/Regional.h"
#include "shell/CsvSample.h"
#include "shell/MainHost.h"
#include "shell/MainOptions.h"
#include "shell/StringTables.h"
#include "mainwindow/DialogText.h"

namespace shell {

namespace {

// The window's own name and the key ShowCsvOptions searches by; both uses must stay the same.
constexpr char kObjectName[] = "frmCSV";

// Plain text, so that a translated caption is shown exactly as written and never read as rich
// text.
QLabel* Label(QWidget* parent, const char* name, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// NoInsert keeps typed text as edit text only, so the list keeps its fixed items; Chosen reads it
// back through currentText.
QComboBox* EditableList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(items);
    return list;
}

struct PresetButton {
    const char* name;
    const char* caption;  // the same in every language
    CsvPreset preset;
};
// A button's index in this array is what ApplyPreset receives, and the buttons appear in this
// order.
constexpr PresetButton kPresets[] = {
    {"cbXls97", "Excel 9&7", CsvPreset::Excel97},
    {"cbXls02", "Excel 200&2", CsvPreset::Excel2002},
    {"cbXls03", "Excel 200&3+", CsvPreset::Excel2003},
};

} // namespace

frmCSV::frmCSV(MainHost& host, const vb::RegionalFormat& region, QWidget* owner)
    : QDialog(owner), host_(host), region_(region)
{
    setObjectName(QLatin1String(kObjectName));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(Q(host.Texts()[strLabels::CsvFormatSettings]));
    BuildControls();
    const PublicVars& options = host.Options().PublicVar;
    coPS->setEditText(Q(options.CsvPreSuffix));
    coSE->setEditText(Q(options.CsvSeparator));
    SelectDecimal(options.CsvDecimalComma);
    // Connected only after the stored values are set, so that loading them does not rebuild the
    // samples once per setter; this call draws the first lines instead.
    Sample();
    connect(coPS, &QComboBox::editTextChanged, this, &frmCSV::Sample);
    connect(coSE, &QComboBox::editTextChanged, this, &frmCSV::Sample);
    // One signal is enough: the two radio buttons share a parent and exclude each other, so any
    // change of the decimal sign toggles opDecP.
    connect(opDecP, &QRadioButton::toggled, this, &frmCSV::Sample);
}

void frmCSV::BuildControls()
{
    const StringLists& texts = host_.Texts();
    auto* column = new QVBoxLayout(this);
    QLabel* lbPPS = Label(this, "lbPPS", Q(texts[strLabels::CsvQualifierSeparator]));
    // The empty first item stands for no text qualifier.
    coPS = EditableList(this, "coPS", {QString(), QStringLiteral("'"), QStringLiteral("\"")});
    coSE = EditableList(this, "coSE", {QStringLiteral(","), QStringLiteral(";")});
    lbPPS->setBuddy(coPS);  // with a buddy, "&&" shows as one "&"
    auto* lists = new QHBoxLayout;
    lists->addWidget(coPS);
    lists->addWidget(coSE);
    column->addWidget(lbPPS);
    column->addLayout(lists);

    column->addWidget(Label(this, "lbSeparator", Q(texts[strLabels::DecimalFormat])));
    auto* decimals = new QGridLayout;
    opDecP = new QRadioButton(this);
    opDecP->setObjectName(QStringLiteral("opDecP"));
    opDecC = new QRadioButton(this);
    opDecC->setObjectName(QStringLiteral("opDecC"));
    lbDecP = Label(this, "lbDecP", Q(texts[strLabels::DecimalPoint]));
    lbDecC = Label(this, "lbDecC", Q(texts[strLabels::DecimalComma]));
    // Labels take no clicks of their own; eventFilter turns a click on one into the choice of its
    // radio button.
    for (QLabel* label : {lbDecP, lbDecC})
        label->installEventFilter(this);
    decimals->addWidget(opDecP, 0, 0);
    decimals->addWidget(lbDecP, 0, 1);
    decimals->addWidget(opDecC, 1, 0);
    decimals->addWidget(lbDecC, 1, 1);
    decimals->setColumnStretch(1, 1);
    column->addLayout(decimals);

    column->addWidget(Label(this, "lbSample", Q(texts[strLabels::SampleOutput])));
    lbSample1 = Label(this, "lbSample1", QString());
    lbSample2 = Label(this, "lbSample2", QString());
    for (QLabel* sample : {lbSample1, lbSample2}) {
        sample->setFont(QFont(QStringLiteral("Verdana")));
        column->addWidget(sample);
    }

    auto* buttons = new QHBoxLayout;
    for (std::size_t i = 0; i < std::size(kPresets); ++i) {
        auto* preset = new QPushButton(QString::fromUtf8(kPresets[i].caption), this);
        preset->setObjectName(QLatin1String(kPresets[i].name));
        // i is captured by value, so each button keeps its own preset index.
        connect(preset, &QPushButton::clicked, this, [this, i] { ApplyPreset(static_cast<int>(i)); });
        buttons->addWidget(preset);
    }
    buttons->addStretch(1);
    auto* cbOk = new QPushButton(Q(texts[strLabels::ButtonOk]), this);
    cbOk->setObjectName(QStringLiteral("cbOk"));
    cbOk->setDefault(true);
    connect(cbOk, &QPushButton::clicked, this, &frmCSV::cbOk_Click);
    buttons->addWidget(cbOk);
    column->addLayout(buttons);
}

void frmCSV::SelectDecimal(bool comma)
{
    opDecC->setChecked(comma);
    opDecP->setChecked(!comma);
}

void frmCSV::ApplyPreset(int preset)
{
    // preset is always a kPresets index, because only the buttons built from that array call this.
    const data::CsvExportOptions options = CsvPresetOptions(kPresets[preset].preset);
    coPS->setEditText(Q(options.CsvPreSuffix));
    coSE->setEditText(Q(options.CsvSeparator));
    SelectDecimal(options.CsvDecimalComma);
}

data::CsvExportOptions frmCSV::Chosen() const
{
    data::CsvExportOptions options;
    options.CsvPreSuffix = coPS->currentText().toStdString();
    options.CsvSeparator = coSE->currentText().toStdString();
    options.CsvDecimalComma = opDecC->isChecked();
    return options;
}

void frmCSV::Sample()
{
    const StringLists& texts = host_.Texts();
    const data::CsvExportOptions options = Chosen();
    // The sample header is built from the translated column titles that Sample passes in.
    const data::CsvTitles titles{texts[strLabels::Number], texts[strLabels::Date], texts[strLabels::Time],
                                 texts[strLabels::Temperature], texts[strLabels::Humidity]};
    // The data line shows the current clock time in the window's regional short-date and long-time
    // formats, so it follows the region chosen when the window opened.
    const vb::OleDate now = host_.Time().clock->Now();
    const CsvSampleLines lines = CsvSample(options, titles, vb::FormatDate(now, "Short Date", region_),
                                           vb::FormatDate(now, "Long Time", region_));
    lbSample1->setText(Q(lines.header));
    lbSample2->setText(Q(lines.data));
}

// Options whose files could not be read back are not taken: the window
// stays open for another choice.
void frmCSV::cbOk_Click()
{
    const data::CsvExportOptions chosen = Chosen();
    // A non-empty result is the clashing sign. It replaces "#" in the message, and the return
    // leaves every option unstored.
    if (const std::string sign = AmbiguousDecimalSign(chosen); !sign.empty()) {
        const StringLists& texts = host_.Texts();
        platform::ui().MsgBox(Q(MsgCL(text::Replace(texts[strMsg::CsvSeparatorIsDecimalSign], "#", sign))),
                              platform::MsgStyle::OkOnly | platform::MsgStyle::Exclamation,
                              Q(AlertTitle(texts, strMsg::Attention)));
        return;
    }
    // The only place the options are written; closing the window any other way discards the
    // choices.
    PublicVars& options = host_.Options().PublicVar;
    options.CsvPreSuffix = chosen.CsvPreSuffix;
    options.CsvSeparator = chosen.CsvSeparator;
    options.CsvDecimalComma = chosen.CsvDecimalComma;
    close();
}

bool frmCSV::eventFilter(QObject* watched, QEvent* event)
{
    // Only the release selects, and returning true keeps the click from going any further.
    if (event->type() == QEvent::MouseButtonRelease && (watched == lbDecP || watched == lbDecC)) {
        SelectDecimal(watched == lbDecC);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

frmCSV* ShowCsvOptions(MainHost& host, QWidget* owner)
{
    frmCSV* dialog = nullptr;
    // A closed window waits hidden for its deletion: it does not count.
    for (frmCSV* open : owner->findChildren<frmCSV*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly))
        if (open->isVisible())
            dialog = open;
    if (!dialog)
        dialog = new frmCSV(host, platform::SystemRegionalFormat(), owner);
    // Both a reused window and a new one are shown, brought to the front and activated.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

} // namespace shell
