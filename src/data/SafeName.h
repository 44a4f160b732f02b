#pragma once
// Names that the program builds from a device ID or a serial number (a
// device sub-folder, the base name of a measurement file, log and image
// names) must stay one plain file-name component: the user types the device
// ID, and a logger reports its serial.

#include <string>
#include <string_view>

namespace data {

// The text without \ / : * ? " < > | and control characters (bytes below
// 0x20 and 0x7F), blanks removed at both ends, cut to 200 bytes (whole
// characters) so that the names built on it stay within a file system's
// limit. "", "." and ".." give "": such a name must not be used as a
// component (no sub-folder, or another name).
std::string SafeNamePart(std::string_view name);

} // namespace data
