#include "lipsync/LipSyncService.h"

#include "core/Director.h"

LipSyncService::LipSyncService(Director& director)
    : DirectorService(director) {}

LipSyncService::~LipSyncService() = default;
