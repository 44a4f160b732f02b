#pragma once
// Registry values named by one path, root first and value name last:
// "HKCU\Software\ZA-Duravuri\REZ-128 Varomet\OpenFile".
//
// Only HKEY_CURRENT_USER holds anything here: it is the user's settings store
// (SettingsStore.h). Every other root is empty and read-only: reads give
// empty, writes and key creation do nothing. As with the registry functions
// this mirrors, failures are swallowed and give an empty result; callers that
// must know whether a write reached the disk use Store() directly.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RegistryTree.h"
#include "platform/SettingsStore.h"

namespace mRegistry2 {

using platform::RegBytes;
using platform::RegValue;
using platform::RootKey;

struct RegPath {
    RootKey root = RootKey::None;
    std::string keyPath;
    std::string valueName;  // "" is the key's default value
};

// Splits a path (blanks trimmed). The root is the text before the first
// backslash. In the rest:
// - three backslashes in a row: the last such run splits it; the value name
//   starts at the run's second backslash ("A\\\B": key "A", value "\\B");
// - else two in a row: the last pair splits it, so the value name may hold
//   single backslashes ("A\\B\C": key "A", value "B\C");
// - else the last backslash splits it;
// - else the rest is the key and the value name is empty.
RegPath RegSplitPath2(std::string_view path);
// The root named before the first backslash of path.
RootKey RegRootKey2(std::string_view path);

// Text for REG_SZ, bytes for REG_BINARY, a 32-bit integer for REG_DWORD;
// empty for a missing root, key or value and for any other type.
RegValue RegRead2(std::string_view path);

// Creates the key when needed and writes the value: integers as REG_DWORD,
// text as REG_SZ, bytes as REG_BINARY; anything else as its text (a number
// in the "." form, a Boolean as "True" or "False"; an empty value as "").
// A wider integer type is deliberately ambiguous here: say what you mean.
void RegWrite2(std::string_view path, const RegValue& value);
void RegWrite2(std::string_view path, const char* text);
void RegWrite2(std::string_view path, std::int32_t value);
void RegWrite2(std::string_view path, std::int16_t value);
void RegWrite2(std::string_view path, std::uint8_t value);
void RegWrite2(std::string_view path, double value);
void RegWrite2(std::string_view path, bool value);

// Creates the key (and the keys above it); true when it exists afterwards.
bool RegCreateKey2(std::string_view path);

// The names of the key's direct subkeys; one empty name when it has none (or
// does not exist); no names at all for an empty path.
std::vector<std::string> RegEnumKeys2(std::string_view path);

// The value's type code (REG_SZ 1, REG_BINARY 3, REG_DWORD 4, ...); 0 when
// it does not exist.
std::int32_t RegValueType2(RootKey root, std::string_view keyPath, std::string_view valueName);

// The store behind HKEY_CURRENT_USER: the user's own (SettingsStore::
// DefaultPath()) unless another was installed. UseStore(nullptr) goes back
// to the user's store; the caller keeps an installed store alive.
platform::SettingsStore& Store();
void UseStore(platform::SettingsStore* store);

} // namespace mRegistry2
