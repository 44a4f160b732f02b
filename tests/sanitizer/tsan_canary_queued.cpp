// A deliberate data race between two plain threads that each post a queued
// call to the event loop, one writing before its post and the other after
// its own. The program tells ThreadSanitizer of each queued call as a
// hand-over (src/shell/QueuedCall.h); that must order the poster and its
// call and nothing else. If the sanitizer stays silent here, the
// annotations order every thread that ever posts, and races between such
// threads go unreported.

#include <QCoreApplication>
#include <atomic>
#include <thread>

#include "shell/QueuedCall.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QObject receiver;
    int shared = 0;                  // unguarded on purpose
    std::atomic<int> posted{0};      // relaxed: no order between the threads
    std::atomic<bool> written{false};
    std::atomic<int> ran{0};
    auto postOne = [&] {
        shell::PostQueuedCall(&receiver, [&] {
            if (ran.fetch_add(1, std::memory_order_relaxed) == 1)
                app.quit();
        });
        posted.fetch_add(1, std::memory_order_relaxed);
    };
    auto waitUntilWritten = [&] {
        while (!written.load(std::memory_order_relaxed))
            std::this_thread::yield();
    };
    std::thread first([&] {
        ++shared;
        postOne();
        waitUntilWritten();
    });
    std::thread second([&] {
        while (posted.load(std::memory_order_relaxed) == 0)
            std::this_thread::yield();
        postOne();
        ++shared;
        written.store(true, std::memory_order_relaxed);
    });
    // The calls run only after both writes. Run earlier, they could order
    // the threads for real: the event loop runs the first call after the
    // first write, and the second call after that; if the second call has
    // run before the second thread lets go of it, the last reference is
    // dropped there (Qt counts them), after the run, and the second write
    // follows the first: there is no race to report. Nor does the first
    // thread end before the second write.
    waitUntilWritten();
    app.exec();
    first.join();
    second.join();
    return 0;
}
