#pragma once
// The language file (`LanguageFile`): the program folder's
// "<base>.<language>.lng", one entry per line:
//
//     [Main.cbClear5]         |&Clear| Clear all recorded data ... |
//
// the key left-justified in 24 columns (padded with blanks, a longer key cut),
// then "|", the caption, "|", the tooltip and a closing "|". A header line
// comes first. Files are written in Windows-1252 with CR LF and with the
// entries in ascending ordinal order; they are read in UTF-8 when their bytes
// are valid UTF-8, else in Windows-1252, with CR LF, LF or CR line ends.
// Inside the program all texts are UTF-8.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

inline constexpr std::size_t kLangKeyWidth = 24;

// "key" padded or cut to 24 characters, then "|caption|tooltip|".
std::string LangFileLine(std::string_view key, std::string_view caption, std::string_view tooltip);

// The header lines of the English and of the German file.
std::string EnglishHeaderLine();  // "[ObjectName]            |Caption|ToolTip|"
std::string GermanHeaderLine();   // "[ObjektName]            |Bezeichnung|ToolTip|"

// The bytes of a language file: the header, then the entry lines sorted in
// ascending ordinal order (character codes compared one by one, so upper
// case before lower case), each line ended by CR LF, in Windows-1252.
std::string LanguageFileBytes(std::string_view headerLine, std::vector<std::string> lines);

// The lines of a language file's bytes, decoded to UTF-8 (see above).
std::vector<std::string> LanguageFileLines(std::string_view bytes);

// The lines of the language loaded last (`LangTable`), in file order, the
// header included, each kept with a lower-cased copy for the look-ups.
class LangTable {
public:
    LangTable() = default;
    explicit LangTable(std::vector<std::string> lines);

    bool empty() const { return lines_.empty(); }
    std::size_t size() const { return lines_.size(); }
    const std::vector<std::string>& lines() const { return lines_; }

    // `LangItem`: the caption and the tooltip field of the first line that
    // holds the line's key, joined by "|"; "" when no line holds it.
    //  - The key is the text from the first "[" of line to the first "]"
    //    after it; without such a "]" the result is "".
    //  - A table line matches when it contains the key anywhere, without
    //    regard to case, and contains a "|"; a match without "|" is passed
    //    over.
    //  - The result is the text after the match's first "|" without the
    //    line's last character: for "key |cap|tip|" it is "cap|tip".
    std::string LangItem(std::string_view line) const;

private:
    std::vector<std::string> lines_;
    std::vector<std::string> lowered_;
};

} // namespace shell
