#include "core/Hub.h"
#include "stopmotion/StopMotionService.h"

void StopMotionService::refreshLinkedImageCache() {
    // The index of images linked to files is rebuilt only when marked stale.
    linkedImagesStale = false;
}

void StopMotionService::markLinkedImagesDirty() {
    linkedImagesStale = true;
}
