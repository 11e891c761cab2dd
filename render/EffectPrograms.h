#pragma once

#include "render/RenderShaders.h"

#include <QOpenGLShaderProgram>

#include <array>
#include <memory>

// The full-screen programs of the figure and layer effects and of the scene
// effect pass. Each is built when an effect first asks for it (scenes without
// effects never pay for them), from its GLSL 1.50 text, else 1.20; one that
// links in neither stays null, is not tried again on later frames, and the
// effects that need it are skipped.
class EffectPrograms {
public:
    // The linked program, or null; builds it on the first ask. A context must
    // be current; without one nothing is built or marked as tried.
    QOpenGLShaderProgram* program(RenderShaders::EffectShader shader);
    // Drops them all (the context they belong to goes away); the next ask
    // tries again.
    void release();

private:
    struct Entry {
        std::unique_ptr<QOpenGLShaderProgram> program;
        bool tried = false;
    };
    static constexpr std::size_t count = std::size_t(RenderShaders::EffectShader::SceneFx) + 1;
    std::array<Entry, count> entries;
};
