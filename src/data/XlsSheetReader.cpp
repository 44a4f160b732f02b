#include "data/XlsSheetReader.h"

#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>

#include "platform/ProgramPaths.h"

// The address and thread sanitizers reserve far more address space than a
// reader's memory limit allows.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define REZ_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define REZ_UNDER_SANITIZER 1
#endif
#endif

namespace data::xls {

namespace {

// What the child reports before the rows: a FreeXL result code or one of these.
constexpr std::int32_t kPasswordProtected = 1;
constexpr std::int32_t kNoReadableSheet = 2;

constexpr unsigned short kColumns = 4;
constexpr std::uint32_t kMaxCellText = 1u << 20;
constexpr rlim_t kCpuSeconds = 60;
constexpr rlim_t kMemoryBytes = rlim_t{2} << 30;
// How the reader ends when it runs out of memory (at its limit).
constexpr int kOutOfMemory = 3;
constexpr int kPollMilliseconds = 50;
constexpr std::chrono::milliseconds kAskEvery{kPollMilliseconds};

bool IsNumberType(unsigned char type) { return type == FREEXL_CELL_INT || type == FREEXL_CELL_DOUBLE; }

bool IsTextType(unsigned char type)
{
    return type == FREEXL_CELL_TEXT || type == FREEXL_CELL_SST_TEXT || type == FREEXL_CELL_DATE ||
           type == FREEXL_CELL_DATETIME || type == FREEXL_CELL_TIME;
}

// ---- the child -------------------------------------------------------------

// Buffered writes to the pipe; a parent that stopped listening ends the child.
class PipeWriter {
public:
    explicit PipeWriter(int fd) : fd_(fd) {}

    void Put(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const char*>(data);
        buffer_.insert(buffer_.end(), bytes, bytes + size);
        if (buffer_.size() >= 1 << 16)
            Flush();
    }
    template <class T>
    void PutValue(T value)
    {
        Put(&value, sizeof value);
    }

    void Flush()
    {
        std::size_t done = 0;
        while (done < buffer_.size()) {
            const ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                _exit(1);
            done += static_cast<std::size_t>(n);
        }
        buffer_.clear();
    }

private:
    int fd_;
    std::vector<char> buffer_;
};

// The reader ends with the program (the parent given at its start) and
// never outlives it: the parent may have ended before the line below.
void GuardReader(pid_t parent)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(1);
}

void LimitChild()
{
    signal(SIGXCPU, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    const rlimit cpu{kCpuSeconds, kCpuSeconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
#ifndef REZ_UNDER_SANITIZER
    const rlimit memory{kMemoryBytes, kMemoryBytes};
    setrlimit(RLIMIT_AS, &memory);
#endif
}

void PutCell(PipeWriter& out, const FreeXL_CellValue& cell)
{
    unsigned char type = cell.type;
    if (!IsNumberType(type) && !IsTextType(type))
        type = FREEXL_CELL_NULL;
    out.PutValue(type);
    if (type == FREEXL_CELL_INT)
        out.PutValue(static_cast<double>(cell.value.int_value));
    else if (type == FREEXL_CELL_DOUBLE)
        out.PutValue(cell.value.double_value);
    else if (IsTextType(type)) {
        const char* text = cell.value.text_value ? cell.value.text_value : "";
        const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(std::strlen(text), kMaxCellText));
        out.PutValue(length);
        out.Put(text, length);
    }
}

// Opens the workbook, reports the outcome and the row count, then sends
// columns A to D of every row. The process ends without cleaning up.
[[noreturn]] void ServeWorkbook(const char* path, int fd)
{
    LimitChild();
    PipeWriter out(fd);
    const void* handle = nullptr;
    std::int32_t status = freexl_open(path, &handle);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (status == FREEXL_OK) {
        unsigned int password = 0;
        if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
            password == FREEXL_BIFF_OBFUSCATED)
            status = kPasswordProtected;
        else if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
                 freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
            status = kNoReadableSheet;
    }
    if (status != FREEXL_OK)
        rows = 0;
    out.PutValue(status);
    out.PutValue(static_cast<std::uint32_t>(rows));
    for (unsigned row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < kColumns; ++column) {
            FreeXL_CellValue cell{};
            if (column >= columns || freexl_get_cell_value(handle, row, column, &cell) != FREEXL_OK)
                cell.type = FREEXL_CELL_NULL;
            PutCell(out, cell);
        }
    }
    out.Flush();
    _exit(0);
}

