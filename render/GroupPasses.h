#pragma once

#include "render/ClipMaskState.h"

#include <cstdint>
#include <functional>
#include <vector>

class CanvasRenderer;
class FigurePass;
class QOpenGLFramebufferObject;
class QPainter;
struct Segment;

// The canvas's group targets: content drawn by the group painter into the
// multisampled target is resolved into the other one.
struct GroupTargets {
    QOpenGLFramebufferObject* multisampled = nullptr;
    QOpenGLFramebufferObject* resolved = nullptr;
    QPainter* painter = nullptr;
};

// Figures of a clip's content that need a late pass wait for their clip
// instance's place in the outer figure; translucent ones are drawn together
// through the group targets and composited once, so their overlaps do not
// darken.
class GroupPasses {
public:
    explicit GroupPasses(CanvasRenderer& renderer);

    void deferGroupFigure(const Figure& figure, bool previewFlag, bool secondFlag);
    // Draws and removes the deferred figures of a clip instance (all for a
    // negative key), translucent runs through the group targets as one picture.
    void renderGroupToFbo(QPainter& painter, bool onion, bool secondFlag, std::int64_t key);
    // The key a clip instance's deferred figures wait under: the instance's
    // figure and segment ids within the chain of clips being drawn, so that
    // instances of one clip's content never share a key. Never negative.
    static std::int64_t clipInstanceKey(const std::vector<int>& clipChain, int figureId,
                                        int segmentId);
    // The late pass of a figure: draw-over segments, fill-only hosts and
    // deferred clip content in their places.
    void drawGroupChildren(QPainter& painter, Figure& figure, bool onion, bool secondFlag,
                           bool previewFlag);
    void drawSegmentAlone(QPainter& painter, Figure& figure, const Segment& segment, bool onion,
                          bool secondFlag, bool previewFlag);
    bool figureNeedsLatePass(const Figure& figure) const;
    // Draws content through the group targets and composites it as one
    // picture at the opacity, through the figure's effects when one is given;
    // false (nothing drawn) when the group targets cannot be used for the painter.
    bool drawThroughGroupFbo(QPainter& painter, float opacity, Figure* effectsFigure,
                             const std::function<void(QPainter&)>& content);

    bool drawingClipContent = false;
    // Where the drawing stands in the clips it draws; deferred clip content
    // is drawn in the context it was deferred in.
    ClipDrawContext clipContext;
    // A clip segment's content is drawn as part of a clip region group: its
    // figures' late passes wait, keyed by the instance (clipInstanceKey), with
    // the segment's alpha (0..255), until the group is composited.
    bool clipRegionGroupPass = false;
    bool clipRegionGroupFillOnly = false;
    std::int64_t clipRegionGroupKey = -1;
    double clipRegionGroupAlpha = 255.0;
    std::vector<DeferredGroupFigure> deferredGroupFigures;
    std::vector<std::int64_t> drawnClipInstances;
    std::vector<int> lateDrawnSegments;
    int lateSegmentId = -1;

private:
    // The group targets, made under the painter when missing; null members
    // when they cannot be made.
    GroupTargets groupTargetsUnder(QPainter& painter);
    // What draws the figures' single segments: the frame renderer's figure pass.
    FigurePass& figures() const;

    CanvasRenderer& renderer;
};
