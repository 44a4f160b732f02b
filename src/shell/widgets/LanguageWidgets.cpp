// Applying a language to real widgets and menu actions, found by objectName.

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QWidget>

#include "shell/widgets/LanguageWidgets.h"

namespace shell::Language {

namespace {

QHash<QString, QList<QObject*>> ObjectsByName(QObject* root)
{
    // Several objects may share a name, so each name maps to a list; the root goes in even when
    // its name is empty, while unnamed children are left out.
    QHash<QString, QList<QObject*>> byName;
    if (!root)
        return byName;
    byName[root->objectName()].append(root);
    for (QObject* child : root->findChildren<QObject*>())
        if (!child->objectName().isEmpty())
            byName[child->objectName()].append(child);
    return byName;
}

void SetCaption(QObject* object, const QString& caption)
{
    // QAction is not a widget and QMenu is not a button, so each object meets at most one branch;
    // widgets of the types not tested here, such as text and combo boxes, get no caption.
    if (auto* action = qobject_cast<QAction*>(object)) {
        if (!action->isSeparator())
            action->setText(caption);
    } else if (auto* menu = qobject_cast<QMenu*>(object)) {
        menu->setTitle(caption);
    } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        button->setText(caption);
    } else if (auto* label = qobject_cast<QLabel*>(object)) {
        label->setText(QString::fromStdString(LabelText(caption.toStdString())));
    } else if (auto* frame = qobject_cast<QGroupBox*>(object)) {
        frame->setTitle(caption);
    }
}

void SetTooltip(QObject* object, const QString& tooltip)
{
    // Actions are not widgets, so a tooltip reaches only widgets.
    if (auto* widget = qobject_cast<QWidget*>(object))
        widget->setToolTip(tooltip);
}

// Suspends painting of a widget for the scope (the window would otherwise
// repaint once per changed text).
class PaintingSuspended {
public:
    explicit PaintingSuspended(QWidget* widget) : widget_(widget)
    {
        if (widget_) {
            // The earlier state is restored afterwards, so a widget whose painting was already off
            // stays off.
            wasEnabled_ = widget_->updatesEnabled();
            widget_->setUpdatesEnabled(false);
        }
    }
    ~PaintingSuspended()
    {
        if (widget_)
            widget_->setUpdatesEnabled(wasEnabled_);
    }
    PaintingSuspended(const PaintingSuspended&) = delete;
    PaintingSuspended& operator=(const PaintingSuspended&) = delete;

private:
    QWidget* widget_;
    bool wasEnabled_ = true;
};

} // namespace

void ApplyToWidgets(QObject* root, const std::vector<TextUpdate>& updates)
{
    const auto byName = ObjectsByName(root);
    for (const TextUpdate& update : updates) {
        // Lines that are string items are skipped; only the others have a control whose name is
        // looked up.
        if (update.line->IsStringItem())
            continue;
        const auto found = byName.find(QString::fromStdString(ObjectName(*update.line->control)));
        if (found == byName.end())
            continue;
        // Every object with that name receives the same texts; a missing caption or tooltip leaves
        // the current one.
        for (QObject* object : *found) {
            if (update.caption)
                SetCaption(object, QString::fromStdString(*update.caption));
            if (update.tooltip)
                SetTooltip(object, QString::fromStdString(*update.tooltip));
        }
    }
}

void LangSetMain(QWidget* mainWindow, StringLists& lists, const LangTable& table)
{
    // The string tables change before painting is suspended; the widgets change afterwards, and
    // painting resumes when suspended goes out of scope at the end.
    LangSetLists(lists, table);
    PaintingSuspended suspended(mainWindow);
    ApplyToWidgets(mainWindow, ResolveTexts(LangDefMain(), table));
}

void LangSetPlot(QWidget& chart, const LangTable& table)
{
    PaintingSuspended suspended(&chart);
    ApplyToWidgets(&chart, ResolveTexts(LangDefPlot(), table));
}

void LangSetPlot(QWidget& chart)
{
    LangSetPlot(chart, CurrentTable());
}

} // namespace shell::Language
