#pragma once

#include "core/DirectorService.h"

// Lip sync.
class LipSyncService : public DirectorService {
    Q_OBJECT

public:
    explicit LipSyncService(Hub& director);
    ~LipSyncService() override;

    // ---- Rig, physics, import, export, lip sync and motion commands --------------------------
    void applyLipSync();
};
