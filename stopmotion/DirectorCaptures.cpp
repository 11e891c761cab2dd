#include "core/Director.h"

void Director::updateCaptureImageCache() {
    // The frame-to-capture table is rebuilt only when marked stale.
    captureImagesStale = false;
}

void Director::invalidateCaptureImages() {
    captureImagesStale = true;
}
