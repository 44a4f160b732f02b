#pragma once
// frmIss: the issuance data of a REZ 128 that is lent out: who issues it and
// when (preset by the caller), to whom, where it is used, for how long and
// for what. Its texts are German and fixed; the language files do not reach
// it. OK closes only when place and duration are filled in, and only on the
// release of a mouse button over it (Shift held: without the check); Cancel,
// Esc and the close box all cancel.

#include <QDialog>
#include <optional>

#include "logger/core/Issuance.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace logger {

class frmIss final : public QDialog {
    Q_OBJECT
public:
    explicit frmIss(QWidget* owner = nullptr);

    // Puts the issuer and the date of issue into their boxes.
    void Preset(const IssuanceData& preset);
    // The boxes' texts.
    IssuanceData Data() const;
    // The dialog was cancelled (Cancel, Esc or the close box).
    bool IssCancel() const { return issCancel_; }

    // Shows the dialog modally; the entered data, or nothing when cancelled.
    static std::optional<IssuanceData> Ask(QWidget* owner, const IssuanceData& preset);

    void cOk_MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift);
    void cAbbr_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    QLineEdit* AddField(const char* box, const char* label, std::string_view caption, const QColor& colour,
                        const QString& toolTip);

    QLineEdit* tAusgeber = nullptr;
    QLineEdit* tDatum = nullptr;
    QLineEdit* tEmpfaenger = nullptr;
    QLineEdit* tStandort = nullptr;
    QLineEdit* tDauer = nullptr;
    QLineEdit* tZweck = nullptr;
    QPushButton* cOk = nullptr;
    QPushButton* cAbbr = nullptr;
    bool issCancel_ = false;
};

} // namespace logger
