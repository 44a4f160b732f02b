// Fuzzes the workbook import on arbitrary file contents. FreeXL opens files
// by name only, so the bytes go into an anonymous memory file named through
// /proc/self/fd.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "data/XlsImport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const vb::RegionalFormat kGerman = vb::RegionalFormat::German();
    const int fd = memfd_create("xls-fuzz", 0);
    if (fd < 0)
        return 0;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    const auto result = data::ReadXLS("/proc/self/fd/" + std::to_string(fd), kGerman);
    if (result.ok() && result->ImpTemp.size() != result->ImpCount())
        __builtin_trap();
    close(fd);
    return 0;
}
