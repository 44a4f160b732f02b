/*
 * Builds Excel 97 workbook bytes in memory for tests. Each sheet's cells become a worksheet
 * substream, and their Text cells are gathered into one shared string table along the way. The
 * globals substream (fonts, XFs, the sheet list and that table) is then written, each sheet's
 * stream offset is patched into it, and the whole stream is wrapped in a compound file holding a
 * single stream. Every multi-byte value goes out little-endian through the Put helpers. Sheets
 * must be built before the globals, because the shared string table is complete only after every
 * Text cell has been indexed.
 */
#include "biff8_writer_support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <tuple>

namespace testxls {

namespace {

// ---- little-endian byte building -------------------------------------

void Put8(std::string& out, unsigned v) { out += static_cast<char>(v & 0xFF); }
// Low byte first: Put16(out, 0x0809) appends 0x09, then 0x08.
void Put16(std::string& out, unsigned v)
{
    Put8(out, v);
    Put8(out, v >> 8);
}
void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Copies the IEEE 754 bit pattern into an integer instead of converting the value, then writes the
// low 32 bits before the high 32 bits. That gives the 8-byte little-endian double a NUMBER record
// holds.
void PutDouble(std::string& out, double v)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Put32(out, static_cast<std::uint32_t>(bits));
    Put32(out, static_cast<std::uint32_t>(bits >> 32));
}
// Overwrites four bytes already in out, low byte first, so a field written as a placeholder can be
// filled in once its value is known. at + 4 must not pass the end of out.
void Patch32(std::string& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// ---- BIFF8 records -----------------------------------------------------

constexpr unsigned kMaxRecordData = 8224;

// Record type numbers, written in each record's first two bytes by PutRecord.
enum Record : unsigned {
    kBof = 0x0809, kEof = 0x000A, kFilePass = 0x002F, kCodePage = 0x0042, kDateMode = 0x0022,
    kFont = 0x0031, kXf = 0x00E0, kBoundSheet = 0x0085, kSst = 0x00FC, kContinue = 0x003C,
    kDimensions = 0x0200, kLabelSst = 0x00FD, kLabel = 0x0204, kNumber = 0x0203, kRk = 0x027E,
    kBlank = 0x0201,
};

// Cell formats: the built-in number formats 14 (date), 22 (date and time)
// and 21 (time) through cell XF records 16 to 18; 15 is the default.
constexpr unsigned kXfGeneral = 15, kXfDate = 16, kXfDateTime = 17, kXfTime = 18;

// Each record is a 2-byte type, a 2-byte length and the data. Data longer than kMaxRecordData
// throws std::length_error instead of being split, so a caller whose data may exceed it (the SST)
// splits before calling.
void PutRecord(std::string& out, unsigned type, const std::string& data)
{
    if (data.size() > kMaxRecordData)
        throw std::length_error("BIFF record too long");
    Put16(out, type);
    Put16(out, static_cast<unsigned>(data.size()));
    out += data;
}

// Decodes UTF-8 code points by their lead byte and encodes them as UTF-16. A truncated sequence at
// the end uses only the bytes present. Code points from 0x10000 up become surrogate pairs: U+1F600
// minus 0x10000 is 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
std::u16string Utf16(std::string_view utf8)
{
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = c;
        std::size_t n = 1;
        if (c >= 0xF0) { cp = c & 0x07; n = 4; }
        else if (c >= 0xE0) { cp = c & 0x0F; n = 3; }
        else if (c >= 0xC0) { cp = c & 0x1F; n = 2; }
        for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// The characters of a BIFF8 string after its length: the option byte, then
// 8-bit characters when all fit, else UTF-16LE.
std::string StringBody(std::string_view utf8)
{
    const std::u16string s = Utf16(utf8);
    // A single character above 0xFF makes the whole string wide. "ü" (U+00FC) keeps a string
    // 8-bit, while "€" (U+20AC) switches every character of it to two bytes.
    const bool wide = std::any_of(s.begin(), s.end(), [](char16_t c) { return c > 0xFF; });
    std::string out;
    Put8(out, wide ? 1 : 0);
    for (char16_t c : s) {
        if (wide)
            Put16(out, c);
        else
            Put8(out, c);
    }
    return out;
}

std::string XlUnicodeString(std::string_view utf8)  // 16-bit length
{
    std::string out;
    // The length counts UTF-16 code units, not bytes, so a surrogate pair counts as two. A wide
    // string's body is twice this length plus the option byte.
    Put16(out, static_cast<unsigned>(Utf16(utf8).size()));
    return out + StringBody(utf8);
}

std::string ShortXlUnicodeString(std::string_view utf8)  // 8-bit length
{
    std::string out;
    // The same count in a single byte, as the font and sheet names use it.
    Put8(out, static_cast<unsigned>(Utf16(utf8).size()));
    return out + StringBody(utf8);
}

std::string Bof(unsigned substreamType)
{
    std::string d;
    Put16(d, 0x0600);  // BIFF8
    Put16(d, substreamType);
    Put16(d, 0x0DBB);  // build
    Put16(d, 0x07CC);  // year
    Put32(d, 0);
    Put32(d, 0x06);
    return d;
}

std::string Font()
{
    std::string d;
    Put16(d, 200);     // 10 pt
    Put16(d, 0);
    Put16(d, 0x7FFF);  // automatic colour
    Put16(d, 400);     // normal weight
    Put16(d, 0);
    Put8(d, 0);
    Put8(d, 0);
    Put8(d, 0);
    Put8(d, 0);
    return d + ShortXlUnicodeString("Arial");
}

// style chooses between a style XF and a cell XF whose parent is style XF 0. numberFormat is a
// built-in format index, for example 14 for the date XF.
std::string Xf(unsigned numberFormat, bool style)
{
    std::string d;
    Put16(d, 0);  // font
    Put16(d, numberFormat);
    Put16(d, style ? 0xFFF5 : 0x0001);  // style XF / cell XF with parent 0
    Put8(d, 0x20);
    Put8(d, 0);
    Put8(d, 0);
    Put8(d, style ? 0 : 0xF8);
    Put32(d, 0);
    Put32(d, 0);
    Put16(d, 0x20C0);
    return d;
}

// Row, column and XF index: the six bytes every cell record written here starts with.
std::string CellHeader(const XlsCell& cell, unsigned xf)
{
    std::string d;
    Put16(d, cell.row);
    Put16(d, cell.column);
    Put16(d, xf);
    return d;
}

// RK holds an integer of 30 bits or such an integer in hundredths.
bool RkValue(double v, std::uint32_t& rk)
{
    // Tries the value as it is, then times 100. The integer sits above two flag bits: bit 1 marks
    // an integer and bit 0 a value in hundredths. 21.5 is no integer but 2150 is, so rk = 2150 <<
    // 2 | 2 | 1 = 8603. The 2^29 limit keeps the shifted integer and its sign within 32 bits.
    // Returns false when neither form fits, as for 0.001.
    for (int hundredths = 0; hundredths < 2; ++hundredths) {
        const double scaled = hundredths ? v * 100 : v;
        if (scaled == std::floor(scaled) && std::fabs(scaled) < (1 << 29)) {
            rk = (static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)) << 2) | 2U | (hundredths ? 1U : 0U);
            return true;
        }
    }
    return false;
}

// Maps a kind to its cell XF index. Rk, Number, Text, InlineText and Blank all take the general
// XF, 15.
unsigned FormatXf(XlsCell::Kind kind)
{
    switch (kind) {
    case XlsCell::Kind::Date: return kXfDate;
    case XlsCell::Kind::DateTime: return kXfDateTime;
    case XlsCell::Kind::Time: return kXfTime;
    default: return kXfGeneral;
    }
}

// Collects the workbook's distinct strings for the SST. Index finds a string by linear search and
// appends it on first sight, so repeated texts share one entry and one index.
class SharedStrings {
public:
    unsigned Index(const std::string& s)
    {
        // Counts every reference, repeats included, because the SST header holds both the
        // reference count and the number of distinct strings.
        ++total_;
        for (std::size_t i = 0; i < strings_.size(); ++i)
            if (strings_[i] == s)
                return static_cast<unsigned>(i);
        strings_.push_back(s);
        return static_cast<unsigned>(strings_.size() - 1);
    }

