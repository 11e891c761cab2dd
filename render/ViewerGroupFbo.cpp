// Figures of a clip's content that need a late pass wait for their clip
// instance's place in the outer figure; translucent ones are drawn together
// into groupFbo and composited once, so their overlaps do not darken.
#include "canvas/Viewer.h"

#include "model/FigureClipOrder.h"
#include "model/HashCombine.h"
#include "render/GroupFboDepthGuard.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Draws the parts of a figure that must come late, in three passes over its segments run by
// drawGroupChildren. While clipRegionGroupPass is set, that method stores a qualifying figure in
// deferredGroupFigures instead, with the clip state it was met under. When an outer figure later
// reaches the clip instance with the same key, renderGroupToFbo puts that state back and calls
// drawGroupChildren on the stored copy, so the two methods recurse into each other.
// drawnClipInstances and lateDrawnSegments carry what has been drawn across these calls, and the
// passes consult them to avoid drawing it twice.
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
    // Both flags are required; without a clip a draw-over segment belongs to pass 3 instead.
    if (!segment.ignoreFillOnly || !segment.clipToParent)
        return false;
    if (segment.drawOver)
        return true;
    // A negative index means no host was found, and the segment then stays out of pass 2.
    const int host = clipParentIndex(figure, segment);
    return host >= 0 && isFillOnlyClipHost(figure.segments[std::size_t(host)]);
}

} // namespace

// Under a fill-only region group a single segment is enough; otherwise the figure must hold a
// draw-over segment or a fill-only host. drawGroupChildren applies the same test when it decides
// whether to defer, so the two conditions have to change together.
bool Viewer::figureNeedsLatePass(const Figure& figure) const {
    if (clipRegionGroupFillOnly)
        return !figure.segments.empty();
    return hasDrawOverOrFillOnlyHost(figure);
}

// The key covers the whole chain of enclosing clips as well as the figure and segment, so one
// segment reached through two different chains gets two keys.
std::int64_t Viewer::clipInstanceKey(int figureId, int segmentId) const {
    std::uint64_t h = HashCombine::kSeed;
    for (int clipId : nestedClipIds)
        HashCombine::add(h, clipId);
    HashCombine::add(h, figureId);
    HashCombine::add(h, segmentId);
    // Dropping one bit keeps the key from being negative, which leaves -1 free to mean "no
    // instance" in drawGroupChildren and "every entry" in renderGroupToFbo.
    return std::int64_t(h >> 1);
}

// Stores a copy of the figure with everything drawEntry later needs to put the renderer back into
// this clip. A figure already waiting under the same key is not added again, so its first recorded
// state wins; the same figure under another key gets its own entry.
void Viewer::deferGroupFigure(const Figure& figure, bool previewFlag, bool secondFlag) {
    for (const DeferredGroupFigure& entry : deferredGroupFigures)
        if (entry.figure.id == figure.id && entry.key == clipRegionGroupKey)
            return;
    DeferredGroupFigure entry;
    entry.figure = figure;
    entry.warp = renderer.groupWarp;
    entry.placementFlag = insideClip;
    entry.previewFlag = previewFlag;
    entry.secondFlag = secondFlag;
    entry.fillOnlyMask = clipRegionGroupFillOnly;
    entry.key = clipRegionGroupKey;
    entry.opacity = clipRegionGroupAlpha;
    entry.placementNumbers = clipTransform;
    entry.placementRecords = parentClipTransforms;
    entry.clipChain = nestedClipIds;
    // The clip is held by pointer, not copied, so the group must outlive the entry.
    entry.clip = currentClip;
    entry.clipFrame = currentClipFrame;
    entry.clipKeyOffset = currentClipKeyOffset;
    entry.clipWarpActive = clipWarpActive;
    deferredGroupFigures.push_back(std::move(entry));
}

// Draws one segment with lateSegmentId naming it for the length of the call. The previous id is
// put back because late drawing can nest; fillOnlyHostPass is left false, not restored. Native
// painting is ended so that the next step can use the painter normally.
void Viewer::drawSegmentAlone(QPainter& painter, Figure& figure, const Segment& segment, bool onion,
                              bool secondFlag, bool previewFlag) {
    const int savedLateSegment = lateSegmentId;
    lateSegmentId = segment.id;
    fillOnlyHostPass = false;
    drawFigure(painter, figure, onion, secondFlag, false, previewFlag, segment.id);
    renderer.endNativePaintingIfActive(painter);
    lateSegmentId = savedLateSegment;
}

