#pragma once
// Files built into the program by the platform layer: the program's icon and
// the templates of its desktop integration.

#include <QByteArray>
#include <QString>

class QIcon;

namespace platform {

// The program's icon in all its sizes, for the windows' title bars.
QIcon AppIcon();

// The bytes of a built-in file, named below the platform layer's resource
// folder ("icons/varomet.svg", "desktop/varomet.desktop.in"); empty when there
// is no such file.
QByteArray PlatformResource(const QString& name);

} // namespace platform
