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
        if (errno == ENOENT || errno == ENOTDIR)
            Forget(FileState::Missing);
        else
            ForgetUnreadable(errno);
        return;
    }
    if (heldFd_ >= 0 && VersionOf(info) == version_)
        return;
    // Never blocks: a FIFO in the file's place would otherwise hold the
    // start-up (and the instance lock) until someone writes into it.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        if (error == ENOENT)
            Forget(FileState::Missing);
        else
            ForgetUnreadable(error);
        return;
    }
    std::optional<RegistryTree> parsed;
    std::size_t damagedLine = 0;
    if (S_ISREG(info.st_mode) && info.st_size <= kMaxFileSize) {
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

void SettingsStore::ForgetUnreadable(int error)
{
    if (state_ != FileState::Unreadable) {
        SettingsDamage& damage = damage_.emplace();
        damage.kind = SettingsDamage::Kind::Unreadable;
        damage.file = path_;
        damage.error = error;
    }
    Forget(FileState::Unreadable);
}

// Keeps a copy of the file (best effort) and records what happened for the
// person; the file itself stays until the next write replaces it.
bool SettingsStore::KeepCorruptCopy(SettingsDamage::Kind kind, std::size_t damagedLine)
{
    int error = 0;
    const std::optional<std::string> copy = platform::KeepCopyBeside(path_, ".corrupt", &error);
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
    WriteLock lock;
    if (IoResult locked = lock.Acquire(path_); !locked)
        return locked;
    Refresh();
    if (state_ == FileState::Unreadable)
        return IoResult::Failure("Cannot read \"" + path_ + "\"; it is left as it is");
    RegistryTree edited = tree_;
    if (!change(edited) || edited.revision() == tree_.revision())
        return {};
    if (IoResult written = WriteFileAtomic(path_, FormatRegistryText(edited)); !written)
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
