#pragma once
// `LoadSet` and `SaveSet`: the main window's options kept between runs as
// text values of the settings (ShellSettings.h).
//
// Loading runs one statement per value; a statement that fails (a value
// that does not convert, an item that does not exist, such as line
// thickness 7) is skipped and loading goes on, so a bad value leaves its
// option as the statements before it left it. Menu ticks follow the rule
// "0 clears, 1 sets, anything else leaves the design state" unless a value
// says otherwise.
//
// After LoadSet the main window lays out the side bar (QBset) and applies
// the window style of the "Modern Window styles" tick.

#include <string>

#include "platform/FileIO.h"
#include "shell/MainOptions.h"
#include "shell/ShellSettings.h"

namespace shell {

// Reads every option. defaultDataPath is the data folder of a first run.
void LoadSet(const ShellSettings& settings, MainOptions& options, const std::string& defaultDataPath);

// The values SaveSet writes, in its order.
ShellSettings::Values SettingsToSave(const MainOptions& options);

// Writes every option in one write. A failure is returned for the caller to
// report; it must not stop the shut-down.
platform::IoResult SaveSet(ShellSettings& settings, const MainOptions& options);

} // namespace shell
