// Clip segments: a frame of a movie clip drawn on a segment, placed rigidly
// by the clip transform or bent along the segment's spine by a group warp.
// Clips nest; each level saves and restores the clip state it changes.
#include "canvas/Viewer.h"

#include "core/Director.h"
#include "core/clips/ClipFrames.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/Group.h"

#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace {

QTransform placementTransform(const std::array<double, 7>& p) {
    QTransform t;
    t.translate(p[5], p[6]);
    t.rotate(-p[0]);
    t.rotate(p[1]);
    t.scale(p[2], std::abs(p[3]) * p[4]);
    t.rotate(-p[1]);
    return t;
}

} // namespace

QPixmap Viewer::makeRenderPixmap(QSize size) const {
    const double ratio = renderDevicePixelRatio();
    QPixmap pixmap(std::max(1, int(std::lround(size.width() * ratio))),
                   std::max(1, int(std::lround(size.height() * ratio))));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

std::array<double, 7> Viewer::clipPlacementOf(const Figure& figure, const Segment& segment,
                                              const Group& clip) const {
    const double s = std::max(clip.length, clip.width);
    const QPointF h0((segment.imageStart.x() - 0.5) * s, (segment.imageStart.y() - 0.5) * s);
    const QPointF h1((segment.imageEnd.x() - 0.5) * s, (segment.imageEnd.y() - 0.5) * s);
    const QPointF hv = h1 - h0;
    const QPointF start = segment.shape.start;
    const QPointF end = segment.shape.end;
    const QPointF jv = end - start;
    double offset = 0.0;
    double handleAngle = 90.0;
    double scale = 1.0;
    if (std::hypot(hv.x(), hv.y()) > 0.001 && std::hypot(jv.x(), jv.y()) > 0.001) {
        handleAngle = std::atan2(hv.y(), hv.x()) * 180.0 / M_PI;
        offset = handleAngle - std::atan2(jv.y(), jv.x()) * 180.0 / M_PI;
        scale = std::hypot(jv.x(), jv.y()) / std::hypot(hv.x(), hv.y());
    } else {
        offset = 90.0 - segment.angle * 180.0 / M_PI;
        const double effectiveScale = groupWarpScale() * figure.scale;
        scale = s > 0 && effectiveScale != 0 ? segment.length / (s / effectiveScale) : 0.0;
    }
    double factor = centredOffscreenRender ? 1.0 : segment.thickness;
    if (segment.flippedH)
        factor = -factor;
    if (factor == 0.0 || !std::isfinite(factor))
        factor = std::signbit(factor) ? -1.0 : 1.0;
    const double scaleX = segment.flippedV ? -scale : scale;
    std::array<double, 7> placement{offset, handleAngle, scaleX, scale, factor, 0.0, 0.0};
    // The handle's start lands on the start joint (the end joint when flipped along).
    const QPointF moved = placementTransform(placement).map(h0);
    const QPointF pivot = segment.flippedV ? end : start;
    placement[5] = pivot.x() - moved.x();
    placement[6] = pivot.y() - moved.y();
    return placement;
}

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
        keyOffset = segment.segGroupFrame < 0 && count > 1 ? 0 : std::max(offset, 0);
    } else {
        frame = segment.segGroupFrame >= 0
                    ? segment.segGroupFrame
                    : currentClip->nestedClipFrame(currentClipFrame, figure.id, segment.id, count,
                                                   currentClipKeyOffset);
        keyOffset = segment.segGroupFrame < 0 && count > 1 ? 0 : currentClipKeyOffset;
    }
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
    const double z =
        std::max(zoom * (cameraPreviewShown || previewFrameShown ? cameraZoom : 1.0), 1e-6);
    const double longExtent = std::max(28.0 / z, 8.0);
    const double least = 6.0 / z;
    const double ratio = w / h;
    LookPad& pad = handleLists.lookPad;
    pad.radiusX = ratio >= 1 ? longExtent : std::max(longExtent * ratio, least);
    pad.radiusY = ratio >= 1 ? std::max(longExtent / ratio, least) : longExtent;
    pad.centre = QPointF(point.x() + 2.2 * std::max(pad.radiusX, pad.radiusY), point.y());
    pad.figureId = figure.id;
    pad.segmentId = segment.id;
    pad.shown = true;
}

void Viewer::drawClipSegment(QPainter& painter, Figure& figure, Segment& segment, bool tintPass,
                             bool collect, bool useOffscreenLists) {
    drawClipContent(painter, figure, segment, tintPass, collect, useOffscreenLists);
    applyViewTransform(painter, false);
}

