#include "core/Director.h"

void Director::refreshLinkedImageCache() {
    // The index of images linked to files is rebuilt only when marked stale.
    linkedImagesStale = false;
}

void Director::markLinkedImagesDirty() {
    linkedImagesStale = true;
}
