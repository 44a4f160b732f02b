#pragma once
// The offset dialog: a temperature offset in tenths of a degree Celsius and
// a humidity offset in tenths of a percent, each on a slider from -25.0 to
// +25.0. OK keeps the values; Abort and the close box drop them.

#include <QDialog>
#include <cstdint>
#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollBar;

namespace shell {

class StringLists;

struct OffsetPair {
    std::int16_t temp = 0;
    std::int16_t humi = 0;
    friend bool operator==(const OffsetPair&, const OffsetPair&) = default;
};

class frmOffset final : public QDialog {
public:
    // decimalPoint: the locale's decimal sign for the value labels.
    frmOffset(OffsetPair start, const StringLists& texts, QChar decimalPoint, QWidget* owner);

    OffsetPair Values() const;
    // The value labels follow their slider.
    void SetTemp();
    void SetHumi();

private:
    QLabel* AddRow(QGridLayout& rows, const char* name, const std::string& caption, QScrollBar*& slider,
                   const char* sliderName, const char* valueName);
    QString ValueText(int tenths, const std::string& unit) const;

    const StringLists& texts_;
    QChar decimalPoint_;
    QScrollBar* hsTemp = nullptr;
    QScrollBar* hsHumi = nullptr;
    QLabel* lbTemp = nullptr;
    QLabel* lbHumi = nullptr;
};

// Shows the dialog modally over owner; the offsets chosen with OK, nothing
// when it was left another way.
std::optional<OffsetPair> AskOffsets(OffsetPair start, const StringLists& texts, QWidget* owner);

} // namespace shell
