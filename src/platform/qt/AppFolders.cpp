/*
 * Finds the default data folder and copies built-in resource files to disk. ResourcePath maps a
 * resource type and number to a Qt resource path. ResToFile reads that resource and writes its
 * bytes to the target through WriteFileAtomic, reporting a failure through an optional error
 * string.
 */
#include "platform/qt/AppFolders.h"

#include <QFile>
#include <QStandardPaths>

#include "platform/FileIO.h"
#include "platform/ProgramPaths.h"

namespace platform {

std::string DefaultDataFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return mExeName::ProgPath() + "Daten/";
    return documents.toStdString() + "/Daten/";
}

} // namespace platform

namespace mResource {

QString ResourcePath(std::string_view type, int number)
{
    // Only this one type and number pair is known; any other pair gives an empty path, which
    // ResToFile reports as having no built-in file.
    if (type == "LANGUAGE" && number == 407)
        return QStringLiteral(":/lang/German.lng");
    return {};
}

bool ResToFile(const QString& resourcePath, const std::string& target, std::string* error)
{
    // The error text is set only when a string was supplied. The lambda always returns false, so
    // "return fail(...)" ends the call.
    const auto fail = [error](std::string why) {
        if (error)
            *error = std::move(why);
        return false;
    };
    if (resourcePath.isEmpty() || target.empty())
        return fail("No built-in file for \"" + target + "\"");
    QFile source(resourcePath);
    const QByteArray bytes = source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
    // A failed open and a read error are both caught here; in either case the bytes are not
    // written.
    if (!source.isOpen() || source.error() != QFileDevice::NoError)
        return fail("Cannot read \"" + resourcePath.toStdString() + "\": " + source.errorString().toStdString());
    const platform::IoResult written =
        platform::WriteFileAtomic(target, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // fail runs only when the write failed, and it passes on the write's own message.
    return written.ok || fail(written.error);
}

bool ResToFile(std::string_view type, int number, const std::string& target, std::string* error)
{
    return ResToFile(ResourcePath(type, number), target, error);
}

} // namespace mResource
