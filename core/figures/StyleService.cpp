// The style service is made here; its commands live in the
// StyleService*.cpp files by theme.
#include "core/figures/StyleService.h"

#include "core/Hub.h"

StyleService::StyleService(Hub& hub)
    : HubService(hub) {}

StyleService::~StyleService() = default;

void StyleService::clearSceneState() {
    // A wobble drag under way would put the old scene's clips back.
    m_wobbleDragGroups.reset();
}
