#pragma once
// Whether a file is a complete ELF program for the machine this program runs
// on: the same class, byte order and machine as the running executable, a
// program or position-independent executable, and every loadable segment
// and header table inside the file (a cut-off download fails that).

#include <cstdint>
#include <span>
#include <string>

namespace shell {

// The first bytes of the running executable's ELF header (/proc/self/exe);
// empty when it cannot be read.
std::span<const std::uint8_t> ThisMachineElfHeader();

// Empty when file is an executable for the machine that reference (an ELF
// header) was built for; otherwise why not, in a few words.
std::string ExecutableProblem(std::span<const std::uint8_t> file, std::span<const std::uint8_t> reference);

} // namespace shell
