// The one sound-services interface the composition registers; core/ reaches
// the sound service through it without including sound/.
#include "core/SoundServices.h"

#include "core/FeatureInterface.h"

SoundServices& soundServices() {
    return FeatureInterface<SoundServices>::get("sound");
}

void setSoundServices(SoundServices* services) {
    FeatureInterface<SoundServices>::set(services);
}
