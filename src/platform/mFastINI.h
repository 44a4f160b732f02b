#pragma once
// Reads one value from an INI-style file (the administrator's "varomet.ini"
// that fixes data, log and issuance folders, the start language and the CSV
// options). Its matching rules are loose on purpose and existing files rely
// on them:
// - a line whose first non-blank character is ";" or "'" is a comment;
// - a line without "=" that holds "[" ends the current section, and starts
//   it when it holds "[" + section + "]" anywhere (any letter case); a line
//   with "=" never starts or ends a section;
// - inside the section (its header line included) the first line that holds
//   the key followed by a blank or "=" anywhere matches, so "Path" also
//   finds "LockedDataPath=...";
// - the value is what follows the first "=" (one blank after it skipped), or
//   the whole line less a leading blank when there is no "=";
// - a trailing comment is cut at " '" or at "' ", but only when exactly one
//   of the two occurs; further blanks and quotes stay.
// Files may be UTF-8 or Windows-1252, with CR LF, LF or CR line ends; a last
// line without a line end counts, and there is no limit on the line count.

#include <string>
#include <string_view>

namespace mFastINI {

// The value of key in section of the file at path, as UTF-8; empty when the
// key is not found or the file is missing or unreadable. A missing file is
// never created, deleted or complained about: callers test it first.
std::string FastINI(const std::string& path, std::string_view section, std::string_view key);

// The same scan over the decoded text of a file.
std::string FindIniValue(std::string_view fileText, std::string_view section, std::string_view key);

} // namespace mFastINI
