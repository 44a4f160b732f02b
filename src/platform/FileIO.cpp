#include "platform/FileIO.h"

#include "platform/HeldFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

constexpr FileWriteCalls kSystemCalls{::write, ::fsync, ::linkat, ::rename};
std::atomic<const FileWriteCalls*> writeCalls{&kSystemCalls};

const FileWriteCalls& Calls()
{
    return *writeCalls.load(std::memory_order_acquire);
}

constexpr FileReadCalls kSystemReadCalls{::read};
std::atomic<const FileReadCalls*> readCalls{&kSystemReadCalls};

bool WriteAll(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = Calls().write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        Calls().fsync(fd);
        ::close(fd);
    }
}

// Named temporaries: ".varomet-" + six letters or digits + ".tmp". A short
// name of its own in the target's folder: a name built from the target's
// would pass the file system's length limit for a long target.
constexpr std::string_view kTempPrefix = ".varomet-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::string_view kTempLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTempRandomLength = 6;
constexpr std::size_t kNameAttempts = 100;

std::atomic<bool> forceNamedTemporaries{false};

bool IsTemporaryName(std::string_view name)
{
    if (name.size() != kTempPrefix.size() + kTempRandomLength + kTempSuffix.size() ||
        !name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix))
        return false;
    const std::string_view random = name.substr(kTempPrefix.size(), kTempRandomLength);
    return std::all_of(random.begin(), random.end(),
                       [](char c) { return kTempLetters.find(c) != std::string_view::npos; });
}

std::string TemporaryPath(const std::string& folder)
{
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kTempLetters.size() - 1);
    std::string name(kTempPrefix);
    for (std::size_t i = 0; i < kTempRandomLength; ++i)
        name += kTempLetters[pick(random)];
    name += kTempSuffix;
    return folder + "/" + name;
}

mode_t ModeFor(const std::string& path)
{
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// File systems that cannot hold unnamed files say so in one of these ways
// (EISDIR from kernels that do not know the flag at all).
bool RefusesUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Held from the moment it is made (see HeldFiles.h): a name that a sweep
// removed before the hold was taken is given up for a new one.
int CreateNamedTemporary(const std::string& folder, std::string& temp)
{
    for (std::size_t attempt = 0; attempt < kNameAttempts; ++attempt) {
        temp = TemporaryPath(folder);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 && TakeHold(fd, temp))
            return fd;
        if (fd >= 0)
            ::close(fd);
        else if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// An unnamed file is held before it gets a name, so nobody ever sees it
// unheld. A file system without locks still gets its file written; as the
// sweep cannot lock there either, nothing there is ever taken for stale.
void LockWhileWriting(int fd)
{
    ::flock(fd, LOCK_EX | LOCK_NB);
}

} // namespace

void RemoveStaleTemporaries(const std::string& folder)
{
    RemoveUnheld(folder, HeldKind::File, [](std::string_view name) { return IsTemporaryName(name); });
}

void ForceNamedTemporaries(bool force)
{
    forceNamedTemporaries = force;
}

const FileWriteCalls& SystemFileWriteCalls()
{
    return kSystemCalls;
}

void UseFileWriteCalls(const FileWriteCalls* calls)
{
    writeCalls.store(calls ? calls : &kSystemCalls, std::memory_order_release);
}

const FileReadCalls& SystemFileReadCalls()
{
    return kSystemReadCalls;
}

void UseFileReadCalls(const FileReadCalls* calls)
{
    readCalls.store(calls ? calls : &kSystemReadCalls, std::memory_order_release);
}

AtomicFileWriter::AtomicFileWriter(std::string path) : path_(std::move(path))
{
    const std::string folder = FolderOf(path_);
    RemoveStaleTemporaries(folder);
    const mode_t mode = ModeFor(path_);
    errno = EOPNOTSUPP;
    if (!forceNamedTemporaries)
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ < 0 && RefusesUnnamedFiles(errno))
        fd_ = CreateNamedTemporary(folder, temp_);
    if (fd_ < 0) {
        failure_ = IoResult::Failure(ErrnoText("Cannot create a file beside", path_));
        temp_.clear();
        return;
    }
    LockWhileWriting(fd_);
    ::fchmod(fd_, mode);
}

AtomicFileWriter::~AtomicFileWriter()
{
    // Unlinked before the descriptor (and so the lock) goes, so no one else
    // ever removes it meanwhile.
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    if (fd_ >= 0)
        ::close(fd_);
}

void AtomicFileWriter::Fail(const char* what)
{
    if (failure_.ok)
        failure_ = IoResult::Failure(ErrnoText(what, path_));
}

bool AtomicFileWriter::Write(std::string_view bytes)
{
    if (failure_.ok && !WriteAll(fd_, bytes))
        Fail("Cannot write");
    return failure_.ok;
}

