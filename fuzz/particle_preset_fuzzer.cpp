// Feeds arbitrary bytes to the particle preset reader as a preset file of the
// user's folder, then evaluates what it took in: a hostile preset may hold
// any setting, and drawing it must stay bounded.
#include "FuzzEnvironment.h"

#include "particles/ParticleBatch.h"
#include "particles/ParticlePresetStore.h"
#include "particles/SceneFxEvaluate.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    writeFuzzFile(particlePresetsFolder() + QStringLiteral("/fuzz.vxparticle"),
                  fuzzInput(data, size));
    for (int kind : {SceneFx::Particles, SceneFx::Light}) {
        for (const ParticlePreset& preset : listUserParticlePresets(kind)) {
            std::vector<ParticleBatch> batches;
            evaluate(preset.fx, 30, 1920, 1080, 24, batches);
            std::size_t count = 0;
            for (const ParticleBatch& batch : batches)
                count += batch.instances.size();
            if (count > 1000000)
                std::abort();
        }
    }
    return 0;
}
