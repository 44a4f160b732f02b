#include "shell/FrameUserMap.h"

#include <QFile>
#include <QStringList>

#include "platform/FileIO.h"
#include "platform/SmallServices.h"
#include "platform/Text.h"

namespace shell {

namespace {

// One field of a line from position i on, as Basic's sequential input reads
// it: leading blanks skipped; a quoted field runs to the closing quote (the
// rest up to the next comma is dropped); an unquoted one to the next comma,
// its trailing blanks trimmed. i ends after the comma, or at the line's end.
QString NextField(const QString& line, qsizetype& i)
{
    while (i < line.size() && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t')))
        ++i;
    QString field;
    if (i < line.size() && line[i] == QLatin1Char('"')) {
        const auto close = line.indexOf(QLatin1Char('"'), i + 1);
        const auto end = close < 0 ? line.size() : close;
        field = line.mid(i + 1, end - i - 1);
        i = end + 1;
        const auto comma = line.indexOf(QLatin1Char(','), i);
        i = comma < 0 ? line.size() : comma + 1;
        return field;
    }
    const auto comma = line.indexOf(QLatin1Char(','), i);
    const auto end = comma < 0 ? line.size() : comma;
    field = line.mid(i, end - i).trimmed();
    i = comma < 0 ? line.size() : comma + 1;
    return field;
}

} // namespace

QStringList UserMapFields(std::string_view mapBytes)
{
    QStringList fields;
    for (const std::string& raw : text::SplitLines(text::DecodeTextFile(mapBytes))) {
        const QString line = QString::fromStdString(raw);
        if (line.trimmed().isEmpty())
            continue;
        qsizetype i = 0;
        do {
            fields << NextField(line, i);
        } while (i < line.size());
        if (line.trimmed().endsWith(QLatin1Char(',')))
            fields << QString();  // "a," holds an empty second field
    }
    return fields;
}

QString MapUserName(const QString& login, std::string_view mapBytes)
{
    const QString wanted = login.trimmed().toLower();
    const QStringList fields = UserMapFields(mapBytes);
    for (qsizetype k = 0; k + 1 < fields.size(); k += 2) {
        if (fields[k].trimmed().toLower() == wanted)
            return fields[k + 1].trimmed();
    }
    return login.trimmed();
}

QString ChkUser(const QString& usrFile)
{
    const QString login = QString::fromStdString(mUserName::UserName()).trimmed();
    const auto bytes = platform::ReadWholeFile(QFile::encodeName(usrFile).toStdString());
    if (!bytes || bytes->empty())
        return login;
    return MapUserName(login, *bytes);
}

} // namespace shell