struct OpenFailure {
    Trouble trouble;
    std::string detail;
};

OpenFailure OpenFailureOf(std::int32_t status)
{
    switch (status) {
    case FREEXL_FILE_NOT_FOUND: return {Trouble::Missing, "the file is missing or cannot be read"};
    case kPasswordProtected: return {Trouble::PasswordProtected, "the workbook is password-protected"};
    case kNoReadableSheet: return {Trouble::NoSheet, "the workbook has no readable worksheet"};
    case FREEXL_INSUFFICIENT_MEMORY: return {Trouble::TooLarge, "the workbook is too large to be read"};
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE: return {Trouble::NotWorkbook, "not an Excel workbook"};
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
    case FREEXL_INVALID_MINI_STREAM:
        return {Trouble::Damaged, "the workbook is damaged or cut short (FreeXL error " + std::to_string(status) + ")"};
    default:
        return {Trouble::Reader, "not a readable Excel workbook (FreeXL error " + std::to_string(status) + ")"};
    }
}

// ---- starting the reader ---------------------------------------------------

// The executable a reader is started from, and its name in messages and in
// the reader's argument list.
struct ReaderExecutable {
    std::string file;
    std::string name;
};

// The executable a test program named; empty: the running one.
struct ReadersFrom {
    std::mutex lock;
    std::string program;
};

ReadersFrom& TestReaders()
{
    static ReadersFrom readers;
    return readers;
}

// The running executable by its /proc entry, which stays this process's
// own image even when an update has put another file at its path.
ReaderExecutable ReaderExecutableToStart()
{
    ReadersFrom& readers = TestReaders();
    std::lock_guard lock(readers.lock);
    if (!readers.program.empty())
        return {readers.program, readers.program};
    return {"/proc/self/exe", mExeName::ExeFile()};
}

