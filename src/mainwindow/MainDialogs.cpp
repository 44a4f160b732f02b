/*
 * Fills the main window's dialog hooks and runs the offsets dialog for a chart or for the
 * connected logger. Each hook lambda holds a reference to the window, so it must not run once the
 * window is gone. Offsets edited for a chart go into the chart first and reach the logger only
 * when the chart's device matches it; the About facts are gathered afresh each time the box opens.
 */
#include "mainwindow/MainDialogs.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QPointer>

#include "platform/OsInfo.h"
#include "platform/SmallServices.h"
#include "platform/qt/Regional.h"
#include "platform/qt/Ui.h"
#include "shell/FrameChartSeam.h"
#include "shell/ShellSettings.h"
#include "mainwindow/FrmDir.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmCSV.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmOffset.h"

namespace shell {

namespace {

ChartCommands* ActiveChartOf(frmMain& window)
{
    // ActiveChart is asked only while a chart exists; a child whose widget is not a ChartCommands
    // yields null, the same as no chart.
    QMdiSubWindow* active = window.ChartCount() > 0 ? window.ActiveChart() : nullptr;
    return active ? dynamic_cast<ChartCommands*>(active->widget()) : nullptr;
}

std::optional<ConnectedLoggerOffsets> ConnectedLogger(frmMain& window)
{
    const FrameHooks& hooks = window.Hooks();
    // An unset hook counts as no logger connected.
    return hooks.ConnectedLogger ? hooks.ConnectedLogger() : std::nullopt;
}

void StoreLoggerOffsets(frmMain& window, OffsetPair offsets)
{
    // The hook's owner tells the user when the entry could not be written.
    if (window.Hooks().StoreLoggerOffsets)
        window.Hooks().StoreLoggerOffsets(offsets.temp, offsets.humi);
}

void EditChartOffsets(frmMain& window, ChartCommands& chart)
{
    // Guarded, because the chart window may close while the modal dialog runs; after that nothing
    // is written.
    QPointer<QMdiSubWindow> sub = window.ActiveChart();
    const std::optional<ChartFileOffsets> file = chart.FileOffsets();
    if (!file) {
        platform::ui().Beep();  // the chart has no file to write to
        return;
    }
    const OffsetPair start{file->tempOffset, file->humiOffset};
    const std::optional<OffsetPair> chosen = AskOffsets(start, window.Texts(), &window);
    // Cancel, unchanged values or a closed chart end here without writing.
    if (!chosen || *chosen == start || !sub)
        return;
    if (!chart.UpdateOffset(chosen->temp, chosen->humi))
        return;  // the chart has said why
    const std::optional<ConnectedLoggerOffsets> logger = ConnectedLogger(window);
    // The logger's offsets change only when this file's device id matches the connected logger.
    if (logger && IsLoggersFile(*logger, file->deviceId))
        StoreLoggerOffsets(window, *chosen);
    chart.SetSE();
}

AboutFacts CurrentAboutFacts(frmMain& window)
{
    mWinVersion::TextOptions full;
    full.showName = full.showVersion = full.showBuild = full.buildAsWord = full.showServicePack = full.showBits = true;
    mWinVersion::TextOptions brief;
    brief.showName = brief.showVersion = brief.showBits = true;

    AboutFacts facts;
    // The About box's title comes from this Help menu action's text when the action exists;
    // otherwise it stays empty.
    if (const QAction* about = window.MenuAction(menu::mnHelp, 100))
        facts.menuCaption = about->text();
    facts.mainTitle = window.AppTitle();
    facts.appSection = std::string(kAppSection);
    facts.progVersion = mProgVer::ProgVer();
    facts.systemLong = mWinVersion::WinVersion(full);
    facts.systemShort = mWinVersion::WinVersionShort(brief);
    facts.year = vb::Year(window.Time().clock->Now());
    facts.region = platform::SystemRegionalFormat();
    return facts;
}

} // namespace

void EditOffsets(frmMain& window)
{
    if (ChartCommands* chart = ActiveChartOf(window)) {
        EditChartOffsets(window, *chart);
        return;
    }
    const std::optional<ConnectedLoggerOffsets> logger = ConnectedLogger(window);
    if (!logger)
        return;
    const OffsetPair start{logger->tempOffset, logger->humiOffset};
    const std::optional<OffsetPair> chosen = AskOffsets(start, window.Texts(), &window);
    // Stored only when changed, so OK with the same values writes nothing.
    if (chosen && *chosen != start)
        StoreLoggerOffsets(window, *chosen);
}

void InstallDialogHooks(frmMain& window)
{
    FrameHooks& hooks = window.Hooks();
    // Only unset hooks are filled, so hooks set beforehand keep theirs.
    if (!hooks.ShowOffsets)
        hooks.ShowOffsets = [&window] { EditOffsets(window); };
    if (!hooks.ShowCsvOptions)
        hooks.ShowCsvOptions = [&window] { ShowCsvOptions(window, &window); };
    if (!hooks.ShowAbout)
        hooks.ShowAbout = [&window] { ShowAbout(CurrentAboutFacts(window), window.Texts(), &window); };
    if (!hooks.DataFolderDialog)
        hooks.DataFolderDialog = [&window](const QString& dataFolder) {
            return AskDataFolder(dataFolder, window.Texts(), &window);
        };
}

} // namespace shell
