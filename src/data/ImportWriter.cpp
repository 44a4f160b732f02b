/*
 * Derives a measurement file's device ID from its file name and writes an imported series as a
 * REZ128B file. SaveREZ builds the header from the path and the caller's offsets and checks that
 * the three columns are the same length. It then passes the readings to an atomic writer in pieces
 * of about 1 MiB, reporting progress every ten readings. A failed Commit becomes the returned
 * error.
 */
#include "data/ImportWriter.h"

#include "data/RezFormat.h"
#include "platform/FileIO.h"
#include "platform/Text.h"

namespace data {

namespace {

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Position of the last ".rez" in name, letter case ignored.
std::size_t LastRezExtension(std::string_view name)
{
    constexpr std::string_view kExtension = ".rez";
    // Scans from the end so the last match wins, skipping positions too near the end to hold four
    // characters; "a.rez.REZ" gives 5.
    for (std::size_t at = name.size(); at-- > 0;) {
        if (name.size() - at < kExtension.size())
            continue;
        bool same = true;
        for (std::size_t k = 0; k < kExtension.size() && same; ++k)
            same = AsciiLower(name[at + k]) == kExtension[k];
        if (same)
            return at;
    }
    return std::string_view::npos;
}

} // namespace

std::string DeviceIdFromRezPath(std::string_view FileName)
{
    // Only '/' separates folders here.
    const std::size_t slash = FileName.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? FileName : FileName.substr(slash + 1);
    const std::size_t extension = LastRezExtension(name);
    if (extension == std::string_view::npos)
        return {};
    name = name.substr(0, extension);
    // Drops everything from the last "(", such as a time-range suffix, before the blanks are
    // trimmed.
    if (const std::size_t bracket = name.find_last_of('('); bracket != std::string_view::npos)
        name = name.substr(0, bracket);
    return text::TrimBlanks(name);
}

Result<std::string> SaveREZ(const std::string& FileName, const ImportedSeries& series,
                            std::int16_t TempOffset, std::int16_t HumiOffset,
                            const ProgressSink& progress)
{
    RezHeader header;
    header.variant = RezVariant::REZ128B;
    header.DeviceID = DeviceIdFromRezPath(FileName);
    header.TempOffset = TempOffset;
    header.HumiOffset = HumiOffset;

    const std::size_t count = series.ImpCount();
    // ImpDate alone sets count, so shorter temperature or humidity columns would be read past
    // their ends in the loop below.
    if (series.ImpTemp.size() != count || series.ImpHumi.size() != count)
        return DataError{MessageList::strMsg, msg::Error, FileName, "The imported series is incomplete"};
    // Written a piece at a time: the file is never held whole in memory
    // beside the series.
    constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
    platform::AtomicFileWriter file(FileName);
    std::string piece = BeginRezFile(header, 0);
    // The extra record of room means the piece stays within its reserved size before it is
    // flushed.
    piece.reserve(kPieceBytes + rez::ReadingExSize);
    for (std::size_t i = 0; i < count; ++i) {
        AppendRezReadingEx(piece, series.ImpDate[i], series.ImpTemp[i], series.ImpHumi[i]);
        if (piece.size() >= kPieceBytes) {
            file.Write(piece);
            piece.clear();
        }
        if (progress && (i + 1) % 10 == 0)
            progress(i + 1, count);
    }
    // Writes the remaining tail, or only the header when the series is empty.
    file.Write(piece);
    if (platform::IoResult written = file.Commit(); !written)
        return DataError{MessageList::strMsg, msg::Error, FileName, written.error};
    return FileName;
}

} // namespace data
