#include "platform/SettingsStore.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/RegistryText.h"

namespace platform {

namespace {

// A settings file is a few kilobytes; anything this big is not one, and is
// not read into memory.
constexpr off_t kMaxFileSize = 64 * 1024 * 1024;

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

// Holds the store's exclusive lock (flock on "<file>.lock" beside the file)
// for the life of the object.
class WriteLock {
public:
    WriteLock() = default;
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    ~WriteLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    IoResult Acquire(const std::string& storePath)
    {
        const std::filesystem::path folder = std::filesystem::path(storePath).parent_path();
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::create_directories(folder, ignored);
        const std::string lockPath = storePath + ".lock";
        std::string error;
        fd_ = OpenOwnFile(lockPath, O_RDWR | O_CREAT, 0600, "Cannot create the lock file", &error);
        if (fd_ < 0)
            return IoResult::Failure(error);
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR)
                return IoResult::Failure(ErrnoText("Cannot lock", lockPath));
        }
        return {};
    }

private:
    int fd_ = -1;
};

// What stands at a path that is no regular file, by its file type.
SettingsDamage::Standing StandingOf(mode_t mode)
{
    using Standing = SettingsDamage::Standing;
    if (S_ISDIR(mode))
        return Standing::Folder;
    if (S_ISFIFO(mode))
        return Standing::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Standing::Device;
    if (S_ISSOCK(mode))
        return Standing::Socket;
    return Standing::File;
}

} // namespace

SettingsStore::SettingsStore(std::string filePath) : path_(std::move(filePath))
{
    // What a write killed in the middle left beside the file goes as the
    // program starts, not only with the next change of a setting.
    RemoveStaleTemporaries(std::filesystem::path(path_).parent_path().string());
}

SettingsStore::~SettingsStore()
{
    if (heldFd_ >= 0)
        ::close(heldFd_);
}

std::string SettingsStore::DefaultPath()
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is invalid and to be ignored.
    const std::string base = configHome && configHome[0] == '/' ? std::string(configHome)
                                                                 : HomeFolder() + "/.config";
    return base + "/ZA-Duravuri/registry";
}

SettingsStore::Version SettingsStore::VersionOf(const struct stat& info)
{
    return Version{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
                   static_cast<long long>(info.st_size),   info.st_mtim.tv_sec,
                   info.st_mtim.tv_nsec,                   info.st_ctim.tv_sec,
                   info.st_ctim.tv_nsec};
}

void SettingsStore::Forget(FileState state)
{
    if (heldFd_ >= 0)
        ::close(heldFd_);
    heldFd_ = -1;
    version_ = Version{};
    tree_ = RegistryTree();
    state_ = state;
}

void SettingsStore::Hold(int fd, const struct stat& info)
{
    if (heldFd_ >= 0)
        ::close(heldFd_);
    heldFd_ = fd;
    version_ = VersionOf(info);
}

void SettingsStore::Refresh()
{
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0) {
        LookFailed(errno);
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        ForgetNotAFile(info);
        return;
    }
    if (heldFd_ >= 0 && VersionOf(info) == version_)
        return;
    // Never blocks: a FIFO put in the file's place since the look would
    // otherwise hold the start-up (and the instance lock) until someone
    // writes into it.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        LookFailed(error);
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        ForgetNotAFile(info);
        return;
    }
    std::optional<RegistryTree> parsed;
    std::size_t damagedLine = 0;
    if (info.st_size <= kMaxFileSize) {
        const auto bytes = ReadAllFrom(fd);
        if (!bytes) {
            const int error = errno;
            ::close(fd);
            ForgetUnreadable(error);
            return;
        }
        parsed = ParseRegistryText(*bytes, &damagedLine);
    }
    Forget(parsed ? FileState::Read : FileState::Corrupt);
    if (parsed)
        tree_ = std::move(*parsed);
    // A file read only in part is kept as it is too: the next write keeps
    // only what could be read.
    const auto kind = parsed ? SettingsDamage::Kind::DamagedAtLine : SettingsDamage::Kind::NotSettings;
    if ((!parsed || damagedLine > 0) && KeepCorruptCopy(kind, damagedLine))
        ::fstat(fd, &info);  // the new link changed the file's status time
    Hold(fd, info);
}

// A look at the file or its opening failed with `error`. Only when nothing
// at all stands at the path are there no settings yet; a link whose target
// is missing (into a share that is not mounted), a link to itself or a path
// under a file are settings that cannot be read: written in their place, a
// new file would replace the link and stay in use once the share is back.
void SettingsStore::LookFailed(int error)
{
    struct stat itself {};
    if (::lstat(path_.c_str(), &itself) != 0 && errno == ENOENT) {
        Forget(FileState::Missing);
        return;
    }
    const bool brokenLink = S_ISLNK(itself.st_mode) && error == ENOENT;
    ForgetUnreadable(error, brokenLink ? SettingsDamage::Standing::BrokenLink : SettingsDamage::Standing::File);
}

// A folder, FIFO, device or socket stands in the file's place.
void SettingsStore::ForgetNotAFile(const struct stat& info)
{
    ForgetUnreadable(S_ISDIR(info.st_mode) ? EISDIR : 0, StandingOf(info.st_mode));
}