// rename() is what replaces a file whole, and it takes names: an unnamed file
// is linked to a fresh name first. /proc/self/fd lets anyone link their own
// open file; AT_EMPTY_PATH does without /proc where the process may use it.
bool AtomicFileWriter::GiveTheFileAName()
{
    const std::string folder = FolderOf(path_);
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (std::size_t attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = TemporaryPath(folder);
        if (Calls().linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            (errno != EEXIST && Calls().linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
            temp_ = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

IoResult AtomicFileWriter::Commit()
{
    if (failure_.ok && Calls().fsync(fd_) != 0)
        Fail("Cannot write");
    if (failure_.ok && temp_.empty() && !GiveTheFileAName())
        Fail("Cannot replace");
    if (failure_.ok && Calls().rename(temp_.c_str(), path_.c_str()) != 0)
        Fail("Cannot replace");
    if (failure_.ok)
        temp_.clear();
    // Closed only now: the lock keeps a named temporary from being taken for
    // a stale one until it is renamed. fsync has already reported any error
    // the data could meet on its way to the disk.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!failure_.ok)
        return failure_;
    SyncFolder(FolderOf(path_));
    return {};
}

IoResult WriteFileAtomic(const std::string& path, std::string_view bytes)
{
    AtomicFileWriter file(path);
    file.Write(bytes);
    return file.Commit();
}

IoResult AppendToFile(const std::string& path, std::string_view bytes)
{
    std::string error;
    const int fd = OpenOwnFile(path, O_WRONLY | O_CREAT | O_APPEND, 0666, "Cannot open", &error);
    if (fd < 0)
        return IoResult::Failure(error);
    const bool written = WriteAll(fd, bytes);
    IoResult result = written ? IoResult{} : IoResult::Failure(ErrnoText("Cannot write", path));
    if (::close(fd) != 0 && result.ok)
        result = IoResult::Failure(ErrnoText("Cannot write", path));
    return result;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error)
{
    const int fd = OpenRegularFile(path, error);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> content = ReadAllFrom(fd);
    if (!content && error)
        *error = ErrnoText("Cannot read", path);
    ::close(fd);
    return content;
}

namespace {

std::string NotRegularText(const std::string& path)
{
    return "Not a regular file: \"" + path + "\"";
}

// Opens path with flags, refusing anything but a regular file. Without
// O_NONBLOCK, opening a FIFO waits for the other side, for ever.
int OpenRegular(const std::string& path, int flags, mode_t mode, const std::string& what, std::string* error)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0) {
        // A link (O_NOFOLLOW), a FIFO without a reader or a folder fails to
        // open with an errno that does not say what stands there.
        const int openError = errno;
        struct stat there {};
        const bool somethingElse = ::lstat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode);
        errno = openError;
        if (error)
            *error = somethingElse ? NotRegularText(path) : ErrnoText(what, path);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (error)
            *error = NotRegularText(path);
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

int OpenRegularFile(const std::string& path, std::string* error)
{
    return OpenRegular(path, O_RDONLY, 0, "Cannot open", error);
}

int OpenOwnFile(const std::string& path, int flags, mode_t mode, const std::string& what, std::string* error)
{
    return OpenRegular(path, flags | O_NOFOLLOW, mode, what, error);
}

std::optional<std::string> ReadAllFrom(int fd)
{
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t n = readCalls.load(std::memory_order_acquire)->read(fd, buffer, sizeof buffer);
        if (n == 0)
            return content;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
}

namespace {

// Writes bytes to a new file at copy (never over an existing one); errno on
// failure, the half-written file removed.
int WriteNewFile(const std::string& copy, std::string_view bytes)
{
    const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    int error = WriteAll(fd, bytes) && ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        ::unlink(copy.c_str());
    return error;
}

} // namespace

std::optional<std::string> KeepCopyBeside(const std::string& path, std::string_view suffix, int* error)
{
    std::optional<std::string> bytes;  // read only when the file system refuses a link
    int failure = EEXIST;
    for (int number = 1; number <= kMostKeptCopies && failure == EEXIST; ++number) {
        const std::string copy =
            path + std::string(suffix) + (number == 1 ? std::string() : "." + std::to_string(number));
        if (!bytes) {
            failure = ::link(path.c_str(), copy.c_str()) == 0 ? 0 : errno;
            if (failure != 0 && failure != EEXIST) {
                bytes = ReadWholeFile(path);
                if (!bytes)
                    break;  // the file itself cannot be read: the link's errno says why
            }
        }
        if (bytes)
            failure = WriteNewFile(copy, *bytes);
        if (failure == 0) {
            SyncFolder(FolderOf(path));
            return copy;
        }
    }
    if (error)
        *error = failure;
    return std::nullopt;
}

std::string ErrnoText(const std::string& what, const std::string& path)
{
    return what + " \"" + path + "\": " + std::strerror(errno);
}

} // namespace platform
