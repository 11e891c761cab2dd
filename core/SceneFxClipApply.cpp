// A clip's values at a frame written into a scene effect; here beside the
// property catalogue, which the model beneath cannot reach.
#include "model/SceneFx.h"

#include "color/LinkedColorScene.h"
#include "core/FxPropertyCatalog.h"
#include "model/FxClip.h"

void SceneFx::applyFxClip(const FxClip& clip, double frame) {
    enabled = clip.enabled;
    clipId = clip.id;
    for (const FxProperty& prop : clip.props)
        writeSceneFxProperty(*this, prop.id, prop.valueAt(frame));
    for (int slot = LinkedColorScene::ParticleColorSlot; slot <= LinkedColorScene::LightGlowSlot;
         ++slot)
        if (SwatchLink* link = LinkedColorScene::sceneFxSlotLink(*this, slot))
            *link = clip.colorLinks.value(slot);
}
