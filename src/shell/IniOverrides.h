#pragma once
// The administrator's INI file ("varomet.ini", section "Program"): fixed
// folders, the start language and the CSV options for every user of the
// machine. Only read, never written.
//
// `ChkINI` runs early in start-up (before the language files), reading
// LockedDataPath, StartLanguage, AutoBMP, AutoPNG, AutoCSV, AutoRun,
// AutoRunHide, IssuanceList and LogPath; `ChkINIoverwriteReg` runs right
// after the settings were loaded so that its CSV options win over them.
// Values are trimmed; all but StartLanguage lose every double quote, so a
// path may be written with or without quotes.

#include <string>

#include "shell/MainOptions.h"
#include "shell/StringTables.h"

namespace shell {

// Reads the INI values into options.Ini (and the start language into
// options.IniStartLanguage and options.Language). A LockedDataPath fixes
// the data folder when it can be reached: options.DataPathLocked is set.
// When it cannot be reached (not an absolute path, a path through a file,
// a folder that cannot be listed), the user is told (through the Ui) and
// the data folder stays free, and the rest of the file is not read.
void ChkINI(const std::string& iniFile, MainOptions& options, const StringLists& lists);

// The CSV options of the INI file over those of the settings:
// "CSV.PreSuffix" and "CSV.Separator" replace them when not empty (exactly
// three double quotes give one double quote, otherwise double quotes are
// removed); "CSV.DecimalComma" 0 clears and 1 sets the decimal comma, and a
// missing key counts as 0.
void ChkINIoverwriteReg(const std::string& iniFile, MainOptions& options);

// The lock of the data folder: with a locked folder, "Create a folder named
// by device ID" is ticked and disabled and the data-folder field shows the
// locked folder.
void ApplyDataFolderLock(MainOptions& options);

// Whether a data folder can be reached: an absolute path whose folder can
// be listed, or, when the folder does not exist yet, whose nearest existing
// parent is a folder that can be listed.
bool DataFolderReachable(const std::string& folder);

} // namespace shell
