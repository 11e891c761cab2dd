// Thumbnails drawn by the raster painter. At 72 pixels high
// the GL pipeline's cost is its fixed cost per draw, its multisample resolve
// and its readback, none of which a raster painter has.
#include "canvas/Viewer.h"

#include "core/DisplayService.h"
#include "core/Hub.h"
#include "core/LayerFxState.h"
#include "core/frames/LayerService.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "model/FillPaintData.h"
#include "model/Layer.h"
#include "render/ExportFrameState.h"
#include "render/FigureEffectBounds.h"
#include "render/GenerativeSceneFx.h"
#include "render/SceneFxPass.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The largest picture a thumbnail draws on the raster painter: a kept
// thumbnail's size, and the wider ones of wide scenes. Larger pictures are
// where the GL pipeline's parallel rasterising pays for its fixed costs.
constexpr qint64 kRasterThumbnailPixels = 640 * 72;

// Limbs, circles, polyfills, fills in plain or gradient paint and vector
// strokes go through the same painter calls on either painter, or through
// GL meshes of the outlines the raster painter fills.
bool segmentDrawsAlikeOnRaster(const Segment& segment, const StrokeBrushSettings& brush) {
    if (segment.imageGroupId != -1 || segment.segGroupId != -1 || segment.type > 1 ||
        segment.clipToParent || segment.clipsChildren || segment.clipMaskOnly || segment.drawOver ||
        segment.hasPicture || !segment.skinBones().empty())
        return false;
    // Textured and stamped strokes are sampled by each painter its own way.
    return std::none_of(
        segment.drawingStrokes.begin(), segment.drawingStrokes.end(),
        [&brush](const DrawingStroke& stroke) { return stroke.effectiveBrushIndex(brush) != 0; });
}

// Whether the figure paints the same through the raster painter as through
// the export's GL passes.
bool drawsAlikeOnRaster(const Figure& figure, bool highQuality) {
    // Text, effects and textured or stamped limbs take GL passes of their
    // own; wobble shows only while exporting on GL.
    if (figure.segments.empty() || figure.wobble || figure.brush->brushIndex != 0 ||
        !figure.text().isEmpty() || figure.strokeText() || figureHasActiveEffect(figure))
        return false;
    if (figure.filled && figure.fillPaint().texture.textureId > 0)
        return false;
    // At high quality a translucent figure fades as one picture.
    if (highQuality && figure.effectiveColor().alpha() < 255)
        return false;
    return std::all_of(figure.segments.begin(), figure.segments.end(), [&](const Segment& s) {
        return segmentDrawsAlikeOnRaster(s, figure.brush);
    });
}

} // namespace

bool Viewer::renderThumbnailOnRaster(const ExportFrameState& state) {
    const QSize size(std::max(1, int(std::lround(frameView.sceneWidth * frameView.exportScale))),
                     std::max(1, int(std::lround(frameView.sceneHeight * frameView.exportScale))));
    if (!frameView.thumbnailMode || !hub ||
        qint64(size.width()) * size.height() > kRasterThumbnailPixels)
        return false;
    const ResolvedSceneState& scene = state.scene;
    // A background picture is sampled by each painter its own way.
    if (scene.backgroundId >= 0 || hasVisibleSceneFx(scene))
        return false;
    if (state.generativeIncluded) {
        std::vector<const SceneFx*> generative;
        collectGenerativeSceneFx(scene, generative);
        if (!generative.empty())
            return false;
    }
    const bool highQuality = hub->display().highQuality;
    std::vector<std::pair<int, std::vector<Figure>>> layers;
    for (int i = 0; i < int(hub->layers.size()); ++i) {
        if (!hub->layerCommands().getLayerVisible(i))
            continue;
        const Layer& layer = hub->layers[std::size_t(i)];
        if (layer.role != Layer::Ordinary)
            return false;
        // Layer opacity and effects composite through GL targets.
        const LayerFxResolved fx =
            hub->layerCommands().getResolvedLayerFxState(layer, i, state.frame);
        if (fx.stackOpacity < 0.999999999 ||
            std::any_of(fx.stack.begin(), fx.stack.end(),
                        [](const FigureFx& effect) { return effect.enabled && effect.active; }))
            return false;
        std::vector<Figure> figures = frameLayerFigures(state.frame, i);
        if (!std::all_of(figures.begin(), figures.end(),
                         [&](const Figure& f) { return drawsAlikeOnRaster(f, highQuality); }))
            return false;
        layers.emplace_back(i, std::move(figures));
    }

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    // As the GL target is cleared, to the first colour at full alpha.
    image.fill(QColor(scene.background.firstColor().rgb()));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        drawExportBackground(painter, state, false);
        for (auto& [index, figures] : layers)
            drawLayerFigures(painter, state.frame, index, figures, false);
    }
    exportImage = std::move(image);
    return true;
}
