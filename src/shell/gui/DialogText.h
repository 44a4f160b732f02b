#pragma once
// The string tables' items (UTF-8) as the dialogs show them.

#include <QString>
#include <string>

namespace shell {

inline QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace shell
