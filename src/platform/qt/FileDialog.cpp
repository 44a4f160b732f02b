#include "platform/qt/FileDialog.h"

#include "platform/qt/QtText.h"
#include "platform/qt/Ui.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

namespace platform {

namespace {

struct SplitPath {
    QString folder;     // up to and including the last "/"
    QString extension;  // trimmed, with its "."; empty when the name has no "."
    QString baseName;   // the name without the extension
};

// Only the name is searched for the "." so that a dotted folder
// ("~/.local/share") is not taken for an extension.
SplitPath Split(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    SplitPath parts;
    parts.folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) {
        parts.baseName = name;
        return parts;
    }
    parts.extension = TrimBlanks(name.mid(dot));
    parts.baseName = name.left(dot);
    return parts;
}

// 1-based number of the filter entry whose pattern starts with "*" +
// extension, counting the entries whose pattern starts with "*."; the last
// match wins; 0 when none matches.
int PreselectedEntry(const QString& filter, const QString& extension)
{
    const QString wanted = u'*' + extension;
    const qsizetype probeLength = extension.size() + 2;
    int entries = 0;
    int match = 0;
    for (qsizetype i = 0; i < filter.size(); ++i) {
        const QString probe = filter.mid(i, probeLength);
        if (!probe.startsWith(QLatin1String("|*.")))
            continue;
        ++entries;
        if (probe.mid(1).compare(wanted, Qt::CaseInsensitive) == 0)
            match = entries;
    }
    return match;
}

// "description|pattern|description|pattern..." in Qt's form. The list ends at
// the first pair with an empty part, as a filter list ends at a double NUL.
QStringList QtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts.at(i);
        const QString& patterns = parts.at(i + 1);
        if (description.isEmpty() || patterns.isEmpty())
            break;
        QStringList list = patterns.split(u';', Qt::SkipEmptyParts);
        for (QString& p : list)
            p = p.trimmed();
        result << description + QLatin1String(" (") + list.join(u' ') + u')';
    }
    return result;
}

// A default suffix is a plain extension; ".*" and the like are none.
QString SuffixOf(const QString& extension)
{
    const QString suffix = extension.mid(1);
    if (suffix.contains(u'*') || suffix.contains(u'?'))
        return QString();
    return suffix;
}

// The suffix of a Qt name filter whose only pattern is "*.ext".
QString SuffixOfNameFilter(const QString& nameFilter)
{
    const qsizetype open = nameFilter.lastIndexOf(u'(');
    if (open < 0 || !nameFilter.endsWith(u')'))
        return QString();
    const QString patterns = nameFilter.mid(open + 1, nameFilter.size() - open - 2);
    if (patterns.contains(u' ') || !patterns.startsWith(QLatin1String("*.")))
        return QString();
    return SuffixOf(patterns.mid(1));
}

// Qt's detail view starts its size and type columns narrower than what they
// show ("300 bytes", "PNG image"); once a folder is read, every column but
// the name takes the width of its contents, never growing narrower.
void WidenColumnsToContents(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!view || !model)
        return;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [view] {
        for (int column = 1; column < view->header()->count(); ++column) {
            const int before = view->columnWidth(column);
            view->resizeColumnToContents(column);
            if (view->columnWidth(column) < before)
                view->setColumnWidth(column, before);
        }
    });
}

} // namespace

std::optional<FileDialogPlan> PlanFileDialog(int mode, const QString& proposedPath, const QString& title,
                                             const QString& filter)
{
    if (mode != 0 && mode != 1)
        return std::nullopt;
    const SplitPath parts = Split(proposedPath);
    FileDialogPlan plan;
    plan.mode = mode == 1 ? FileDialogMode::Save : FileDialogMode::Open;
    plan.folder = parts.folder;
    if (plan.mode == FileDialogMode::Save)
        plan.fileName = parts.baseName;
    plan.defaultSuffix = SuffixOf(parts.extension);

    QString entries = TrimBlanks(filter);
    int preselected = 0;
    if (!parts.extension.isEmpty() && !entries.isEmpty()) {
        if (!entries.endsWith(u'|')) {
            entries += u'|';
            preselected = PreselectedEntry(entries, parts.extension);
        }
    } else {
        entries = parts.extension.mid(1).toUpper() + QLatin1String("-Datei|*") + parts.extension + u'|';
    }
    plan.nameFilters = QtNameFilters(entries);
    plan.selectedFilter = preselected >= 1 && preselected <= plan.nameFilters.size() ? preselected - 1 : -1;

    if (!title.isEmpty())
        plan.title = title;
    else
        plan.title = plan.mode == FileDialogMode::Save ? QStringLiteral("Datei speichern ...")
                                                       : QStringLiteral("Datei öffnen ...");
    return plan;
}

void ConfigureFileDialog(QFileDialog& dialog, const FileDialogPlan& plan)
{
    // The same dialog on every desktop, and one that tests can inspect.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    WidenColumnsToContents(dialog);
    dialog.setWindowTitle(plan.title);
    if (plan.mode == FileDialogMode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!plan.folder.isEmpty() && QDir(plan.folder).exists())
        dialog.setDirectory(plan.folder);
    if (!plan.nameFilters.isEmpty())
        dialog.setNameFilters(plan.nameFilters);
    if (plan.selectedFilter >= 0 && plan.selectedFilter < plan.nameFilters.size())
        dialog.selectNameFilter(plan.nameFilters.at(plan.selectedFilter));
    dialog.setDefaultSuffix(plan.defaultSuffix);
    if (!plan.fileName.isEmpty())
        dialog.selectFile(plan.fileName);

    const QString planned = plan.defaultSuffix;
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, planned](const QString& nameFilter) {
        const QString suffix = SuffixOfNameFilter(nameFilter);
        dialog.setDefaultSuffix(suffix.isEmpty() ? planned : suffix);
    });
}

} // namespace platform

namespace mFileDialog {

QString FileDialog(QWidget* owner, int mode, const QString& proposedPath, const QString& title,
                   const QString& filter)
{
    const auto plan = platform::PlanFileDialog(mode, proposedPath, title, filter);
    if (!plan)
        return QString();
    return platform::ui().FileDialog(*plan, owner);
}

} // namespace mFileDialog
