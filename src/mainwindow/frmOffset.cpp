#include "mainwindow/frmOffset.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/Numbers.h"
#include "shell/StringTables.h"
#include "mainwindow/DialogText.h"
#include "mainwindow/ModalDialog.h"

namespace shell {

namespace {

constexpr int kLimit = 250;  // tenths: +-25.0

QPushButton* Button(QWidget* parent, const char* name, const std::string& caption)
{
    auto* button = new QPushButton(Q(caption), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

frmOffset::frmOffset(OffsetPair start, const StringLists& texts, QChar decimalPoint, QWidget* owner)
    : QDialog(owner), texts_(texts), decimalPoint_(decimalPoint)
{
    setObjectName(QStringLiteral("frmOffset"));
    setWindowTitle(Q(texts[strLabels::Offset]));
    auto* column = new QVBoxLayout(this);
    // One grid for both rows, so that the sliders start and end alike.
    auto* rows = new QGridLayout;
    rows->setColumnStretch(1, 1);
    column->addLayout(rows);
    lbTemp = AddRow(*rows, "lbTempOffset", texts[strLabels::TempOffset], hsTemp, "hsTemp", "lbTemp");
    lbHumi = AddRow(*rows, "lbHumiOffset", texts[strLabels::HumiOffset], hsHumi, "hsHumi", "lbHumi");
    auto* buttons = new QHBoxLayout;
    QPushButton* cbReset = Button(this, "cbReset", texts[strLabels::ButtonReset]);
    QPushButton* cbOk = Button(this, "cbOk", texts[strLabels::ButtonOk]);
    QPushButton* cbAbort = Button(this, "cbAbort", texts[strLabels::ButtonAbort]);
    cbOk->setDefault(true);
    buttons->addWidget(cbReset);
    buttons->addStretch(1);
    buttons->addWidget(cbOk);
    buttons->addWidget(cbAbort);
    column->addLayout(buttons);
    connect(cbOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cbAbort, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbReset, &QPushButton::clicked, this, [this] {
        hsTemp->setValue(0);
        hsHumi->setValue(0);
    });
    connect(hsTemp, &QScrollBar::valueChanged, this, &frmOffset::SetTemp);
    connect(hsHumi, &QScrollBar::valueChanged, this, &frmOffset::SetHumi);
    // A file may carry an offset beyond the sliders' range: it is shown as it
    // is, so that OK without a change does not clip it.
    hsTemp->setRange(std::min<int>(-kLimit, start.temp), std::max<int>(kLimit, start.temp));
    hsHumi->setRange(std::min<int>(-kLimit, start.humi), std::max<int>(kLimit, start.humi));
    hsTemp->setValue(start.temp);
    hsHumi->setValue(start.humi);
    SetTemp();
    SetHumi();
}

QLabel* frmOffset::AddRow(QGridLayout& rows, const char* name, const std::string& caption, QScrollBar*& slider,
                          const char* sliderName, const char* valueName)
{
    const int row = rows.isEmpty() ? 0 : rows.rowCount();
    auto* title = new QLabel(Q(caption), this);
    title->setObjectName(QLatin1String(name));
    slider = new QScrollBar(Qt::Horizontal, this);
    slider->setObjectName(QLatin1String(sliderName));
    slider->setRange(-kLimit, kLimit);
    slider->setSingleStep(1);
    slider->setPageStep(10);
    // Tab reaches the sliders before the buttons, in the order they are
    // shown. Right and Up raise the value by a tenth, Left and Down lower
    // it; Page Up and Page Down by a whole unit. (A scroll bar's own keys
    // run the other way: Right and Page Up would lower it.)
    slider->setFocusPolicy(Qt::StrongFocus);
    slider->setInvertedControls(false);
    slider->setMinimumWidth(220);
    auto* value = new QLabel(this);
    value->setObjectName(QLatin1String(valueName));
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-25.0 %rH  ")));
    rows.addWidget(title, row, 0);
    rows.addWidget(slider, row, 1);
    rows.addWidget(value, row, 2);
    return value;
}

QString frmOffset::ValueText(int tenths, const std::string& unit) const
{
    const char point = decimalPoint_.toLatin1() ? decimalPoint_.toLatin1() : '.';
    return Q(vb::Format(tenths / 10.0, "0.0", point) + " " + unit);
}

OffsetPair frmOffset::Values() const
{
    return {static_cast<std::int16_t>(hsTemp->value()), static_cast<std::int16_t>(hsHumi->value())};
}

// Always degrees Celsius: the offsets are stored in tenths of a degree
// Celsius whatever unit the charts show.
void frmOffset::SetTemp()
{
    lbTemp->setText(ValueText(hsTemp->value(), texts_[strLabels::DegreesC]));
}

void frmOffset::SetHumi()
{
    lbHumi->setText(ValueText(hsHumi->value(), texts_[strLabels::PercentRH]));
}

std::optional<OffsetPair> AskOffsets(OffsetPair start, const StringLists& texts, QWidget* owner)
{
    frmOffset dialog(start, texts, QLocale().decimalPoint().front(), owner);
    if (RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.Values();
}

} // namespace shell
