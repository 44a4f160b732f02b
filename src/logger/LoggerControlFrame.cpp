// What the main window asks of the side bar as a whole: where its panels
// go, how much room they need, which of them show, and the two clocks it
// keeps in them (the PC's and the read-out scheduler's face).

#include <QVBoxLayout>
#include <algorithm>

#include "logger/LoggerControl.h"
#include "logger/LoggerPanels.h"
#include "logger/SideBarWidgets.h"
#include "shell/MainHost.h"

namespace logger {

void LoggerControl::StackPanels(QVBoxLayout& stack)
{
    for (QWidget* panel : {static_cast<QWidget*>(frameInfo), static_cast<QWidget*>(frameData),
                           static_cast<QWidget*>(frameControl), static_cast<QWidget*>(frameControl5)})
        stack.addWidget(panel);
    stack.addStretch(1);
    stack.addWidget(frameDir);
    stack.addWidget(frameBar);
    frameControl5->hide();
}

QList<QWidget*> LoggerControl::DropTargets() const
{
    return {frameControl, frameData, frameInfo};
}

int LoggerControl::PanelsWidth() const
{
    int width = 0;
    for (const QWidget* panel : {static_cast<QWidget*>(frameInfo), static_cast<QWidget*>(frameData),
                                 static_cast<QWidget*>(frameControl), static_cast<QWidget*>(frameControl5),
                                 static_cast<QWidget*>(frameDir)})
        width = std::max(width, panel->sizeHint().width());
    return width;
}

int LoggerControl::PanelsHeight() const
{
    int height = std::max(frameControl->sizeHint().height(), frameControl5->sizeHint().height());
    for (const QWidget* panel : {static_cast<QWidget*>(frameInfo), static_cast<QWidget*>(frameData),
                                 static_cast<QWidget*>(frameDir), static_cast<QWidget*>(frameBar)})
        height += panel->sizeHint().height();
    return height;
}

void LoggerControl::ShowPanels(bool shown, std::int32_t loggerType)
{
    for (QWidget* panel : {static_cast<QWidget*>(frameInfo), static_cast<QWidget*>(frameData),
                           static_cast<QWidget*>(frameDir), static_cast<QWidget*>(frameBar)})
        ShowPanel(*panel, shown);
    if (loggerType == 0 || loggerType == 1)
        ShowControlPanel(loggerType, shown);
}

void LoggerControl::ShowControlPanel(std::int32_t loggerType, bool shown)
{
    QWidget* const panels[] = {frameControl, frameControl5};
    ShowPanel(*panels[1 - loggerType], false);
    ShowPanel(*panels[loggerType], shown);
}

// A hidden panel takes no key: one that hides with the focus hands it to
// the chart in front first.
void LoggerControl::ShowPanel(QWidget& panel, bool shown)
{
    if (!shown)
        host_.FocusFrontChartFrom(panel);
    panel.setVisible(shown);
}

void LoggerControl::ResetDownloadColour()
{
    frameControl5->pDownload5->setPalette(frameControl5->palette());
}

void LoggerControl::ShowPcClock(const QString& date, const QString& time)
{
    frameData->lSysDate->setText(date);
    frameData->lSysTime->setText(time);
}

void LoggerControl::ShowTimerHour(int hour, const QString& accessibleName)
{
    frameData->lTimer->SetHour(hour);
    frameData->lTimer->setAccessibleName(accessibleName);
}

void LoggerControl::ShowTimerTip(const QString& tip)
{
    frameData->lTimer->setToolTip(tip);
}

void LoggerControl::ShowTimerBlink(std::optional<bool> bright)
{
    ClockFace* clock = frameData->lTimer;
    if (!bright) {
        if (!clock->isHidden())
            clock->hide();
        return;
    }
    if (clock->isHidden())
        clock->show();
    clock->SetTextColor(ColorFromBgr(*bright ? 0xFF : 0x80));
}

} // namespace logger
