#pragma once
// What a chart window needs of the program besides the main window's
// MainHost: the settings (for "LastOpenPath"), the regional formats, and
// hooks into parts of the main window that MainHost does not offer (the
// logger side bar's status label, Download button and the connected
// logger's offsets). A hook that is not set does nothing. The
// settings also keep "LastSavePath" for the image export.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "chart/model/ChartLoadGate.h"
#include "platform/Dates.h"

namespace shell {
class ShellSettings;
}

namespace chart {

struct ChartWindowHooks {
    // The side bar's status label (`lState`): shows text and gives back the
    // text it showed before.
    std::function<QString(const QString& text)> SetStateText;
    // The connected logger's offsets in tenths (temperature, humidity),
    // written into the header of an import's measurement file; 0, 0 when no
    // logger is connected.
    std::function<std::pair<std::int16_t, std::int16_t>()> LoggerOffsets;
    // The REZ 128 panel's Download button: false disables it; true gives it
    // the Start button's enabled state.
    std::function<void(bool state)> EnableDownload;
};

struct ChartWindowEnvironment {
    // Where "LastOpenPath" and "LastSavePath" are kept; null: the dialogs
    // start in the current folder and nothing is kept.
    shell::ShellSettings* settings = nullptr;
    // Day names, "Short Date" and "Long Time" of the day lists and the
    // drawing, and the number signs of the drawing.
    vb::RegionalFormat region = vb::RegionalFormat::English();
    char decimalPoint = '.';
    char groupSeparator = ',';
    ChartWindowHooks hooks;
    // Where a test holds a chart's load at a stage of its choosing, and
    // hears of every load bar painted into the picture (its stage and
    // width in pixels); the program sets neither.
    std::shared_ptr<ChartLoadGate> loadGate;
    std::function<void(LoadPhase phase, int width)> loadBarPainted;
};

// The environment of the user's session: its regional formats and number
// signs, no settings and no hooks yet.
ChartWindowEnvironment SessionChartEnvironment();

} // namespace chart
