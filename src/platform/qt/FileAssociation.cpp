/*
 * Registers the running program as the opener of one file extension by filling built-in text
 * templates and writing them, with the icon, below the XDG data folder. AssociateExtension
 * normalizes its inputs into an Association and checks the data folder and the program's folders.
 * It then writes the icon, the MIME package and the desktop entry in that order through
 * WriteWhenDifferent, which records every written file and every failure in one
 * AssociationOutcome. All machine access goes through DesktopIntegration callbacks, and an empty
 * callback is skipped; SystemDesktopIntegration fills them for the real system. A cache tool
 * starts only for a file that actually changed.
 */
#include "platform/qt/FileAssociation.h"

#include "platform/FileIO.h"
#include "platform/qt/PlatformResources.h"
#include "platform/qt/QtText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>

namespace platform {

namespace {

// The one name used for the icon file, the MIME package file, the desktop entry file and the MIME
// package's icon, so all of them change together.
const QString kAppId = QStringLiteral("varomet");

// A desktop entry's string value: backslash and control characters escaped.
QString DesktopValue(const QString& s)
{
    QString out;
    for (const QChar c : s) {
        // Only backslash, newline, tab and carriage return are escaped; quotes and other
        // characters pass unchanged, since quoting the Exec argument is left to
        // DesktopExecArgument.
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

QString XmlEscaped(const QString& s)
{
    // Qt's toHtmlEscaped replaces &, <, > and the double quote with entities; the apostrophe stays
    // as it is.
    return s.toHtmlEscaped();
}

QString FromTemplate(const QString& resourceName, const QList<std::pair<QString, QString>>& values)
{
    // Each key is replaced at every place it appears, in list order, in the UTF-8 text of the
    // built-in template; a key the template lacks changes nothing.
    QString text = QString::fromUtf8(PlatformResource(resourceName));
    for (const auto& [key, value] : values)
        text.replace(key, value);
    return text;
}

struct Association {
    QString program;
    QString extension;   // ".rez"
    QString typeName;
    QString mimeType;    // the type this program defines
    QString handledType; // the type the desktop entry offers to open
    QString icon;        // the desktop entry's icon
};

QByteArray DesktopEntry(const Association& a)
{
    // The MIME type goes in unescaped; the program path is not wrapped in DesktopValue again,
    // because DesktopExecArgument has already applied it and a second pass would double its
    // backslashes once more.
    return FromTemplate(QStringLiteral("desktop/varomet.desktop.in"),
                        {{QStringLiteral("@EXEC@"), DesktopExecArgument(a.program)},
                         {QStringLiteral("@ICON@"), DesktopValue(a.icon)},
                         {QStringLiteral("@MIMETYPE@"), a.handledType}})
        .toUtf8();
}

QByteArray MimePackage(const Association& a)
{
    // The package's icon is always kAppId, the icon file written under hicolor, not the desktop
    // entry's icon text; the glob is "*" plus the extension, "*.rez".
    return FromTemplate(QStringLiteral("desktop/varomet-mime.xml.in"),
                        {{QStringLiteral("@MIMETYPE@"), XmlEscaped(a.mimeType)},
                         {QStringLiteral("@COMMENT@"), XmlEscaped(a.typeName)},
                         {QStringLiteral("@ICON@"), kAppId},
                         {QStringLiteral("@GLOB@"), XmlEscaped(u'*' + a.extension)}})
        .toUtf8();
}

// Writes bytes to path unless it already holds exactly them. True when the
// file was written.
bool WriteWhenDifferent(const QString& path, const QByteArray& bytes, AssociationOutcome& outcome)
{
    // encodeName gives the path's bytes in the local file-name encoding, the form the std::string
    // file helpers take.
    const std::string nativePath = QFile::encodeName(path).toStdString();
    const std::string content = bytes.toStdString();
    // A missing or unreadable file gives no value and so never equals the content; only a
    // byte-for-byte identical file is left alone, counting neither as written nor as failed.
    if (ReadWholeFile(nativePath) == content)
        return false;
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be made
    // stops the write.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        outcome.failures << path + QLatin1String(": the folder cannot be created");
        return false;
    }
    if (const IoResult result = WriteFileAtomic(nativePath, content); !result) {
        outcome.failures << path + QLatin1String(": ") + QString::fromStdString(result.error);
        return false;
    }
    outcome.written << path;
    return true;
}

// The desktop entry stays while the program it names is there.
bool EntryStillHolds(const DesktopIntegration& desktop, const QString& entryPath)
{
    const std::optional<std::string> entry = ReadWholeFile(QFile::encodeName(entryPath).toStdString());
    // Without an isProgram callback or a readable entry, the entry counts as stale and is replaced
    // whenever its content differs.
    if (!entry || !desktop.isProgram)
        return false;
    const QString program = DesktopEntryProgram(QByteArray::fromStdString(*entry));
    // An entry whose named executable still exists is kept even when another copy of the program,
    // at another path, runs this; once that file is gone the running program takes the entry over.
    return !program.isEmpty() && desktop.isProgram(program);
}

void StartTool(const DesktopIntegration& desktop, const QString& name, const QString& folder)
{
    // With no systemTool callback, no tool found or no startDetached, nothing refreshes;
    // startDetached's result is ignored, so a tool that fails to start is not reported.
    const QString tool = desktop.systemTool ? desktop.systemTool(name) : QString();
    if (!tool.isEmpty() && desktop.startDetached)
        desktop.startDetached(tool, {folder});
}

bool WorldWritableFolderOn(const QString& path)
{
    // The file itself is not checked, only its folder and every folder above it; a folder that
    // stat cannot read is passed over. Example: /tmp/build/prog checks /tmp/build, then /tmp,
    // whose S_IWOTH bit ends the climb with true.
    QString folder = QFileInfo(path).absolutePath();
    for (;;) {
        struct stat info {};
        if (::stat(QFile::encodeName(folder).constData(), &info) == 0 && (info.st_mode & S_IWOTH) != 0)
            return true;
        const QString parent = QFileInfo(folder).absolutePath();
        // At the root QFileInfo gives the root again as its parent, which ends the climb with
        // false.
        if (parent == folder)
            return false;
        folder = parent;
    }
}

} // namespace

QString MimeTypeForTypeName(const QString& typeName)
{
    // Example: " Ölwerte (neu) " gives "lwerte-neu": "ö" is no ASCII letter and adds no "-" while
    // the slug is empty, "(" adds none after a "-", and the "-" from ")" is chopped.
    QString slug;
    for (const QChar c : typeName.toLower()) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (plain)
            slug += c;
        else if (!slug.isEmpty() && !slug.endsWith(u'-'))
            slug += u'-';
    }
    while (slug.endsWith(u'-'))
        slug.chop(1);
    if (slug.isEmpty())
        slug = QStringLiteral("file");
    return QStringLiteral("application/x-") + slug;
}

QString DesktopExecArgument(const QString& path)
{
    // Inside double quotes the Exec line wants ", `, $ and \ escaped by a
    // backslash; the line as a whole is a string value, whose own escaping
    // doubles every backslash again; a literal % is written %%.
    QString quoted;
    // Example: /home/a$b/run becomes "/home/a\$b/run" in quotes, and DesktopValue then doubles
    // that backslash.
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // The % doubling runs last, so neither backslash step sees it.
    return DesktopValue(u'"' + quoted + u'"').replace(u'%', QLatin1String("%%"));
}

QString DesktopEntryProgram(const QByteArray& entry)
{
    // Only the first line starting with "Exec=" counts; its result is returned even when empty,
    // and no later Exec line is read.
    for (const QByteArray& rawLine : entry.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (!line.startsWith(QLatin1String("Exec=")))
            continue;
        // Undo the string value's escaping, then the quoting of the argument.
        QString value;
        const QString raw = line.mid(5).trimmed();
        // Each "\\" pair collapses to one backslash; other escapes such as "\n" stay as two
        // characters.
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == u'\\' && i + 1 < raw.size() && raw[i + 1] == u'\\')
                ++i;
            value += raw[i];
        }
        QString program;
        if (!value.startsWith(u'"'))
            return value.section(u' ', 0, 0).replace(QLatin1String("%%"), QLatin1String("%"));
        // Inside quotes a backslash takes the next character as it is, and the first unescaped
        // quote ends the argument; without a closing quote the rest of the line is taken. Example:
        // "/home/a\\$b/run" becomes "/home/a\$b/run", then /home/a$b/run.
        for (qsizetype i = 1; i < value.size() && value[i] != u'"'; ++i) {
            if (value[i] == u'\\' && i + 1 < value.size())
                ++i;
            program += value[i];
        }
        return program.replace(QLatin1String("%%"), QLatin1String("%"));
    }
    return {};
}