// Starts file with argv, out as its standard output and no other
// descriptor of this process (the instance lock above all, which it would
// hold as long as it works), its signals at their defaults, in a process
// group of its own (so that ending the group ends whatever it started).
// posix_spawn runs nothing of this process in the child, which is all a
// process with threads may do. 0 or the errno value of the failure.
int Spawn(const char* file, char* const argv[], int out, pid_t& pid)
{
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    if (const int error = posix_spawn_file_actions_init(&files))
        return error;
    if (const int error = posix_spawnattr_init(&attributes)) {
        posix_spawn_file_actions_destroy(&files);
        return error;
    }
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    int error = posix_spawn_file_actions_adddup2(&files, out, STDOUT_FILENO);
    if (error == 0)
        error = posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
    if (error == 0)
        error = posix_spawnattr_setsigmask(&attributes, &none);
    if (error == 0)
        error = posix_spawnattr_setsigdefault(&attributes, &all);
    if (error == 0)
        error = posix_spawnattr_setpgroup(&attributes, 0);
    if (error == 0)
        error = posix_spawnattr_setflags(&attributes,
                                         POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    if (error == 0)
        error = posix_spawn(&pid, file, &files, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    return error;
}

// Starts the reader on the workbook for this process.
int StartReader(const ReaderExecutable& reader, const std::string& workbook, int out, pid_t& pid)
{
    const std::string parent = std::to_string(getpid());
    char* const argv[] = {const_cast<char*>(reader.name.c_str()), const_cast<char*>(kReaderMode),
                          const_cast<char*>(parent.c_str()), const_cast<char*>(workbook.c_str()), nullptr};
    return Spawn(reader.file.c_str(), argv, out, pid);
}

// How an ended reader ended, for the person who wanted the workbook: a
// signal or a limit stopped it, whatever the workbook holds.
std::string HowTheReaderEnded(const siginfo_t& end, Trouble& trouble)
{
    if (end.si_code == CLD_EXITED) {
        if (end.si_status == kOutOfMemory) {
            trouble = Trouble::Stopped;
            return "the workbook reader was stopped: it ran out of memory";
        }
        trouble = Trouble::Reader;
        return "the workbook reader ended early (exit status " + std::to_string(end.si_status) + ")";
    }
    trouble = Trouble::Stopped;
    if (end.si_status == SIGXCPU)
        return "the workbook reader was stopped: it used up its " + std::to_string(kCpuSeconds) +
               " seconds of processor time";
    const char* description = sigdescr_np(end.si_status);
    return "the workbook reader was stopped by signal " + std::to_string(end.si_status) +
           (description ? std::string(" (") + description + ")" : std::string());
}

} // namespace

// ---- the program in reader mode --------------------------------------------

namespace {

// The process id in an argument; 0 when it holds none.
pid_t ProcessArgument(std::string_view text)
{
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    return error == std::errc{} && end == text.data() + text.size() && pid > 0 ? pid : 0;
}

} // namespace

bool IsReaderStart(int argc, char* argv[]) { return argc > 1 && std::strcmp(argv[1], kReaderMode) == 0; }

int ReaderMain(int argc, char* argv[])
{
    const pid_t parent = argc == 4 ? ProcessArgument(argv[2]) : 0;
    if (parent == 0) {
        static constexpr char kUsage[] =
            "usage: varomet --xls-reader PARENT-PID WORKBOOK\n"
            "Reads an Excel workbook for the varomet program, which starts it.\n";
        (void)!write(STDERR_FILENO, kUsage, sizeof kUsage - 1);
        return 2;
    }
    GuardReader(parent);
    // The cells go to the stream the program reads; anything the library
    // might print goes to the standard error instead of into the stream.
    const int out = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (out < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        _exit(1);
    try {
        ServeWorkbook(argv[3], out);
    } catch (const std::bad_alloc&) {
        _exit(kOutOfMemory);
    } catch (...) {
    }
    _exit(1);
}

void StartReadersFrom(std::string program)
{
    ReadersFrom& readers = TestReaders();
    std::lock_guard lock(readers.lock);
    readers.program = std::move(program);
}

// ---- the parent -----------------------------------------------------------

SheetReader::SheetReader(KeepReading keepReading, std::chrono::seconds inactivityLimit)
    : keepReading_(std::move(keepReading)), inactivityLimit_(inactivityLimit)
{
}

// Asks the caller at most every kAskEvery; a no ends the child.
bool SheetReader::ShouldStop()
{
    const auto now = std::chrono::steady_clock::now();
    if (!keepReading_ || now - lastAsked_ < kAskEvery)
        return false;
    lastAsked_ = now;
    if (keepReading_())
        return false;
    cancelled_ = true;
    Stop();
    return true;
}

SheetReader::~SheetReader() { Stop(); }

bool SheetReader::Open(const std::string& path, std::string& failure)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        failure = std::string("cannot start the workbook reader: ") + std::strerror(errno);
        return false;
    }
    const ReaderExecutable reader = ReaderExecutableToStart();
    pid_t pid = -1;
    const int error = StartReader(reader, path, fds[1], pid);
    close(fds[1]);
    if (error != 0) {
        close(fds[0]);
        failure = "cannot start the workbook reader: " + reader.name + ": " + std::strerror(error);
        return false;
    }
    child_ = pid;
    return OpenStream(fds[0], failure);
}

bool SheetReader::OpenStream(int fd, std::string& failure)
{
    fd_ = fd;
    std::int32_t status = 0;
    std::uint32_t rows = 0;
    if (!ReadExactly(&status, sizeof status, failure) || !ReadExactly(&rows, sizeof rows, failure))
        return false;
    if (status != FREEXL_OK) {
        OpenFailure why = OpenFailureOf(status);
        failure = std::move(why.detail);
        trouble_ = why.trouble;
        Stop();
        return false;
    }
    rows_ = rows;
    return true;
}