// Draws the waiting entries of one clip instance, or all of them when key is negative, in the
// order they were deferred. The clip state of the caller is saved first and restored at the end,
// since each entry replaces it with its own.
void Viewer::renderGroupToFbo(QPainter& painter, bool onion, bool secondFlag, std::int64_t key) {
    if (deferredGroupFigures.empty())
        return;
    std::vector<DeferredGroupFigure> taken;
    std::vector<DeferredGroupFigure> kept;
    for (DeferredGroupFigure& entry : deferredGroupFigures)
        (key < 0 || entry.key == key ? taken : kept).push_back(std::move(entry));
    // The list is settled before anything is drawn: drawing an entry re-enters drawGroupChildren,
    // which can call this method again, and the taken entries must not be found a second time.
    deferredGroupFigures = std::move(kept);
    if (taken.empty())
        return;

    const bool savedDrawingClipContent = drawingClipContent;
    const bool savedInsideClip = insideClip;
    const std::array<double, 7> savedClipTransform = clipTransform;
    const std::vector<std::array<double, 7>> savedRecords = parentClipTransforms;
    const GroupWarpData savedWarp = renderer.groupWarp;
    const Group* savedClip = currentClip;
    const int savedClipFrame = currentClipFrame;
    const int savedClipKeyOffset = currentClipKeyOffset;
    const bool savedClipWarpActive = clipWarpActive;
    const bool savedRegionGroup = clipRegionGroupPass;
    const bool savedRegionGroupFillOnly = clipRegionGroupFillOnly;
    // With the flag still set, drawGroupChildren would defer the entries again instead of drawing
    // them.
    clipRegionGroupPass = false;

    const auto drawEntry = [&](QPainter& with, DeferredGroupFigure& entry) {
        // Recorded before drawing so that passes 1 and 3 of the outer figure leave this instance
        // out. Entries without a key have no instance to mark, and a group layer pass leaves no
        // mark.
        if (entry.key >= 0 && !groupLayerPass)
            drawnClipInstances.push_back(entry.key);
        drawingClipContent = true;
        insideClip = entry.placementFlag;
        renderer.groupWarp = entry.warp;
        clipTransform = entry.placementNumbers;
        clipRegionGroupFillOnly = entry.fillOnlyMask;
        currentClip = entry.clip;
        currentClipFrame = entry.clipFrame;
        currentClipKeyOffset = entry.clipKeyOffset;
        clipWarpActive = entry.clipWarpActive;
        // Swapping avoids copying the vectors; the second pair of swaps below undoes it in
        // reverse, which is why nestedClipIds needs no saved copy above.
        std::swap(parentClipTransforms, entry.placementRecords);
        std::swap(nestedClipIds, entry.clipChain);
        drawGroupChildren(with, entry.figure, onion, secondFlag && entry.secondFlag,
                          entry.previewFlag);
        std::swap(nestedClipIds, entry.clipChain);
        std::swap(parentClipTransforms, entry.placementRecords);
    };
    // Fallback without a group target: each entry is faded by itself, so overlaps between entries
    // show. Opacity runs from 0 to 255 and multiplies the painter's own: 51 under a painter at 0.5
    // gives 0.5 * 51 / 255 = 0.1.
    const auto drawFaded = [&](DeferredGroupFigure& entry) {
        const double previous = painter.opacity();
        painter.setOpacity(previous * entry.opacity / 255.0);
        drawEntry(painter, entry);
        painter.setOpacity(previous);
    };
    const auto isGroupLayerEntry = [&](const DeferredGroupFigure& entry) {
        return groupLayerPass && groupLayerKey == entry.key;
    };

    for (std::size_t i = 0; i < taken.size();) {
        DeferredGroupFigure& entry = taken[i];
        if (entry.opacity >= 255.0 || covPass || isGroupLayerEntry(entry)) {
            drawEntry(painter, entry);
            ++i;
            continue;
        }
        // The run of translucent entries that round to the same opacity.
        const long rounded = std::lround(entry.opacity);
        std::size_t end = i + 1;
        while (end < taken.size() && taken[end].opacity < 255.0 && !isGroupLayerEntry(taken[end]) &&
               std::lround(taken[end].opacity) == rounded)
            ++end;
        const auto drawRun = [&](QPainter& with) {
            for (std::size_t j = i; j < end; ++j)
                drawEntry(with, taken[j]);
        };
        if (!drawThroughGroupFbo(painter, float(taken[end - 1].opacity / 255.0), nullptr, drawRun))
            for (std::size_t j = i; j < end; ++j)
                drawFaded(taken[j]);
        i = end;
    }

    drawingClipContent = savedDrawingClipContent;
    insideClip = savedInsideClip;
    clipTransform = savedClipTransform;
    parentClipTransforms = savedRecords;
    renderer.groupWarp = savedWarp;
    currentClip = savedClip;
    currentClipFrame = savedClipFrame;
    currentClipKeyOffset = savedClipKeyOffset;
    clipWarpActive = savedClipWarpActive;
    clipRegionGroupPass = savedRegionGroup;
    clipRegionGroupFillOnly = savedRegionGroupFillOnly;
    applyViewTransform(painter, false);
}

