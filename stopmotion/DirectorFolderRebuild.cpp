/*
 * Answers the rebuild-from-folder command only by reporting it as unavailable.
 */
#include "core/Hub.h"

#include "core/UnavailableCommand.h"
#include "stopmotion/StopMotionService.h"

void StopMotionService::rebuildStopMotionFromFolder() {
    reportUnavailableCommand(m_director, tr("Rebuild Stop Motion from Images Folder"));
}
