// A clip's values at a frame written into a figure effect; here beside the
// property catalogue, which the model beneath cannot reach.
#include "model/FigureFx.h"

#include "color/LinkedColorScene.h"
#include "core/FxPropertyCatalog.h"
#include "model/FxClip.h"

void FigureFx::applyFxClip(const FxClip& clip, double frame) {
    enabled = clip.enabled;
    clipId = clip.id;
    for (const FxProperty& prop : clip.props)
        writeFigureFxProperty(*this, prop.id, prop.valueAt(frame));
    const int slot = LinkedColorScene::figureFxKindSlot(kind);
    if (SwatchLink* link = LinkedColorScene::figureFxSlotLink(*this, slot))
        *link = clip.colorLinks.value(slot);
}
