#pragma once
// The texts and links of the About box: the version line, the USB driver
// line, the support mail with the program, driver and system facts, the
// translator's contact link, the thanks line and the note for a link the
// desktop could not open. Also the gathering of the driver facts, which
// reads the USB bus and so never runs on the window thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Dates.h"
#include "shell/StringTables.h"

class QObject;

namespace shell {

// Every byte of the UTF-8 text except letters, digits and "-._~" as "%XX",
// so that blanks, "&", "?", "#", "%", line breaks and umlauts reach the mail
// program as written.
std::string PercentEncode(std::string_view utf8);

struct DriverFacts {
    bool installed = false;
    std::string provider, description, version;
    vb::OleDate date = 0;  // 0: no date known
};
// The FTDI driver facts of the system, read afresh in one scan of the USB
// bus (which opens each FTDI device: it may take as long as a slow device).
DriverFacts CurrentDriverFacts();

// Reads the driver facts on a thread of its own and hands them to done on
// receiver's thread, unless receiver is gone by then. One scan runs at a
// time: whoever asks while it runs gets its result.
void GatherDriverFacts(QObject* receiver, std::function<void(const DriverFacts&)> done);

// The driver date in the "Short Date" format; empty when there is none.
std::string DriverDateText(const DriverFacts& driver, const vb::RegionalFormat& region);
// provider  ·  description  ·  V version  date, leaving out what is not
// known; empty when no driver is installed.
std::string DriverLine(const DriverFacts& driver, const vb::RegionalFormat& region);
// versionWord, the program version and the build date.
std::string VersionLine(std::string_view versionWord, std::string_view progVersion, const vb::RegionalFormat& region);

struct SupportMailFacts {
    std::string appSection;   // the settings section name
    std::string progVersion;
    std::string systemShort;  // the short operating-system text
    std::optional<DriverFacts> driver;  // none: not read yet
};
// "mailto:" + address + "?subject=REZ-128&body=" + three encoded lines
// (PRG, DRV, SYS), each followed by an encoded line break. The driver line
// leaves out what is not known and says "none" without a driver.
std::string SupportMailLink(std::string_view address, const SupportMailFacts& facts, const vb::RegionalFormat& region);

// The link of a translator's contact: empty for a blank contact, "mailto:"
// before one that holds "@", "http://" before one without "://", any other
// unchanged. Which links may then be opened is the opener's business.
std::string ContactLink(std::string_view contact);

// The thanks line: "#2" becomes the address, "#1" the name, "__" a line
// break.
std::string ThanksText(std::string_view pattern, std::string_view name, std::string_view address);

// What a person can copy of a link: the mail address of a "mailto:" link,
// any other link whole.
std::string LinkAddress(std::string_view link);
// The note for a link the desktop could not open (no mail program or web
// browser set up): the address, and the question whether to copy it, in
// the words of texts.
std::string LinkNotOpenedText(const StringLists& texts, std::string_view link);

} // namespace shell
