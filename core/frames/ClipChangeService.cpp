// The clip-change service is made here; its keys live in
// ClipChangeServiceKeys.cpp.
#include "core/frames/ClipChangeService.h"

#include "core/Hub.h"

ClipChangeService::ClipChangeService(Hub& hub)
    : HubService(hub) {}

ClipChangeService::~ClipChangeService() = default;

void ClipChangeService::clearSceneState() {
    // The previews and the clip index drag name segments and a key of the
    // scene that is gone.
    lookPreview = LookPreview();
    morphPreview = MorphPreview();
    clipIndexUndoPending = false;
    clipIndexNewKey = -1;
}