    // SST, continued in CONTINUE records at string boundaries.
    void Write(std::string& out) const
    {
        std::string record;
        Put32(record, total_);
        Put32(record, static_cast<std::uint32_t>(strings_.size()));
        unsigned type = kSst;
        for (const std::string& s : strings_) {
            const std::string body = XlUnicodeString(s);
            // Before a string that would push the current record past kMaxRecordData, the record
            // is flushed and a new one begun. The first flush writes SST, later ones CONTINUE, so
            // no string is cut in two. A single string longer than the limit still makes PutRecord
            // throw.
            if (record.size() + body.size() > kMaxRecordData) {
                PutRecord(out, type, record);
                record.clear();
                type = kContinue;
            }
            record += body;
        }
        PutRecord(out, type, record);
    }

private:
    std::vector<std::string> strings_;
    std::uint32_t total_ = 0;
};

// Text cells enter the SST here, so the order in which cells are written decides the string
// indices.
std::string CellRecord(const XlsCell& cell, SharedStrings& sst)
{
    std::string out;
    std::string d = CellHeader(cell, FormatXf(cell.kind));
    std::uint32_t rk = 0;
    switch (cell.kind) {
    case XlsCell::Kind::Text:
        Put32(d, sst.Index(cell.text));
        PutRecord(out, kLabelSst, d);
        break;
    case XlsCell::Kind::InlineText:
        PutRecord(out, kLabel, d + XlUnicodeString(cell.text));
        break;
    // An Rk cell whose value RK cannot hold falls through and is written as a NUMBER record, still
    // with the general XF.
    case XlsCell::Kind::Rk:
        if (RkValue(cell.number, rk)) {
            Put32(d, rk);
            PutRecord(out, kRk, d);
            break;
        }
        [[fallthrough]];
    case XlsCell::Kind::Number:
    case XlsCell::Kind::Date:
    case XlsCell::Kind::DateTime:
    case XlsCell::Kind::Time:
        PutDouble(d, cell.number);
        PutRecord(out, kNumber, d);
        break;
    case XlsCell::Kind::Blank:
        PutRecord(out, kBlank, d);
        break;
    }
    return out;
}

std::string SheetStream(const XlsSheet& sheet, SharedStrings& sst)
{
    std::vector<XlsCell> cells = sheet.cells;
    // Sorted by row, then column, so records go out in row order whatever order the test listed
    // the cells in. Cells on the same position are all kept.
    std::sort(cells.begin(), cells.end(),
              [](const XlsCell& a, const XlsCell& b) { return std::tie(a.row, a.column) < std::tie(b.row, b.column); });
    // Holds one past the last used row and column for DIMENSIONS: cells A1 and C5 give 5 rows and
    // 3 columns. A sheet with no cells gives 0 and 0.
    unsigned lastRow = 0, lastColumn = 0;
    for (const XlsCell& c : cells) {
        lastRow = std::max(lastRow, c.row + 1);
        lastColumn = std::max(lastColumn, c.column + 1);
    }
    std::string out;
    // 0x0010 is the substream type of a worksheet, against 0x0005 for the globals in
    // Biff8Workbook.
    PutRecord(out, kBof, Bof(0x0010));
    std::string dim;
    Put32(dim, 0);
    Put32(dim, lastRow);
    Put16(dim, 0);
    Put16(dim, lastColumn);
    Put16(dim, 0);
    PutRecord(out, kDimensions, dim);
    for (const XlsCell& c : cells)
        out += CellRecord(c, sst);
    PutRecord(out, kEof, {});
    return out;
}

// ---- compound file -----------------------------------------------------

constexpr std::size_t kSector = 512;
constexpr std::uint32_t kFreeSect = 0xFFFFFFFF, kEndOfChain = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD,
                        kNoStream = 0xFFFFFFFF;

std::string DirectoryEntry(std::string_view name, unsigned type, std::uint32_t child, std::uint32_t start,
                           std::uint32_t size)
{
    // Names are widened byte by byte to UTF-16 and padded to 64 bytes. The length field counts
    // bytes including the terminator: "Workbook" gives (8 + 1) * 2 = 18, and an empty name gives
    // 0.
    std::string d;
    for (char c : name)
        Put16(d, static_cast<unsigned char>(c));
    d.resize(64, '\0');
    Put16(d, name.empty() ? 0 : static_cast<unsigned>((name.size() + 1) * 2));
    Put8(d, type);
    Put8(d, 1);  // black
    Put32(d, kNoStream);
    Put32(d, kNoStream);
    Put32(d, child);
    d.append(16 + 4 + 8 + 8, '\0');  // class id, state bits, times
    Put32(d, start);
    Put32(d, size);
    Put32(d, 0);
    return d;
}

} // namespace

