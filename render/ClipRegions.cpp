/*
 * Settles when the clip regions, clipped segments and draw-over segments of a figure are painted.
 * The free functions tell a draw pass what to hold back, and FigureDrawOrder paints it later. Its
 * constructor lists what is due at which segment index; flush, called as the segment loop passes
 * each index, paints those entries, and drawDrawOverSegments then paints the draw-over segments
 * still left. Single segments go through the drawSegment callback, with flags set on the renderer
 * that the free functions read, so that a late pass is not held back again. Two id lists keep a
 * region's group or a single segment from being drawn twice.
 */
#include "render/ClipRegions.h"

#include "render/CanvasRenderer.h"
#include "render/FrameRenderer.h"

#include "model/Figure.h"
#include "model/FigureClipOrder.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

bool contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A fill-only region that is not a clip segment: its outline waits.
bool isFillOnlyRegion(const Segment& segment) {
    return isFillOnlyClipHost(segment) && segment.segGroupId == -1;
}

// Both flags are needed: ignoreFillOnly has no effect here on a segment that is not clipped.
bool clippedIgnoringFillOnly(const Segment& segment) {
    return segment.ignoreFillOnly && segment.clipToParent;
}

} // namespace

bool isDeferredInMainPass(const CanvasRenderer& renderer, const Figure& figure,
                          const Segment& segment) {
    // The segment named by lateSegmentId is having its late pass right now. Holding it back here
    // would mean it never appears.
    if (renderer.clipMasks.covPass || renderer.clipMasks.fillOnlyHostPass ||
        segment.id == renderer.groupPasses.lateSegmentId || segment.drawOver)
        return false;
    if (clippedIgnoringFillOnly(segment)) {
        // The segment waits only if the host that clips it is fill-only, since its place is above
        // that host's late outline. With another host, or none (a negative index), the group test
        // below decides.
        const int host = clipParentIndex(figure, segment);
        if (host >= 0 && isFillOnlyClipHost(figure.segments[std::size_t(host)]))
            return true;
    }
    // In a clip region group a segment after pending clip work waits for the
    // group's late pass, which draws it in its place.
    return renderer.groupPasses.clipRegionGroupPass &&
           hasLateClipBefore(figure, figure.segmentIndex(segment.id), segment.id);
}

// While fillOnlyHostPass is set the answer is false, which lets drawRegionOutline paint the
// outline that was held back.
bool defersRegionOutline(const CanvasRenderer& renderer, const Segment& segment) {
    return !segment.drawOver && !renderer.clipMasks.fillOnlyHostPass &&
           !renderer.clipMasks.covPass && isFillOnlyRegion(segment);
}

// Both flags must be set. During covPass the answer is false, so the region is then treated like
// any other.
bool isMaskOnlyRegion(const CanvasRenderer& renderer, const Segment& segment) {
    return segment.clipsChildren && segment.clipMaskOnly && !renderer.clipMasks.covPass;
}

FigureDrawOrder::FigureDrawOrder(CanvasRenderer& renderer, FrameRenderer& frameRenderer,
                                 QPainter& painter, Figure& figure, bool tintPass,
                                 bool collectHandles, SegmentPass drawSegment)
    : renderer(renderer)
    , frameRenderer(frameRenderer)
    , painter(painter)
    , figure(figure)
    , tintPass(tintPass)
    , collectHandles(collectHandles)
    , drawSegment(std::move(drawSegment)) {
    // Where each region's group and each fill-only outline is due, found once:
    // the drawing passes change no segment's place or flags.
    for (const Segment& segment : figure.segments) {
        // A segment that neither clips children nor shows a clip has no group to draw.
        if (!segment.clipsChildren && segment.segGroupId == -1)
            continue;
        const int lastMember = lastSubtreeMemberIndex(figure, segment.id);
        if (lastMember >= 0)
            due.push_back({lastMember, segment.id, false});
        if (isFillOnlyRegion(segment)) {
            const int lastClipped = lastClippedMemberIndex(figure, segment.id);
            // The outline gets an entry of its own only if clipped segments come after the
            // region's subtree. With the subtree ending at 4 and the last clipped segment at 6,
            // the group is due at 4 and the outline at 6. If both end at 4, drawClipGroup paints
            // the outline itself.
            if (lastMember < lastClipped)
                due.push_back({lastClipped, segment.id, true});
        }
    }
    // Groups before outlines at one index, each in segment order.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        // false sorts before true, so at an equal index the group entry comes first and the
        // outline lands on top of it.
        return std::tie(a.index, a.outline) < std::tie(b.index, b.outline);
    });
}

void FigureDrawOrder::flush(int index) {
    bool drew = false;
    for (const Due& entry : due) {
        if (entry.index != index)
            continue;
        drew = true;
        // The members that ignore the fill-only rule come after the outline, so that they lie over
        // it.
        if (entry.outline) {
            drawRegionOutline(entry.regionId);
            drawDeferredClipMembers(entry.regionId);
        } else {
            drawClipGroup(entry.regionId);
        }
    }
    if (drew)
        renderer.applyViewTransform(painter, false);
}

