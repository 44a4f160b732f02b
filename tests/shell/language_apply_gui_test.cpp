// Applying a language to real widgets and menu actions, found by objectName.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "shell/widgets/LanguageWidgets.h"

using namespace shell;

namespace {

// Creates a child that the parent deletes, gives it the objectName that findChild looks for, and
// sets text only where the type has setText; `if constexpr` keeps that call out of the code built
// for QMenu and QComboBox, which have no such member.
template <class Widget>
Widget* Make(QWidget* parent, const char* objectName, const QString& text = {})
{
    auto* widget = new Widget(parent);
    widget->setObjectName(objectName);
    if constexpr (std::is_base_of_v<QAbstractButton, Widget> || std::is_same_v<Widget, QLabel> ||
                  std::is_same_v<Widget, QLineEdit>)
        widget->setText(text);
    return widget;
}

// What a widget or action shows: its text (title for menus and frames) and
// its tooltip.
std::pair<QString, QString> Shown(QObject* object)
{
    // QAction is tried first because it is no QWidget and matches none of the widget casts below
    // it.
    if (auto* action = qobject_cast<QAction*>(object))
        return {action->text(), action->toolTip()};
    if (auto* menu = qobject_cast<QMenu*>(object))
        return {menu->title(), menu->toolTip()};
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        return {button->text(), button->toolTip()};
    if (auto* label = qobject_cast<QLabel*>(object))
        return {label->text(), label->toolTip()};
    if (auto* edit = qobject_cast<QLineEdit*>(object))
        return {edit->text(), edit->toolTip()};
    if (auto* combo = qobject_cast<QComboBox*>(object))
        return {combo->currentText(), combo->toolTip()};
    if (auto* frame = qobject_cast<QGroupBox*>(object))
        return {frame->title(), frame->toolTip()};
    // Any other type yields two empty strings, so a row that expects text fails instead of
    // crashing.
    return {};
}

struct Expected {
    const char* objectName;
    QString text;
    QString tooltip;
};

// An ASSERT inside this helper returns from the helper only, so a missing object skips the rows
// after it and the test goes on to its later checks.
void ExpectShown(QObject* root, const std::vector<Expected>& rows)
{
    for (const Expected& row : rows) {
        QObject* object = root->findChild<QObject*>(row.objectName);
        ASSERT_NE(object, nullptr) << row.objectName;
        const auto [text, tooltip] = Shown(object);
        EXPECT_EQ(text, row.text) << row.objectName;
        EXPECT_EQ(tooltip, row.tooltip) << row.objectName;
    }
}

} // namespace

