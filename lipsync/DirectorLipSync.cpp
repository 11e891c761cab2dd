#include "core/Director.h"
#include "lipsync/LipSyncService.h"

#include "core/UnavailableCommand.h"

void LipSyncService::applyLipSync() {
    reportUnavailableCommand(m_director, tr("Lip sync"));
}
