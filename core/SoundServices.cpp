#include "core/SoundServices.h"

#include "core/FeatureInterface.h"

SoundServices& soundServices() {
    return FeatureInterface<SoundServices>::get("sound");
}

void setSoundServices(SoundServices* services) {
    FeatureInterface<SoundServices>::set(services);
}
