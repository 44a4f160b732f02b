// Fuzzes the workbook import on arbitrary file contents. FreeXL opens files
// by name only, so the bytes go into an anonymous memory file named through
// /proc/self/fd.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "MemoryFile.h"
#include "data/XlsImport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const vb::RegionalFormat kGerman = vb::RegionalFormat::German();
    const int fd = MemoryFile(data, size);
    if (fd < 0)
        return 0;
    const auto result = data::ReadXLS("/proc/self/fd/" + std::to_string(fd), kGerman);
    if (result.ok() && result->ImpTemp.size() != result->ImpCount())
        __builtin_trap();
    close(fd);
    return 0;
}
