/*
 * Answers the lip sync command by reporting it as unavailable.
 */
#include "core/Hub.h"

#include "core/UnavailableCommand.h"
#include "lipsync/LipSyncService.h"

void LipSyncService::applyLipSync() {
    reportUnavailableCommand(m_director, tr("Lip sync"));
}
