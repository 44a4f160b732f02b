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

// Where the build put the reader program (the build defines it): test
// programs, which run from other folders, start it there.
#ifndef REZ_XLS_READER_PATH
#error "REZ_XLS_READER_PATH must name the built workbook reader program"
#endif

namespace data::xls {

namespace {

// What the child reports before the rows: a FreeXL result code or one of these.
constexpr std::int32_t kPasswordProtected = 1;
constexpr std::int32_t kNoReadableSheet = 2;

constexpr unsigned short kColumns = 4;
constexpr std::uint32_t kMaxCellText = 1u << 20;
constexpr rlim_t kCpuSeconds = 60;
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
    constexpr rlim_t kMemoryBytes = rlim_t{2} << 30;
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

// The reader program beside the program's executable, where it is
// installed; else the one the build made. When neither is there, the one
// beside the program, so that the failure names where it belongs.
std::string ReaderProgram()
{
    const std::string_view built = REZ_XLS_READER_PATH;
    const std::string beside = mExeName::AppPath() + std::string(built.substr(built.rfind('/') + 1));
    if (access(beside.c_str(), X_OK) == 0 || access(REZ_XLS_READER_PATH, X_OK) != 0)
        return beside;
    return std::string(built);
}

// Starts the reader on the workbook with out as its standard output and no
// other descriptor of this process (the instance lock above all, which it
// would hold as long as it works), its signals at their defaults.
// posix_spawn runs nothing of this process in the child, which is all a
// process with threads may do. 0 or the errno value of the failure.
int StartReader(const std::string& program, const std::string& workbook, int out, pid_t& pid)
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
    const std::string parent = std::to_string(getpid());
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(parent.c_str()),
                          const_cast<char*>(workbook.c_str()), nullptr};
    int error = posix_spawn_file_actions_adddup2(&files, out, STDOUT_FILENO);
    if (error == 0)
        error = posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
    if (error == 0)
        error = posix_spawnattr_setsigmask(&attributes, &none);
    if (error == 0)
        error = posix_spawnattr_setsigdefault(&attributes, &all);
    if (error == 0)
        error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (error == 0)
        error = posix_spawn(&pid, program.c_str(), &files, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    return error;
}

} // namespace

// ---- the reader program ----------------------------------------------------

namespace {

// The process id in an argument; 0 when it holds none.
pid_t ProcessArgument(std::string_view text)
{
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    return error == std::errc{} && end == text.data() + text.size() && pid > 0 ? pid : 0;
}

} // namespace

int ReaderMain(int argc, char* argv[])
{
    const pid_t parent = argc == 3 ? ProcessArgument(argv[1]) : 0;
    if (parent == 0) {
        static constexpr char kUsage[] =
            "usage: varomet-xls-reader PARENT-PID WORKBOOK\n"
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
        ServeWorkbook(argv[2], out);
    } catch (...) {
    }
    _exit(1);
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

void SheetReader::UseReaderProgram(std::string program) { program_ = std::move(program); }

bool SheetReader::Open(const std::string& path, std::string& failure)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        failure = std::string("cannot start the workbook reader: ") + std::strerror(errno);
        return false;
    }
    const std::string program = program_.empty() ? ReaderProgram() : program_;
    pid_t pid = -1;
    const int error = StartReader(program, path, fds[1], pid);
    close(fds[1]);
    if (error != 0) {
        close(fds[0]);
        failure = "cannot start the workbook reader: " + program + ": " + std::strerror(error);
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

// The child closed the pipe before it sent everything: it ended.
std::string SheetReader::ChildFailure()
{
    if (child_ <= 0) {  // a stream without a child (waitpid(-1) would reap any child)
        Stop();
        return "the workbook's cell stream ended early";
    }
    int status = 0;
    pid_t done = -1;
    do {
        done = waitpid(child_, &status, 0);
    } while (done < 0 && errno == EINTR);
    child_ = -1;
    Stop();
    trouble_ = Trouble::Damaged;
    if (done > 0 && WIFSIGNALED(status))
        return "the workbook is damaged: its reader stopped on signal " + std::to_string(WTERMSIG(status));
    return "the workbook is damaged: its reader gave up";
}

void SheetReader::Stop()
{
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (child_ > 0) {
        kill(child_, SIGKILL);
        while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
    }
}

} // namespace data::xls