void Viewer::drawClipContent(QPainter& painter, Figure& figure, Segment& segment, bool tintPass,
                             bool collect, bool useOffscreenLists) {
    if (collect) {
        const bool selected = !selectionSnapshot.empty() && selectionSnapshot.front() == figure.id;
        if (showsImageClipHandles())
            handleLists.imageHandleMarks.push_back({segment.shape.end, figure.id, segment.id, true});
        else if (selected)
            handleLists.selectedClipJointHandles.push_back(segment.shape.end);
        else
            handleLists.clipJointHandles.push_back(segment.shape.end);
        const int shown = director->getGroupIndex(segment.segGroupId);
        if (selected && !currentClip && !showsImageClipHandles() && shown >= 0 &&
            !director->groups[std::size_t(shown)].lookTargets.empty())
            placeLookPad(figure, segment, segment.shape.end);
    }
    Utilities& utilities = Utilities::instance();
    if (utilities.isRubberFollower(figure, segment))
        return;
    const int index = director->getGroupIndex(segment.segGroupId);
    if (index < 0)
        return;
    const Group& clip = director->groups[std::size_t(index)];
    // A clip that shows itself (possible in a file) draws nothing there.
    if (!clip.hasFrames() ||
        std::find(nestedClipIds.begin(), nestedClipIds.end(), clip.id) != nestedClipIds.end())
        return;
    int keyOffset = 0;
    const int clipFrame = clipFrameShown(figure, segment, clip, keyOffset);
    if (clipFrame < 0)
        return;
    Frame content = clipContentFrame(clip, clipFrame);
    if (content.figures.empty())
        return;

    // Save the clip state; everything below is restored on the way out.
    const bool savedInside = insideClip;
    const int savedFrame = currentClipFrame;
    const int savedKeyOffset = currentClipKeyOffset;
    const Group* savedClip = currentClip;
    const bool savedWarpActive = clipWarpActive;
    const GroupWarpData savedWarp = groupWarp;
    const std::array<double, 7> savedTransform = clipTransform;
    const bool pushed = insideClip && !clipWarpActive;
    if (pushed)
        parentClipTransforms.push_back(clipTransform);
    nestedClipIds.push_back(clip.id);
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

    const bool outerWarp = savedInside && savedWarpActive && savedWarp.active;
    if (setupSpineWarp(figure, segment, clip)) {
        clipWarpActive = true;
        if (outerWarp) {
            groupWarp.parent = std::make_shared<const GroupWarpData>(savedWarp);
        } else if (!parentClipTransforms.empty()) {
            auto placements = std::make_shared<GroupWarpData>();
            placements->active = true;
            placements->hasPreTransform = true;
            placements->transformOnly = true;
            // The innermost placement applies first.
            for (auto it = parentClipTransforms.rbegin(); it != parentClipTransforms.rend(); ++it)
                placements->preTransform *= placementTransform(*it);
            groupWarp.parent = std::move(placements);
        }
        if (groupWarp.parent)
            groupWarp.serial = nextGroupWarpSerial();
    } else {
        groupWarp = savedWarp;
        clipTransform = clipPlacementOf(figure, segment, clip);
        clipWarpActive = false;
        if (outerWarp) {
            // Carried by the outer warp: the placement joins its pre-transform.
            const QTransform placement = placementTransform(clipTransform);
            groupWarp.preTransform =
                groupWarp.hasPreTransform ? placement * groupWarp.preTransform : placement;
            groupWarp.hasPreTransform = true;
            if (groupWarp.skinned || groupWarp.parent)
                groupWarp.serial = nextGroupWarpSerial();
            clipWarpActive = true;
        }
    }
    insideClip = true;
    currentClipFrame = clipFrame;
    currentClipKeyOffset = keyOffset;
    currentClip = &clip;

    const int alpha = segment.effectiveColor().alpha() * figure.effectiveColor().alpha() / 255;
    if (alpha >= 255 || tintPass) {
        for (Figure& shown : content.figures)
            drawFigure(painter, shown, tintPass, false, false, useOffscreenLists, -1);
    } else if (alpha > 0) {
        // Translucent clips fade as one picture.
        QPixmap layer = makeRenderPixmap(size());
        layer.fill(Qt::transparent);
        {
            QPainter picture(&layer);
            picture.setRenderHint(QPainter::Antialiasing);
            for (Figure& shown : content.figures)
                drawFigure(picture, shown, false, false, false, useOffscreenLists, -1);
        }
        painter.save();
        painter.resetTransform();
        painter.setOpacity(alpha / 255.0);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QPointF(0, 0), layer);
        painter.restore();
    }
}
