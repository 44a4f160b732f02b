/*
 * Escapes three characters in a link and hands it to the Ui seam only when its scheme is http,
 * https or mailto.
 */
#include "platform/qt/OpenUrl.h"

#include "platform/qt/Ui.h"

namespace mOpenURL {

bool IsWebOrMailLink(const QString& link)
{
    for (const char* scheme : {"http:", "https:", "mailto:"}) {
        if (link.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString EscapeLink(const QString& link)
{
    QString escaped = link;
    escaped.replace(QLatin1Char(' '), QLatin1String("%20"));
    escaped.replace(QLatin1Char('+'), QLatin1String("%2B"));
    escaped.replace(QLatin1Char('|'), QLatin1String("%7C"));
    return escaped;
}

bool OpenURLrundll(const QString& link, int /*windowStyle*/)
{
    const QString escaped = EscapeLink(link);
    // The scheme test runs on the escaped text, which is also the text that is opened; the
    // escaping never changes the scheme letters themselves.
    if (!IsWebOrMailLink(escaped))
        return false;
    return platform::ui().OpenUrl(escaped);
}

bool OpenURL(const QString& link, int windowStyle)
{
    return OpenURLrundll(link, windowStyle);
}

} // namespace mOpenURL
