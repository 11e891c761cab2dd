#pragma once

#include "model/Group.h"
#include "model/Layer.h"

#include <QString>

#include <utility>
#include <vector>

// Replace with Clip's segment, waiting for its new clip's edit to end.
struct PendingSegmentAssignment {
    bool active = false;
    int clipId = -1;
    int layerIndex = -1;
    int key = -1;
    int figureId = -1;
    int segmentId = -1;
    double segmentLength = -1.0;
};

// New Clip's key, waiting for its new clip's edit to end.
struct PendingBlankClipPlacement {
    bool active = false;
    int layerIndex = -1;
    int key = -1;
};

// What the Director needs to return from a clip edit: pushed when the edit of
// a clip begins, popped when it ends.
struct GroupEditContext {
    // The clip being edited when this edit began; -1 for the scene itself.
    int outerClipId = -1;
    bool wasEditingClip = false;
    std::vector<Layer> layers;
    int playhead = 0;
    int currentLayer = 0;
    int currentKey = 0;
    int hostFigureId = -1;
    int canvasSceneWidth = 0;
    int canvasSceneHeight = 0;
    // The outer clip's morph links and look targets as its edit began.
    std::vector<MorphLink> morphLinksBackup;
    std::vector<int> lookTargetsBackup;
    PendingSegmentAssignment pendingSegment;
    PendingBlankClipPlacement pendingBlankClip;
    // The outer edit's morph renames, carried out already: its Cancel takes
    // them back once this edit has ended.
    std::vector<std::pair<QString, QString>> morphRenames;
};
