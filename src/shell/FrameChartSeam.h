#pragma once
// Where the main window meets the chart windows: a factory that makes a
// chart window for a file, and the commands the main window's menus give
// the active chart. The chart library provides both; until it does, the
// main window uses a stand-in that opens an empty child window captioned
// with the file name.

#include <QString>
#include <cstdint>
#include <optional>

class QMdiSubWindow;
class QWidget;

namespace shell {

class MainHost;

// The offsets (tenths) a chart's file carries, and the device ID its header
// names.
struct ChartFileOffsets {
    QString deviceId;
    std::int16_t tempOffset = 0;
    std::int16_t humiOffset = 0;
};

// The commands of the File and Chart menus and of a language change, given
// to a chart window. A chart window's widget (QMdiSubWindow::widget())
// implements this interface; the main window finds it with dynamic_cast.
class ChartCommands {
public:
    virtual ~ChartCommands() = default;
    // Recomputes the view range and redraws (also after an option changed).
    virtual void SetSE() = 0;
    // The unit changed; resetLimits: the unit's default axis limits apply.
    virtual void SetTempC(bool resetLimits) = 0;
    virtual void SetTempF(bool resetLimits) = 0;
    // The offsets of the chart's file; nothing while it has none loaded.
    virtual std::optional<ChartFileOffsets> FileOffsets() const = 0;
    // Writes the offsets into the chart file's header and the chart's own
    // copy. False when they were not written (the chart has told the user).
    virtual bool UpdateOffset(std::int16_t TempOffset, std::int16_t HumiOffset) = 0;
    virtual void SaveImage() = 0;
    virtual void CopyImage() = 0;
    virtual void ChartPrint() = 0;
    // The texts of the loaded language, without a redraw.
    virtual void Relabel() = 0;
};

class ChartFactory {
public:
    virtual ~ChartFactory() = default;
    // Makes a chart window on file (empty: the chart asks for a file) for the
    // MDI area of host. The sub-window is not yet added to the area. Null
    // when no chart opens (the file could not be read, the user cancelled);
    // the chart itself has told the user why.
    virtual QMdiSubWindow* CreateChart(MainHost& host, const QString& file) = 0;
};

} // namespace shell