XlsCell Text(unsigned row, unsigned column, std::string text) { return {row, column, XlsCell::Kind::Text, std::move(text), 0}; }
XlsCell InlineText(unsigned row, unsigned column, std::string text) { return {row, column, XlsCell::Kind::InlineText, std::move(text), 0}; }
XlsCell Number(unsigned row, unsigned column, double value) { return {row, column, XlsCell::Kind::Number, {}, value}; }
XlsCell Rk(unsigned row, unsigned column, double value) { return {row, column, XlsCell::Kind::Rk, {}, value}; }
XlsCell Date(unsigned row, unsigned column, double days) { return {row, column, XlsCell::Kind::Date, {}, days}; }
XlsCell DateTime(unsigned row, unsigned column, double days) { return {row, column, XlsCell::Kind::DateTime, {}, days}; }
XlsCell Time(unsigned row, unsigned column, double dayFraction) { return {row, column, XlsCell::Kind::Time, {}, dayFraction}; }
XlsCell Blank(unsigned row, unsigned column) { return {row, column, XlsCell::Kind::Blank, {}, 0}; }

std::string Biff8Workbook(const std::vector<XlsSheet>& sheets, const WorkbookOptions& options)
{
    // Sheet streams are built first so that every Text cell has entered sst before sst.Write puts
    // the table into the globals.
    SharedStrings sst;
    std::vector<std::string> sheetStreams;
    for (const XlsSheet& sheet : sheets)
        sheetStreams.push_back(SheetStream(sheet, sst));

    std::string globals;
    PutRecord(globals, kBof, Bof(0x0005));
    if (options.passwordProtected) {
        std::string pass;
        Put16(pass, 1);  // RC4 encryption header follows
        pass.append(52, '\x11');
        PutRecord(globals, kFilePass, pass);
    }
    std::string codePage;
    Put16(codePage, 1200);  // UTF-16
    PutRecord(globals, kCodePage, codePage);
    std::string dateMode;
    Put16(dateMode, 0);  // days from 1900
    PutRecord(globals, kDateMode, dateMode);
    for (int i = 0; i < 4; ++i)
        PutRecord(globals, kFont, Font());
    // The 15 style XFs take indices 0 to 14, so the four cell XFs written next land on 15 to 18 in
    // the order 0, 14, 22, 21. That matches kXfGeneral, kXfDate, kXfDateTime and kXfTime, and
    // changing either loop or the order of that list breaks the mapping.
    for (int i = 0; i < 15; ++i)
        PutRecord(globals, kXf, Xf(0, true));
    for (unsigned format : {0U, 14U, 22U, 21U})
        PutRecord(globals, kXf, Xf(format, false));
    std::vector<std::size_t> offsetFields;
    for (const XlsSheet& sheet : sheets) {
        std::string d;
        // Remembers where this BOUNDSHEET's data begins, just past its 4-byte record header. The
        // first data field is the sheet's offset, which is unknown until the globals are complete.
        offsetFields.push_back(globals.size() + 4);
        Put32(d, 0);  // stream offset of the sheet's BOF, patched below
        Put8(d, 0);   // visible
        Put8(d, 0);   // worksheet
        PutRecord(globals, kBoundSheet, d + ShortXlUnicodeString(sheet.name));
    }
    sst.Write(globals);
    PutRecord(globals, kEof, {});

    std::string stream = globals;
    for (std::size_t i = 0; i < sheetStreams.size(); ++i) {
        // Sheet i's BOF begins where the stream ends before that sheet is appended. With 900 bytes
        // of globals, the first sheet starts at 900 and a second one at 900 plus the first sheet's
        // length.
        Patch32(stream, offsetFields[i], static_cast<std::uint32_t>(stream.size()));
        stream += sheetStreams[i];
    }
    return CompoundFile(stream);
}

