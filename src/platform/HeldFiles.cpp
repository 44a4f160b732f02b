/*
 * Tells files and folders in use from leftovers by holding them with an exclusive, non-blocking
 * flock. A maker creates a name, opens it and calls TakeHold. A sweep opens each candidate, locks
 * it and removes it only when the lock is free and the name still leads to the opened object. It
 * keeps its own lock until the removal is done. Folders from MakeHeldFolder keep their locking
 * descriptor in a process-wide map, guarded by a mutex, until ReleaseHeldFolder closes it.
 */
#include "platform/HeldFiles.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kFolderAttempts = 100;

bool SameFile(const struct stat& a, const struct stat& b)
{
    // Device and inode identify the object whatever name reaches it.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool IsKind(const struct stat& info, HeldKind kind)
{
    return kind == HeldKind::File ? S_ISREG(info.st_mode) : S_ISDIR(info.st_mode);
}

// The folders this process holds, by name ("…/import-AbC123/"), with the
// descriptor that holds each.
std::mutex& HeldMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, int>& HeldFolders()
{
    static std::map<std::string, int> folders;
    return folders;
}

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

bool TakeHold(int fd, const std::string& path)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK;  // held: only a sweep, which removes it; no locks here: nobody sweeps
    struct stat held {};
    struct stat named {};
    // Between creation and locking, a sweep may have removed the name and something else may stand
    // there now; comparing inodes confirms that path still names the locked object.
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && SameFile(held, named);
}

void RemoveUnheld(const std::string& folder, HeldKind kind, bool (*ours)(std::string_view name))
{
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    const int dir = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        if (!ours(entry->d_name))
            continue;
        // O_NOFOLLOW leaves links alone and O_NONBLOCK keeps a FIFO from stalling the sweep.
        const int fd = ::openat(dir, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        // The steps run in order: kind check, lock, then a second look at the name. The entry may
        // have been replaced between readdir and the lock, and removing it then would delete
        // someone else's object.
        const bool unheld = ::fstat(fd, &opened) == 0 && IsKind(opened, kind) &&
                            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                            ::fstatat(dir, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, named);
        if (unheld && kind == HeldKind::File) {
            ::unlinkat(dir, entry->d_name, 0);
        } else if (unheld) {
            std::error_code ignored;
            // Errors are collected in ignored, so one undeletable folder does not stop the sweep
            // of the rest.
            std::filesystem::remove_all(WithSlash(folder) + entry->d_name, ignored);
        }
        ::close(fd);  // only now: nobody takes the name for unheld meanwhile
    }
    ::closedir(listing);
}

std::string MakeHeldFolder(const std::string& parent, std::string_view prefix)
{
    for (int attempt = 0; attempt < kFolderAttempts; ++attempt) {
        std::string pattern = WithSlash(parent) + std::string(prefix) + "XXXXXX";
        // A failed mkdtemp ends the attempts at once; only a lost hold is retried with a new name.
        if (::mkdtemp(pattern.data()) == nullptr)
            return {};
        const int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 && TakeHold(fd, pattern)) {
            const std::string folder = pattern + "/";
            const std::lock_guard lock(HeldMutex());
            // The descriptor stays open in the map, because closing it lets go of the lock.
            HeldFolders()[folder] = fd;
            return folder;
        }
        if (fd >= 0)
            ::close(fd);
        else
            ::rmdir(pattern.c_str());
    }
    return {};
}

void ReleaseHeldFolder(const std::string& folder)
{
    const std::lock_guard lock(HeldMutex());
    // WithSlash lets callers pass the folder with or without its trailing slash.
    const auto held = HeldFolders().find(WithSlash(folder));
    if (held == HeldFolders().end())
        return;
    ::close(held->second);
    HeldFolders().erase(held);
}

} // namespace platform
