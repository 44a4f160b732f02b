#pragma once
// The German language table as the program carries it (Windows-1252 bytes).

#include <QFile>
#include <string>

#include "shell/Languages.h"

namespace shelltest {

inline std::string GermanTableBytes()
{
    shell::InitShellResources();
    QFile file(":/lang/German.lng");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace shelltest
