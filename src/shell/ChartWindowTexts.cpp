// The chart window's controls with their built-in texts, in control order.

#include "shell/ControlTexts.h"

namespace shell {

namespace {

constexpr ControlText Control(ControlKind kind, std::string_view name, int index, std::string_view caption)
{
    ControlText c;
    c.name = name;
    c.index = index;
    c.kind = kind;
    c.caption = caption;
    return c;
}

constexpr ControlText kChartControls[] = {
    // Date bar (FrameDate)
    Control(ControlKind::Label, "lbStart", kNoIndex, "View from/to Date:"),
    Control(ControlKind::ComboBox, "coStart", kNoIndex, {}).Tip(" First day shown "),
    Control(ControlKind::ComboBox, "coEnd", kNoIndex, {}).Tip(" Last day shown "),
    Control(ControlKind::Button, "cbAll", kNoIndex, "Show &all").Tip(" Show all Data "),
    // Paging (FrameIntervall)
    Control(ControlKind::Label, "lbInterval", kNoIndex, "Interval:"),
    Control(ControlKind::CheckBox, "ckDWM", 0, "Da&y").Tip("Interval: 1 day "),
    Control(ControlKind::CheckBox, "ckDWM", 1, "W&eek").Tip("Interval: 1 week "),
    Control(ControlKind::CheckBox, "ckDWM", 2, "&Month").Tip("Interval: 1 month "),
    // Busy text over the chart picture
    Control(ControlKind::Label, "lbWait", kNoIndex, " Please wait ... "),
};

} // namespace

std::span<const ControlText> ChartWindowControls()
{
    return kChartControls;
}

} // namespace shell