AssociationOutcome AssociateExtension(const DesktopIntegration& desktop, const QString& programPath,
                                      const QString& extension, const QString& typeName,
                                      const QString& iconText)
{
    AssociationOutcome outcome;
    Association a;
    a.program = TrimBlanks(programPath);
    a.extension = TrimBlanks(extension).toLower();
    if (a.program.isEmpty() || a.extension.isEmpty())
        return outcome;
    if (!a.extension.startsWith(u'.'))
        a.extension.prepend(u'.');
    // From here every early return keeps ran true with a failure listed, so callers see a failed
    // run, not a skipped one.
    outcome.ran = true;

    a.typeName = TrimBlanks(typeName);
    // Example: ".rez" with no type name gives "filerez" and so the MIME type
    // application/x-filerez.
    if (a.typeName.isEmpty())
        a.typeName = QStringLiteral("file") + a.extension.mid(1);
    a.mimeType = MimeTypeForTypeName(a.typeName);
    const QString claimed = desktop.mimeTypeOfExtension ? desktop.mimeTypeOfExtension(a.extension) : QString();
    // Example: when the system already maps the extension to image/png, the entry offers
    // image/png, and the program's own package below is not written.
    a.handledType = claimed.isEmpty() ? a.mimeType : claimed;
    a.icon = iconText.isEmpty() ? kAppId : iconText;

    const QString home = desktop.dataHome;
    if (home.isEmpty()) {
        outcome.failures << QStringLiteral("no data folder (neither XDG_DATA_HOME nor HOME is set)");
        return outcome;
    }
    // Checked before any write, so not even the icon is written for such a program.
    if (desktop.inWorldWritableFolder && desktop.inWorldWritableFolder(a.program)) {
        outcome.failures << a.program + QStringLiteral(": lies in a folder anyone may write into; "
                                                       "no file type is associated with it");
        return outcome;
    }
    // The icon is written whatever the MIME claim or the entry's state, and a change to it starts
    // no cache tool.
    WriteWhenDifferent(home + QStringLiteral("/icons/hicolor/scalable/apps/") + kAppId + QStringLiteral(".svg"),
                       PlatformResource(QStringLiteral("icons/varomet.svg")), outcome);
    // The && short-circuits: when another type claims the extension, no package is written and
    // mimeChanged stays false.
    const bool mimeChanged =
        a.handledType == a.mimeType &&
        WriteWhenDifferent(home + QStringLiteral("/mime/packages/") + kAppId + u'-' + a.extension.mid(1) +
                               QStringLiteral(".xml"),
                           MimePackage(a), outcome);
    const QString entryPath = home + QStringLiteral("/applications/") + kAppId + QStringLiteral(".desktop");
    // A still valid entry is not even compared, so entryChanged stays false and
    // update-desktop-database is not started.
    const bool entryChanged =
        !EntryStillHolds(desktop, entryPath) && WriteWhenDifferent(entryPath, DesktopEntry(a), outcome);

    // The tools start only after all writes, so each sees the files just written.
    if (mimeChanged)
        StartTool(desktop, QStringLiteral("update-mime-database"), home + QStringLiteral("/mime"));
    if (entryChanged)
        StartTool(desktop, QStringLiteral("update-desktop-database"), home + QStringLiteral("/applications"));
    return outcome;
}

