#pragma once
// What a chart drawing reads of the shell, taken at the start of each
// drawing: the ticks of the main window's chart menus and the texts of the
// string tables (`SetLabels`), turned into the renderer's plain inputs.

#include <string>

#include "chart/render/ChartTypes.h"
#include "platform/Dates.h"

namespace shell {
struct MainOptions;
class StringLists;
} // namespace shell

namespace chart {

// The chart options from the menus: mnChart 1, 11/12, 22, 23, 25, 26, 27,
// mnFile 23, the ticked mnLine item, and the axis limits PublicVar.YMin /
// PublicVar.YMax.
ChartOptions ChartOptionsFrom(const shell::MainOptions& options);

// The texts the drawing prints, from the string tables, with the regional
// formats and the number signs of the user's session.
ChartTexts ChartTextsFrom(const shell::StringLists& texts, const vb::RegionalFormat& region, char decimalPoint,
                          char groupSeparator);

// The message texts a chart keeps besides the drawing's: the titles of its
// messages and of its file dialogs.
struct ChartCaptions {
    std::string MsgNote;       // strMsg 0 "NOTE"
    std::string MsgError;      // strMsg 1 "ERROR"
    std::string MsgOpenTitle;  // strMsg 7 "Open REZ chart ..."
    std::string MsgSaveTitle;  // strMsg 8 "Export chart as ..."
};
ChartCaptions ChartCaptionsFrom(const shell::StringLists& texts);

// The decimal sign and the digit-group sign of the user's session (ASCII;
// "." and "," when the locale's are not).
char SessionDecimalPoint();
char SessionGroupSeparator();

} // namespace chart
