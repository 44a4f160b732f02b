#pragma once
// The settings file in the text form of a registry export, so that a person
// can read it and a registry editor can import it:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\ZA-Duravuri\REZ-128 Varomet]
//   @="default value"
//   "DataPath"="/home/anna/Daten/"      (\\ and \" escaped)
//   "Count"=dword:0000000a
//   "Raw"=hex:00,01,ff
//
// A text that holds a line break, or bytes that are not UTF-8, is written as
// hex(1): (the text as UTF-16LE with its terminating zero, as the registry
// stores it), so every text survives the line-based form; a byte that is not
// UTF-8 travels as the code unit U+DC00 + byte and comes back unchanged.
// The file is written in UTF-8. Read are UTF-8 (with or without a byte
// order mark), the registry editor's own exports (UTF-16LE with a byte
// order mark) and "REGEDIT4" files (Windows-1252); CR LF line ends too.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/RegistryTree.h"

namespace platform {

// The tree held by the text. Only keys under HKEY_CURRENT_USER are taken;
// the sections of other roots and an import's deletions are skipped. Lines
// that cannot be understood (a key line cut before its "]", a value that
// cannot be read, the values of such a key) are left out, and
// firstDamagedLine, when given, gets the number of the first of them (1 for
// the header line; 0 when there is none). Nothing when the text is not a
// registry export at all (the first line is not its header); an empty text
// is an empty tree.
std::optional<RegistryTree> ParseRegistryText(std::string_view bytes, std::size_t* firstDamagedLine = nullptr);

// The text of the whole tree, LF line ends, every key followed by its
// subkeys.
std::string FormatRegistryText(const RegistryTree& tree);

} // namespace platform
