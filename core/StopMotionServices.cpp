#include "core/StopMotionServices.h"

#include "core/FeatureRegistration.h"

StopMotionServices& stopMotionServices() {
    return FeatureRegistration<StopMotionServices>::get("stop motion");
}

void setStopMotionServices(StopMotionServices* services) {
    FeatureRegistration<StopMotionServices>::set(services);
}
