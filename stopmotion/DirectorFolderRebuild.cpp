#include "core/Director.h"

#include "core/UnavailableCommand.h"

void Director::rebuildStopMotionFromFolder() {
    reportUnavailableCommand(*this, tr("Rebuild Stop Motion from Images Folder"));
}
