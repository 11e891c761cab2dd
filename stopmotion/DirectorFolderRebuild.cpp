#include "core/Director.h"
#include "stopmotion/StopMotionService.h"

#include "core/UnavailableCommand.h"

void StopMotionService::rebuildStopMotionFromFolder() {
    reportUnavailableCommand(m_director, tr("Rebuild Stop Motion from Images Folder"));
}
