// Clip segments: a frame of a movie clip drawn on a segment, placed rigidly
// by the clip transform or bent along the segment's spine by a group warp.
// Clips nest; each level saves and restores the clip state it changes.
#include "canvas/Viewer.h"
#include "canvas/draw/ClipContentMesh.h"
#include "canvas/draw/ClipRegions.h"
#include "canvas/draw/ImageSegments.h"
#include "canvas/draw/SegmentHandles.h"
#include "canvas/draw/WarpedPaths.h"

#include "core/Director.h"
#include "core/clips/ClipFrames.h"
#include "geometry/ClipPlacement.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/Group.h"

#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace {

// Rebuilds a ClipPlacement from its seven stored numbers; the leading :: calls the global function
// that takes such a placement.
QTransform placementTransform(const std::array<double, 7>& numbers) {
    return ::placementTransform(placementFromNumbers(numbers));
}

} // namespace

// Allocates device pixels but is used in logical ones: 100 by 50 at ratio 2 gives 200 by 100. Each
// side is at least 1, since a pixmap with a zero side is null and cannot be painted on.
QPixmap Viewer::makeRenderPixmap(QSize size) const {
    const double ratio = renderDevicePixelRatio();
    QPixmap pixmap(std::max(1, int(std::lround(size.width() * ratio))),
                   std::max(1, int(std::lround(size.height() * ratio))));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// Works out where an unbent clip lies and returns it as plain numbers, the form in which
// clipTransform and its stack hold placements.
std::array<double, 7> Viewer::clipPlacementOf(const Figure& figure, const Segment& segment,
                                              const Group& clip) const {
    const auto place = [&](const Segment& placed) {
        return placeClipOnSegment(placed, clip, groupWarpScale() * figure.scale,
                                  clipAcrossFactor(placed, centredOffscreenRender));
    };
    ClipPlacement placement;
    if (director && director->isRigEditTarget(figure.id, segment.id)) {
        // The clip being rigged lies on the bone being dragged, unstretched.
        Segment rigged = segment;
        // Works on a copy, so neither the thickness nor the preview's end points reach the figure
        // itself.
        rigged.thickness = 1.0;
        if (const RigDragPreview preview = director->rigDragPreview(); preview.shown) {
            rigged.shape.start = preview.start;
            rigged.shape.end = preview.end;
        }
        placement = place(rigged);
    } else {
        placement = place(segment);
    }
    // A clip without size shows nothing.
    return placement.valid ? placementNumbers(placement)
                           : std::array<double, 7>{0, 0, 0, 0, 1, 0, 0};
}

// At the top level the frame comes from the key in force on the drawn layer; inside a clip it
// comes from the segment or from the enclosing clip. Returns -1 when the layer has no key or frame
// to show, and then keyOffset is left untouched.
int Viewer::clipFrameShown(const Figure& figure, const Segment& segment, const Group& clip,
                           int& keyOffset) const {
    const int count = clip.frameCount();
    int frame = -1;
    if (!insideClip || !currentClip) {
        int key = 0;
        int offset = 0;
        bool extra = false;
        if (!director->findKeyForFrameLive(drawnLayer, drawnFrame + drawnFrameOffset, key, offset,
                                           extra))
            return -1;
        frame = clipFrameAt(*director, key, offset, drawnLayer, figure.id, segment.id);
        if (frame < 0)
            return -1;
        // The key offset handed to nested clips is 0 when the segment names no frame and the clip
        // has several; otherwise it is passed on, never below 0.
        keyOffset = segment.segGroupFrame < 0 && count > 1 ? 0 : std::max(offset, 0);
    } else {
        frame = segment.segGroupFrame >= 0
                    ? segment.segGroupFrame
                    : currentClip->nestedClipFrame(currentClipFrame, figure.id, segment.id, count,
                                                   currentClipKeyOffset);
        keyOffset = segment.segGroupFrame < 0 && count > 1 ? 0 : currentClipKeyOffset;
    }
    // A frame past the end falls back to the first: frame 5 of a clip with 3 frames shows frame 0.
    return frame >= 0 && frame < count ? frame : 0;
}

void Viewer::placeLookPad(const Figure& figure, const Segment& segment, QPointF point) {
    double w = 120.0, h = 120.0;
    const int index = director ? director->getGroupIndex(segment.segGroupId) : -1;
    if (index >= 0) {
        const Group& clip = director->groups[std::size_t(index)];
        w = std::max(1.0, clip.width);
        h = std::max(1.0, clip.length);
    }
    // The scale from scene to screen, with a floor so that the divisions below stay finite.
    const double z =
        std::max(zoom * (cameraPreviewShown || previewFrameShown ? cameraZoom : 1.0), 1e-6);
    // The longer radius stays 28 pixels on screen but never falls below 8 scene units: zoom 1
    // gives 28, and zoom 4 gives 8 rather than 7.
    const double longExtent = std::max(28.0 / z, 8.0);
    const double least = 6.0 / z;
    const double ratio = w / h;
    LookPad& pad = handleLists.lookPad;
    // The pad takes the clip's proportions, with the short radius held to at least 6 screen
    // pixels. A clip 200 wide and 50 long at zoom 1 gets radii 28 and 7.
    pad.radiusX = ratio >= 1 ? longExtent : std::max(longExtent * ratio, least);
    pad.radiusY = ratio >= 1 ? std::max(longExtent / ratio, least) : longExtent;
    // Set to the right, clear of the point: a larger radius of 28 puts the centre 61.6 units away.
    pad.centre = QPointF(point.x() + 2.2 * std::max(pad.radiusX, pad.radiusY), point.y());
    pad.figureId = figure.id;
    pad.segmentId = segment.id;
    pad.shown = true;
}

// drawClipContent returns early in many places and its nested figures change the painter's
// transform, so the view transform is applied again here, whichever way it ended.
void Viewer::drawClipSegment(QPainter& painter, Figure& figure, Segment& segment, bool tintPass,
                             bool collect, bool useOffscreenLists) {
    drawClipContent(painter, figure, segment, tintPass, collect, useOffscreenLists);
    applyViewTransform(painter, false);
}

// Collects handles, picks the clip frame and its content, saves the clip state, sets up a warp or
// a rigid placement, and draws the content's figures through drawFigure, which can come back here
// for clips inside the clip. Each level adds its own placement to those around it.
void Viewer::drawClipContent(QPainter& painter, Figure& figure, Segment& segment, bool tintPass,
                             bool collect, bool useOffscreenLists) {
    const Group* clip = nullptr;
    // Offscreen drawing looks the clip up in its own list and does not touch the director's
    // groups.
    if (useOffscreenLists) {
        if (offscreenClips)
            for (const Group& candidate : *offscreenClips)
                if (candidate.id == segment.segGroupId)
                    clip = &candidate;
    } else if (const int index = director->getGroupIndex(segment.segGroupId); index >= 0) {
        clip = &director->groups[std::size_t(index)];
    }
    // Done before the checks below, so a segment whose clip is absent, empty or only a window
    // still offers its handles.
    if (collect) {
        const SegmentShape shape =
            groupWarp.active
                ? mapGroupWarpSegmentShape(groupWarp, segment.shape, coarseWarpSteps())
                : segment.shape;
        const bool own = clip && !useOffscreenLists;
        // The call stands first in the condition, so handles are collected whatever the rest says.
        // The look pad is added only at the top level, for a clip with look targets.
        if (collectSegmentHandles(*this, figure, segment, shape, SegmentHandleKind::Clip,
                                  handlesShownFor(*director), own ? clip->frameCount() : 0) &&
            own && !currentClip && !clip->lookTargets.empty())
            placeLookPad(figure, segment, shape.end);
    }
    // A window-only region clips but shows nothing of its own.
    if (!clip || isMaskOnlyRegion(*this, segment) ||
        Utilities::instance().isRubberFollower(figure, segment))
        return;
    // A clip that shows itself (possible in a file) draws nothing there.
    if (!clip->hasFrames() ||
        std::find(nestedClipIds.begin(), nestedClipIds.end(), clip->id) != nestedClipIds.end())
        return;
    int keyOffset = 0;
    // Offscreen at the top level there is no layer to ask, so the segment's own frame is clamped:
    // -1 becomes 0, and 9 in a clip of 4 frames becomes 3.
    const int clipFrame = useOffscreenLists && !insideClip
                              ? std::clamp(segment.segGroupFrame, 0, clip->frameCount() - 1)
                              : clipFrameShown(figure, segment, *clip, keyOffset);
    if (clipFrame < 0)
        return;
    // Morph weights: the segment's own inside a clip, keyed on the layer at the top level.
    Frame content;
    if (useOffscreenLists) {
        // Content is a separate Frame, so morphing and shaping it leaves the stored clip as it is.
        content = clip->composedFrameAt(clipFrame);
        if (!segment.morphWeights.isEmpty())
            clip->applyMorphLinks(segment.morphWeights, content);
        shapeClipFrame(content);
    } else {
        content = director->getGroupFrameAt(
            clip->id, clipFrame,
            insideClip ? segment.morphWeights
                       : director->getMorphWeightsAt(drawnFrame + drawnFrameOffset, drawnLayer,
                                                     figure.id, segment.id));
    }
    if (content.figures.empty())
        return;

    // Save the clip state; everything below is restored on the way out.
    const bool savedInside = insideClip;
    // These are copies, because the members are overwritten below while the enclosing clip still
    // has figures to draw.
    const int savedFrame = currentClipFrame;
    const int savedKeyOffset = currentClipKeyOffset;
    const Group* savedClip = currentClip;
    const bool savedWarpActive = clipWarpActive;
    const GroupWarpData savedWarp = groupWarp;
    const std::array<double, 7> savedTransform = clipTransform;
    // Only a rigid enclosing placement goes on the stack; when the enclosing clip is warped, its
    // warp already carries the placement.
    const bool pushed = insideClip && !clipWarpActive;
    if (pushed)
        parentClipTransforms.push_back(clipTransform);
    // Stays listed until the guard removes it, so the clip is recognised at any depth below, also
    // when it comes back through another clip. Without this the drawing would recurse without end.
    nestedClipIds.push_back(clip->id);
    // Runs on every way out of the function. Each pop matches a push above, so a new push needs
    // its own pop here.
    const auto restore = qScopeGuard([&] {
        nestedClipIds.pop_back();
        if (pushed)
            parentClipTransforms.pop_back();
        insideClip = savedInside;
        currentClipFrame = savedFrame;
        currentClipKeyOffset = savedKeyOffset;
        currentClip = savedClip;
        clipWarpActive = savedWarpActive;
        groupWarp = savedWarp;
        clipTransform = savedTransform;
    });

    // Judged from the saved copies, because the setups below reset groupWarp.
    const bool outerWarp = savedInside && savedWarpActive && savedWarp.active;
    // A clip follows its skin bones through the mesh of what it shows, else
    // bends along its segment's spine.
    bool warped = setupSkinWarp(figure, segment, *clip);
    // The mesh is made from the content about to be drawn, with its morphs applied, so that the
    // bending fits the picture.
    if (warped)
        groupWarp.skinMesh = clipContentMesh(director, content.figures,
                                             std::max(clip->length, clip->width),
                                             std::uint64_t(groupWarp.meshKey), segment.meshEdge);
    else
        warped = setupSpineWarp(figure, segment, *clip);
    if (warped) {
        clipWarpActive = true;
        if (outerWarp) {
            // The enclosing warp is copied into a shared constant, as groupWarp now describes this
            // clip and will change again further down. Points pass through this warp first and
            // then through its parent.
            groupWarp.parent = std::make_shared<const GroupWarpData>(savedWarp);
        } else if (!parentClipTransforms.empty()) {
            // Without an outer warp, the rigid placements around this clip are folded into one
            // parent that only transforms.
            auto placements = std::make_shared<GroupWarpData>();
            placements->active = true;
            placements->hasPreTransform = true;
            placements->transformOnly = true;
            // The innermost placement applies first.
            for (auto it = parentClipTransforms.rbegin(); it != parentClipTransforms.rend(); ++it)
                placements->preTransform *= placementTransform(*it);
            groupWarp.parent = std::move(placements);
        }
        // A warp with a parent or bones can change while its own spine stays the same, so it gets
        // a new serial to be told apart from earlier ones.
        if (groupWarp.parent || groupWarp.skinned)
            groupWarp.serial = nextGroupWarpSerial();
    } else {
        // The failed setups have reset groupWarp, so the enclosing warp is put back before the
        // rigid placement is worked out.
        groupWarp = savedWarp;
        clipTransform = clipPlacementOf(figure, segment, *clip);
        clipWarpActive = false;
        if (outerWarp) {
            // Carried by the outer warp: the placement joins its pre-transform.
            const QTransform placement = placementTransform(clipTransform);
            // QTransform applies the left factor first, so a point goes through this clip's
            // placement and then through whatever led into the outer warp.
            groupWarp.preTransform =
                groupWarp.hasPreTransform ? placement * groupWarp.preTransform : placement;
            groupWarp.hasPreTransform = true;
            if (groupWarp.skinned || groupWarp.parent)
                groupWarp.serial = nextGroupWarpSerial();
            // The content is still drawn through the outer warp, although this clip itself does
            // not bend.
            clipWarpActive = true;
        }
    }
    // Set only now: the frame and morph lookups above read insideClip as the level of the segment,
    // while from here on it describes the clip's content.
    insideClip = true;
    currentClipFrame = clipFrame;
    currentClipKeyOffset = keyOffset;
    currentClip = clip;

    // Segment and figure opacity multiply: 128 and 128 give 64.
    const int alpha = segment.effectiveColor().alpha() * figure.effectiveColor().alpha() / 255;
    // A tint pass draws directly whatever the opacity. Outside it, an alpha of 0 draws nothing at
    // all.
    if (alpha >= 255 || tintPass) {
        for (Figure& shown : content.figures)
            drawFigure(painter, shown, tintPass, false, false, useOffscreenLists, -1);
    } else if (alpha > 0) {
        // Translucent clips fade as one picture.
        QPixmap layer = makeRenderPixmap(size());
        layer.fill(Qt::transparent);
        {
            // The inner block ends this painter before the pixmap is drawn. The figures are
            // painted without the fade, so where they overlap the lower one does not show through
            // more than it should.
            QPainter picture(&layer);
            picture.setRenderHint(QPainter::Antialiasing);
            for (Figure& shown : content.figures)
                drawFigure(picture, shown, false, false, false, useOffscreenLists, -1);
        }
        painter.save();
        // The layer was painted with the view transform already in it, so it goes down at the
        // widget's origin without a transform.
        painter.resetTransform();
        painter.setOpacity(alpha / 255.0);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QPointF(0, 0), layer);
        painter.restore();
    }
}
