// Where the motion area reaches the lip-sync service's face builders.
#include "motion/FaceBuildServices.h"

#include "core/FeatureInterface.h"

FaceBuildServices& faceBuildServices() {
    return FeatureInterface<FaceBuildServices>::get("lip sync");
}

void setFaceBuildServices(FaceBuildServices* services) {
    FeatureInterface<FaceBuildServices>::set(services);
}
