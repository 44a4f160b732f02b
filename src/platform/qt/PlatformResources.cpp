#include "platform/qt/PlatformResources.h"

#include <QFile>
#include <QIcon>

#include <mutex>

// The resources live in a static library; nothing would pull their object
// file into the program unless it is referred to, which this does. It must
// stand outside any namespace (the macro declares the initialiser at the
// enclosing namespace).
static void InitPlatformResources()
{
    Q_INIT_RESOURCE(platform_resources);
}

static void InitResourcesOnce()
{
    static std::once_flag once;
    std::call_once(once, InitPlatformResources);
}

namespace platform {

QIcon AppIcon()
{
    InitResourcesOnce();
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/platform/icons/varomet-%1.png").arg(size), QSize(size, size));
    return icon;
}

QByteArray PlatformResource(const QString& name)
{
    InitResourcesOnce();
    QFile file(QStringLiteral(":/platform/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace platform
