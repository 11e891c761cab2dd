/*
 * Keeps the programs in a table indexed by the enum's value and owns them, so a returned pointer
 * is good only until release().
 */
#include "render/EffectPrograms.h"

#include "render/CanvasRenderer.h"

#include <QOpenGLContext>

using RenderShaders::EffectShader;
using RenderShaders::Glsl;

QOpenGLShaderProgram* EffectPrograms::program(EffectShader shader) {
    Entry& entry = entries[std::size_t(shader)];
    if (!entry.tried && QOpenGLContext::currentContext()) {
        entry.tried = true;
        buildFallbackProgram(RenderShaders::sharedVertex(Glsl::V150),
                             RenderShaders::sharedVertex(Glsl::V120), entry.program,
                             RenderShaders::effectFragment(shader, Glsl::V150),
                             RenderShaders::effectFragment(shader, Glsl::V120), nullptr);
    }
    // A program whose link failed may still sit in the entry, so callers get null for it.
    return entry.program && entry.program->isLinked() ? entry.program.get() : nullptr;
}

void EffectPrograms::release() {
    // Deletes the program and clears its tried mark.
    for (Entry& entry : entries)
        entry = Entry();
}
