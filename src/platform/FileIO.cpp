#include "platform/FileIO.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

bool WriteAll(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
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
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

AtomicFileWriter::AtomicFileWriter(std::string path) : path_(std::move(path))
{
    // A short name of its own in the target's folder: a name built from the
    // target's would pass the file system's length limit for a long target.
    temp_ = FolderOf(path_) + "/.tmp-XXXXXX";
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        failure_ = IoResult::Failure(ErrnoText("Cannot create a file beside", path_));
        temp_.clear();
        return;
    }
    mode_t mode = 0644;
    struct stat existing {};
    if (::stat(path_.c_str(), &existing) == 0)
        mode = existing.st_mode & 07777;
    else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd_, mode);
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!temp_.empty())
        ::unlink(temp_.c_str());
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

IoResult AtomicFileWriter::Commit()
{
    if (failure_.ok && ::fsync(fd_) != 0)
        Fail("Cannot write");
    if (fd_ >= 0 && ::close(fd_) != 0)
        Fail("Cannot write");
    fd_ = -1;
    if (failure_.ok && ::rename(temp_.c_str(), path_.c_str()) != 0)
        Fail("Cannot replace");
    if (!failure_.ok)
        return failure_;
    temp_.clear();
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
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return IoResult::Failure(ErrnoText("Cannot open", path));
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

int OpenRegularFile(const std::string& path, std::string* error)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (error)
            *error = ErrnoText("Cannot open", path);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (error)
            *error = "Not a regular file: \"" + path + "\"";
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::optional<std::string> ReadAllFrom(int fd)
{
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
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

std::string ErrnoText(const std::string& what, const std::string& path)
{
    return what + " \"" + path + "\": " + std::strerror(errno);
}

} // namespace platform
