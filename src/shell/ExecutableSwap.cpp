/*
 * Swaps in a downloaded program file and restarts it. The old path is checked to be an existing
 * regular file before platform::WriteFileAtomic writes the new bytes.
 */
#include "shell/ExecutableSwap.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileIO.h"

namespace shell {

SwapResult ReplaceExecutable(const std::string& exe, std::span<const std::uint8_t> bytes)
{
    struct stat old {};
    if (::stat(exe.c_str(), &old) != 0)
        return {false, platform::ErrnoText("Cannot find the program file", exe)};
    // A symlink counts as its target, because stat follows it.
    if (!S_ISREG(old.st_mode))
        return {false, "The program file \"" + exe + "\" is not a regular file."};
    const platform::IoResult written = platform::WriteFileAtomic(
        exe, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return {written.ok, written.error};
}

std::string ExecProgram(const std::string& exe, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    // The pointers point into arguments, which outlive the execv call; execv never writes through
    // them.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // execv needs a null pointer to end the list.
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    // Reached only when execv failed, with errno still holding its reason for ErrnoText.
    return platform::ErrnoText("Cannot start", exe);
}

} // namespace shell