std::string CompoundFile(std::string_view workbookStream)
{
    std::string stream(workbookStream);
    // Pads the stream to at least 4096 bytes, the mini stream cut-off written in the header, so
    // the stream lives in regular sectors. It is then rounded up to whole sectors: 5000 bytes give
    // (5000 + 511) / 512 = 10 sectors, 5120 bytes.
    if (stream.size() < 4096)
        stream.resize(4096, '\0');
    const std::size_t streamSectors = (stream.size() + kSector - 1) / kSector;
    stream.resize(streamSectors * kSector, '\0');

    // FAT sectors first, then the directory sector, then the stream.
    std::size_t fatSectors = 1;
    // Each FAT sector holds 128 entries, and they must cover the FAT sectors themselves, the
    // directory sector and the stream. With 10 stream sectors one FAT sector suffices (12
    // entries). With 127 stream sectors it takes two, since 1 + 1 + 127 = 129 exceeds 128.
    while (fatSectors * (kSector / 4) < fatSectors + 1 + streamSectors)
        ++fatSectors;
    // The header lists at most 109 FAT sectors, and this writer adds no further sectors for that
    // list, so larger streams are refused.
    if (fatSectors > 109)
        throw std::length_error("workbook too large for this writer");
    // Sector numbers count from just after the 512-byte header: FAT sectors are 0 to fatSectors -
    // 1, the directory comes next, then the stream.
    const auto directorySector = static_cast<std::uint32_t>(fatSectors);
    const auto firstStreamSector = directorySector + 1;

    // The header adds up to exactly 512 bytes: 76 bytes of fields followed by 109 four-byte FAT
    // sector entries.
    std::string header;
    header += "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    header.append(16, '\0');
    Put16(header, 0x003E);
    Put16(header, 0x0003);
    Put16(header, 0xFFFE);
    Put16(header, 9);  // 512-byte sectors
    Put16(header, 6);  // 64-byte mini sectors
    header.append(6, '\0');
    Put32(header, 0);  // directory sectors (always 0 in version 3)
    Put32(header, static_cast<std::uint32_t>(fatSectors));
    Put32(header, directorySector);
    Put32(header, 0);
    Put32(header, 4096);  // mini stream cut-off
    // There is no mini FAT and no extra FAT list sector, so each start is end-of-chain and each
    // count is 0.
    Put32(header, kEndOfChain);
    Put32(header, 0);
    Put32(header, kEndOfChain);
    Put32(header, 0);
    for (std::size_t i = 0; i < 109; ++i)
        Put32(header, i < fatSectors ? static_cast<std::uint32_t>(i) : kFreeSect);

    // One FAT entry per sector. FAT sectors are marked as FAT, the directory is a chain of one,
    // and each stream sector points to the next, with the last ending the chain: with one FAT
    // sector, stream sectors 2, 3 and 4 hold 3, 4 and end-of-chain. The rest of the last FAT
    // sector is filled with 0xFF bytes, the free-sector value.
    std::string fat;
    for (std::size_t i = 0; i < fatSectors; ++i)
        Put32(fat, kFatSect);
    Put32(fat, kEndOfChain);  // directory
    for (std::size_t i = 0; i < streamSectors; ++i)
        Put32(fat, i + 1 < streamSectors ? static_cast<std::uint32_t>(firstStreamSector + i + 1) : kEndOfChain);
    fat.resize(fatSectors * kSector, '\xFF');

    // Four 128-byte entries fill the directory sector: the root, whose child 1 is the Workbook
    // entry and which has no mini stream; the stream itself; and two empty entries.
    std::string directory;
    directory += DirectoryEntry("Root Entry", 5, 1, kEndOfChain, 0);
    directory += DirectoryEntry("Workbook", 2, kNoStream, firstStreamSector, static_cast<std::uint32_t>(stream.size()));
    directory += DirectoryEntry("", 0, kNoStream, 0, 0);
    directory += DirectoryEntry("", 0, kNoStream, 0, 0);

    return header + fat + directory + stream;
}

// Row 0 holds the header texts. Each row i + 1 then holds the running number i + 1 as a NUMBER
// cell, followed by the reading's three strings as shared-string text, exactly as given.
XlsSheet ReadingsSheet(const std::vector<XlsRow>& rows, std::string header)
{
    XlsSheet sheet;
    sheet.cells = {Text(0, 0, std::move(header)), Text(0, 1, "Datum"), Text(0, 2, "Temperatur"),
                   Text(0, 3, "Feuchtigkeit")};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto r = static_cast<unsigned>(i + 1);
        sheet.cells.push_back(Number(r, 0, static_cast<double>(i + 1)));
        sheet.cells.push_back(Text(r, 1, rows[i].stamp));
        sheet.cells.push_back(Text(r, 2, rows[i].temperature));
        sheet.cells.push_back(Text(r, 3, rows[i].humidity));
    }
    return sheet;
}

} // namespace testxls
