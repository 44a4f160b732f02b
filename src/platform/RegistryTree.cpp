/*
 * Keeps keys in one map ordered by upper-cased path, so lookups ignore case and every key is
 * followed by its subkeys. Each key holds its values in creation order, plus an index from
 * lower-cased name to position in that list. MakeKey creates every missing key above the target
 * and gives the rest of the class its key. The root entry "" is added by the constructor and must
 * stay, because MakeKey starts from it. Every edit that changes something increments revision_.
 */
#include "platform/RegistryTree.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/Text.h"

namespace platform {

namespace {

struct RootName {
    std::string_view name;
    RootKey key;
};

// Lookup is an exact match against the upper-cased input, so every entry here must be spelt in
// upper case.
constexpr std::array<RootName, 12> kRootNames{{
    {"HKCR", RootKey::ClassesRoot},
    {"HKEY_CLASSES_ROOT", RootKey::ClassesRoot},
    {"HKCU", RootKey::CurrentUser},
    {"HKEY_CURRENT_USER", RootKey::CurrentUser},
    {"HKLM", RootKey::LocalMachine},
    {"HKEY_LOCAL_MACHINE", RootKey::LocalMachine},
    {"HKEY_USERS", RootKey::Users},
    {"HKPD", RootKey::PerformanceData},
    {"HKEY_PERFORMANCE_DATA", RootKey::PerformanceData},
    {"HKEY_CURRENT_CONFIG", RootKey::CurrentConfig},
    {"HKDD", RootKey::DynData},
    {"HKEY_DYN_DATA", RootKey::DynData},
}};

// Only bytes below 0x20 and 0x7F are refused, so UTF-8 names pass; an empty name passes too, which
// lets "" name a key's default value.
bool IsValidName(std::string_view name)
{
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// The names of a key path, or nothing when one of them is not a valid key
// name. The root ("") has no names.
std::optional<std::vector<std::string_view>> KeyNames(std::string_view keyPath)
{
    std::vector<std::string_view> names;
    if (keyPath.empty())
        return names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = keyPath.find('\\', start);
        // With npos as the length, substr takes the rest of the path. "A\B" gives "A" and "B"; a
        // doubled or trailing "\" yields an empty name and fails.
        const std::string_view name = keyPath.substr(start, end == std::string_view::npos ? end : end - start);
        if (name.empty() || !IsValidName(name))
            return std::nullopt;
        names.push_back(name);
        if (end == std::string_view::npos)
            return names;
        start = end + 1;
    }
}

std::string JoinPath(const std::string& parent, std::string_view name)
{
    return parent.empty() ? std::string(name) : parent + '\\' + std::string(name);
}

} // namespace

RootKey RootKeyByName(std::string_view name)
{
    const std::string wanted = text::ToUpper(text::TrimBlanks(name));
    for (const RootName& root : kRootNames) {
        if (wanted == root.name)
            return root.key;
    }
    return RootKey::None;
}

StoredValue ToStoredValue(const RegValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
        return {REG_SZ, text->substr(0, text->find('\0'))};
    if (const auto* bytes = std::get_if<RegBytes>(&value))
        return {REG_BINARY, *bytes};
    if (const auto* number = std::get_if<std::int32_t>(&value))
        return {REG_DWORD, *number};
    // Reached only for std::monostate, the empty value.
    return {REG_SZ, std::string()};
}

bool RegistryTree::PathOrder::operator()(const std::string& a, const std::string& b) const
{
    // "\" sorts before every other character, so "A\B" comes right after
    // "A" and before "A B".
    const auto rank = [](char c) { return c == '\\' ? 0 : static_cast<unsigned char>(c) + 1; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return rank(x) < rank(y); });
}

RegistryTree::RegistryTree()
{
    // MakeKey calls keys_.at("") and would throw without this entry.
    keys_.emplace(std::string(), Key{});
}

const RegistryTree::Key* RegistryTree::FindKey(std::string_view keyPath) const
{
    const auto found = keys_.find(text::ToUpper(keyPath));
    return found == keys_.end() ? nullptr : &found->second;
}

