#pragma once
// Until the chart windows are in place, a chart request opens an empty child
// window captioned with the file's name; it asks for the file itself when
// none is given, as a chart window does.

#include "shell/FrameChartSeam.h"

namespace shell {

class StandInChartFactory final : public ChartFactory {
public:
    QMdiSubWindow* CreateChart(MainHost& host, const QString& file) override;
};

} // namespace shell
