// Fuzzes the program's side of the workbook reader's pipe: whatever the
// reader child sends back (a damaged workbook may make it send anything
// before it dies) must give rows or an error, never a crash or a hang. The
// workbook fuzzer cannot see this: the child runs the library uninstrumented
// and its well-formed stream hardly varies.

#include <cstddef>
#include <cstdint>

#include "MemoryFile.h"
#include "data/XlsImport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const vb::RegionalFormat kGerman = vb::RegionalFormat::German();
    const int fd = MemoryFile(data, size);
    if (fd < 0)
        return 0;
    const auto result = data::ReadXlsCellStream(fd, "fuzz.xls", kGerman);  // closes fd
    if (result.ok() && (result->ImpTemp.size() != result->ImpCount() || result->ImpHumi.size() != result->ImpCount()))
        __builtin_trap();
    return 0;
}
