/*
 * Decides whether a file's bytes form a whole ELF program for this machine by comparing them with
 * a reference ELF header, normally the running executable's own. ExecutableProblem checks the
 * identification bytes and picks the 32- or 64-bit header layout by class. CheckLayout then checks
 * the type, entry point, machine and header tables, and that every loadable segment lies inside
 * the file. Every read goes through ReadAt, which refuses any read past the end.
 */
#include "shell/ExecutableCheck.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace shell {

namespace {

template <typename T>
bool ReadAt(std::span<const std::uint8_t> bytes, std::uint64_t offset, T& out)
{
    // offset is compared with the size first, so the subtraction cannot wrap: with 64 bytes, a
    // 4-byte read at offset 60 succeeds and an 8-byte read fails.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        return false;
    std::memcpy(&out, bytes.data() + offset, sizeof(T));
    return true;
}

// A table of count entries of entrySize bytes from offset lies inside the
// file.
bool TableInside(std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize, std::uint64_t fileSize)
{
    if (count == 0)
        return true;
    // It divides instead of multiplying count by entrySize, so a huge count cannot overflow: with
    // a 1000-byte file, offset 936 and 56-byte entries, at most 1 entry fits. An empty table
    // passes whatever its offset.
    if (offset > fileSize || entrySize == 0 || count > (fileSize - offset) / entrySize)
        return false;
    return true;
}

// The header fields are in the byte order of this machine: the caller has
// checked that the file's order is the reference's, which is ours.
template <typename Ehdr, typename Phdr>
std::string CheckLayout(std::span<const std::uint8_t> file, std::uint16_t machine)
{
    Ehdr header{};
    if (!ReadAt(file, 0, header))
        return "the file is too short for a program header";
    if (header.e_type != ET_EXEC && header.e_type != ET_DYN)
        return "the file is not a program (it is a library part or a core dump)";
    // A zero entry point is taken as a library built as ET_DYN, which has no start address.
    if (header.e_entry == 0)
        return "the file is a library, not a program";
    if (header.e_machine != machine)
        return "the program is made for another kind of processor";
    // Entries shorter than Phdr are refused so that every entry read below is a whole Phdr.
    if (header.e_phnum == 0 || header.e_phentsize < sizeof(Phdr))
        return "the program has no loadable parts";
    const std::uint64_t size = file.size();
    if (!TableInside(header.e_phoff, header.e_phnum, header.e_phentsize, size) ||
        !TableInside(header.e_shoff, header.e_shnum, header.e_shentsize, size))
        return "the file is incomplete";
    for (std::uint64_t i = 0; i < header.e_phnum; ++i) {
        Phdr segment{};
        // The result can be ignored: TableInside and e_phentsize >= sizeof(Phdr) guarantee every
        // entry lies inside the file.
        ReadAt(file, header.e_phoff + i * header.e_phentsize, segment);
        // p_offset is checked first so that size - p_offset cannot wrap.
        if (segment.p_type == PT_LOAD && (segment.p_offset > size || segment.p_filesz > size - segment.p_offset))
            return "the file is incomplete";
    }
    return {};
}

std::uint16_t MachineOf(std::span<const std::uint8_t> reference)
{
    std::uint16_t machine = EM_NONE;
    // e_machine sits at the same place in 32- and 64-bit headers.
    ReadAt(reference, offsetof(Elf64_Ehdr, e_machine), machine);
    return machine;
}

std::vector<std::uint8_t> ReadOwnHeader()
{
    std::vector<std::uint8_t> header(sizeof(Elf64_Ehdr));
    std::ifstream in("/proc/self/exe", std::ios::binary);
    in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
    // A file shorter than a 64-bit header leaves the stream failed, and the result is then empty.
    header.resize(in ? header.size() : 0);
    return header;
}

} // namespace

std::span<const std::uint8_t> ThisMachineElfHeader()
{
    // Read once, on the first call, and kept for the life of the process.
    static const std::vector<std::uint8_t> header = ReadOwnHeader();
    return header;
}

std::string ExecutableProblem(std::span<const std::uint8_t> file, std::span<const std::uint8_t> reference)
{
    if (reference.size() < EI_NIDENT + 4 || std::memcmp(reference.data(), ELFMAG, SELFMAG) != 0)
        return "this program cannot tell which machine it runs on";
    if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0)
        return "the file is not a program for Linux";
    // A matching class guarantees that the layout chosen below fits the reference, and a matching
    // byte order lets the fields be read as native integers.
    if (file[EI_CLASS] != reference[EI_CLASS] || file[EI_DATA] != reference[EI_DATA])
        return "the program is made for another kind of processor";
    if (file[EI_VERSION] != EV_CURRENT)
        return "the file is not a program for Linux";
    const std::uint16_t machine = MachineOf(reference);
    // Any class other than 32- or 64-bit falls through to the last answer.
    if (file[EI_CLASS] == ELFCLASS64)
        return CheckLayout<Elf64_Ehdr, Elf64_Phdr>(file, machine);
    if (file[EI_CLASS] == ELFCLASS32)
        return CheckLayout<Elf32_Ehdr, Elf32_Phdr>(file, machine);
    return "the file is not a program for Linux";
}

} // namespace shell
