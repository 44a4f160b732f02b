#include "shell/FrameDrop.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

#include "platform/qt/FileNames.h"
#include "shell/InstanceHandOver.h"
#include "shell/MainHost.h"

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
        // The path's own bytes: toLocalFile() would decode them as UTF-8 and
        // lose those of a name that is not.
        if (url.isLocalFile())
            paths << platform::FileNameFromBytes(
                QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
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

bool AnswerFileDrag(MainHost& host, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    // Drag-enter and drag-move events are drop events too.
    auto* drop = static_cast<QDropEvent*>(event);
    if (host.Drop(drop->mimeData(), type == QEvent::Drop) != 0) {
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
    } else {
        drop->ignore();
    }
    return true;
}

} // namespace shell
