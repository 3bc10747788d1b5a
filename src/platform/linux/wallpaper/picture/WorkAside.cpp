#include "platform/linux/wallpaper/picture/WorkAside.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>

void runAside(const std::function<void()>& work)
{
    std::exception_ptr failure;
    const auto run = [&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    };
    QCoreApplication* const application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        run();
    } else {
        // The worker only sets a flag, which the loop looks at: nothing of Qt's is touched from
        // two threads, and ThreadSanitizer, which does not see inside Qt, sees every hand-over
        // (the flag, then the join).
        constexpr int kLookEveryMs = 5;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            run();
            done.store(true, std::memory_order_release);
        });
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (done.load(std::memory_order_acquire))
                loop.quit();
        });
        look.start(kLookEveryMs);
        loop.exec();
        worker.join();
    }
    if (failure)
        std::rethrow_exception(failure);
}
