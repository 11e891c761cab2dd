#pragma once

#include <qopengl.h>

class QPainter;

// The framebuffer a painter draws into, with its size in device pixels.
struct PainterTarget {
    GLuint framebuffer = 0;
    int width = 1;
    int height = 1;
};

// Where the canvas's painters draw. Only the canvas knows which of its
// targets, exports and passes a painter belongs to; the renderer asks it.
class PainterTargets {
public:
    virtual PainterTarget painterTargetFramebuffer(QPainter& painter) = 0;
    // Binds the target with its viewport and the stencil clip that applies.
    virtual void bindPainterTarget(const PainterTarget& target, QPainter& painter) = 0;
    // Whether the painter's device takes native GL drawing.
    virtual bool canUseGL(QPainter& painter) const = 0;

protected:
    ~PainterTargets() = default;
};
