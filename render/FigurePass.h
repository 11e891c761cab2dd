#pragma once

#include "render/FigureRenderCache.h"

#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class CanvasDrawing;
class CanvasRenderer;
class Figure;
class FrameRenderer;
class Hub;
class QPainter;
class QPixmap;
struct FrameView;
struct Segment;
struct SegmentStrokeContext;
struct SkinDeformLayer;

// One figure into the painter's target: directly, from the playback cache,
// through a figure framebuffer with its effects, or as one translucent
// picture; its text, fill, limbs, pictures and clips in their order, with
// the handles the overlays draw afterwards. The clip masks and groups draw
// their single segments through it too.
class FigurePass {
public:
    // The hub is read through its owner's pointer to it, which may change.
    FigurePass(FrameRenderer& frameRenderer, CanvasRenderer& renderer, FrameView& view,
               Hub* const& hub);

    // ---- Drawing (render/FigurePass.cpp) ------------------------------------------------------

    // tintPass draws in the onion tint, outlinePass the text-stroke outline
    // under the figure; onlySegmentId -1 draws every segment.
    void drawFigure(QPainter& painter, Figure& figure, bool tintPass, bool collectHandles,
                    bool outlinePass, bool useOffscreenLists, int onlySegmentId);
    // The figure's temporary root is the segment the IK markers point out.
    bool figureHasHighlightedSegment = false;

    // ---- Preparation (render/FigurePassPrepare.cpp) --------------------------------------------

    // Draws one figure: directly, from the playback cache, through a figure
    // framebuffer with its effects, or as one translucent picture.
    void prepareDrawFigure(QPainter& painter, Figure& figure, bool onion, int layerIndex,
                           bool notOnLayer, bool previewFlag);
    // Without the edit state, the key says only what the figure's own record draws.
    QString figureCacheKey(Figure& figure, const QRect& rect, bool previewFlag, bool relative,
                           double extraScale, bool withEditState = true);
    // The figure's reach with its effects, in the painter's logical pixels;
    // empty when nothing of it can be visible.
    QRect figureEffectBounds(QPainter& painter, Figure& figure, bool previewFlag);
    // Playback renders of simple figures, by content key.
    FigureRenderCache renderCache;

    // ---- Figure pictures (render/FigurePassPictures.cpp) ---------------------------------------

    // Draws the figure alone into a transparent pixmap covering rect (the
    // painter's logical pixels) at the render ratio.
    QPixmap renderFigurePixmap(Figure& figure, const QRect& rect, bool onion, bool collect,
                               bool previewFlag);
    // Draws the figure alone into a figure framebuffer and composites it with
    // its alpha, through its effects when they apply; false when no figure
    // framebuffer was there. With drawContent, that is drawn in place of the
    // figure (the figure still gives the effects).
    bool runFigureGLPass(QPainter& painter, Figure& figure, int alpha, bool effectsApply,
                         const std::function<void(QPainter&)>& drawContent = {});

    // ---- Skin deformations (render/FigurePassSkins.cpp) ---------------------------------------

    // Before a frame's figures are drawn: solves the bent meshes of every
    // skinned image and clip segment in one batch. Nothing inside a clip's content.
    void prepareSkinDeformations(const std::vector<SkinDeformLayer>& layers);

private:
    void drawLineOrCircleSegment(QPainter& painter, Figure& figure, Segment& segment,
                                 const SegmentStrokeContext& context, double effectiveScale,
                                 double extraWidth, bool collect, bool handlesShown);
    CanvasDrawing& canvas() const;

    FrameRenderer& frameRenderer;
    CanvasRenderer& renderer;
    FrameView& frameView;
    Hub* const& hub;
};
