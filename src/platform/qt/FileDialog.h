#pragma once
// Open and save dialogs driven by one proposed path: the start folder, the
// name shown in the name field, the default suffix and the preselected file
// type are all derived from that path, so callers pass little more than it.
//
// The derivation is a pure planner (PlanFileDialog) so that it can be checked
// without a display; the dialog itself is shown through the Ui seam, which
// tests answer from a script.

#include <QString>
#include <QStringList>
#include <optional>

class QFileDialog;
class QWidget;

namespace platform {

enum class FileDialogMode { Open = 0, Save = 1 };

// Everything a file dialog is set up with.
struct FileDialogPlan {
    FileDialogMode mode = FileDialogMode::Open;
    QString title;
    // Start folder with its trailing "/"; empty = the process's current folder.
    QString folder;
    // Name put into the name field (save only; no folder part).
    QString fileName;
    // Qt name filters, "description (pattern pattern)", in the caller's order.
    QStringList nameFilters;
    // Index into nameFilters of the preselected entry; -1 = none (the first
    // entry shows).
    int selectedFilter = -1;
    // Appended to a typed name that has no suffix; without the dot; empty = none.
    QString defaultSuffix;

    bool operator==(const FileDialogPlan&) const = default;
};

// Plans the dialog for mode (0 = open, 1 = save; anything else gives no plan),
// a proposed path, a title and a filter of "description|pattern|..." pairs
// (patterns separated by ";").
// - The extension is the trimmed text from the last "." of the file name on
//   (".png"); the folder is the path up to and including the last "/".
// - A filter that does not end in "|" has the entry whose pattern starts with
//   "*" + extension preselected (case ignored, the last such entry wins); one
//   that ends in "|" is taken as it is, nothing preselected.
// - Without an extension or without a filter, the filter becomes one entry
//   built from the extension: "PNG-Datei" for "*.png" ("-Datei" for "*").
// - An empty title becomes "Datei öffnen ..." or "Datei speichern ...".
std::optional<FileDialogPlan> PlanFileDialog(int mode, const QString& proposedPath, const QString& title,
                                             const QString& filter);

// Sets a non-native QFileDialog up from a plan. While the dialog is open the
// default suffix follows the chosen file type when that type has a single
// plain "*.ext" pattern.
void ConfigureFileDialog(QFileDialog& dialog, const FileDialogPlan& plan);

} // namespace platform

namespace mFileDialog {

// Shows the open (mode 0) or save (mode 1) dialog planned from the arguments
// and returns the chosen full path; empty when the user cancels or the mode is
// neither 0 nor 1 (then nothing is shown). owner may be null.
QString FileDialog(QWidget* owner, int mode, const QString& proposedPath, const QString& title,
                   const QString& filter);

} // namespace mFileDialog
