#include "core/Director.h"

#include "core/UnavailableCommand.h"

void Director::applyRigToFrames(int) {
    reportUnavailableCommand(*this, tr("Applying a rig to other frames"));
}
