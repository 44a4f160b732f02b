/*
 * Builds the Qt object names of controls and finds a control by name and index in a window's
 * static table.
 */
#include "shell/ControlTexts.h"

namespace shell {

std::string ObjectName(std::string_view name, int index)
{
    std::string objectName(name);
    // A single control keeps its bare name, and index 0 of "mnFile" gives "mnFile_0".
    if (index != kNoIndex)
        objectName += "_" + std::to_string(index);
    return objectName;
}

std::string ObjectName(const ControlText& control)
{
    return ObjectName(control.name, control.index);
}

std::span<const ControlText> WindowControls(TextWindow window)
{
    // Any window other than Main gets the chart window's table.
    return window == TextWindow::Main ? MainWindowControls() : ChartWindowControls();
}

const ControlText* FindControl(TextWindow window, std::string_view name, int index)
{
    // A linear search where the name must match exactly, case included, and the first match wins.
    for (const ControlText& control : WindowControls(window))
        if (control.name == name && control.index == index)
            return &control;
    return nullptr;
}

} // namespace shell
