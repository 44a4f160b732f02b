#pragma once
// The main window's logger control: it owns the logger side-bar panels and
// the state of the connected logger that they show. Here: emptying the
// information and data panels and the progress bar every long operation
// reports through.

#include <QObject>
#include <QString>
#include <cstdint>

#include "logger/LoggerPanels.h"

namespace shell {
class MainHost;
}

namespace logger {

// One call of `PicBarPos`: the fill width in pixels, the percent text and
// whether anything is to be drawn (only when the width changed).
struct PicBarStep {
    bool redraw = false;
    int width = 0;
    QString text;
};
// scaleWidth: the bar's drawing width; lastWidth: the width drawn last.
PicBarStep PicBarCompute(int scaleWidth, std::int64_t total, std::int64_t current, int lastWidth);

class LoggerControl final : public QObject {
    Q_OBJECT
public:
    // Creates the panels (not yet placed in any layout) as children of
    // sideBar.
    LoggerControl(shell::MainHost& host, QWidget* sideBar);

    FrameInfo* const frameInfo;
    FrameData* const frameData;
    FrameControl* const frameControl;
    FrameControl5* const frameControl5;
    FrameDir* const frameDir;
    FrameBar* const frameBar;

    // Empties the identity fields of the connected logger.
    void ClearInfo();
    // Empties the state and data fields and the downloaded series' count;
    // when the logger has gone since the previous call, its offsets are 0.
    void ClearData();
    // Rebuilds the progress bar's colour strip for its present width.
    void PicBarInit();
    // Shows the progress current of total (total < 1 empties the bar);
    // draws only when the fill width changed, then lets pending events run
    // so the bar moves during long loops.
    void PicBarPos(std::int64_t total, std::int64_t current);
    // The REZ 500 transfer lamps: lit while bytes wait to be read (first)
    // or to be written (second); only while they are shown.
    void T5_OnComm(long first, long second);

    // State of the connected logger that the panels show.
    QString LastSerial;
    QString LastDeviceID;
    QString StartDateText, StartTimeText, EndDateText, EndTimeText;
    std::int32_t DatCount = 0;
    bool LoggerPresent = false;
    std::int16_t TempOffset = 0;  // tenths of a degree Celsius
    std::int16_t HumiOffset = 0;  // tenths of a percent
    int PicBarLastPos = 0;

private:
    shell::MainHost& host_;
    bool presentAtLastClear_ = false;
};

} // namespace logger
