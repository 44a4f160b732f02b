// varomet: the desktop program for the REZ 128 and REZ 500 data loggers.

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <cstdio>
#include <cstdlib>

namespace {

// Qt aborts with a cryptic message when no display can be reached; say what
// is wrong instead and fail cleanly.
bool DisplayReachable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true;  // offscreen, vnc, ... need no display
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

} // namespace

int main(int argc, char* argv[])
{
    if (!DisplayReachable()) {
        std::fprintf(stderr,
                     "varomet: no graphical display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                     "Start it from a desktop session, or with QT_QPA_PLATFORM=offscreen for a test run.\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("varomet"));
    QApplication::setOrganizationName(QStringLiteral("ZA-Duravuri"));

    QMainWindow window;
    window.setObjectName(QStringLiteral("frmMain"));
    window.setWindowTitle(QStringLiteral("REZ-128/500 Varomet"));
    auto* mdi = new QMdiArea(&window);
    window.setCentralWidget(mdi);
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
