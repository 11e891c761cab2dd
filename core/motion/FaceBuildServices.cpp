/*
 * Forwards getting and setting of the FaceBuildServices object to FeatureRegistration; setting
 * takes a pointer, getting yields a reference.
 */
#include "core/motion/FaceBuildServices.h"

#include "core/FeatureRegistration.h"

FaceBuildServices& faceBuildServices() {
    return FeatureRegistration<FaceBuildServices>::get("lip sync");
}

void setFaceBuildServices(FaceBuildServices* services) {
    FeatureRegistration<FaceBuildServices>::set(services);
}
