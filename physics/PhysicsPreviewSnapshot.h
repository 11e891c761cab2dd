#pragma once

#include "model/Layer.h"
#include "model/PropKeyframes.h"
#include "model/SoundClips.h"

#include <QColor>
#include <QPixmap>

#include <map>
#include <vector>

class Hub;

// The part of the scene a physics bake changes, to take it back exactly.
struct PhysicsPreviewSnapshot {
    std::vector<Layer> layers;
    PropKeyframes propKeyframes;
    // The bake shifts the clips after it with the keys.
    SoundClips soundClips;
    std::map<int, QColor> markers;
    std::map<int, QPixmap> thumbnails;
    int currentFrame = 0;
    std::vector<int> frameSelection;
    bool modified = false;

    static PhysicsPreviewSnapshot take(const Hub& hub);
    void restore(Hub& hub) const;
};

// One undo step from the snapshot's timeline to the scene's now, across
// every layer; nothing when the layers were added or removed meanwhile.
void recordBakeUndo(Hub& hub, const PhysicsPreviewSnapshot& before);
