#pragma once

#include "model/Layer.h"

#include <QString>

#include <vector>

// What the Director needs to return from a clip edit: pushed when the edit of
// a clip begins, popped when it ends. The clip-scope lists and values that
// follow these fields belong to the clip editing code.
struct ClipEditContext {
    // The clip being edited when this edit began; -1 for the scene itself.
    int outerClipId = -1;
    bool wasEditingClip = false;
    std::vector<Layer> layers;
    int playhead = 0;
    int currentLayer = 0;
    int currentKey = 0;
    int clipFrame = -1;
    int canvasSceneWidth = 0;
    int canvasSceneHeight = 0;
    QString projectPath;
};
