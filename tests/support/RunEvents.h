#pragma once
// Lets a test's program run its events until something it waits for has
// happened. The limit is there only to end a test that hangs, never to
// decide how fast the machine must be.

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

inline bool RunEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace testsupport
