/*
 * Turns a typed device ID or a reported serial into one file-name component. Forbidden and control
 * bytes are dropped, blanks are trimmed, the text is cut to 200 bytes on a UTF-8 character
 * boundary and trimmed again, and "." or ".." comes out empty.
 */
#include "data/SafeName.h"

#include "platform/Text.h"

namespace data {

namespace {

constexpr std::size_t kMaxNameBytes = 200;

// Cut to at most kMaxNameBytes without splitting a UTF-8 character.
std::string_view Shortened(std::string_view name)
{
    if (name.size() <= kMaxNameBytes)
        return name;
    std::size_t end = kMaxNameBytes;
    // Steps back over continuation bytes (10xxxxxx), so a character that starts at byte 199 and
    // continues at 200 is dropped whole, leaving 199 bytes.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

} // namespace

std::string SafeNamePart(std::string_view name)
{
    constexpr std::string_view kForbidden = "\\/:*?\"<>|";
    std::string kept;
    kept.reserve(name.size());
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are kept, so multi-byte UTF-8 characters pass through.
        if (byte < 0x20 || byte == 0x7F || kForbidden.find(c) != std::string_view::npos)
            continue;
        kept.push_back(c);
    }
    // The inner trim keeps leading blanks from using up the limit; the outer one removes a blank
    // the cut may leave at the end.
    std::string trimmed = text::TrimBlanks(Shortened(text::TrimBlanks(kept)));
    if (trimmed == "." || trimmed == "..")
        trimmed.clear();
    return trimmed;
}

} // namespace data
