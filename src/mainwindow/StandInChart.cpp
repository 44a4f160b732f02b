/*
 * Makes a chart child window whose body is a centred label showing the file's path, asking for a
 * file first when none is given.
 */
#include "mainwindow/StandInChart.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>

#include "platform/qt/Ui.h"
#include "shell/MainHost.h"
#include "shell/StringTables.h"

namespace shell {

QMdiSubWindow* StandInChartFactory::CreateChart(MainHost& host, const QString& file)
{
    QString path = file;
    if (path.isEmpty()) {
        path = platform::ui().OpenFileName(QString::fromStdString(host.Texts()[strMsg::OpenChartTitle]),
                                           host.DataFolder(),
                                           QStringLiteral("REZ (*.rez *.REZ *.csv *.CSV *.xls *.XLS)"));
        // Cancelling the file request creates no window, and the caller gets null.
        if (path.isEmpty())
            return nullptr;
    }
    auto* sub = new QMdiSubWindow;
    sub->setObjectName(QStringLiteral("frmPlot"));
    auto* body = new QLabel(QDir::toNativeSeparators(path));
    body->setAlignment(Qt::AlignCenter);
    body->setMinimumSize(320, 200);
    sub->setWidget(body);
    // The caption is the file name without its folder.
    sub->setWindowTitle(QFileInfo(path).fileName());
    return sub;
}

} // namespace shell
