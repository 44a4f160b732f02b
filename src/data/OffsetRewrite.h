#pragma once
// Rewriting the offsets in a measurement file's header. Only the two offset
// fields change; the file is replaced as a whole (written beside it, then
// renamed over it), so a failed write leaves it as it was.

#include <cstdint>
#include <string>

namespace data {

struct ChartData;

enum class OffsetRewriteStatus {
    Written,
    FileMissing,    // no such file, or an empty one
    OldVariant,     // a "REZ128:" file: its header has no offset fields
    UnknownFormat,  // not a measurement file, or its header is cut short
    WriteFailed,    // write-protected, or the new file could not be written
};

struct OffsetRewriteResult {
    OffsetRewriteStatus status = OffsetRewriteStatus::Written;
    std::string detail;  // the reason, for a message or a log
    explicit operator bool() const { return status == OffsetRewriteStatus::Written; }
};

// Puts the offsets (tenths) into the header of the file at path (a symbolic
// link is followed: the file it names is rewritten).
OffsetRewriteResult RewriteRezOffsets(const std::string& path, std::int16_t TempOffset, std::int16_t HumiOffset);

// Writes the offsets into the chart's file and, only when that succeeded,
// into the chart's own copy (ChartTempOffset, ChartHumiOffset).
OffsetRewriteResult UpdateOffset(ChartData& chart, std::int16_t TempOffset, std::int16_t HumiOffset);

} // namespace data
