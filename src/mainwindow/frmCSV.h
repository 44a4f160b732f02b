#pragma once
// The CSV options window: text qualifier, field separator and decimal sign
// of the CSV export, with two sample lines that follow every change and
// three presets. It does not block the main window; only OK stores the
// options, and the next export uses them.

#include <QDialog>

#include "data/CsvExport.h"
#include "platform/Dates.h"

class QComboBox;
class QLabel;
class QRadioButton;

namespace shell {

class MainHost;

class frmCSV final : public QDialog {
public:
    frmCSV(MainHost& host, const vb::RegionalFormat& region, QWidget* owner);

    // Rebuilds the two sample lines from the current choices.
    void Sample();
    void cbOk_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ApplyPreset(int preset);
    void SelectDecimal(bool comma);
    // The options as the controls show them.
    data::CsvExportOptions Chosen() const;

    MainHost& host_;
    vb::RegionalFormat region_;
    QComboBox* coPS = nullptr;
    QComboBox* coSE = nullptr;
    QRadioButton* opDecP = nullptr;
    QRadioButton* opDecC = nullptr;
    QLabel* lbDecP = nullptr;
    QLabel* lbDecC = nullptr;
    QLabel* lbSample1 = nullptr;
    QLabel* lbSample2 = nullptr;
};

// Shows the CSV options window of the main window: raises the open one, or
// opens a new one on the current options.
frmCSV* ShowCsvOptions(MainHost& host, QWidget* owner);

} // namespace shell