void FigureDrawOrder::drawClipGroup(int regionId) {
    if (regionId == -1 || contains(drawnClipRoots, regionId))
        return;
    // Noted before drawing, so any further call for this region returns at once.
    drawnClipRoots.push_back(regionId);
    // The key is built from the chain of open clips, the figure and the region, as drawClipContent
    // builds it before adding its own clip. The two must agree for a region inside nested clips to
    // be matched with its content.
    renderer.groupPasses.renderGroupToFbo(
        painter, tintPass, collectHandles,
        GroupPasses::clipInstanceKey(renderer.groupPasses.clipContext.nestedClipIds, figure.id,
                                     regionId));
    const int index = figure.segmentIndex(regionId);
    if (index < 0)
        return;
    const bool fillOnly = isFillOnlyRegion(figure.segments[std::size_t(index)]);
    // Ids are gathered first and drawn afterwards, so no loop over figure.segments is open while a
    // pass runs.
    std::vector<int> clippedOver;
    for (const Segment& segment : figure.segments)
        if (segment.drawOver && segment.clipToParent && !segment.ignoreFillOnly &&
            isAncestorOrSelf(figure, segment.id, regionId))
            clippedOver.push_back(segment.id);
    for (int id : clippedOver)
        drawSingleSegment(id);
    // The same comparison as in the constructor: here the outline has a later entry, and flush
    // paints it and the deferred members there.
    if (fillOnly &&
        lastSubtreeMemberIndex(figure, regionId) < lastClippedMemberIndex(figure, regionId)) {
        // The outline follows the last clipped segment.
        drawUnclippedDrawOverMembers(regionId);
        renderer.applyViewTransform(painter, false);
        return;
    }
    // Painting order matters from here: outline, then the members that ignore the fill-only rule,
    // then the unclipped draw-over members on top.
    if (fillOnly)
        drawRegionOutline(regionId);
    drawDeferredClipMembers(regionId);
    drawUnclippedDrawOverMembers(regionId);
    renderer.applyViewTransform(painter, false);
}

void FigureDrawOrder::drawDeferredClipMembers(int regionId) {
    const int index = figure.segmentIndex(regionId);
    if (index < 0)
        return;
    // This is the host test isDeferredInMainPass uses, so the ordinary segments held back there
    // are picked up here, including those clipped by this region from outside its subtree. They
    // follow the draw-over members: with an ordinary segment at 3 and a draw-over one at 5, 5 is
    // painted before 3.
    const bool fillOnly = isFillOnlyClipHost(figure.segments[std::size_t(index)]);
    std::vector<int> members;
    for (const Segment& segment : figure.segments)
        if (segment.drawOver && clippedIgnoringFillOnly(segment) &&
            isAncestorOrSelf(figure, segment.id, regionId))
            members.push_back(segment.id);
    if (fillOnly)
        for (const Segment& segment : figure.segments)
            if (!segment.drawOver && clippedIgnoringFillOnly(segment) &&
                (isAncestorOrSelf(figure, segment.id, regionId) ||
                 clipParentIndex(figure, segment) == index))
                members.push_back(segment.id);
    for (int id : members)
        drawSingleSegment(id);
}

void FigureDrawOrder::drawRegionOutline(int regionId) {
    // The flag must stay set until the native batch has ended, so that the batch is finished under
    // it. Handles are not collected in this pass.
    renderer.clipMasks.fillOnlyHostPass = true;
    drawSegment(regionId, false);
    renderer.endNativePaintingIfActive(painter);
    renderer.clipMasks.fillOnlyHostPass = false;
}

void FigureDrawOrder::drawUnclippedDrawOverMembers(int regionId) {
    std::vector<int> members;
    for (const Segment& segment : figure.segments)
        if (segment.drawOver && !segment.clipToParent &&
            isAncestorOrSelf(figure, segment.id, regionId))
            members.push_back(segment.id);
    for (int id : members)
        drawSingleSegment(id);
}

// Segments already painted with their region are passed over by drawSingleSegment, so this adds
// just the remaining ones.
void FigureDrawOrder::drawDrawOverSegments() {
    std::vector<int> drawOver;
    for (const Segment& segment : figure.segments)
        if (segment.drawOver)
            drawOver.push_back(segment.id);
    for (int id : drawOver)
        drawSingleSegment(id);
}

void FigureDrawOrder::drawSingleSegment(int segmentId) {
    if (contains(drawnDrawOverIds, segmentId))
        return;
    // Ordinary deferred segments are noted here too, not just draw-over ones.
    drawnDrawOverIds.push_back(segmentId);
    const int savedSegment = renderer.groupPasses.lateSegmentId;
    // Naming the segment lets it through isDeferredInMainPass. The earlier value comes back at the
    // end, because this can run for a figure inside a clip while an outer pass is under way.
    renderer.groupPasses.lateSegmentId = segmentId;
    // With this flag left on, the pass would count as an outline pass and not as a draw of the
    // segment itself.
    renderer.clipMasks.fillOnlyHostPass = false;
    drawSegment(segmentId, collectHandles);
    // A GPU batch left open by the pass ends here, so the next segment starts clean.
    renderer.endNativePaintingIfActive(painter);
    frameRenderer.stampBatchBrush = -1;
    renderer.groupPasses.lateSegmentId = savedSegment;
}
