// The one stop-motion interface the composition registers; core/ reaches
// the stop-motion service through it without including stopmotion/.
#include "core/StopMotionServices.h"

#include "core/FeatureInterface.h"

StopMotionServices& stopMotionServices() {
    return FeatureInterface<StopMotionServices>::get("stop motion");
}

void setStopMotionServices(StopMotionServices* services) {
    FeatureInterface<StopMotionServices>::set(services);
}
