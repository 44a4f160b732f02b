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
    if (type == "LANGUAGE" && number == 407)
        return QStringLiteral(":/lang/German.lng");
    return {};
}

bool ResToFile(const QString& resourcePath, const std::string& target)
{
    if (resourcePath.isEmpty() || target.empty())
        return false;
    QFile source(resourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return false;
    return platform::WriteFileAtomic(target, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))).ok;
}

bool ResToFile(std::string_view type, int number, const std::string& target)
{
    return ResToFile(ResourcePath(type, number), target);
}

} // namespace mResource