// Runs content on the group painter, copies the result to groupResolveFbo and composites that
// texture once, through the effects of effectsFigure if one is given. It returns false only before
// content has been called, so the caller can still draw the same content another way without
// doubling it.
bool Viewer::drawThroughGroupFbo(QPainter& painter, float opacity, Figure* effectsFigure,
                                 const std::function<void(QPainter&)>& content) {
    // The group painter cannot draw into its own target.
    const QPaintDevice* device = painter.device();
    // For translucent entries nested inside a run this means the fallback: they arrive with the
    // group painter and are faded one by one into the target already in use.
    if (&painter == renderer.canvasTargets.groupPainter.get() || covPass ||
        !renderer.textureCompositeProgram ||
        !QOpenGLFramebufferObject::hasOpenGLFramebufferBlit() ||
        (!exporting && device && device->devType() == QInternal::Pixmap))
        return false;
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (!current)
        return false;
    // The targets are created on demand here, so the pointers are tested only afterwards.
    renderer.makeTargetUnder(painter, renderer.canvasTargets.groupFbo,
                             [this] { renderer.canvasTargets.ensureGroupTargets(); });
    if (!renderer.canvasTargets.groupFbo || !renderer.canvasTargets.groupPainter ||
        !renderer.canvasTargets.groupResolveFbo)
        return false;

    QOpenGLFunctions* gl = current->functions();
    renderer.endNativePaintingIfActive(painter);
    painter.beginNativePainting();
    renderer.canvasTargets.groupFbo->bind();
    gl->glViewport(0, 0, renderer.canvasTargets.groupFbo->width(),
                   renderer.canvasTargets.groupFbo->height());
    // The target is shared by every run, so it is cleared to transparent; otherwise the previous
    // run's pixels would be composited again.
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    painter.endNativePainting();
    renderer.canvasTargets.groupFbo->bind();
    renderer.canvasTargets.groupPainter->resetTransform();
    {
        // The braces end the guard's life with the content, before the resolve and the composite
        // onto the outer painter.
        GroupFboDepthGuard padded(figureFxDepth, figureFxDevice,
                                  renderer.canvasTargets.groupPainter->device(),
                                  renderer.canvasTargets.pad > 0);
        content(*renderer.canvasTargets.groupPainter);
        renderer.endNativePaintingIfActive(*renderer.canvasTargets.groupPainter);
    }
    renderer.canvasTargets.groupPainter->resetTransform();
    renderer.canvasTargets.groupPainter->beginNativePainting();
    renderer.canvasTargets.groupFbo->release();
    renderer.canvasTargets.groupResolveFbo->bind();
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderer.canvasTargets.groupResolveFbo->release();
    // Only colour is copied; the composite below samples groupResolveFbo, not groupFbo.
    QOpenGLFramebufferObject::blitFramebuffer(renderer.canvasTargets.groupResolveFbo.get(),
                                              renderer.canvasTargets.groupFbo.get(),
                                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
    renderer.canvasTargets.groupPainter->endNativePainting();
    if (effectsFigure) {
        // The content size is valid just for this call and is emptied afterwards; the texture
        // source sizes in the other branch are handled the same way.
        figureFx.figureContentSize = renderer.canvasTargets.groupResolveFbo->size();
        figureFx.applyFigureFx(painter, renderer.canvasTargets.groupResolveFbo->texture(), opacity,
                               *effectsFigure);
        figureFx.figureContentSize = QSize();
    } else {
        textureSourceWidth = renderer.canvasTargets.groupResolveFbo->width();
        textureSourceHeight = renderer.canvasTargets.groupResolveFbo->height();
        drawTexture(painter, renderer.canvasTargets.groupResolveFbo->texture(), opacity);
        textureSourceWidth = 0;
        textureSourceHeight = 0;
    }
    applyViewTransform(painter, false);
    painter.setRenderHint(QPainter::Antialiasing);
    return true;
}

// Pass 1 walks the segments in order, pass 2 draws those picked by drawnInPassTwo, and pass 3
// draws the unclipped draw-over ones, so later passes land on top. Nothing happens during coverage
// and fill-only passes, which also stops a host drawn with fillOnlyHostPass set from starting late
// passes of its own.
void Viewer::drawGroupChildren(QPainter& painter, Figure& figure, bool onion, bool secondFlag,
                               bool previewFlag) {
    if (covPass || fillOnlyHostPass || maskFillOnly)
        return;
    if (clipRegionGroupPass) {
        if ((clipRegionGroupFillOnly && !figure.segments.empty()) ||
            hasDrawOverOrFillOnlyHost(figure))
            deferGroupFigure(figure, previewFlag, secondFlag);
        return;
    }
    // Read before the passes, because they empty the list. Waiting entries are reason enough to go
    // on even if this figure has no late segments: one of its clip instances may be theirs.
    const bool hadDeferred = !deferredGroupFigures.empty();
    if (!hadDeferred && !figureNeedsLatePass(figure))
        return;
    const bool fillOnlyPresent =
        clipRegionGroupFillOnly ||
        std::any_of(figure.segments.begin(), figure.segments.end(),
                    [](const Segment& s) { return isFillOnlyClipHost(s); });
    std::vector<int> fillOnlyDrawn;

    // Pass 1: segments that must follow a late clip, clip instances with their
    // deferred content, and fill-only hosts at their draw positions. The
    // segments are copied: drawing may change the figure's list.
    for (std::size_t i = 0; i < figure.segments.size(); ++i) {
        const Segment segment = figure.segments[i];
        const bool instance = segment.segGroupId != -1;
        bool draw = false;
        bool second = secondFlag;
        bool skip = false;
        const std::int64_t key = instance ? clipInstanceKey(figure.id, segment.id) : -1;
        if (instance) {
            // Draws the content waiting for this instance at the instance's own position. The key
            // is then normally in drawnClipInstances, so the segment itself is skipped.
            renderGroupToFbo(painter, onion, secondFlag, key);
            skip = contains(drawnClipInstances, key);
        }
        if (!skip && drawnInPassTwo(figure, segment))
            skip = true;
        if (!skip) {
            // A draw-over segment without a clip is left for pass 3. Any other segment is drawn
            // here only if a late clip comes before it, since it would otherwise end up beneath
            // that clip.
            if (segment.drawOver) {
                draw = segment.clipToParent;
            } else if (hasLateClipBefore(figure, int(i), segment.id)) {
                draw = true;
                second = false;
            }
        }
        if (draw) {
            fillOnlyHostPass = false;
            drawFigure(painter, figure, onion, second, false, previewFlag, segment.id);
            renderer.endNativePaintingIfActive(painter);
            fillOnlyHostPass = false;
            // If drawing the instance deferred content under this key, it is drawn now, before the
            // following segments.
            if (instance)
                renderGroupToFbo(painter, onion, secondFlag, key);
        }
        if (!fillOnlyPresent)
            continue;
        // A host is drawn at the position fillOnlyDrawPosition gives, not at its own index: a host
        // at index 0 with position 3 is drawn when i is 3, after that segment. The list is copied
        // because drawFigure may change it during the loop.
        for (const Segment& host : std::vector<Segment>(figure.segments)) {
            if (host.segGroupId != -1 || !isFillOnlyClipHost(host) ||
                contains(fillOnlyDrawn, host.id) || fillOnlyDrawPosition(figure, host.id) != int(i))
                continue;
            fillOnlyDrawn.push_back(host.id);
            fillOnlyHostPass = true;
            drawFigure(painter, figure, onion, false, false, previewFlag, host.id);
            renderer.endNativePaintingIfActive(painter);
            fillOnlyHostPass = false;
        }
    }
    // Pass 2.
    for (std::size_t i = 0; i < figure.segments.size(); ++i) {
        const Segment segment = figure.segments[i];
        if (!drawnInPassTwo(figure, segment) || contains(lateDrawnSegments, segment.id))
            continue;
        // Noted before drawing, so a nested call that meets the same id does not draw it again.
        lateDrawnSegments.push_back(segment.id);
        drawSegmentAlone(painter, figure, segment, onion, secondFlag, previewFlag);
        if (segment.segGroupId != -1)
            renderGroupToFbo(painter, onion, secondFlag, clipInstanceKey(figure.id, segment.id));
    }
    // Pass 3: draw-over segments without a clip, after everything else.
    for (std::size_t i = 0; i < figure.segments.size(); ++i) {
        const Segment segment = figure.segments[i];
        const std::int64_t key =
            segment.segGroupId != -1 ? clipInstanceKey(figure.id, segment.id) : -1;
        if (!segment.drawOver || segment.clipToParent ||
            (segment.segGroupId != -1 && contains(drawnClipInstances, key)))
            continue;
        drawSegmentAlone(painter, figure, segment, onion, secondFlag, previewFlag);
        if (segment.segGroupId != -1)
            renderGroupToFbo(painter, onion, secondFlag, key);
    }
    // Entries whose instance was not met are drawn last. Inside clip content they are left alone,
    // because the outermost call still has instances to visit that may claim them.
    if (hadDeferred && !drawingClipContent)
        renderGroupToFbo(painter, onion, secondFlag, -1);
}
