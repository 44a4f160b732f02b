#pragma once
// A language applied to real widgets and menu actions, found by objectName:
// the main window (`LangSetMain`, with the string tables) and a chart
// window (`LangSetPlot`).

#include <vector>

#include "shell/Language.h"

class QObject;
class QWidget;

namespace shell::Language {

// Applies the table to the string tables and to the main window's widgets
// and actions that exist under mainWindow (any of them may be missing;
// mainWindow may be null). Painting of the window is suspended meanwhile.
void LangSetMain(QWidget* mainWindow, StringLists& lists, const LangTable& table);
// Applies the table to a chart window's widgets.
void LangSetPlot(QWidget& chart, const LangTable& table);
void LangSetPlot(QWidget& chart);  // with the current table

// Sets the texts of the widgets and actions under root (root included) whose
// objectName is that of an update's control. Labels show the caption as a
// button would ("&&" as "&", a single "&" dropped); separators keep their
// look; for text boxes and combo boxes only the tooltip is set.
void ApplyToWidgets(QObject* root, const std::vector<TextUpdate>& updates);

} // namespace shell::Language
