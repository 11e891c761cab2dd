/*
 * These helpers change GL state and save nothing: after beginStencilOnlyPass the colour mask and
 * depth writes stay off until the caller sets them again, as restoreBlend covers blending alone.
 */
#include "render/GLPassSteps.h"

#include <QOpenGLFunctions>

void drainGLErrors(QOpenGLFunctions* gl) {
    for (int i = 0; i < 64 && gl->glGetError() != GL_NO_ERROR; ++i) {
    }
}

void restoreBlend(QOpenGLFunctions* gl) {
    gl->glEnable(GL_BLEND);
    gl->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void beginStencilOnlyPass(QOpenGLFunctions* gl) {
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDepthMask(GL_FALSE);
    gl->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl->glEnable(GL_STENCIL_TEST);
}
