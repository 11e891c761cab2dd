#pragma once

// What the renderer's passes ask of the canvas: drawing the scene's pieces
// into the current target, and the view state they are drawn with.
class CanvasDrawing {
public:
    // Targets and exports.
    // Sizes the canvas targets for the widget and the quality in force, and
    // builds the programs still missing; context current.
    virtual void initGL() = 0;
    // A new onion composite holds no picture yet.
    virtual void invalidateOnionSkins() = 0;

protected:
    ~CanvasDrawing() = default;
};
