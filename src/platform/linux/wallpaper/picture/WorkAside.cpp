#include "platform/linux/wallpaper/picture/WorkAside.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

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
        QEventLoop loop;
        // Posted to this thread, so it ends the loop even when the work is done before the
        // loop has begun.
        std::thread worker([&] {
            run();
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        worker.join();
    }
    if (failure)
        std::rethrow_exception(failure);
}
