#pragma once

#include "render/EffectTargets.h"
#include "render/ExportFrameReader.h"
#include "render/RenderTargets.h"

#include <QOpenGLFramebufferObject>
#include <QSize>

#include <array>
#include <memory>

// The targets an export or thumbnail render draws into, at the export size
// (the figure, layer and effect targets padded on every side), and the
// reader of queued frames. One render at a time uses them.
class ExportTargets {
public:
    using FramebufferPtr = std::unique_ptr<QOpenGLFramebufferObject>;

    ExportTargets();
    ~ExportTargets();

    // Makes the scene targets exist at the export size and sets the padded
    // size; traced: a real export logs the samples it was given (thumbnails
    // make their small targets quietly). Context current.
    void ensureExportFbos(const QSize& size, int pad, bool traced);
    // The targets beyond the scene's own, made at the export size when a
    // render first draws with them; context current.
    void ensureExportFigureTargets();
    void ensureExportLayerCompositeTarget();
    void ensureExportEffectTargets();
    // Every target goes, after the reads still running.
    void releaseExportTargets();

    FramebufferPtr exportSceneFbo, exportFigureFbo, exportFigureResolvedFbo;
    FramebufferPtr exportLayerCompositeFbo;
    FramebufferPtr exportSceneResolvedFbo, exportSceneFxWorkFbo;
    // Reads queued export frames while the next ones render; made with the
    // first queued frame.
    std::unique_ptr<ExportFrameReader> exportReader;
    QSize exportFboSize, exportPaddedSize;
    // The samples a pixel the export targets ask for, and what the current
    // ones were made with.
    int exportSamplesAsked = kExportSamples;
    int exportTargetsAsked = 0;
    // The samples the export targets really have (drivers may give fewer).
    int exportSceneSamples = 0;
    int exportFigureSamples = 0;
    // The export effect set, in the roles of the canvas's.
    std::array<FramebufferPtr, EffectTargetCount> exportFxFbos;

private:
    bool traced = true;
};
