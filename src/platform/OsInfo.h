#pragma once
// What system the program runs on, for the About box and the support mail,
// and which language the user's locale asks for.

#include <string>
#include <string_view>

namespace mWinVersion {

struct OsFacts {
    std::string name;         // PRETTY_NAME of os-release, else NAME, else "Linux"
    std::string version;      // VERSION_ID of os-release (may be empty)
    std::string build;        // the kernel release ("6.1.0-18-amd64")
    std::string servicePack;  // none on Linux; kept so the texts follow one rule
    int bits = 0;             // 64, 32, or 0 when the machine is unknown
};

// Facts from os-release text (shell-style KEY=value lines) and uname's
// release and machine fields.
OsFacts OsFactsFrom(std::string_view osReleaseText, std::string_view kernelRelease,
                    std::string_view machine);
// The running system's facts: <root>/etc/os-release (else
// <root>/usr/lib/os-release) and uname. Read afresh on every call.
OsFacts CurrentOsFacts(const std::string& root = "");

// 64 or 32 for uname's machine field ("x86_64", "aarch64", "i686",
// "armv7l", ...); 0 when unknown. uname names the kernel's architecture, so
// a 32-bit program on a 64-bit system still sees 64.
int BitsOfMachine(std::string_view machine);
int WinBits();

struct TextOptions {
    bool showName = false;
    bool showVersion = false;
    bool showBuild = false;
    bool buildAsWord = false;  // " Build " before the build, else "."
    bool showServicePack = false;
    bool showBits = false;
};

// The long display text: name, then "  (" [ "Version " ] version [ build ]
// [ " " service pack ] ")" (the parentheses only with the name), then
// "  [64 Bit]" (just "64 Bit" when nothing came before); the version alone
// when all of that is empty.
std::string WinVersion(const OsFacts& facts, const TextOptions& options);
std::string WinVersion(const TextOptions& options);
// The short display text: as the long one without the service pack, and
// with the parentheses also when the name is not shown.
std::string WinVersionShort(const OsFacts& facts, const TextOptions& options);
std::string WinVersionShort(const TextOptions& options);

} // namespace mWinVersion

namespace mLngCode {

// The user's locale as a language tag ("de_DE.UTF-8@euro" gives "de-DE")
// from the first non-empty of LC_ALL, LC_MESSAGES and LANG; empty when none
// is set or the locale is "C" or "POSIX".
std::string LngCodeFrom(std::string_view lcAll, std::string_view lcMessages, std::string_view lang);
std::string LngCode();

// The Windows locale code of a German tag: "0407" de-DE, "0807" de-CH,
// "0C07" de-AT, "1007" de-LU, "1407" de-LI; empty for any other tag.
std::string GermanLocaleCode(std::string_view tag);
// True when the user's locale selects the German program language.
bool LocaleIsGerman();

} // namespace mLngCode
