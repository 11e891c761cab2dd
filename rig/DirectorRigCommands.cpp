#include "core/Director.h"
#include "rig/RigService.h"

#include "core/UnavailableCommand.h"

void RigService::applyRigToFrames(int) {
    reportUnavailableCommand(m_director, tr("Applying a rig to other frames"));
}
