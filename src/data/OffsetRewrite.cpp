#include "data/OffsetRewrite.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <unistd.h>

#include "data/ChartData.h"
#include "data/LittleEndian.h"
#include "data/RezFormat.h"
#include "platform/FileIO.h"

namespace data {

namespace {

// The rewrite replaces the file, which the folder's permissions would allow
// even for a file that its owner made read-only or that this user may not
// write: such a file must stay as it is, as it would for a write in place.
bool IsWriteProtected(const std::filesystem::path& file)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::perms perms = fs::status(file, ec).permissions();
    const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return ec || (perms & writable) == fs::perms::none || ::access(file.c_str(), W_OK) != 0;
}

} // namespace

OffsetRewriteResult RewriteRezOffsets(const std::string& path, std::int16_t TempOffset, std::int16_t HumiOffset)
{
    using Status = OffsetRewriteStatus;
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::canonical(path, ec);
    if (ec)
        return {Status::FileMissing, "\"" + path + "\": " + ec.message()};

    std::string error;
    std::optional<std::string> bytes = platform::ReadWholeFile(target.string(), &error);
    if (!bytes)
        return {Status::FileMissing, error};
    if (bytes->empty())
        return {Status::FileMissing, "\"" + path + "\" is empty"};

    const std::optional<RezVariant> variant = ProbeRezVariant(*bytes);
    if (variant == RezVariant::REZ128)
        return {Status::OldVariant, "\"" + path + "\" has the old header without offsets"};
    if (!variant || bytes->size() < rez::HeaderSize)
        return {Status::UnknownFormat, "\"" + path + "\" is not a measurement file"};

    if (IsWriteProtected(target))
        return {Status::WriteFailed, "\"" + path + "\" is write-protected"};

    le::PatchInt16(*bytes, rez::TempOffsetAt, TempOffset);
    le::PatchInt16(*bytes, rez::HumiOffsetAt, HumiOffset);
    if (platform::IoResult written = platform::WriteFileAtomic(target.string(), *bytes); !written)
        return {Status::WriteFailed, written.error};
    return {};
}

OffsetRewriteResult UpdateOffset(ChartData& chart, std::int16_t TempOffset, std::int16_t HumiOffset)
{
    OffsetRewriteResult result = RewriteRezOffsets(chart.ChartFile, TempOffset, HumiOffset);
    if (result) {
        chart.ChartTempOffset = TempOffset;
        chart.ChartHumiOffset = HumiOffset;
    }
    return result;
}

} // namespace data
