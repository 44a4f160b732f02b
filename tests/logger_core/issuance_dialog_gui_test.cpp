// The issuance dialog, offscreen: its fields, OK only on a mouse release and
// only with place and duration filled (Shift alone skips the check), and
// every way of cancelling. Messages are answered through the Ui seam.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "logger/frmIssuance.h"
#include "platform/qt/Ui.h"

using logger::frmIss;

namespace {

// A left button pressed and released over the middle of the button.
void Click(QPushButton* button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // QRectF keeps the centre in fractional coordinates instead of rounding it. The global point
    // is derived from it so both positions agree.
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    // The press reports LeftButton as held, and the release reports no button held. The same
    // modifiers travel with both events, so the dialog sees Shift at the moment of release.
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, modifiers);
    // sendEvent delivers the event synchronously, so the effect is visible on the next line
    // without running an event loop.
    QApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(button, &release);
}

void Key(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// ui is declared before dialog, so it is built first and destroyed last and outlives the dialog.
// TearDown uninstalls it so later tests do not use an instance that no longer exists.
class IssuanceDialog : public ::testing::Test {
protected:
    platform::ScriptedUi ui;
    frmIss dialog;

    void SetUp() override
    {
        platform::SetUi(&ui);
        // Only the issuer and the issue date are preset; the other four fields start empty.
        dialog.Preset({"Erika Muster", "2026.12.06  15:20:07", "", "", "", ""});
        dialog.show();
    }
    void TearDown() override { platform::SetUi(nullptr); }

    QLineEdit* Box(const char* name) { return dialog.findChild<QLineEdit*>(QLatin1String(name)); }
    void Fill(const char* place, const char* duration)
    {
        Box("tStandort")->setText(QString::fromUtf8(place));
        Box("tDauer")->setText(QString::fromUtf8(duration));
    }
    void ReleaseOnOk(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Click(dialog.findChild<QPushButton*>(QStringLiteral("cOk")), modifiers);
    }
};

TEST_F(IssuanceDialog, ShowsTheFixedGermanFieldsWithThePreset)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral(" Ausgabe-Informationen"));
    // Recipient and purpose are green and optional. Place and duration are (128, 0, 0), the fields
    // the warning message calls red-marked.
    const struct {
        const char* label;
        const char* caption;
        QColor colour;
    } labels[] = {{"lAusgeber", "Ausgeber:", QColor(0, 0, 128)},    {"lDatum", "Ausgabe-Datum:", QColor(0, 0, 128)},
                  {"lEmpfaenger", "Ausgegeben an:", QColor(0, 128, 0)}, {"lStandort", "Einsatz-Ort/Raum:", QColor(128, 0, 0)},
                  {"lDauer", "Geplante Dauer:", QColor(128, 0, 0)},  {"lZweck", "Einsatz-Zweck:", QColor(0, 128, 0)}};
    for (const auto& l : labels) {
        const auto* label = dialog.findChild<QLabel*>(QLatin1String(l.label));
        ASSERT_NE(label, nullptr) << l.label;
        EXPECT_EQ(label->text(), QString::fromUtf8(l.caption));
        EXPECT_EQ(label->palette().color(QPalette::WindowText), l.colour) << l.label;
    }
    EXPECT_EQ(Box("tAusgeber")->text(), QStringLiteral("Erika Muster"));
    EXPECT_EQ(Box("tDatum")->text(), QStringLiteral("2026.12.06  15:20:07"));
    EXPECT_EQ(Box("tZweck")->toolTip(), QStringLiteral(" Zweck der Messung ... "));
}

TEST_F(IssuanceDialog, OkNeedsPlaceAndDuration)
{
    // A place made only of blanks counts as not filled in.
    Fill("   ", "2 Wochen");
    // Each warning needs a queued answer; this one closes the message while the dialog stays open.
    ui.AnswerMsg(platform::MsgResult::Ok);
    ReleaseOnOk();
    ASSERT_EQ(ui.Questions().size(), 1u);
    EXPECT_EQ(ui.Questions()[0].text,
              QString::fromUtf8("    Es müssen alle rot markieten Felder ausgefüllt werden!    "));
    EXPECT_EQ(ui.Questions()[0].title, QStringLiteral("Ausgabe-Protokoll"));
    EXPECT_EQ(ui.Questions()[0].style, platform::MsgStyle::Exclamation);
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";

    ui.AnswerMsg(platform::MsgResult::Ok);
    // Shift together with Ctrl does not skip the check, so a second warning is asked here.
    ReleaseOnOk(Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(dialog.isVisible()) << "Shift with Ctrl checks as usual";

    Fill("Raum 1.04", "2 Wochen");
    // With both fields filled, no third warning is asked, and the question count stays at 2.
    ReleaseOnOk();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.IssCancel());
    const logger::IssuanceData data = dialog.Data();
    EXPECT_EQ(data.location, "Raum 1.04");
    EXPECT_EQ(data.recipient, "") << "optional fields stay empty";
    EXPECT_EQ(ui.Questions().size(), 2u);
}

TEST_F(IssuanceDialog, ShiftSkipsTheCheckAndKeysDoNotPressOk)
{
    QPushButton* ok = dialog.findChild<QPushButton*>(QStringLiteral("cOk"));
    ok->setFocus();
    // Space on the focused OK button and Return on the dialog both leave it open, so only a mouse
    // release accepts.
    Key(ok, Qt::Key_Space);
    Key(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "OK answers only the mouse";
    ReleaseOnOk(Qt::ShiftModifier);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.IssCancel());
    EXPECT_TRUE(ui.Questions().empty());
}

TEST_F(IssuanceDialog, CancelEscAndTheCloseBoxCancel)
{
    // Each cancelling path below is tried on a dialog of its own.
    Click(dialog.findChild<QPushButton*>(QStringLiteral("cAbbr")));
    EXPECT_TRUE(dialog.IssCancel());
    EXPECT_FALSE(dialog.isVisible());

    frmIss escaped;
    escaped.show();
    Key(&escaped, Qt::Key_Escape);
    EXPECT_TRUE(escaped.IssCancel());

    frmIss closed;
    closed.show();
    EXPECT_FALSE(closed.IssCancel()) << "a new dialog starts uncancelled";
    closed.close();
    EXPECT_TRUE(closed.IssCancel());
}

} // namespace
