#include "core/StopMotionServices.h"

#include <QtGlobal>

namespace {

StopMotionServices* registered = nullptr;

} // namespace

StopMotionServices& stopMotionServices() {
    if (!registered)
        qFatal("The scene asked for stop motion before the program's composition registered it");
    return *registered;
}

void setStopMotionServices(StopMotionServices* services) {
    registered = services;
}
