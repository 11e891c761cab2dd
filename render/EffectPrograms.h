#pragma once

#include <QOpenGLShaderProgram>

#include <memory>

// The full-screen programs of the figure and layer effects and of the scene
// effect pass. Each is built on its own from its GLSL 1.50 text, else 1.20;
// one that links in neither stays null and the effects that need it are
// skipped.
struct EffectPrograms {
    using ProgramPtr = std::unique_ptr<QOpenGLShaderProgram>;

    ProgramPtr blurOutputProgram;
    ProgramPtr glowCompositeProgram;
    ProgramPtr bloomCompositeProgram;
    ProgramPtr outlineProgram;
    ProgramPtr dropShadowProgram;
    ProgramPtr alphaSpreadProgram;
    ProgramPtr colorizeProgram;
    ProgramPtr chromaKeyProgram;
    ProgramPtr directionalBlurProgram;
    ProgramPtr zoomBlurProgram;
    ProgramPtr spinBlurProgram;
    ProgramPtr lightProgram;
    ProgramPtr turbulentDisplaceProgram;
    ProgramPtr waveProgram;
    ProgramPtr pixelateProgram;
    ProgramPtr gaussianBlurProgram;
    ProgramPtr sceneFxProgram;

    // Builds the programs still missing; a context must be current.
    void build();
    // Drops them all (the context they belong to goes away).
    void release();
};
