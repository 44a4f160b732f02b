/*
 * Fills a message text's placeholders in one pass, so the values put in are never scanned again.
 */
#include "data/DataError.h"

namespace data {

std::string FillPlaceholders(std::string_view text, const std::vector<std::string>& args)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '#' || args.empty()) {
            out += text[i];
            continue;
        }
        const bool numbered = i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9';
        const std::size_t index = numbered ? static_cast<std::size_t>(text[i + 1] - '1') : 0;
        // When no value exists for the number, the '#' and its digit stay as written: "#2" with
        // one arg stays "#2". Only one digit counts, so "#12" gives args[0] followed by "2".
        if (index >= args.size()) {
            out += text[i];
            continue;
        }
        out += args[index];
        if (numbered)
            ++i;
    }
    return out;
}

} // namespace data
