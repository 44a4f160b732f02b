#pragma once
// Whole-file reads and writes. A file the program writes whole is written to a
// temporary file in the same folder, flushed to disk and renamed over the
// target, so a failed write (full disk, pulled stick) leaves the old file
// intact and is reported, never shown as success.
//
// The temporary file has no name while it is written (O_TMPFILE), so a
// process killed in the middle leaves nothing behind; it gets a name
// (".varomet-XXXXXX.tmp") only for the moment between being complete and
// being renamed over the target. File systems without unnamed files (FAT
// sticks, some network shares) get a named one from the start. Such named
// files that a killed process left are removed by the next write into the
// same folder, or by RemoveStaleTemporaries.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

struct IoResult {
    bool ok = true;
    std::string error;  // what went wrong, for a message (errno text and path)
    explicit operator bool() const { return ok; }
    static IoResult Failure(std::string message) { return IoResult{false, std::move(message)}; }
};

// Writes bytes as the whole new content of path (temporary file + fsync +
// rename). The folder must exist. An existing file's permissions are kept.
IoResult WriteFileAtomic(const std::string& path, std::string_view bytes);

// A file written whole in pieces, the same way: the pieces go to a temporary
// file beside the target, which Commit flushes and renames over it. A
// writer destroyed without Commit, or whose writing failed, leaves the old
// file as it was and no temporary file behind.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string path);  // the folder must exist
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // false once anything failed (Commit then reports it).
    bool Write(std::string_view bytes);
    IoResult Commit();

private:
    void Fail(const char* what);
    bool GiveTheFileAName();

    std::string path_;
    std::string temp_;  // the temporary's name while it has one
    int fd_ = -1;
    IoResult failure_;
};

// Removes the named temporary files that writers killed mid-write left in
// folder. A file that a live writer (of any process) still holds is kept: every
// writer holds its file from the moment it is made (HeldFiles.h).
void RemoveStaleTemporaries(const std::string& folder);

// For tests: write through named temporaries from the start, as on a file
// system that refuses unnamed ones.
void ForceNamedTemporaries(bool force);

// The system calls through which a file written whole reaches the disk, in
// the order they come: write (the bytes), fsync (the file), linkat (a name
// for an unnamed temporary), rename (over the target) and fsync (the
// folder). The program uses the system's own; a test puts calls of its own
// in their place (which pass them on) to see that order or to make one fail.
struct FileWriteCalls {
    ssize_t (*write)(int fd, const void* bytes, std::size_t count);
    int (*fsync)(int fd);
    int (*linkat)(int fromFolder, const char* from, int toFolder, const char* to, int flags);
    int (*rename)(const char* from, const char* to);
};
const FileWriteCalls& SystemFileWriteCalls();
// Writes go through calls from now on (nullptr: the system's again).
void UseFileWriteCalls(const FileWriteCalls* calls);

// The call through which whole-file reads (ReadWholeFile, ReadAllFrom) take
// their bytes. The program uses the system's read; a test puts a call of its
// own in its place to make a read fail as a failing disk or a network share
// would.
struct FileReadCalls {
    ssize_t (*read)(int fd, void* bytes, std::size_t count);
};
const FileReadCalls& SystemFileReadCalls();
// Reads go through calls from now on (nullptr: the system's again).
void UseFileReadCalls(const FileReadCalls* calls);

// Appends bytes to path (creating it), for append-only logs. A symbolic link
// or anything but a regular file at path is refused (OpenOwnFile).
IoResult AppendToFile(const std::string& path, std::string_view bytes);

// The whole content of a regular file; nullopt when it is missing or cannot be
// read (error says why when given).
std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error = nullptr);

// Opens a regular file for reading without ever blocking on a FIFO or a
// device; -1 for anything else or on failure (error says why when given).
// The caller closes the descriptor.
int OpenRegularFile(const std::string& path, std::string* error = nullptr);

// Opens (or with O_CREAT in flags, makes) a file the program writes in a
// folder others may write, such as a shared log folder: a symbolic link there
// is never followed, and a FIFO, device or folder is refused without waiting,
// so nothing is ever written outside the folder. -1 on failure, with error set
// to "Not a regular file: ..." or "<what> ...: <errno text>"; the caller
// closes the descriptor. flags: the access mode and O_CREAT, O_APPEND as
// needed.
int OpenOwnFile(const std::string& path, int flags, mode_t mode, const std::string& what, std::string* error);

// Everything left to read from an open descriptor; nullopt on a read error
// (errno says which).
std::optional<std::string> ReadAllFrom(int fd);

// Keeps the file at path as it is now under a name of its own beside it,
// "<path><suffix>", or "<path><suffix>.2", ".3", ... when that name is taken,
// so an earlier copy is never replaced. The copy is a second link to the file
// where the file system allows one, else a copy of its bytes; replacing the
// file later (WriteFileAtomic) leaves the copy as it was. The copy's name, or
// nullopt with *error set to the errno of the failure (EEXIST when all
// kMostKeptCopies names are taken).
constexpr int kMostKeptCopies = 1000;
std::optional<std::string> KeepCopyBeside(const std::string& path, std::string_view suffix, int* error = nullptr);

// "<what> "<path>": <errno text>", for messages about a failed system call.
std::string ErrnoText(const std::string& what, const std::string& path);

} // namespace platform
