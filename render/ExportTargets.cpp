// The export targets: the scene's made at the export size, the rest when a
// render first draws with them.
#include "render/ExportTargets.h"

#include "render/GLDiagnostics.h"

#include <QtDebug>

#include <algorithm>

ExportTargets::ExportTargets() = default;

ExportTargets::~ExportTargets() = default;

void ExportTargets::ensureExportFbos(const QSize& size, int pad, bool traced) {
    const QSize e(std::max(size.width(), 1), std::max(size.height(), 1));
    const QSize p = paddedTargetSize(e, pad);
    // The render that follows asks for its figure targets as traced.
    this->traced = traced;
    const auto valid = [](const FramebufferPtr& f) { return f && f->isValid(); };
    if (exportFboSize == e && exportPaddedSize == p && exportTargetsAsked == exportSamplesAsked &&
        valid(exportSceneFbo) && valid(exportSceneResolvedFbo))
        return;
    // The figure, layer and effect targets follow when a render first needs
    // them, at these sizes.
    releaseExportTargets();
    exportTargetsAsked = exportSamplesAsked;
    // The painter's fills need the stencil and nothing reads depth: under
    // llvmpipe clearing a multisampled depth-stencil costs more than
    // drawing the frame's figures.
    exportSceneFbo = makeRenderTarget(e, exportSamplesAsked, TargetDepth::StencilOnly);
    if (!exportSceneFbo->isValid())
        exportSceneFbo = makeRenderTarget(e, 0, TargetDepth::StencilOnly);
    // Drivers may give fewer samples than asked: record what there is.
    exportSceneSamples = renderTargetSamples(exportSceneFbo.get());
    exportSceneResolvedFbo = makeRenderTarget(e, 0);
    if (traced) {
        qCDebug(glLog) << "Export GL resources created:" << e
                       << "requestedSamples=" << exportSamplesAsked
                       << "sceneSamples=" << exportSceneSamples;
        if (exportSceneSamples == 0)
            qCWarning(glLog) << "Export GL MSAA fallback active"
                             << "sceneSamples=" << exportSceneSamples << "size=" << e;
    }
    exportFboSize = e;
    exportPaddedSize = p;
}

void ExportTargets::ensureExportFigureTargets() {
    if (exportFigureFbo || exportPaddedSize.isEmpty())
        return;
    exportFigureFbo =
        makeRenderTarget(exportPaddedSize, exportSamplesAsked, TargetDepth::StencilOnly);
    if (!exportFigureFbo->isValid())
        exportFigureFbo = makeRenderTarget(exportPaddedSize, 0, TargetDepth::StencilOnly);
    exportFigureSamples = renderTargetSamples(exportFigureFbo.get());
    exportFigureResolvedFbo = makeRenderTarget(exportPaddedSize, 0);
    if (traced && exportFigureSamples == 0)
        qCWarning(glLog) << "Export GL MSAA fallback active"
                         << "figureSamples=" << exportFigureSamples << "size=" << exportFboSize;
}

void ExportTargets::ensureExportLayerCompositeTarget() {
    if (!exportLayerCompositeFbo && !exportPaddedSize.isEmpty())
        exportLayerCompositeFbo = makeRenderTarget(exportPaddedSize, 0);
}

void ExportTargets::ensureExportEffectTargets() {
    if (exportFxFbos[FullPing] || exportPaddedSize.isEmpty())
        return;
    const QSize p = exportPaddedSize;
    const QSize half(std::max(1, p.width() / 2), std::max(1, p.height() / 2));
    const QSize quarter(std::max(1, p.width() / 4), std::max(1, p.height() / 4));
    for (int role = 0; role < EffectTargetCount; ++role)
        exportFxFbos[std::size_t(role)] = makeRenderTarget(role >= Quarter0 ? quarter
                                                           : role >= Half0  ? half
                                                                            : p,
                                                           0);
}

void ExportTargets::releaseExportTargets() {
    // Its reads finish first: they read its targets.
    exportReader.reset();
    for (FramebufferPtr* target :
         {&exportSceneFbo, &exportFigureFbo, &exportFigureResolvedFbo, &exportLayerCompositeFbo,
          &exportSceneResolvedFbo, &exportSceneFxWorkFbo})
        target->reset();
    for (FramebufferPtr& target : exportFxFbos)
        target.reset();
    exportFboSize = QSize();
    exportPaddedSize = QSize();
    exportSceneSamples = 0;
    exportFigureSamples = 0;
}
