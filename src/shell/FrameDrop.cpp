#include "shell/FrameDrop.h"

#include <QFileInfo>
#include <QMimeData>

#include "shell/InstanceHandOver.h"

namespace shell {

namespace {

// The extension of the file name (not of a folder above it), from its last
// "." on, lower-cased; empty when the name has no ".".
QString ExtensionOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const auto dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

} // namespace

QStringList DroppedPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

DropVerdict JudgeDrop(const QStringList& paths)
{
    DropVerdict verdict;
    for (const QString& path : paths) {
        const QString extension = ExtensionOf(path);
        if (extension != QLatin1String(".rez") && extension != QLatin1String(".csv"))
            continue;
        if (IsOpenableFile(path)) {
            verdict.effect = 1;
            verdict.files << path;
        } else {
            verdict.forgetPlotFile = true;
        }
    }
    return verdict;
}

} // namespace shell
