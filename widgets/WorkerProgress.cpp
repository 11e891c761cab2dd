/*
 * Runs the work on its own thread while a nested event loop keeps the calling thread responsive.
 * The two sides share three atomics: the worker's reports store done and total, and a timer on the
 * calling thread reads them into the dialog and stores cancelled, which the next report returns to
 * the work.
 */
#include "widgets/WorkerProgress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <thread>

void runWithProgress(QWidget* parent, const std::function<QString(int done)>& label,
                     const std::function<void(const WorkerReport&)>& work) {
    std::atomic<int> done{0};
    std::atomic<int> total{0};
    std::atomic<bool> cancelled{false};

    QProgressDialog dialog(label(0), QCoreApplication::translate("WorkerProgress", "Cancel"), 0, 0,
                           parent);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(400);
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (dialog.wasCanceled())
            cancelled = true;
        // While total is 0 the dialog keeps its 0 to 0 range, which Qt shows as a busy bar.
        if (total > 0 && !cancelled) {
            dialog.setMaximum(total);
            dialog.setValue(done);
        }
        dialog.setLabelText(cancelled ? QCoreApplication::translate("WorkerProgress", "Stopping…")
                                      : label(done));
    });
    tick.start();

    QEventLoop loop;
    std::thread worker([&] {
        work([&](int doneSoFar, int of) {
            done = doneSoFar;
            total = of;
            return !cancelled;
        });
        // Queued, so that quit runs inside the loop: work that ends before exec starts still ends
        // it.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // The thread uses this function's locals by reference and must be finished before they go.
    worker.join();
}