void SettingsStore::ForgetUnreadable(int error, SettingsDamage::Standing standing)
{
    if (state_ != FileState::Unreadable) {
        SettingsDamage& damage = damage_.emplace();
        damage.kind = SettingsDamage::Kind::Unreadable;
        damage.file = path_;
        damage.error = error;
        damage.standing = standing;
    }
    Forget(FileState::Unreadable);
}

// The file a write replaces: the settings file itself, or where the link in
// its place leads (through every link on the way), so that the link stays.
// Nothing when that cannot be found.
std::optional<std::string> SettingsStore::FileBehind() const
{
    struct stat itself {};
    if (::lstat(path_.c_str(), &itself) != 0 || !S_ISLNK(itself.st_mode))
        return path_;
    char* resolved = ::realpath(path_.c_str(), nullptr);
    if (resolved == nullptr)
        return std::nullopt;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

IoResult SettingsStore::Refused() const
{
    return IoResult::Failure("Cannot read \"" + path_ + "\"; it is left as it is");
}

// Keeps a copy of the file (best effort) and records what happened for the
// person; the file itself stays until the next write replaces it.
bool SettingsStore::KeepCorruptCopy(SettingsDamage::Kind kind, std::size_t damagedLine)
{
    int error = ENOENT;
    const std::optional<std::string> file = FileBehind();
    // Beside the file, not the link: a copy of the link would lead to the
    // file that the next write replaces.
    const std::optional<std::string> copy =
        file ? platform::KeepCopyBeside(*file, ".corrupt", &error) : std::nullopt;
    SettingsDamage& damage = damage_.emplace();
    damage.kind = kind;
    damage.file = path_;
    damage.line = damagedLine;
    damage.copy = copy.value_or(std::string());
    damage.copyError = copy ? 0 : error;
    return copy.has_value();
}

std::optional<SettingsDamage> SettingsStore::TakeDamage()
{
    std::lock_guard guard(mutex_);
    Refresh();
    return std::exchange(damage_, std::nullopt);
}

StoredValue SettingsStore::Read(std::string_view keyPath, std::string_view valueName)
{
    std::lock_guard guard(mutex_);
    Refresh();
    const StoredValue* value = tree_.Find(keyPath, valueName);
    return value ? *value : StoredValue{};
}

bool SettingsStore::HasKey(std::string_view keyPath)
{
    std::lock_guard guard(mutex_);
    Refresh();
    return tree_.HasKey(keyPath);
}

std::vector<std::string> SettingsStore::SubKeys(std::string_view keyPath)
{
    std::lock_guard guard(mutex_);
    Refresh();
    return tree_.SubKeys(keyPath);
}

IoResult SettingsStore::Update(const std::function<bool(RegistryTree&)>& change)
{
    std::lock_guard guard(mutex_);
    // Settings that cannot be read are left as they are, and nothing is
    // made beside them either, not even the lock.
    Refresh();
    if (state_ == FileState::Unreadable)
        return Refused();
    WriteLock lock;
    if (IoResult locked = lock.Acquire(path_); !locked)
        return locked;
    Refresh();
    if (state_ == FileState::Unreadable)
        return Refused();
    RegistryTree edited = tree_;
    if (!change(edited) || edited.revision() == tree_.revision())
        return {};
    const std::optional<std::string> file = FileBehind();
    if (!file)
        return Refused();
    if (IoResult written = WriteFileAtomic(*file, FormatRegistryText(edited)); !written)
        return written;

    // The file now holds edited; remember its version (we still hold the
    // lock, so nobody else has replaced it).
    tree_ = std::move(edited);
    state_ = FileState::Read;
    struct stat info {};
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && ::fstat(fd, &info) == 0) {
        Hold(fd, info);
    } else {
        if (fd >= 0)
            ::close(fd);
        Forget(FileState::Missing);  // read again next time
    }
    return {};
}

IoResult SettingsStore::WriteBatch(std::string_view keyPath,
                                   const std::vector<std::pair<std::string, RegValue>>& values)
{
    bool valid = true;
    IoResult result = Update([&](RegistryTree& tree) {
        for (const auto& [name, value] : values)
            valid = valid && tree.Write(keyPath, name, value);
        return valid;
    });
    if (!valid)
        return IoResult::Failure("Invalid key or value name under \"" + std::string(keyPath) + "\"");
    return result;
}

IoResult SettingsStore::Write(std::string_view keyPath, std::string_view valueName, const RegValue& value)
{
    return WriteBatch(keyPath, {{std::string(valueName), value}});
}

IoResult SettingsStore::Delete(std::string_view keyPath, std::string_view valueName)
{
    return Update([&](RegistryTree& tree) {
        tree.Delete(keyPath, valueName);
        return true;
    });
}

IoResult SettingsStore::CreateKey(std::string_view keyPath)
{
    bool valid = true;
    IoResult result = Update([&](RegistryTree& tree) { return valid = tree.CreateKey(keyPath); });
    if (!valid)
        return IoResult::Failure("Invalid key name \"" + std::string(keyPath) + "\"");
    return result;
}

} // namespace platform
