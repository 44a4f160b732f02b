#pragma once
// Where the program and its files are, and the small file services every
// part of the program uses: file length test, path splitting, folder
// creation, file-name cleaning, the private temporary folder, the command
// line and the length of a month. None of them shows a message; failures
// show in their results.
//
// Paths use "/" as the folder separator, and every folder text handed out
// here ends in "/".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Dates.h"

namespace mExeName {

// The program's base name: its side files are "varomet.ini", "varomet.dat",
// "varomet.English.lng" and so on, whatever the executable is called.
inline constexpr std::string_view ProgramBaseName = "varomet";

// Folder of the running executable (symbolic links resolved), ending in "/".
std::string AppPath();
std::string AppPathX();  // the same text as AppPath
// Full path of the running executable (Linux executables have no ".exe").
std::string ExeFile();
// AppPath + the executable's file name + "." (callers append an extension).
std::string ExeBase();
// The executable's file name + ".", without a folder.
std::string ExeDot();

// The folder of the program's own files (device-ID list, language files,
// update download, ...), ending in "/" and created when missing:
// $XDG_DATA_HOME/ZA-Duravuri/ (default ~/.local/share/ZA-Duravuri/). Only
// when a file named "portable" lies beside the executable is it the
// executable's own folder (a copy on a stick keeps its files with it).
std::string ProgPath();
// ProgPath + "varomet." (callers append an extension such as "dat").
std::string ProgBase();
// A file an administrator provides (the INI file "ini", the user map
// "usr"): "varomet." + extension beside the executable when such a file is
// there, else the one in ProgPath (whether or not it exists).
std::string AdminFile(std::string_view extension);

// Makes AppPath and ExeFile answer for the given executable path instead of
// the running one (tests; an empty path restores the real one).
void OverrideExecutablePath(std::string path);

} // namespace mExeName

namespace mExists {

// Length of the regular file at path in bytes, or -1 when it is missing, is
// not a regular file (a folder, a device, a pipe) or cannot be opened for
// reading. An empty file gives 0, so callers read "> 0" as "present with
// content" and "> -1" as "present". Files whose names start with "." count
// like any other file (there is no "hidden" attribute to exclude here).
std::int64_t Exists(const std::string& path);

} // namespace mExists

namespace mExtractFile {

// The part after the last "/"; empty when there is none ("report.rez"
// gives ""). A "\" is an ordinary character of a Linux file name.
std::string ExtractFile(std::string_view path);

} // namespace mExtractFile

namespace mExtractPath {

// The part up to and including the last "/"; empty when there is none.
std::string ExtractPath(std::string_view path);

} // namespace mExtractPath

namespace mMakePath {

// Creates every missing level of the folder. Errors are not reported here
// (a folder that could not be made shows when a file in it cannot be
// written); the result only says whether the folder exists afterwards.
bool MakePath(const std::string& folder);

} // namespace mMakePath

namespace mChkFileName {

// The name without the nine characters " : * ? < > / \ | that a file name
// on the loggers' home systems cannot hold; nothing else changes, so the
// result may be empty.
std::string ChkFileName(std::string_view name);

} // namespace mChkFileName

namespace mSysTempDir {

// The program's private temporary folder, ending in "/": "varomet-<uid>"
// under $TMPDIR (default /tmp), mode 0700, created when missing (also when
// it vanished while the program ran). A folder of that name that is not a
// real folder of this user (a planted link, another owner) is never used;
// a fresh unique folder takes its place.
std::string SysTempDir();
// The same under an explicit base folder, without the process-wide cache.
std::string PrivateTempFolder(const std::string& baseFolder);

} // namespace mSysTempDir

namespace mGetCMD {

// Keeps the program's arguments; main() calls it once at start, after Qt
// has taken its own options out of argv.
void SetCommandLine(int argc, const char* const* argv);
// Argument n (1 = the first after the program name); empty when absent.
std::string GetCMD(unsigned n);
// All the arguments after the program name, in order.
std::vector<std::string> AllArguments();

} // namespace mGetCMD

namespace mDaysOfMonth {

// Days from the date to the same day of the next month; a day the next
// month does not have is clamped to its last day (31 January 2024 gives 29).
int DaysOfMonth(vb::OleDate date);

} // namespace mDaysOfMonth
