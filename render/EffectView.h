#pragma once

#include "render/FrameView.h"

// The view an effect pass scales, turns and times its effects by: the frame's
// view and what the renderer adds to it.
struct EffectView : FrameView {
    // Drawing into the export targets (set for offscreen renders too).
    bool exporting = false;
    // The widget's ratio with high quality on, else 1.
    double renderRatio = 1.0;
    // The scale of the clip being drawn (1 outside a clip).
    double clipScale = 1.0;
    // The frame drawn, with the offset of the clip it is drawn in.
    int frame = 0;
    double fps = 12.0;
    // The margin of the padded figure targets, each side.
    int pad = 0;

    // The view's own rotation applies to the effects.
    bool plainView() const { return !cameraFramed() && !thumbnailMode; }
};
