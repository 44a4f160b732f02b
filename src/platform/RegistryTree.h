#pragma once
// The tree of keys and typed values behind the settings store: the user's
// branch of a Windows-style registry (HKEY_CURRENT_USER). Key and value names
// are matched without regard to case, as the registry does; the spelling
// used when a name was first created is kept.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace platform {

// Root keys with their registry handle numbers; None stands for a name that
// is not a root.
enum class RootKey : std::uint32_t {
    None = 0,
    ClassesRoot = 0x80000000u,
    CurrentUser = 0x80000001u,
    LocalMachine = 0x80000002u,
    Users = 0x80000003u,
    PerformanceData = 0x80000004u,
    CurrentConfig = 0x80000005u,
    DynData = 0x80000006u,
};

// The root named by text ("HKCU", "HKEY_LOCAL_MACHINE", ...), compared
// without regard to case after trimming blanks. There is no short form for
// HKEY_USERS and HKEY_CURRENT_CONFIG ("HKU" is no root).
RootKey RootKeyByName(std::string_view name);

// Type codes as the registry numbers them.
enum RegType : std::uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
};

using RegBytes = std::vector<std::uint8_t>;
// A value as callers see it: empty, text (UTF-8), bytes, or a 32-bit integer.
using RegValue = std::variant<std::monostate, std::string, RegBytes, std::int32_t>;

// A value as stored: REG_SZ holds text, a well-formed REG_DWORD an integer,
// REG_BINARY and every other type its bytes (types this program does not use
// are kept as they were read, so they are written back unchanged).
struct StoredValue {
    std::uint32_t type = REG_NONE;
    RegValue data;
    bool operator==(const StoredValue&) const = default;
};

// How a caller's value is stored: text as REG_SZ (up to its first zero
// character, which ends a registry text), bytes as REG_BINARY, an integer as
// REG_DWORD, and an empty value as an empty REG_SZ.
StoredValue ToStoredValue(const RegValue& value);

// Key paths are relative to the root, names joined by "\"; "" is the root
// itself. A key name must not be empty and no name may hold a control
// character (the stored text is line-based); edits with such a name fail.
class RegistryTree {
public:
    struct Value {
        std::string name;  // "" is the key's default value
        StoredValue value;
    };
    struct Key {
        std::string path;  // as first spelt
        std::vector<Value> values;  // in the order they were created
        // Each value's place in values, by its lower-cased name: a lookup
        // costs the same however many values the key holds.
        std::unordered_map<std::string, std::size_t> places;
    };
    // Orders key paths so that every key is followed by its subkeys.
    struct PathOrder {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using KeyMap = std::map<std::string, Key, PathOrder>;  // by upper-cased path

    RegistryTree();

    bool HasKey(std::string_view keyPath) const;
    // nullptr when the key or the value does not exist.
    const StoredValue* Find(std::string_view keyPath, std::string_view valueName) const;
    // Names of the direct subkeys, sorted without regard to case; none for a
    // missing key.
    std::vector<std::string> SubKeys(std::string_view keyPath) const;

    // Creates the key and the keys above it.
    bool CreateKey(std::string_view keyPath);
    // Creates the key when needed and sets the value (a value that exists
    // keeps the spelling of its name).
    bool Write(std::string_view keyPath, std::string_view valueName, const RegValue& value);
    bool WriteStored(std::string_view keyPath, std::string_view valueName, StoredValue value);
    // Removes a value; a missing one is no error.
    void Delete(std::string_view keyPath, std::string_view valueName);

    const KeyMap& keys() const { return keys_; }
    // Grows with every edit that changed something.
    std::uint64_t revision() const { return revision_; }

private:
    const Key* FindKey(std::string_view keyPath) const;
    Key* MakeKey(std::string_view keyPath);
    static const Value* FindValue(const Key& key, std::string_view valueName);

    KeyMap keys_;
    std::uint64_t revision_ = 0;
};

} // namespace platform
