/*
 * Draws the parts of figures that must wait until after their ordinary drawing, and the clip
 * content that was put off until then. While a clip region group is drawn, drawGroupChildren only
 * queues a copy of the figure with its context; otherwise it walks the segments in three passes.
 * At a clip instance's place it calls renderGroupToFbo, which takes the matching entries from the
 * queue and sends them back through drawGroupChildren. Because the two call each other, shared
 * state is saved and put back around the entries, and the lists of drawn instances and late
 * segments prevent repeats. Translucent runs pass through drawThroughGroupFbo.
 */
#include "render/GroupPasses.h"

#include "model/FigureClipOrder.h"
#include "model/HashCombine.h"
#include "render/CanvasRenderer.h"
#include "render/FrameRenderer.h"
#include "render/GroupFboDepthGuard.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

template <typename Id> bool contains(const std::vector<Id>& ids, Id id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool hasDrawOverOrFillOnlyHost(const Figure& figure) {
    return std::any_of(figure.segments.begin(), figure.segments.end(),
                       [](const Segment& s) { return s.drawOver || isFillOnlyClipHost(s); });
}

// Pass 2 draws these: clipped segments that ignore fill-only masks and draw
// over, or whose host is a fill-only host.
bool drawnInPassTwo(const Figure& figure, const Segment& segment) {
    // Both flags are required; a segment that lacks either one is left to passes 1 and 3.
    if (!segment.ignoreFillOnly || !segment.clipToParent)
        return false;
    if (segment.drawOver)
        return true;
    // A negative index means that no host was found, so it is tested before it is used as an
    // index.
    const int host = clipParentIndex(figure, segment);
    return host >= 0 && isFillOnlyClipHost(figure.segments[std::size_t(host)]);
}

} // namespace

GroupPasses::GroupPasses(CanvasRenderer& renderer)
    : renderer(renderer) {}

// Looked up on each call, so the renderer's frame renderer need not exist when this object is
// constructed, but must by the first draw.
FigurePass& GroupPasses::figures() const {
    return renderer.frameRenderer->figurePass;
}

// Inside a fill-only group one segment of whatever kind is enough; elsewhere the figure needs a
// draw-over segment or a fill-only host. A figure without segments never needs the pass.
bool GroupPasses::figureNeedsLatePass(const Figure& figure) const {
    if (clipRegionGroupFillOnly)
        return !figure.segments.empty();
    return hasDrawOverOrFillOnlyHost(figure);
}

// Feeds the chain from its first clip on, then the figure and the segment: chain {3, 5}, figure 7
// and segment 2 are hashed as 3, 5, 7, 2.
std::int64_t GroupPasses::clipInstanceKey(const std::vector<int>& clipChain, int figureId,
                                          int segmentId) {
    std::uint64_t h = HashCombine::kSeed;
    for (int clipId : clipChain)
        HashCombine::add(h, clipId);
    HashCombine::add(h, figureId);
    HashCombine::add(h, segmentId);
    // The shift clears the sign bit, which keeps negative values free: -1 marks an entry without
    // an instance, and renderGroupToFbo takes a negative key as "all".
    return std::int64_t(h >> 1);
}

// A figure waits once per key: a second request with the same figure id and key is dropped and the
// first entry keeps its flags and opacity. The same figure under another key gets its own entry.
void GroupPasses::deferGroupFigure(const Figure& figure, bool previewFlag, bool secondFlag) {
    for (const DeferredGroupFigure& entry : deferredGroupFigures)
        if (entry.figure.id == figure.id && entry.key == clipRegionGroupKey)
            return;
    DeferredGroupFigure entry;
    // The figure, warp and clip context are stored in the entry because the renderer's current
    // values will have moved on by the time it is drawn.
    entry.figure = figure;
    entry.warp = renderer.groupWarp;
    entry.previewFlag = previewFlag;
    entry.secondFlag = secondFlag;
    entry.fillOnlyMask = clipRegionGroupFillOnly;
    entry.key = clipRegionGroupKey;
    entry.opacity = clipRegionGroupAlpha;
    entry.context = clipContext;
    deferredGroupFigures.push_back(std::move(entry));
}

void GroupPasses::drawSegmentAlone(QPainter& painter, Figure& figure, const Segment& segment,
                                   bool onion, bool secondFlag, bool previewFlag) {
    // The previous id is put back afterwards, so a draw nested in another one does not lose the
    // outer segment's id. The fill-only flag, in contrast, is left off.
    const int savedLateSegment = lateSegmentId;
    lateSegmentId = segment.id;
    renderer.clipMasks.fillOnlyHostPass = false;
    figures().drawFigure(painter, figure, onion, secondFlag, false, previewFlag, segment.id);
    renderer.endNativePaintingIfActive(painter);
    lateSegmentId = savedLateSegment;
}

