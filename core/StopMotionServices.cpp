#include "core/StopMotionServices.h"

#include "core/FeatureInterface.h"

StopMotionServices& stopMotionServices() {
    return FeatureInterface<StopMotionServices>::get("stop motion");
}

void setStopMotionServices(StopMotionServices* services) {
    FeatureInterface<StopMotionServices>::set(services);
}
