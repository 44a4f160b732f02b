#pragma once
// The user's regional date and time formats, taken from Qt's locale data and
// turned into the Basic patterns that vb::FormatDate interprets.

#include "platform/Dates.h"

class QLocale;

namespace platform {

// Day and month names, the short date (always with a four-digit year), the
// long date, the long time (without any time-zone part), the AM/PM texts
// (empty when the locale keeps a 24-hour clock), the date and time
// separators and the first day of the week of a locale. "Short Time" stays
// "hh:nn": Basic's short time is a 24-hour format everywhere.
vb::RegionalFormat RegionalFormatFrom(const QLocale& locale);

// RegionalFormatFrom(QLocale::system()): the formats of the user's session.
vb::RegionalFormat SystemRegionalFormat();

} // namespace platform
