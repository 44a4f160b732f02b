#pragma once
// Opens a web or mail link in the desktop's handler, through the Ui seam.

#include <QString>

namespace mOpenURL {

// The link as it is handed over: every blank becomes "%20", then every "+"
// "%2B", then every "|" "%7C".
QString EscapeLink(const QString& link);

// Whether the link is one that may be opened: http, https or mailto (any
// letter case).
bool IsWebOrMailLink(const QString& link);

// Opens the escaped link when its scheme is http, https or mailto (any
// letter case); links of any other kind (file:, a local path, a script) are
// refused. True when the desktop took the link. The window style has no
// meaning for the desktop's handler; it is kept for the callers' shape.
bool OpenURL(const QString& link, int windowStyle = 1);
// The same: on Linux web and mail links take one way.
bool OpenURLrundll(const QString& link, int windowStyle = 1);

} // namespace mOpenURL
