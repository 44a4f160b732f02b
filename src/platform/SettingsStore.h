#pragma once
// The per-user settings store: the HKEY_CURRENT_USER branch of a
// Windows-style registry kept in one text file (see RegistryText.h), by
// default $XDG_CONFIG_HOME/ZA-Duravuri/registry.
//
// Several processes share the file: a second instance of the program hands a
// file over to the running one through it. So
// - every write takes an exclusive lock (flock on "<file>.lock"), reads the
//   file again, applies its change and replaces the file atomically: two
//   processes writing at once lose nothing;
// - every read looks whether the file changed since it was last read (one
//   stat) and reads it again only then.
// A file that is not a registry text reads as empty, and one with lines
// that cannot be read (a key line cut before its "]") reads as what can be
// read; a copy of either is kept as "<file>.corrupt" (".corrupt.2" and on
// beside earlier copies) when it is read, the person is told (TakeDamage),
// and the file itself stays untouched until the next successful write
// replaces it.
//
// Only a path where nothing at all stands means that there are no settings
// yet. Settings that are there and cannot be read (another user's file, a
// failing read, a folder, FIFO or device in the file's place, a link to
// nothing or to itself, a path under a file) read as empty and are never
// written: nothing is made in their place or beside them, so that a link
// into a share that is not mounted still leads there once it is back. A
// link to a file is written through: the file it leads to is replaced, and
// the link stays.
//
// Key paths are relative to HKEY_CURRENT_USER, names joined by "\"
// ("Software\\ZA-Duravuri\\REZ-128 Varomet"); names match without regard to
// case. Thread-safe.

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/FileIO.h"
#include "platform/RegistryTree.h"

struct stat;

namespace platform {

// What the store found wrong with its file when it read it: the settings it
// could not read start from their defaults.
struct SettingsDamage {
    enum class Kind {
        Unreadable,     // cannot be read at all: left alone, never written
        NotSettings,    // a regular file that is not a settings file: reads as empty
        DamagedAtLine,  // read up to the line it could not place
    };
    // Unreadable: what stands at the path, when it is no file to read.
    enum class Standing {
        File,        // a file (or nothing that could be looked at): error says why
        BrokenLink,  // a link whose target is missing (a share not mounted)
        Folder,
        Fifo,
        Device,
        Socket,
    };
    Kind kind = Kind::NotSettings;
    std::string file;
    int error = 0;          // Unreadable: why (an errno value; 0 for what stands there)
    Standing standing = Standing::File;
    std::size_t line = 0;   // DamagedAtLine: the first line not read, from 1
    std::string copy;       // where a copy of the file was kept; empty when none could be
    int copyError = 0;      // why no copy could be kept (an errno value)
    bool operator==(const SettingsDamage&) const = default;
};

class SettingsStore {
public:
    explicit SettingsStore(std::string filePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // $XDG_CONFIG_HOME/ZA-Duravuri/registry, with ~/.config for an unset (or
    // relative) XDG_CONFIG_HOME.
    static std::string DefaultPath();
    const std::string& path() const { return path_; }

    // The value with its type; type REG_NONE and no data when it is missing.
    StoredValue Read(std::string_view keyPath, std::string_view valueName);
    bool HasKey(std::string_view keyPath);
    // Names of the direct subkeys; none for a missing key.
    std::vector<std::string> SubKeys(std::string_view keyPath);

    IoResult Write(std::string_view keyPath, std::string_view valueName, const RegValue& value);
    // Several values of one key, written under one lock in one replacement.
    IoResult WriteBatch(std::string_view keyPath, const std::vector<std::pair<std::string, RegValue>>& values);
    IoResult Delete(std::string_view keyPath, std::string_view valueName);
    IoResult CreateKey(std::string_view keyPath);

    // Runs change on the current content with the lock held, so that it can
    // look and write as one step ("write OpenFile only when it is empty").
    // When change returns true and changed something, the file is replaced;
    // when it returns false, nothing is written. A caller that must wait for
    // a value to be taken calls this again after a pause, never waits inside
    // change (the other process needs the lock to take it). change must not
    // call this store.
    IoResult Update(const std::function<bool(RegistryTree&)>& change);

    // Once after the file was found unreadable (as a registry text, or at
    // all): what happened and where its copy was kept, for the person;
    // nothing otherwise.
    std::optional<SettingsDamage> TakeDamage();

private:
    enum class FileState {
        Missing,     // nothing at the path: no settings yet, empty
        Read,        // tree_ holds the file
        Corrupt,     // not a registry text: reads as empty, replaced by the next write
        Unreadable,  // cannot be read now (see SettingsStore): reads as empty, never replaced
    };
    struct Version {
        unsigned long long device = 0, inode = 0;
        long long size = -1, modifiedSec = 0, modifiedNsec = 0, changedSec = 0, changedNsec = 0;
        bool operator==(const Version&) const = default;
    };
    static Version VersionOf(const struct stat& info);

    // All with mutex_ held.
    void Refresh();
    void Forget(FileState state);
    void Hold(int fd, const struct stat& info);
    bool KeepCorruptCopy(SettingsDamage::Kind kind, std::size_t damagedLine);
    void LookFailed(int error);
    void ForgetNotAFile(const struct stat& info);
    void ForgetUnreadable(int error, SettingsDamage::Standing standing = SettingsDamage::Standing::File);
    std::optional<std::string> FileBehind() const;
    IoResult Refused() const;

    std::string path_;
    std::mutex mutex_;
    RegistryTree tree_;
    FileState state_ = FileState::Missing;
    Version version_;  // of the file tree_ was read from
    // Kept open so that the file system cannot give the inode of the version
    // we hold to a newer file, which would hide the change.
    int heldFd_ = -1;
    std::optional<SettingsDamage> damage_;
};

} // namespace platform
