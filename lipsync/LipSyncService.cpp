#include "lipsync/LipSyncService.h"

#include "core/Hub.h"

LipSyncService::LipSyncService(Hub& director)
    : DirectorService(director) {}

LipSyncService::~LipSyncService() = default;
