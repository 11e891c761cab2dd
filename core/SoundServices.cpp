#include "core/SoundServices.h"

#include "core/FeatureRegistration.h"

SoundServices& soundServices() {
    return FeatureRegistration<SoundServices>::get("sound");
}

void setSoundServices(SoundServices* services) {
    FeatureRegistration<SoundServices>::set(services);
}