RegistryTree::Key* RegistryTree::MakeKey(std::string_view keyPath)
{
    const auto names = KeyNames(keyPath);
    if (!names)
        return nullptr;
    Key* key = &keys_.at(std::string());
    std::string upperPath;
    for (const std::string_view name : *names) {
        // New paths come from the parent's stored spelling plus the given name. After
        // "Software\X", creating "SOFTWARE\x\Y" stores "Software\X\Y".
        upperPath = JoinPath(upperPath, text::ToUpper(name));
        auto found = keys_.find(upperPath);
        if (found == keys_.end()) {
            found = keys_.emplace(upperPath, Key{JoinPath(key->path, name), {}, {}}).first;
            ++revision_;
        }
        key = &found->second;
    }
    return key;
}

bool RegistryTree::HasKey(std::string_view keyPath) const
{
    return FindKey(keyPath) != nullptr;
}

const RegistryTree::Value* RegistryTree::FindValue(const Key& key, std::string_view valueName)
{
    const auto found = key.places.find(text::ToLower(valueName));
    return found == key.places.end() ? nullptr : &key.values[found->second];
}

const StoredValue* RegistryTree::Find(std::string_view keyPath, std::string_view valueName) const
{
    const Key* key = FindKey(keyPath);
    const Value* value = key ? FindValue(*key, valueName) : nullptr;
    return value ? &value->value : nullptr;
}

std::vector<std::string> RegistryTree::SubKeys(std::string_view keyPath) const
{
    std::vector<std::string> names;
    const Key* key = FindKey(keyPath);
    if (!key)
        return names;
    // For the root the prefix is empty, so every key is scanned and only those without a "\" are
    // kept.
    const std::string prefix = key->path.empty() ? std::string() : text::ToUpper(keyPath) + '\\';
    const std::size_t nameStart = key->path.empty() ? 0 : key->path.size() + 1;
    // upper_bound starts just after the key itself. PathOrder puts all descendants next, so the
    // first key without the prefix ends the search. Deeper descendants are skipped by the "\" test
    // below.
    for (auto it = keys_.upper_bound(text::ToUpper(keyPath)); it != keys_.end(); ++it) {
        const std::string& upper = it->first;
        if (upper.compare(0, prefix.size(), prefix) != 0)
            break;
        if (upper.find('\\', prefix.size()) == std::string::npos)
            names.push_back(it->second.path.substr(nameStart));
    }
    return names;
}

bool RegistryTree::CreateKey(std::string_view keyPath)
{
    return MakeKey(keyPath) != nullptr;
}

bool RegistryTree::Write(std::string_view keyPath, std::string_view valueName, const RegValue& value)
{
    return WriteStored(keyPath, valueName, ToStoredValue(value));
}

bool RegistryTree::WriteStored(std::string_view keyPath, std::string_view valueName, StoredValue value)
{
    if (!IsValidName(valueName))
        return false;
    Key* key = MakeKey(keyPath);
    if (!key)
        return false;
    // A new name gets values.size(), the index its value will take once it is pushed.
    const auto [place, added] = key->places.try_emplace(text::ToLower(valueName), key->values.size());
    if (added) {
        key->values.push_back(Value{std::string(valueName), std::move(value)});
        ++revision_;
        return true;
    }
    Value& existing = key->values[place->second];
    // An identical value leaves revision_ unchanged.
    if (existing.value != value) {
        existing.value = std::move(value);
        ++revision_;
    }
    return true;
}

void RegistryTree::Delete(std::string_view keyPath, std::string_view valueName)
{
    const auto found = keys_.find(text::ToUpper(keyPath));
    if (found == keys_.end())
        return;
    Key& key = found->second;
    const auto place = key.places.find(text::ToLower(valueName));
    if (place == key.places.end())
        return;
    const std::size_t erased = place->second;
    key.places.erase(place);
    // Erasing shifts the later values down by one, so their indexes must be lowered to match. With
    // a, b, c at 0, 1, 2, deleting b moves c from 2 to 1.
    key.values.erase(key.values.begin() + static_cast<std::ptrdiff_t>(erased));
    for (auto& [name, at] : key.places) {
        if (at > erased)
            --at;
    }
    ++revision_;
}

} // namespace platform
