#pragma once
// Qt's own texts in the interface language: the buttons of message boxes,
// the file and print dialogs and every other standard dialog come from Qt's
// translation catalogue, which the distribution ships (qt6-translations-l10n
// on Debian). The program's own texts come from its language files; this
// makes Qt follow whichever of them is chosen.

#include <QLocale>
#include <optional>
#include <string_view>

namespace shell {

// The locale of a language as the language menu names it ("Deutsch",
// "English", "Fran\u00e7ais", "German"): matched to each language's English and
// own name, ignoring letter case, "&" and accents. None for a name no
// language has.
std::optional<QLocale> LocaleOfLanguage(std::string_view name);

// Installs Qt's catalogue for the language in the running application, in
// place of the one installed before; English, and a language Qt has no
// catalogue for, leave Qt in its built-in English. True when Qt speaks the
// language afterwards.
bool UseQtCatalog(std::string_view languageName);

} // namespace shell
