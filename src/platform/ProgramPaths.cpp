#include "platform/ProgramPaths.h"

#include "platform/Text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/SmallServices.h"

namespace fs = std::filesystem;

namespace {

std::mutex& PathsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& ExecutableOverride()
{
    static std::string path;
    return path;
}

// /proc/self/exe names the running file; after the update swap has renamed
// a new file over it, the kernel appends " (deleted)" to the old name.
std::string RunningExecutable()
{
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0)
        return {};
    buffer.resize(static_cast<std::size_t>(n));
    constexpr std::string_view deleted = " (deleted)";
    if (buffer.ends_with(deleted))
        buffer.resize(buffer.size() - deleted.size());
    return buffer;
}

std::string ExecutablePath()
{
    {
        std::lock_guard lock(PathsMutex());
        if (!ExecutableOverride().empty())
            return ExecutableOverride();
    }
    return RunningExecutable();
}

std::string EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder()
{
    std::string home = EnvironmentValue("HOME");
    if (home.empty()) {
        if (const auto account = platform::CurrentAccount())
            home = account->home;
    }
    return home;
}

// $XDG_DATA_HOME when it is an absolute path (relative ones are to be
// ignored), else ~/.local/share.
std::string XdgDataHome()
{
    const std::string xdg = EnvironmentValue("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/')
        return xdg;
    return HomeFolder() + "/.local/share";
}

// Creates the missing levels of folder with the given mode (umask applied).
void CreateFolders(const std::string& folder, mode_t mode)
{
    for (std::size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
        const std::string level = folder.substr(0, slash);
        if (!level.empty())
            ::mkdir(level.c_str(), mode);
        if (slash == std::string::npos)
            break;
    }
}

bool IsOwnPrivateFolder(const std::string& folder)
{
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

std::string TempBase()
{
    const std::string tmpdir = EnvironmentValue("TMPDIR");
    if (!tmpdir.empty() && tmpdir.front() == '/')
        return tmpdir;
    return "/tmp";
}

} // namespace

namespace mExeName {

std::string AppPath()
{
    return text::WithSlash(mExtractPath::ExtractPath(ExecutablePath()));
}

std::string AppPathX()
{
    return AppPath();
}

std::string ExeFile()
{
    return ExecutablePath();
}

std::string ExeBase()
{
    return AppPath() + ExeDot();
}

std::string ExeDot()
{
    return mExtractFile::ExtractFile(ExecutablePath()) + ".";
}

std::string ProgPath()
{
    const std::string beside = AppPath();
    if (mExists::Exists(beside + "portable") >= 0)
        return beside;
    // The XDG rules ask for 0700 on data folders that have to be created.
    const std::string folder = XdgDataHome() + "/ZA-Duravuri/";
    CreateFolders(folder, 0700);
    return folder;
}

std::string ProgBase()
{
    return ProgPath() + std::string(ProgramBaseName) + ".";
}

std::string AdminFile(std::string_view extension)
{
    const std::string name = std::string(ProgramBaseName) + "." + std::string(extension);
    const std::string beside = AppPath() + name;
    if (mExists::Exists(beside) >= 0)
        return beside;
    return ProgPath() + name;
}

void OverrideExecutablePath(std::string path)
{
    std::lock_guard lock(PathsMutex());
    ExecutableOverride() = std::move(path);
}

} // namespace mExeName

namespace mExists {

std::int64_t Exists(const std::string& path)
{
    // Only a regular file is opened: opening a serial device would raise its
    // modem lines, opening a pipe could wait for a writer.
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    // Taken from the opened file: the name may have been replaced meanwhile.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular ? static_cast<std::int64_t>(st.st_size) : -1;
}

} // namespace mExists

namespace mExtractFile {

std::string ExtractFile(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(slash + 1));
}

} // namespace mExtractFile

namespace mExtractPath {

std::string ExtractPath(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

} // namespace mExtractPath

namespace mMakePath {

bool MakePath(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return fs::is_directory(folder, ignored);
}

} // namespace mMakePath

namespace mChkFileName {

std::string ChkFileName(std::string_view name)
{
    constexpr std::string_view forbidden = "\":*?<>/\\|";
    std::string clean;
    clean.reserve(name.size());
    for (const char c : name) {
        if (forbidden.find(c) == std::string_view::npos)
            clean += c;
    }
    return clean;
}

} // namespace mChkFileName

namespace mSysTempDir {

std::string PrivateTempFolder(const std::string& baseFolder)
{
    const std::string base = baseFolder.empty() ? std::string("/tmp") : baseFolder;
    const std::string folder = text::WithSlash(base) + "varomet-" + std::to_string(::geteuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno == ENOENT) {
        mMakePath::MakePath(base);
        ::mkdir(folder.c_str(), 0700);
    }
    if (IsOwnPrivateFolder(folder)) {
        // Left from an earlier run with a wider mode: close it to others.
        ::chmod(folder.c_str(), 0700);
        return folder + "/";
    }
    // The name is taken by something that is not ours: never write there.
    std::string unique = text::WithSlash(base) + "varomet-XXXXXX";
    if (::mkdtemp(unique.data()) != nullptr)
        return unique + "/";
    return folder + "/";
}

std::string SysTempDir()
{
    static std::mutex mutex;
    static std::string cached;
    std::lock_guard lock(mutex);
    // Temporary folders get cleaned while a program runs for days: check the
    // cached one still stands before handing it out again.
    if (cached.empty() || !IsOwnPrivateFolder(cached.substr(0, cached.size() - 1)))
        cached = PrivateTempFolder(TempBase());
    return cached;
}

} // namespace mSysTempDir

namespace mGetCMD {

namespace {
std::vector<std::string>& Arguments()
{
    static std::vector<std::string> arguments;
    return arguments;
}
} // namespace

void SetCommandLine(int argc, const char* const* argv)
{
    std::lock_guard lock(PathsMutex());
    Arguments().clear();
    for (int i = 1; i < argc; ++i)
        Arguments().emplace_back(argv[i] ? argv[i] : "");
}

std::string GetCMD(unsigned n)
{
    std::lock_guard lock(PathsMutex());
    if (n == 0 || n > Arguments().size())
        return {};
    return Arguments()[n - 1];
}

std::vector<std::string> AllArguments()
{
    std::lock_guard lock(PathsMutex());
    return Arguments();
}

} // namespace mGetCMD

namespace mDaysOfMonth {

int DaysOfMonth(vb::OleDate date)
{
    return static_cast<int>(vb::DateDiff("d", date, vb::DateAdd("m", 1, date)));
}

} // namespace mDaysOfMonth
