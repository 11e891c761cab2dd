// Image segments: the picture an image group shows at the drawn frame,
// stretched from joint to joint.
#include "core/frames/ClipChangeService.h"
#include "core/frames/FrameService.h"
#include "render/CanvasRenderer.h"
#include "render/ClearedPictureJobs.h"
#include "render/ClipRegions.h"
#include "render/FrameRenderer.h"
#include "render/FrameView.h"
#include "render/ImageSkinMeshCache.h"
#include "render/SegmentHandles.h"
#include "render/WarpedPaths.h"
#include "rig/RigService.h"

#include "core/Hub.h"
#include "core/clips/ClipFrames.h"
#include "geometry/ImageSegmentPlacement.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "render/SegmentImageMesh.h"

#include <QPainter>

#include <cmath>

namespace {

// The picture over the mesh the skin batch bent for this frame; false when
// the segment has no current bent mesh for this picture.
bool drawSkinnedImage(CanvasRenderer& renderer, QPainter& painter, const Figure& figure,
                      const Segment& segment, const QPixmap& pixmap, const QColor& colour) {
    const std::uint64_t key =
        (std::uint64_t(std::uint32_t(figure.id)) << 32) | std::uint32_t(segment.id);
    const ImageSkinMeshSlot* slot = findImageSkinMesh(key);
    if (!slot || slot->pixmapKey != pixmap.cacheKey() || slot->deformedVertices.empty() ||
        slot->deformedVertices.size() != slot->restMesh.points.size())
        return false;
    SkinnedImageMesh mesh;
    mesh.positions = slot->deformedVertices;
    mesh.texCoords.reserve(slot->restMesh.points.size());
    const double width = std::max(1, pixmap.width()), height = std::max(1, pixmap.height());
    for (const QPointF& p : slot->restMesh.points)
        mesh.texCoords.emplace_back(p.x() / width, p.y() / height);
    mesh.indices = slot->drawTriangles.empty() ? slot->restMesh.triangles : slot->drawTriangles;
    return drawSegmentImageGL(renderer, painter, mesh, pixmap, colour);
}

} // namespace

void FrameRenderer::drawImageSegment(QPainter& painter, const Figure& figure,
                                     const Segment& segment, bool useOffscreenLists, bool collect) {
    Utilities& utilities = Utilities::instance();
    const std::vector<ImageGroup>* groups =
        useOffscreenLists ? offscreenImageGroups : &hub->imageGroups;
    const ImageGroup* group = groups ? findImageGroup(*groups, segment.imageGroupId) : nullptr;
    if (!group)
        return;
    const SegmentShape fresh = utilities.segmentPath(figure, segment);
    const SegmentShape shape =
        renderer.groupWarp.active
            ? mapGroupWarpSegmentShape(renderer.groupWarp, fresh, coarseWarpSteps())
            : fresh;
    if (collect)
        collectSegmentHandles(figure, segment, shape, SegmentHandleKind::Image,
                              handlesShownFor(*hub),
                              useOffscreenLists ? 0 : int(group->imageIds.size()));
    // A window-only region clips but shows nothing of its own.
    if (handlesOnlyFigure || isMaskOnlyRegion(renderer, segment))
        return;
    Image* image = imageSegmentImage(figure, segment, useOffscreenLists);
    if (!image || utilities.isRubberFollower(figure, segment))
        return;
    // On screen a large picture's background clear runs on a worker, and the
    // picture shows once it arrives; exports wait for it.
    if (image->clearImage && frameView.viewPainting && !renderer.exporting &&
        !ClearedPictureJobs::shared().ensureCleared(*image))
        return;
    const QPixmap pixmap = imageSegmentPixmap(*image);
    if (pixmap.isNull())
        return;
    // While the bone tool edits this picture's rig it lies rigidly where the
    // rig was set up, at its own thickness, whatever the bones do.
    const bool rigEdit = hub->rig().isRigEditTarget(figure.id, segment.id);
    QPointF startJoint = shape.start, endJoint = shape.end;
    if (const RigAnchor& anchor = hub->rig().anchor; rigEdit && anchor.valid) {
        startJoint = anchor.start;
        endJoint = anchor.end;
    }
    const QColor colour = figure.effectiveColor();
    // On GL targets the picture goes through the warp point by point, or is
    // bent along the segment's spine; QPainter draws it rigidly otherwise.
    if (renderer.painterTargets().canUseGL(painter) && !rigEdit) {
        if (!renderer.groupWarp.active && needsSkinDeform(segment) &&
            drawSkinnedImage(renderer, painter, figure, segment, pixmap, colour))
            return;
        // Dragging on the canvas or drawing with the pen: the grids are coarser.
        const bool dragging = hub && quickWarpFills();
        const double ratio = renderer.renderDevicePixelRatio();
        const QSize view = frameView.viewSize;
        const QSize renderSize = view.isValid() ? QSize(int(std::lround(view.width() * ratio)),
                                                        int(std::lround(view.height() * ratio)))
                                                : QSize();
        SegmentImagePlacement rest;
        if (segmentImagePlacement(segment, pixmap.size(), fresh.start, fresh.end, rest) &&
            (renderer.groupWarp.active
                 ? drawCroppedTexture(
                       renderer, painter, pixmap,
                       QTransform::fromTranslate(-rest.anchor.x(), -rest.anchor.y()) *
                           rest.transform,
                       colour, dragging)
                 : drawSegmentImageMesh(renderer, painter, figure, segment, pixmap, rest, colour,
                                        dragging ||
                                            (!frameView.playingSnapshot && frameView.penStrokeHeld),
                                        renderSize)))
            return;
    }
    renderer.endNativePaintingIfActive(painter);
    QTransform placement;
    if (!imageSegmentPlacement(segment, pixmap.size(), startJoint, endJoint,
                               rigEdit ? 1.0 : segment.thickness, placement))
        return;
    const QPointF anchor(pixmap.width() * segment.imageStart().x(),
                         pixmap.height() * segment.imageStart().y());
    painter.save();
    painter.setTransform(placement, true);
    const int alpha = colour.alpha();
    if (alpha < 255)
        painter.setOpacity(alpha / 255.0);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(-anchor, QSizeF(pixmap.size())), pixmap, QRectF(pixmap.rect()));
    painter.restore();
}
