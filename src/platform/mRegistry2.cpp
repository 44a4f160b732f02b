/*
 * Maps root-first registry paths onto a settings store. RegSplitPath2 splits a path into root, key
 * path and value name. The read, write, create, enumerate and type calls then act only when the
 * root is CurrentUser, and they do so through Store(). Store() returns the store set by UseStore,
 * or else a function-local static store opened at the default path. The typed RegWrite2 overloads
 * turn their argument into a RegValue and forward it to the RegValue overload.
 */
#include "platform/mRegistry2.h"

#include <atomic>

#include "platform/Numbers.h"
#include "platform/Text.h"

namespace mRegistry2 {

namespace {

// Null means Store() falls back to the user's store; the pointed-to store is owned by whoever
// installed it.
std::atomic<platform::SettingsStore*> g_installedStore{nullptr};

// The split path of a key: a backslash is appended when missing, so that the
// whole rest is the key path.
RegPath SplitKeyPath(const std::string& trimmed)
{
    // For example "HKCU\Software\App" becomes "HKCU\Software\App\", which splits into key
    // "Software\App" and an empty value name; without the added backslash "App" would be taken as
    // the value name.
    return RegSplitPath2(trimmed.ends_with('\\') ? trimmed : trimmed + '\\');
}

} // namespace

RegPath RegSplitPath2(std::string_view path)
{
    RegPath split;
    const std::string trimmed = text::TrimBlanks(path);
    // An empty path leaves root None, so every caller treats it as a foreign root and does
    // nothing.
    if (trimmed.empty())
        return split;
    split.root = RegRootKey2(trimmed);
    const auto first = trimmed.find('\\');
    // A bare root such as "HKCU" gives an empty key path and an empty value name.
    if (first == std::string::npos)
        return split;
    const std::string rest = trimmed.substr(first + 1);
    // The three-backslash test must come first. In "A\\\B" the last pair starts at the second
    // backslash, which would give key "A\" and value "B".
    if (const auto run = rest.rfind("\\\\\\"); run != std::string::npos) {
        split.keyPath = rest.substr(0, run);
        split.valueName = rest.substr(run + 1);
    } else if (const auto pair = rest.rfind("\\\\"); pair != std::string::npos) {
        split.keyPath = rest.substr(0, pair);
        split.valueName = rest.substr(pair + 2);
    } else if (const auto single = rest.rfind('\\'); single != std::string::npos) {
        split.keyPath = rest.substr(0, single);
        split.valueName = rest.substr(single + 1);
    } else {
        split.keyPath = rest;
    }
    return split;
}

RootKey RegRootKey2(std::string_view path)
{
    // With no backslash, find gives npos and the whole path is taken as the root name.
    return platform::RootKeyByName(path.substr(0, path.find('\\')));
}

RegValue RegRead2(std::string_view path)
{
    const RegPath split = RegSplitPath2(path);
    if (split.root != RootKey::CurrentUser)
        return {};
    platform::StoredValue value = Store().Read(split.keyPath, split.valueName);
    // Data is returned only when the type code agrees with the held alternative; any other type,
    // or a mismatch, gives an empty value.
    const bool typed = (value.type == platform::REG_SZ && std::holds_alternative<std::string>(value.data))
                       || (value.type == platform::REG_BINARY && std::holds_alternative<RegBytes>(value.data))
                       || (value.type == platform::REG_DWORD && std::holds_alternative<std::int32_t>(value.data));
    return typed ? std::move(value.data) : RegValue{};
}

void RegWrite2(std::string_view path, const RegValue& value)
{
    const RegPath split = RegSplitPath2(path);
    if (split.root != RootKey::CurrentUser)
        return;
    (void)Store().Write(split.keyPath, split.valueName, value);
}

void RegWrite2(std::string_view path, const char* text)
{
    // A null pointer is written as empty text.
    RegWrite2(path, RegValue(std::string(text ? text : "")));
}

void RegWrite2(std::string_view path, std::int32_t value)
{
    RegWrite2(path, RegValue(value));
}

void RegWrite2(std::string_view path, std::int16_t value)
{
    RegWrite2(path, RegValue(std::int32_t{value}));
}

void RegWrite2(std::string_view path, std::uint8_t value)
{
    // Widening to int32 stores 255 as 255, as a REG_DWORD.
    RegWrite2(path, RegValue(std::int32_t{value}));
}

void RegWrite2(std::string_view path, double value)
{
    RegWrite2(path, RegValue(vb::NumberText(value)));
}

void RegWrite2(std::string_view path, bool value)
{
    RegWrite2(path, RegValue(std::string(value ? "True" : "False")));
}

bool RegCreateKey2(std::string_view path)
{
    const std::string trimmed = text::TrimBlanks(path);
    if (trimmed.empty())
        return false;
    const RegPath split = SplitKeyPath(trimmed);
    // Other roots never reach the store, because the && stops before CreateKey is called.
    return split.root == RootKey::CurrentUser && Store().CreateKey(split.keyPath).ok;
}

std::vector<std::string> RegEnumKeys2(std::string_view path)
{
    const std::string trimmed = text::TrimBlanks(path);
    if (trimmed.empty())
        return {};
    const RegPath split = SplitKeyPath(trimmed);
    std::vector<std::string> names;
    if (split.root == RootKey::CurrentUser)
        names = Store().SubKeys(split.keyPath);
    // Padding to one empty name means callers see a size of 1 both for a key without subkeys and
    // for a missing key.
    if (names.empty())
        names.emplace_back();
    return names;
}

std::int32_t RegValueType2(RootKey root, std::string_view keyPath, std::string_view valueName)
{
    if (root != RootKey::CurrentUser)
        return 0;
    return static_cast<std::int32_t>(Store().Read(keyPath, valueName).type);
}

platform::SettingsStore& Store()
{
    // The pointer is loaded on every call, so a later UseStore takes effect for all callers.
    if (platform::SettingsStore* installed = g_installedStore.load())
        return *installed;
    // Built on the first call made without an installed store, and kept alive afterwards, so
    // UseStore(nullptr) returns to this same object.
    static platform::SettingsStore userStore(platform::SettingsStore::DefaultPath());
    return userStore;
}

void UseStore(platform::SettingsStore* store)
{
    g_installedStore.store(store);
}

} // namespace mRegistry2
