#include "core/Director.h"

#include "core/UnavailableCommand.h"

void Director::applyLipSync() {
    reportUnavailableCommand(*this, tr("Lip sync"));
}
