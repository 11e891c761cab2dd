#pragma once

class QOpenGLFunctions;

// GL state steps the passes share; context current.

// Reads away the errors queued so far, so the next check sees the pass's own;
// at most 64, as a lost context reports errors forever.
void drainGLErrors(QOpenGLFunctions* gl);
// Premultiplied blending back on, as QPainter's GL engine expects it.
void restoreBlend(QOpenGLFunctions* gl);
// Passes that write only the stencil: no colour, depth, blending or scissor.
void beginStencilOnlyPass(QOpenGLFunctions* gl);
