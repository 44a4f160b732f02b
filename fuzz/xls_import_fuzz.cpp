// Fuzzes the workbook import on arbitrary file contents. FreeXL opens files
// by name only, and it runs in a child process that closes every inherited
// descriptor: the bytes go into an anonymous memory file that the child
// opens by this process's /proc entry.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "MemoryFile.h"
#include "data/XlsImport.h"
#include "data/XlsSheetReader.h"

// This program holds no workbook reader: the one the build made reads.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    data::xls::StartReadersFrom(REZ_PROGRAM_PATH);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const vb::RegionalFormat kGerman = vb::RegionalFormat::German();
    const int fd = MemoryFile(data, size);
    if (fd < 0)
        return 0;
    const auto result = data::ReadXLS(MemoryFileName(fd), kGerman);
    if (result.ok() && result->ImpTemp.size() != result->ImpCount())
        __builtin_trap();
    // The file is there: a reader that cannot open it never sees the input.
    if (!result.ok() && result.error().detail.find("missing or cannot be read") != std::string::npos)
        __builtin_trap();
    close(fd);
    return 0;
}