DesktopIntegration SystemDesktopIntegration()
{
    DesktopIntegration desktop;
    desktop.dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Qt is asked about a made-up name, "file" plus the extension, by extension alone; its default
    // type means no type claims the extension.
    desktop.mimeTypeOfExtension = [](const QString& extension) {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("file") + extension,
                                                                 QMimeDatabase::MatchExtension);
        return type.isDefault() ? QString() : type.name();
    };
    desktop.startDetached = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    desktop.isProgram = [](const QString& path) {
        const QFileInfo info(path);
        return info.isFile() && info.isExecutable();
    };
    desktop.inWorldWritableFolder = WorldWritableFolderOn;
    desktop.systemTool = [](const QString& name) {
        // /usr/bin is searched before /bin; PATH is not consulted.
        for (const QString& folder : {QStringLiteral("/usr/bin/"), QStringLiteral("/bin/")}) {
            const QFileInfo tool(folder + name);
            if (tool.isFile() && tool.isExecutable())
                return tool.filePath();
        }
        return QString();
    };
    return desktop;
}

} // namespace platform

namespace mExtShortCut {

bool ExtShortCut(const QString& programPath, const QString& extension, const QString& typeName,
                 const QString& iconText)
{
    const platform::AssociationOutcome outcome = platform::AssociateExtension(
        platform::SystemDesktopIntegration(), programPath, extension, typeName, iconText);
    // A run in which every file was already current writes nothing and still counts as success.
    return outcome.ran && outcome.failures.isEmpty();
}

} // namespace mExtShortCut

namespace mManifest {

bool WriteManifest(bool /*force*/)
{
    return false;
}

} // namespace mManifest
