#pragma once
// Text between the program's own strings (UTF-8 in std::string, with the
// Basic-style helpers of platform/Text.h) and Qt's QString.

#include "platform/Text.h"

#include <QString>
#include <string_view>

namespace platform {

// UTF-8 text of the program's own as a QString.
inline QString Q(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Basic's Trim: blanks only; tabs and line ends stay.
inline QString TrimBlanks(const QString& s)
{
    return QString::fromStdString(text::TrimBlanks(s.toStdString()));
}

} // namespace platform
