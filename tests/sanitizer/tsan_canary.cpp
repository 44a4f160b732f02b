// A deliberate data race between a plain thread and a timer of the Qt event
// loop, on one unguarded int. ThreadSanitizer must report it with the
// project's suppressions in force: if it stays silent, the suppressions hide
// races in the program's own code and the tsan run proves nothing.

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int counter = 0;                 // unguarded on purpose
    std::atomic<bool> stop{false};   // relaxed: no order between the two sides
    std::thread worker([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            ++counter;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++counter;
        if (++ticks == 50) {
            stop.store(true, std::memory_order_relaxed);
            app.quit();
        }
    });
    timer.start(1);
    app.exec();
    worker.join();
    return 0;
}