bool SheetReader::Next(Row& row, std::string& failure)
{
    if (nextRow_ >= rows_ || fd_ < 0) {
        Stop();
        return false;
    }
    for (Cell& cell : row)
        if (!ReadCell(cell, failure))
            return false;
    ++nextRow_;
    return true;
}

bool SheetReader::ReadCell(Cell& cell, std::string& failure)
{
    cell = Cell{};
    if (!ReadExactly(&cell.type, 1, failure))
        return false;
    if (IsNumberType(cell.type))
        return ReadExactly(&cell.number, sizeof cell.number, failure);
    if (!IsTextType(cell.type)) {
        if (cell.type == FREEXL_CELL_NULL)
            return true;
        failure = "the workbook reader sent garbled data";
        Stop();
        return false;
    }
    std::uint32_t length = 0;
    if (!ReadExactly(&length, sizeof length, failure))
        return false;
    if (length > kMaxCellText) {
        failure = "the workbook reader sent garbled data";
        Stop();
        return false;
    }
    cell.text.resize(length);
    return ReadExactly(cell.text.data(), length, failure);
}

bool SheetReader::ReadExactly(void* target, std::size_t size, std::string& failure)
{
    auto* out = static_cast<char*>(target);
    auto lastData = std::chrono::steady_clock::now();
    while (size > 0) {
        if (bufferPos_ < buffer_.size()) {
            const std::size_t n = std::min(size, buffer_.size() - bufferPos_);
            std::memcpy(out, buffer_.data() + bufferPos_, n);
            bufferPos_ += n;
            out += n;
            size -= n;
            continue;
        }
        if (fd_ < 0) {
            failure = "the workbook reader is not running";
            return false;
        }
        if (ShouldStop()) {
            failure = "the read was cancelled";
            return false;
        }
        pollfd p{fd_, POLLIN, 0};
        const int ready = poll(&p, 1, kPollMilliseconds);
        if (ready < 0 && errno != EINTR) {
            failure = std::string("cannot read from the workbook reader: ") + std::strerror(errno);
            Stop();
            return false;
        }
        if (ready <= 0) {
            if (std::chrono::steady_clock::now() - lastData > inactivityLimit_) {
                failure = "the workbook reader stopped responding";
                trouble_ = Trouble::Stalled;
                Stop();
                return false;
            }
            continue;
        }
        buffer_.resize(1 << 16);
        bufferPos_ = 0;
        const ssize_t n = read(fd_, buffer_.data(), buffer_.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            buffer_.clear();
            continue;
        }
        if (n <= 0) {
            buffer_.clear();
            failure = ChildFailure();
            return false;
        }
        buffer_.resize(static_cast<std::size_t>(n));
        lastData = std::chrono::steady_clock::now();
    }
    return true;
}

// The child closed the pipe before it sent everything: it ended, or it was
// ended. It is left unreaped while its group is ended, so that the group
// cannot have been given to another process meanwhile.
std::string SheetReader::ChildFailure()
{
    if (child_ <= 0) {  // a stream without a child (waitpid(-1) would reap any child)
        Stop();
        return "the workbook's cell stream ended early";
    }
    siginfo_t end{};
    int waited = -1;
    do {
        waited = waitid(P_PID, static_cast<id_t>(child_), &end, WEXITED | WNOWAIT);
    } while (waited < 0 && errno == EINTR);
    if (waited != 0) {
        const int waitError = errno;
        child_ = -1;  // no child of this process any more: its id may be another's
        Stop();
        trouble_ = Trouble::Reader;
        return std::string("the workbook reader ended early: ") + std::strerror(waitError);
    }
    Stop();
    return HowTheReaderEnded(end, trouble_);
}

// Ends the reader's process group (the reader and whatever it started)
// and reaps the reader.
void SheetReader::Stop()
{
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (child_ > 0) {
        kill(-child_, SIGKILL);
        while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
    }
}

} // namespace data::xls
