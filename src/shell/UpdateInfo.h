#pragma once
// What the update server says and what we make of it: the two request
// addresses, the one-line reply "[product|file|version|date|crc]", the
// version comparison, the question shown to the person and the once-a-day
// gate. No network and no widgets here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Dates.h"

namespace shell {
class ShellSettings;
}

namespace mUpdates {

// The name under which the server knows this program; a fixed text, not the
// executable's own name.
inline constexpr std::string_view ProgName = "VAROMET.exe";

struct UpdInfo {
    std::string PN;         // product name shown to the person
    std::string file;       // what to ask for to download it
    std::string NV;         // the new version
    std::string PD;         // publication date, shown as it is
    std::uint32_t crc = 0;  // CRC-32 of the download; 0: not stated
};

// The reply, after every CR and LF was taken out, must be "[...]" with at
// least four "|"-separated fields inside; the checksum counts only when
// there are exactly five.
std::optional<UpdInfo> ParseUpdInfo(std::string_view reply);
// The checksum field as hexadecimal digits (either case, up to eight);
// anything else, and an empty field, gives 0 (no checksum).
std::uint32_t ParseCrcField(std::string_view field);

// Versions compare as texts, character code by character code, the way the
// program writes its own: "2.9" is newer than "2.20", "2.1" is not.
bool IsNewer(std::string_view newVersion, std::string_view currentVersion);

std::string InfoUrl(std::string_view baseUrl, std::string_view progName = ProgName);
std::string DownloadUrl(std::string_view baseUrl, std::string_view file);

// The texts of the dialogue (from the string tables); an empty one of the
// first four takes its German default, of the others its built-in text.
// "#" stands for the reason.
struct UpdateTexts {
    std::string ask, crcError, done, notProgram;
    std::string onlyOverHttps, notDownloaded, notForThisComputer, notInstalled;
};
UpdateTexts WithDefaults(UpdateTexts texts);

// The question with {PN} (in double quotes), {CV}, {NV} and {PD} filled in
// and every "~" made a line break.
std::string FillQuestion(std::string_view askText, const UpdInfo& info, std::string_view currentVersion);
// " <product> - Update", the title of every box of the dialogue.
std::string DialogTitle(const UpdInfo& info);

// Whether the daily check is due: only when "Update.Last" lies on an
// earlier calendar day than now (a missing value means no check; a value
// that holds no date is treated as long ago).
bool UpdateDue(const shell::ShellSettings& settings, const vb::RegionalFormat& region, vb::OleDate now);

} // namespace mUpdates