void GroupPasses::renderGroupToFbo(QPainter& painter, bool onion, bool secondFlag,
                                   std::int64_t key) {
    if (deferredGroupFigures.empty())
        return;
    // The queue is split before anything is drawn, since drawing an entry can queue more figures
    // or enter this method again. With keys 7, 9, 7 waiting, key 7 takes the first and third in
    // order and leaves 9; key -1 takes all three.
    std::vector<DeferredGroupFigure> taken;
    std::vector<DeferredGroupFigure> kept;
    for (DeferredGroupFigure& entry : deferredGroupFigures)
        (key < 0 || entry.key == key ? taken : kept).push_back(std::move(entry));
    deferredGroupFigures = std::move(kept);
    if (taken.empty())
        return;

    const bool savedDrawingClipContent = drawingClipContent;
    const ClipDrawContext savedContext = clipContext;
    const GroupWarpData savedWarp = renderer.groupWarp;
    const bool savedRegionGroup = clipRegionGroupPass;
    const bool savedRegionGroupFillOnly = clipRegionGroupFillOnly;
    // With this flag still set, drawGroupChildren would queue the entries again instead of drawing
    // them.
    clipRegionGroupPass = false;

    const auto drawEntry = [&](QPainter& with, DeferredGroupFigure& entry) {
        // Recorded before the drawing, so that a walk which reaches the same instance, even a
        // nested one, sees its content as done. Entries with key -1 leave no record.
        if (entry.key >= 0)
            drawnClipInstances.push_back(entry.key);
        drawingClipContent = true;
        renderer.groupWarp = entry.warp;
        clipRegionGroupFillOnly = entry.fillOnlyMask;
        // The entry's placements and clip stay until the next entry; the
        // records and the chain of clips go back at once.
        ClipDrawContext outer = std::exchange(clipContext, entry.context);
        // The second flag holds only if both the caller and the deferred entry have it set.
        drawGroupChildren(with, entry.figure, onion, secondFlag && entry.secondFlag,
                          entry.previewFlag);
        clipContext.parentClipTransforms = std::move(outer.parentClipTransforms);
        clipContext.nestedClipIds = std::move(outer.nestedClipIds);
    };
    // Used when the group targets are unavailable. The entry's alpha multiplies the painter's
    // opacity: 0.5 with alpha 128 gives about 0.25. Overlaps inside the entry then show through.
    const auto drawFaded = [&](DeferredGroupFigure& entry) {
        const double previous = painter.opacity();
        painter.setOpacity(previous * entry.opacity / 255.0);
        drawEntry(painter, entry);
        painter.setOpacity(previous);
    };
    for (std::size_t i = 0; i < taken.size();) {
        DeferredGroupFigure& entry = taken[i];
        // Opaque entries need no shared picture, and drawThroughGroupFbo would refuse a coverage
        // pass anyway.
        if (entry.opacity >= 255.0 || renderer.clipMasks.covPass) {
            drawEntry(painter, entry);
            ++i;
            continue;
        }
        // The run of translucent entries that round to the same opacity.
        const long rounded = std::lround(entry.opacity);
        // Only neighbours are joined, which keeps the drawing order: alphas 128.3, 127.6, 200, 128
        // make three runs, the first with two entries. A lone translucent entry also forms a run,
        // since its own segments may overlap.
        std::size_t end = i + 1;
        while (end < taken.size() && taken[end].opacity < 255.0 &&
               std::lround(taken[end].opacity) == rounded)
            ++end;
        const auto drawRun = [&](QPainter& with) {
            for (std::size_t j = i; j < end; ++j)
                drawEntry(with, taken[j]);
        };
        // The run is composited at its last entry's opacity, which differs from the others by no
        // more than the rounding. A false result means nothing was drawn, so drawing the entries
        // one by one does not double them.
        if (!drawThroughGroupFbo(painter, float(taken[end - 1].opacity / 255.0), nullptr, drawRun))
            for (std::size_t j = i; j < end; ++j)
                drawFaded(taken[j]);
        i = end;
    }

    // The entries overwrote these values for their own drawing; the caller continues with its own
    // clip context, warp and group flags.
    drawingClipContent = savedDrawingClipContent;
    clipContext = savedContext;
    renderer.groupWarp = savedWarp;
    clipRegionGroupPass = savedRegionGroup;
    clipRegionGroupFillOnly = savedRegionGroupFillOnly;
    renderer.applyViewTransform(painter, false);
}

