#pragma once
// Puts a downloaded program in the place of the running one, and starts the
// program again. The new file is written whole beside the old one and then
// renamed over it in one step: at every moment the program's path holds
// either the old program or the new one, never a part of either. The
// running process keeps its own (now unnamed) file until it ends.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace shell {

struct SwapResult {
    bool ok = false;
    std::string error;  // what failed and why, when not ok
};

// Writes bytes beside exe, with exe's permissions, flushed to disk, and
// renames them over exe. On failure exe is as it was and nothing is left
// behind.
SwapResult ReplaceExecutable(const std::string& exe, std::span<const std::uint8_t> bytes);

// Replaces this process with exe, started with arguments (the first is the
// program's name). Returns only when that failed, with the reason.
std::string ExecProgram(const std::string& exe, const std::vector<std::string>& arguments);

} // namespace shell
