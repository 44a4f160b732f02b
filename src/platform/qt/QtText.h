#pragma once
// The Basic-style text helpers of platform/Text.h for QString.

#include "platform/Text.h"

#include <QString>

namespace platform {

// Basic's Trim: blanks only; tabs and line ends stay.
inline QString TrimBlanks(const QString& s)
{
    return QString::fromStdString(text::TrimBlanks(s.toStdString()));
}

} // namespace platform
