#pragma once
// Double-clicking a measurement file in the file manager opens it in this
// program, and such files show the program's icon. On a freedesktop system
// that takes three files in the user's data folder ($XDG_DATA_HOME, by
// default ~/.local/share): a MIME type for the extension
// (mime/packages/varomet-rez.xml), a desktop entry that opens files of that
// type with the running executable (applications/varomet.desktop) and the
// icon (icons/hicolor/scalable/apps/varomet.svg). The type and the icon are
// written only when their content differs from what is there, atomically.
// The desktop entry is written only when it is missing or names a program
// file that is no longer there: a build tree started once does not take
// the files over from the installed program. A program in a folder that
// anyone may write into (below /tmp, say) is never associated, since once
// it is gone anyone could put another program in its place. After a change
// the desktop's caches are refreshed by update-mime-database and
// update-desktop-database from the system's own folders, started without
// waiting (a missing tool is fine). Nothing needs root, and nothing is
// written into the user's choice of default programs.

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// What the association needs of the machine; tests pass their own.
struct DesktopIntegration {
    // The user's XDG data folder.
    QString dataHome;
    // The MIME type that files with the extension (".rez") have now; empty
    // when no type claims the extension.
    std::function<QString(const QString& extension)> mimeTypeOfExtension;
    // Starts a program without waiting for it; false when it could not start.
    std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
    // A program file is there (a regular, executable file).
    std::function<bool(const QString& path)> isProgram;
    // Some folder on the path to the file may be written by anyone.
    std::function<bool(const QString& path)> inWorldWritableFolder;
    // The absolute path of a system tool in /usr/bin or /bin; empty when it
    // is not installed there.
    std::function<QString(const QString& name)> systemTool;
};

// The real machine: XDG_DATA_HOME (through QStandardPaths), Qt's MIME
// database, QProcess::startDetached, the file system.
DesktopIntegration SystemDesktopIntegration();

struct AssociationOutcome {
    bool ran = false;        // false: the program path or the extension was empty
    QStringList written;     // files written this time
    QStringList failures;    // files that could not be written, each with the reason
};

// Associates extension (blanks trimmed, lower-cased, "." added when missing)
// with the program at programPath. typeName (trimmed; empty = "file" + the
// extension without its ".") names the file type: it is the type's
// description and gives the MIME type its name
// ("Datenlogger REZ-128" -> application/x-datenlogger-rez-128). An empty
// iconText means the program's own icon; otherwise it is the icon name or
// path the desktop entry shows.
// When another MIME type already claims the extension, that claim is left
// alone: no competing type is written, and the desktop entry offers the
// program for the claiming type instead.
AssociationOutcome AssociateExtension(const DesktopIntegration& desktop, const QString& programPath,
                                      const QString& extension, const QString& typeName,
                                      const QString& iconText);

// The MIME type named after a type name: "application/x-" and the name in
// lower case, every run of other characters than ASCII letters and digits
// made one "-" ("application/x-file" when no letter or digit is left).
QString MimeTypeForTypeName(const QString& typeName);

// path as one argument of a desktop entry's Exec line: in double quotes, with
// the quoting and escaping the desktop entry format asks for.
QString DesktopExecArgument(const QString& path);
// The program an existing desktop entry starts: its Exec line's first
// argument with the quoting and escaping undone; empty when it has none.
QString DesktopEntryProgram(const QByteArray& entry);

} // namespace platform

namespace mExtShortCut {

// AssociateExtension on the real machine. True when it ran through and every
// file that needed writing was written; false for an empty program path or
// extension, or when a write failed.
bool ExtShortCut(const QString& programPath, const QString& extension, const QString& typeName,
                 const QString& iconText = QString());

} // namespace mExtShortCut

namespace mManifest {

// Nothing on Linux reads an application manifest, so none is written and the
// result is always false: the start-up never restarts the program for one.
bool WriteManifest(bool force = false);

} // namespace mManifest
