// Captured images a render away from the canvas needs. Captures are loaded
// with the session; until the session loads them lazily there is nothing
// to bring in before a frame is rendered.
#include "core/Hub.h"
#include "stopmotion/StopMotionService.h"

void StopMotionService::prepareStopMotionFrame(int) {}