TEST(LangSetMain, GivesEachWidgetTheFieldsOfItsKind)
{
    QWidget window;
    // The old tooltip shows that an empty tooltip field clears a tooltip rather than leaving it as
    // it was.
    Make<QPushButton>(&window, "cbStart", "&Start")->setToolTip("old tip");
    Make<QLabel>(&window, "lbDeviceID", "Device ID:");
    Make<QLineEdit>(&window, "tDir", "/home/anna/Daten/");
    Make<QRadioButton>(&window, "opModeTH", "&Temperature && &humidity");
    Make<QCheckBox>(&window, "ckDir", "Create a folder named by device ID");
    auto* fileMenu = Make<QMenu>(&window, "mnuFile");
    fileMenu->setTitle("&File");
    QAction* open = fileMenu->addAction("&Open ...");
    // Menu actions are found by objectName too; the table's key [Main.mnFile.01] reaches this
    // action, whose name ends in _0.
    open->setObjectName("mnFile_0");
    QAction* separator = fileMenu->addSeparator();
    // The separator must keep its role and gain no text, whatever the table holds for the menu's
    // later numbers.
    separator->setObjectName("mnFile_10");
    StringLists lists;

    // Keys carry the window's prefix and write an array index after a dot where the objectName has
    // an underscore; the header row matches no widget, and the [All.strMsg.01] row goes to the
    // string lists instead of a widget.
    const LangTable german({
        "[ObjektName]            |Bezeichnung|ToolTip|",
        "[Main.cbStart]          |Los||",
        "[Main.lbDeviceID]       |Geräte-&&ID:| Kennung des Loggers |",
        "[Main.tDir]             |ignoriert| Datenordner |",
        "[Main.opModeTH]         |&Temperatur && &Feuchte||",
        "[Main.mnuFile]          |&Datei||",
        "[Main.mnFile.01]        |&Öffnen ...|ignoriert|",
        "[Main.mnFile.03]        |Kein Trenner||",
        "[All.strMsg.01]         |HINWEIS||",
    });
    // Takes the window by pointer and fills `lists` from the same table.
    Language::LangSetMain(&window, lists, german);

    ExpectShown(&window, {
                             {"cbStart", "Los", ""},  // an empty tooltip field clears the tooltip
                             {"lbDeviceID", "Geräte-&ID:", " Kennung des Loggers "},  // labels show "&&" as "&"
                             {"tDir", "/home/anna/Daten/", " Datenordner "},  // a text box keeps its text
                             {"opModeTH", "&Temperatur && &Feuchte", ""},
                             {"ckDir", "Create a folder named by device ID", ""},  // not in the table: unchanged
                             {"mnuFile", "&Datei", ""},
                             {"mnFile_0", "&Öffnen ...", "Öffnen"},  // menus take no tooltip (Qt derives one)
                         });
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_EQ(separator->text(), "");
    EXPECT_EQ(lists[strMsg::Note], "HINWEIS");
    // Applying must leave screen updates switched on.
    EXPECT_TRUE(window.updatesEnabled());
}

TEST(LangSetPlot, SetsTheChartWindowsControls)
{
    QWidget chart;
    auto* start = Make<QComboBox>(&chart, "coStart");
    start->addItem("MO, 01.07.2024");
    Make<QCheckBox>(&chart, "ckDWM_1", "&Week");
    Make<QLabel>(&chart, "lbWait", " Please wait ... ");
    Make<QPushButton>(&chart, "cbAll", "Show &all");

    const LangTable german({
        "[Plot.coStart]          |ignoriert| Erster angezeigter Tag |",
        "[Plot.ckDWM.1]          |&Woche|Intervall: 1 Woche |",
        "[Plot.lbWait]           | Bitte warten ... ||",
        "[Main.cbAll]            |Falsches Fenster||",
    });
    // Only keys with the Plot prefix reach this window; [Plot.ckDWM.1] reaches the check box named
    // ckDWM_1.
    Language::LangSetPlot(chart, german);

    ExpectShown(&chart, {
                            {"coStart", "MO, 01.07.2024", " Erster angezeigter Tag "},  // combo: tooltip only
                            {"ckDWM_1", "&Woche", "Intervall: 1 Woche "},
                            {"lbWait", " Bitte warten ... ", ""},
                            {"cbAll", "Show &all", ""},  // a main-window key does not reach the chart
                        });
}

TEST(LangSetMain, AppliesToTheWidgetsThatExist)
{
    // No widget at all: only the string tables change.
    StringLists lists;
    // A null window is allowed: the call then fills only the string lists.
    Language::LangSetMain(nullptr, lists, LangTable({"[All.strStates.08]      |Keine Geräte gefunden.||"}));
    EXPECT_EQ(lists[strStates::NoDevices], "Keine Geräte gefunden.");
}

TEST(LabelText, ShowsCaptionsAsButtonsDo)
{
    EXPECT_EQ(Language::LabelText("Value prefix/suffix && separator:"), "Value prefix/suffix & separator:");
    EXPECT_EQ(Language::LabelText("&Device ID:"), "Device ID:");
    // The pair "&&" gives one "&", the single "&" before b is dropped, and so is the lone "&" at
    // the end, leaving "a&b".
    EXPECT_EQ(Language::LabelText("a&&&b&"), "a&b");
}
