/*
 * Forwards setting and fetching the rig's service to one registration keyed by its type.
 */
#include "core/BoneServices.h"

#include "core/FeatureRegistration.h"

BoneServices& boneServices() {
    return FeatureRegistration<BoneServices>::get("the rig");
}

void setBoneServices(BoneServices* services) {
    FeatureRegistration<BoneServices>::set(services);
}
