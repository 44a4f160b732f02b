// Fuzzes the program's side of the workbook reader's pipe: whatever the
// reader child sends back (a damaged workbook may make it send anything
// before it dies) must give rows or an error, never a crash or a hang. The
// workbook fuzzer cannot see this: the child runs the library uninstrumented
// and its well-formed stream hardly varies.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "data/XlsImport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const vb::RegionalFormat kGerman = vb::RegionalFormat::German();
    const int fd = memfd_create("xls-cell-stream-fuzz", 0);
    if (fd < 0)
        return 0;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    lseek(fd, 0, SEEK_SET);
    const auto result = data::ReadXlsCellStream(fd, "fuzz.xls", kGerman);  // closes fd
    if (result.ok() && (result->ImpTemp.size() != result->ImpCount() || result->ImpHumi.size() != result->ImpCount()))
        __builtin_trap();
    return 0;
}
