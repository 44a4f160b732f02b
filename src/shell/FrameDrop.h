#pragma once
// Which dropped files open charts: measurement files (".rez") and CSV exports
// (".csv"), the extension compared without regard to case, that are regular
// files longer than 0 bytes. Other extensions (".xls" included), folders,
// names without an extension and files that are missing or empty are
// skipped. The order of the drop is kept.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QEvent;
class QMimeData;

namespace shell {

struct DropVerdict {
    // 1 (copy) when at least one file opens a chart, else 0 (no drop).
    int effect = 0;
    QStringList files;  // in drop order
    // A ".rez" or ".csv" name that is missing or empty was met: the file the
    // next chart would open is forgotten.
    bool forgetPlotFile = false;
};

// The local files named by a drop (text/uri-list); other URLs are ignored.
QStringList DroppedPaths(const QMimeData* data);

DropVerdict JudgeDrop(const QStringList& paths);

class MainHost;

// Answers a drag entering or moving over a window of the program, or a drop
// on it, through the main window's Drop: files a chart can open are copied,
// anything else is refused. False when the event is no drag or drop.
bool AnswerFileDrag(MainHost& host, QEvent* event);

} // namespace shell
