/*
 * Builds a modal dialog of six labelled text boxes in a grid, added row by row in call order, with
 * caption colours marking preset, required and optional boxes. OK has no clicked handler; the
 * event filter calls cOk_MouseUp when a mouse button is released inside it, and that method checks
 * the place and duration boxes before accepting. Cancel, Esc and the close box all go through
 * cAbbr_Click, which sets the cancel flag. Ask builds the dialog, presets it, runs it, and returns
 * the boxes' texts unless the flag is set.
 */
#include "logger/frmIssuance.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "platform/qt/Ui.h"
#include "platform/qt/QtText.h"

namespace logger {

namespace {

// kPreset marks the boxes Preset fills, kRequired the two boxes cOk_MouseUp checks, and kOptional
// the rest.
const QColor kPreset(0, 0, 128);    // filled in by the caller
const QColor kRequired(128, 0, 0);  // must be filled in
const QColor kOptional(0, 128, 0);

using platform::Q;

std::string ToUtf8(const QLineEdit* box)
{
    return box->text().toUtf8().toStdString();
}

} // namespace

frmIss::frmIss(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmIss"));
    setWindowTitle(QStringLiteral(" Ausgabe-Informationen"));
    // Parented to the dialog, this grid becomes its layout, which AddField fetches through
    // layout(). It must therefore exist before the first AddField call.
    auto* grid = new QGridLayout(this);
    tAusgeber = AddField("tAusgeber", "lAusgeber", IssuanceCaption::Issuer, kPreset, {});
    tDatum = AddField("tDatum", "lDatum", IssuanceCaption::IssueDate, kPreset, {});
    tEmpfaenger = AddField("tEmpfaenger", "lEmpfaenger", IssuanceCaption::Recipient, kOptional,
                           QStringLiteral(" Datenlogger ausgegeben an ... "));
    tStandort = AddField("tStandort", "lStandort", IssuanceCaption::Location, kRequired,
                         QStringLiteral(" Einsatz-Standort / Raum-Nr des Datenloggers ... "));
    tDauer = AddField("tDauer", "lDauer", IssuanceCaption::Duration, kRequired,
                      QStringLiteral(" Voraussichtliche Dauer der Messung  (z.B. Datum oder Tage/Wochen) ... "));
    tZweck = AddField("tZweck", "lZweck", IssuanceCaption::Purpose, kOptional, QStringLiteral(" Zweck der Messung ... "));
    // Only this field's label also carries its box's tooltip.
    findChild<QLabel*>(QStringLiteral("lZweck"))->setToolTip(tZweck->toolTip());

    cOk = new QPushButton(QStringLiteral("&Ok"), this);
    cOk->setObjectName(QStringLiteral("cOk"));
    cAbbr = new QPushButton(QStringLiteral("Ab&brechen"), this);
    cAbbr->setObjectName(QStringLiteral("cAbbr"));
    // OK answers only to a mouse button released over it, never to a key.
    for (QPushButton* button : {cOk, cAbbr}) {
        // With neither button a default, Enter presses neither.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // OK's clicked signal is never connected; only the filtered mouse release reaches cOk_MouseUp.
    cOk->installEventFilter(this);
    connect(cAbbr, &QPushButton::clicked, this, &frmIss::cAbbr_Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cOk);
    buttons->addWidget(cAbbr);
    // The button row goes below the last field's row and spans both columns.
    grid->addLayout(buttons, grid->rowCount(), 0, 1, 2);
}

QLineEdit* frmIss::AddField(const char* box, const char* label, std::string_view caption, const QColor& colour,
                            const QString& toolTip)
{
    // Relies on the layout being the QGridLayout the constructor set.
    auto* grid = static_cast<QGridLayout*>(layout());
    auto* text = new QLineEdit(this);
    text->setObjectName(QLatin1String(box));
    text->setToolTip(toolTip);
    // Each box is filtered so that FocusIn can select all of its text.
    text->installEventFilter(this);
    auto* captionLabel = new QLabel(Q(caption), this);
    captionLabel->setObjectName(QLatin1String(label));
    QPalette palette = captionLabel->palette();
    palette.setColor(QPalette::WindowText, colour);
    captionLabel->setPalette(palette);
    // rowCount gives the next free row, so fields appear in the order AddField is called.
    const int row = grid->rowCount();
    grid->addWidget(captionLabel, row, 0);
    grid->addWidget(text, row, 1);
    return text;
}

void frmIss::Preset(const IssuanceData& preset)
{
    tAusgeber->setText(Q(preset.issuer));
    tDatum->setText(Q(preset.issueDate));
}

IssuanceData frmIss::Data() const
{
    return {ToUtf8(tAusgeber), ToUtf8(tDatum), ToUtf8(tEmpfaenger), ToUtf8(tStandort), ToUtf8(tDauer), ToUtf8(tZweck)};
}

std::optional<IssuanceData> frmIss::Ask(QWidget* owner, const IssuanceData& preset)
{
    frmIss dialog(owner);
    dialog.Preset(preset);
    dialog.exec();
    // The result of exec is not used; only the flag decides. It stays false unless the cancel path
    // ran.
    if (dialog.IssCancel())
        return std::nullopt;
    return dialog.Data();
}

bool frmIss::eventFilter(QObject* watched, QEvent* event)
{
    // A release outside the button's rect (the press dragged off) does nothing. The event still
    // goes on to QDialog::eventFilter afterwards.
    if (watched == cOk && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (cOk->rect().contains(mouse->position().toPoint()))
            cOk_MouseUp(mouse->button(), mouse->modifiers());
    } else if (event->type() == QEvent::FocusIn) {
        // Typing replaces what the box holds.
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void frmIss::cOk_MouseUp(Qt::MouseButton, Qt::KeyboardModifiers shift)
{
    // Reset first, so an earlier cancel flag cannot survive an OK. If the check fails, the dialog
    // stays open with the flag false.
    issCancel_ = false;
    // Only Shift, Ctrl and Alt are looked at, and the check is skipped only for Shift alone.
    // Shift+Ctrl, for example, still checks. Trimming makes a box of blanks count as empty.
    const Qt::KeyboardModifiers held = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (held != Qt::ShiftModifier
        && (tStandort->text().trimmed().isEmpty() || tDauer->text().trimmed().isEmpty())) {
        platform::ui().MsgBox(QStringLiteral("    Es müssen alle rot markieten Felder ausgefüllt werden!    "),
                              platform::MsgStyle::OkOnly | platform::MsgStyle::Exclamation,
                              QStringLiteral("Ausgabe-Protokoll"));
        return;
    }
    accept();
}

void frmIss::cAbbr_Click()
{
    issCancel_ = true;
    // Calls the base class directly; this->reject would call cAbbr_Click again and recurse.
    QDialog::reject();
}

void frmIss::reject()
{
    // Esc and the close box count as Cancel.
    cAbbr_Click();
}

} // namespace logger