bool GroupPasses::drawThroughGroupFbo(QPainter& painter, float opacity, Figure* effectsFigure,
                                      const std::function<void(QPainter&)>& content) {
    // The group painter cannot draw into its own target.
    const QPaintDevice* device = painter.device();
    // These refusals come before any target is made or GL state changed, so the caller can fall
    // back with an untouched painter. A pixmap device is refused only outside an export.
    if (&painter == renderer.canvasTargets.groupPainter.get() || renderer.clipMasks.covPass ||
        !renderer.textureCompositeProgram ||
        !QOpenGLFramebufferObject::hasOpenGLFramebufferBlit() ||
        (!renderer.exporting && device && device->devType() == QInternal::Pixmap))
        return false;
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (!current)
        return false;
    // This can create the targets, so it waits until a current context is certain.
    const GroupTargets group = groupTargetsUnder(painter);
    if (!group.multisampled || !group.painter || !group.resolved)
        return false;

    QOpenGLFunctions* gl = current->functions();
    renderer.endNativePaintingIfActive(painter);
    // Raw GL calls go between beginNativePainting and endNativePainting, because QPainter's GL
    // engine does not notice state changed behind its back.
    painter.beginNativePainting();
    group.multisampled->bind();
    gl->glViewport(0, 0, group.multisampled->width(), group.multisampled->height());
    // Cleared to transparent, so that pixels the content does not touch add nothing when the
    // picture is composited.
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    painter.endNativePainting();
    // Bound again so that the content goes into this target, whatever ending the native block left
    // bound.
    group.multisampled->bind();
    group.painter->resetTransform();
    {
        PainterTargets& targets = renderer.painterTargets();
        // Armed only when the canvas has a pad. The enclosing braces end the registration before
        // the compositing below, which draws on the outer painter's device again.
        GroupFboDepthGuard padded(targets.figureFxDepth, targets.figureFxDevice,
                                  group.painter->device(), renderer.canvasTargets.pad > 0);
        content(*group.painter);
        renderer.endNativePaintingIfActive(*group.painter);
    }
    group.painter->resetTransform();
    group.painter->beginNativePainting();
    group.multisampled->release();
    group.resolved->bind();
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    group.resolved->release();
    // A multisampled target cannot be read as an ordinary texture, so the blit merges its samples
    // into the resolved one. Both are released first because the blit binds them itself.
    QOpenGLFramebufferObject::blitFramebuffer(group.resolved, group.multisampled,
                                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
    group.painter->endNativePainting();
    // The opacity is applied here, once, to the finished picture: two overlapping shapes at 0.5
    // stay at 0.5 where they overlap, while fading each alone would give 0.75.
    if (effectsFigure)
        renderer.figureFx.applyFigureFx(painter, group.resolved->texture(), group.resolved->size(),
                                        opacity, *effectsFigure);
    else
        renderer.painterTargets().drawSourceTexture(painter, group.resolved->texture(), opacity,
                                                    group.resolved->size());
    // Leaves the outer painter with the view transform and antialiasing on, ready for whatever is
    // drawn next.
    renderer.applyViewTransform(painter, false);
    painter.setRenderHint(QPainter::Antialiasing);
    return true;
}

void GroupPasses::drawGroupChildren(QPainter& painter, Figure& figure, bool onion, bool secondFlag,
                                    bool previewFlag) {
    ClipMasks& masks = renderer.clipMasks;
    // Coverage and fill-only passes draw no late content. This also stops a nested call while pass
    // 1 below draws a fill-only host.
    if (masks.covPass || masks.fillOnlyHostPass || masks.maskFillOnly)
        return;
    // Inside a clip region group nothing is drawn yet: figures that need a late pass are queued
    // under the current group key, and the others are finished.
    if (clipRegionGroupPass) {
        if ((clipRegionGroupFillOnly && !figure.segments.empty()) ||
            hasDrawOverOrFillOnlyHost(figure))
            deferGroupFigure(figure, previewFlag, secondFlag);
        return;
    }
    // Remembered now because the passes below empty the queue; the last step needs to know whether
    // anything was waiting on entry.
    const bool hadDeferred = !deferredGroupFigures.empty();
    if (!hadDeferred && !figureNeedsLatePass(figure))
        return;
    const bool fillOnlyPresent =
        clipRegionGroupFillOnly ||
        std::any_of(figure.segments.begin(), figure.segments.end(),
                    [](const Segment& s) { return isFillOnlyClipHost(s); });
    std::vector<int> fillOnlyDrawn;
    // A copy, because the nested draws below replace the clip context, and the keys have to match
    // the chain as it stood on entry.
    const std::vector<int> clipChain = clipContext.nestedClipIds;
    const auto instanceKey = [&](int segmentId) {
        return clipInstanceKey(clipChain, figure.id, segmentId);
    };

    // Pass 1: segments that must follow a late clip, clip instances with their
    // deferred content, and fill-only hosts at their draw positions. The
    // segments are copied: drawing may change the figure's list.
    for (std::size_t i = 0; i < figure.segments.size(); ++i) {
        const Segment segment = figure.segments[i];
        const bool instance = segment.segGroupId != -1;
        bool draw = false;
        bool second = secondFlag;
        bool skip = false;
        const std::int64_t key = instance ? instanceKey(segment.id) : -1;
        if (instance) {
            // Content that already waits for this instance is drawn first. If that, or an earlier
            // call, recorded the key, the segment itself is not drawn again.
            renderGroupToFbo(painter, onion, secondFlag, key);
            skip = contains(drawnClipInstances, key);
        }
        if (!skip && drawnInPassTwo(figure, segment))
            skip = true;
        if (!skip) {
            // A draw-over segment is drawn here only if it is clipped; one without a clip waits
            // for pass 3. Other segments are redrawn only when a late clip comes before them, and
            // then with the second flag off.
            if (segment.drawOver) {
                draw = segment.clipToParent;
            } else if (hasLateClipBefore(figure, int(i), segment.id)) {
                draw = true;
                second = false;
            }
        }
        if (draw) {
            masks.fillOnlyHostPass = false;
            figures().drawFigure(painter, figure, onion, second, false, previewFlag, segment.id);
            renderer.endNativePaintingIfActive(painter);
            masks.fillOnlyHostPass = false;
            // Drawing the instance can queue figures of its content; they are drawn at once to
            // keep their place before the next segment.
            if (instance)
                renderGroupToFbo(painter, onion, secondFlag, key);
        }
        if (!fillOnlyPresent)
            continue;
        // A host is drawn after the segment at its draw position, not at its own index: a host at
        // index 1 with position 4 follows segment 4. The loop runs over a copy, as drawing may
        // change the figure's list.
        for (const Segment& host : std::vector<Segment>(figure.segments)) {
            if (host.segGroupId != -1 || !isFillOnlyClipHost(host) ||
                contains(fillOnlyDrawn, host.id) || fillOnlyDrawPosition(figure, host.id) != int(i))
                continue;
            fillOnlyDrawn.push_back(host.id);
            // Set only around this draw; left on, it would make later calls of this method return
            // at once.
            masks.fillOnlyHostPass = true;
            figures().drawFigure(painter, figure, onion, false, false, previewFlag, host.id);
            renderer.endNativePaintingIfActive(painter);
            masks.fillOnlyHostPass = false;
        }
    }
    // Pass 2.
    for (std::size_t i = 0; i < figure.segments.size(); ++i) {
        const Segment segment = figure.segments[i];
        if (!drawnInPassTwo(figure, segment) || contains(lateDrawnSegments, segment.id))
            continue;
        // Noted before drawing, so that a nested late pass does not draw the same segment again.
        lateDrawnSegments.push_back(segment.id);
        drawSegmentAlone(painter, figure, segment, onion, secondFlag, previewFlag);
        if (segment.segGroupId != -1)
            renderGroupToFbo(painter, onion, secondFlag, instanceKey(segment.id));
    }
    // Pass 3: draw-over segments without a clip, after everything else.
    for (std::size_t i = 0; i < figure.segments.size(); ++i) {
        const Segment segment = figure.segments[i];
        const std::int64_t key = segment.segGroupId != -1 ? instanceKey(segment.id) : -1;
        // Clipped draw-over segments had their turn in the earlier passes, and an instance whose
        // content is already recorded is not repeated.
        if (!segment.drawOver || segment.clipToParent ||
            (segment.segGroupId != -1 && contains(drawnClipInstances, key)))
            continue;
        drawSegmentAlone(painter, figure, segment, onion, secondFlag, previewFlag);
        if (segment.segGroupId != -1)
            renderGroupToFbo(painter, onion, secondFlag, key);
    }
    // Entries whose instance was not met in the walk are drawn now, whatever their key. A call
    // made from within clip content leaves them to the outer call, which may still reach their
    // place.
    if (hadDeferred && !drawingClipContent)
        renderGroupToFbo(painter, onion, secondFlag, -1);
}

// The returned pointers are borrowed: canvasTargets owns the targets and the painter, so they must
// not be deleted or kept beyond the draw.
GroupTargets GroupPasses::groupTargetsUnder(QPainter& painter) {
    CanvasTargets& targets = renderer.canvasTargets;
    renderer.makeTargetUnder(painter, targets.groupFbo,
                             [&targets] { targets.ensureGroupTargets(); });
    return {targets.groupFbo.get(), targets.groupResolveFbo.get(), targets.groupPainter.get()};
}
