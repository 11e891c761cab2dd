#pragma once

#include "model/ToolId.h"

#include <vector>

// What the Delete and Ripple Delete commands may remove, in the order they
// are tried. The path overlay, the lock test, the pen point and the two
// stroke steps end the command only when they did something; the others
// always end it.
enum class DeleteStep {
    MotionPathSelection, // the stop-motion timing-path overlay's point or path
    LockedPart,          // a locked character part swallows the key
    SoundClip,
    CameraKey,
    SoundAtPlayhead,
    BackgroundKey,
    SceneFxKey,
    LayerFxKey,
    ClipChangeKey,
    EffectTimelineKeys,
    WindKey,
    TimelineFrames,
    LastFillPoint,
    LastPenPoint,
    StrokeEditAnchor,
    ActiveDrawingStroke,
    Selection,
};

// The Director's state that decides the steps.
struct DeleteContext {
    bool ripple = false;
    // The timeline cell kind (2 scene row, 3 layer effect row, 4 clip-change
    // key, 5 effect timeline keys, 6 wind key, 7 sound clip) and, for a scene
    // row, its type (1 camera, 2 sound, 3 background, 4 effects).
    int cellKind = 0;
    int sceneRowType = 0;
    // A timeline is shown, so focused frames are its selected frames.
    bool timelineShown = false;
    int selectionFocus = 0;
    int tool = ToolId::Move;
    bool figuresSelected = false;
    // A stroke anchor under edit: its segment, stroke and anchor are set and
    // it names an anchor or a handle (parts 0 to 3), not a piece.
    bool editAnchorComplete = false;
    // A selected drawing stroke on a segment that exists.
    bool activeDrawingStroke = false;
};

// The candidate steps, in order; the first that ends the command wins.
std::vector<DeleteStep> deleteSteps(const DeleteContext& context);
