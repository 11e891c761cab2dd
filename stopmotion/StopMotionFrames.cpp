// Images a render away from the canvas needs. Captures are loaded with the
// session; images linked to files are loaded for the frame here.
#include "core/Hub.h"
#include "stopmotion/StopMotionService.h"

void StopMotionService::prepareStopMotionFrame(int frame) {
    ensureLinkedImagesForFrame(frame);
}
