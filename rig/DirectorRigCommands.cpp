#include "core/Director.h"

#include "core/UnavailableCommand.h"
#include "rig/RigService.h"

void RigService::applyRigToFrames(int) {
    reportUnavailableCommand(m_director, tr("Applying a rig to other frames"));
}
