// The clock motion mapping runs on when no services are given.
#include "motion/MotionMappingServices.h"

#include <QElapsedTimer>

qint64 motionMappingNow(const MotionMappingServices* services) {
    if (services)
        return services->nowMs();
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed() + 1;
}
