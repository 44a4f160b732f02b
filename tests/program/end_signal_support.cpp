/*
 * Implements the shared helpers of the end-by-signal tests. DefaultSignals sets every signal in
 * EndSignals::kSignals to its default and later restores the saved actions. SignalAtTheFirstBox
 * polls every 10 ms for a modal widget, and Setting reads one value back from a settings file.
 */
#include "program/end_signal_support.h"

#include <QApplication>
#include <QDialog>
#include <unistd.h>

#include "platform/SettingsStore.h"
#include "program/EndSignals.h"
#include "shell/ShellSettings.h"

namespace programtest {

DefaultSignals::DefaultSignals()
{
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    // The saved actions are stored at the same index as their signal, so the destructor restores
    // each signal from its own slot.
    for (std::size_t i = 0; i < before_.size(); ++i)
        ::sigaction(program::EndSignals::kSignals[i], &byDefault, &before_[i]);
}

DefaultSignals::~DefaultSignals()
{
    for (std::size_t i = 0; i < before_.size(); ++i)
        ::sigaction(program::EndSignals::kSignals[i], &before_[i], nullptr);
}

SignalAtTheFirstBox::SignalAtTheFirstBox()
{
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(10);
}

void SignalAtTheFirstBox::Look()
{
    QWidget* open = QApplication::activeModalWidget();
    if (!open)
        return;
    // Only the first box seen sends SIGTERM and is recorded; after that, a box is only watched
    // until a minute has passed.
    if (box.isEmpty()) {
        box = QString::fromLatin1(open->metaObject()->className());
        signalled_ = std::chrono::steady_clock::now();
        ::kill(::getpid(), SIGTERM);
    } else if (std::chrono::steady_clock::now() - signalled_ > std::chrono::minutes(1)) {
        outlived = true;
        if (auto* dialog = qobject_cast<QDialog*>(open))
            dialog->reject();
    }
}

std::string Setting(const std::string& settingsFile, const std::string& name)
{
    platform::SettingsStore store(settingsFile);
    return shell::ShellSettings(store).Get(name, "(none)");
}

} // namespace programtest
