// The picture and end points the image-handle editor shows for the selected
// segment, and applying the handles it returns.
#include "core/figures/StyleService.h"

#include "brushes/DrawingSegmentBounds.h"
#include "core/Hub.h"
#include "core/ImportExportService.h"
#include "core/OffscreenRender.h"
#include "core/clips/ClipFrameResolution.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleEdits.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingSegments.h"
#include "geometry/Utilities.h"

#include <cmath>

namespace {

// Pictures are rendered with this longer side.
constexpr int handlePictureSize = 512;

// Both coordinates must be finite: (0.5, NaN) fails as a whole.
bool finitePoint(const QPointF& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

// Finds the segment on the current key and fills the picture from one of three sources: a render
// of its drawing strokes, an image of its image group, or a rendered clip frame. The outputs count
// only when true is returned. On false, start and end are untouched, but picture may already have
// been overwritten with a null pixmap.
bool StyleService::getImageHandles(QPixmap& picture, QPointF& start, QPointF& end) const {
    auto [figureId, segmentId] = m_hub.selection().segmentEditTarget();
    const int currentKey = m_hub.playback().currentKey;
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, currentKey);
    if (figureId >= 0 && segmentId < 0) {
        // A figure picked whole shows the handles of its drawing.
        const Figure* figure = key ? key->findFigure(figureId) : nullptr;
        const Segment* drawn = figure ? figure->drawingTargetSegment(-1) : nullptr;
        segmentId = drawn ? drawn->id : -1;
    }
    // The id tests are chained so that each missing link ends as index -1. A figureId of -1, for
    // instance, gives a null figure, then -1, then false.
    Figure* figure = key && figureId >= 0 ? key->findFigure(figureId) : nullptr;
    const int index = figure && segmentId >= 0 ? figure->segmentIndex(segmentId) : -1;
    if (index < 0)
        return false;
    Segment& segment = figure->segments[std::size_t(index)];

    // Strokes are tested before the group ids, so a segment that has them is shown as a drawing
    // whatever its image or clip ids say.
    if (!segment.drawingStrokes.empty()) {
        OffscreenRender* render = m_hub.exports().offscreen();
        if (!segment.hasDrawingReferenceRect() || !render)
            return false;
        const QRectF bounds = drawingSegmentBounds(*figure, segment, m_hub.utilities);
        picture = render->renderDrawingSegmentToPixmap(*figure, segment, handlePictureSize);
        if (picture.isNull())
            return false;
        anchorFractionsInRect(segment, bounds, start, end);
        // If either point is not finite both are replaced, so the pair stays consistent: a line
        // down the middle, from (0.5, 0.0) to (0.5, 1.0) in fractions of the bounds.
        if (!finitePoint(start) || !finitePoint(end)) {
            start = QPointF(0.5, 0.0);
            end = QPointF(0.5, 1.0);
        }
        return true;
    }
    // A negative segGroupId means the segment shows a picture of an image group; zero or above
    // names a clip.
    if (segment.segGroupId < 0) {
        const ImageGroup* group = findImageGroup(m_hub.imageGroups, segment.imageGroupId);
        if (!group)
            return false;
        // A stored index of -1 is resolved for the current key. Whatever is then out of range
        // falls back to the first picture: with three images, index 3 becomes 0.
        int imageIndex = segment.imageIndex;
        if (imageIndex == -1)
            imageIndex =
                resolveImageIndexAt(m_hub, currentKey, 0, m_hub.currentLayer, figureId, segmentId);
        if (imageIndex < 0 || imageIndex >= int(group->imageIds.size()))
            imageIndex = 0;
        // The fallback to 0 is no valid index for an empty group, so this test has to stand before
        // the list is read.
        if (group->imageIds.empty())
            return false;
        Image* image = findImage(m_hub.images, group->imageIds[std::size_t(imageIndex)]);
        if (!image)
            return false;
        // The cleared pixmap is used only if the image asks for it and ensureClearPixmap succeeds;
        // otherwise the plain one is shown. For images that do not ask, ensureClearPixmap is not
        // called.
        picture =
            image->clearImage && image->ensureClearPixmap() ? image->clearedPixmap : image->pixmap;
    } else {
        const int clipIndex = m_hub.clips().getGroupIndex(segment.segGroupId);
        OffscreenRender* render = m_hub.exports().offscreen();
        // The clipIndex test comes first because the next operand uses it to index the groups.
        if (clipIndex < 0 || !m_hub.groups[std::size_t(clipIndex)].hasFrames() || !render)
            return false;
        picture = render->renderGroupFrameToPixmap(m_hub.groups[std::size_t(clipIndex)], *figure, 0,
                                                   handlePictureSize, {});
    }
    // Serves both the image and the clip branch, and comes before the handles are written.
    if (picture.isNull())
        return false;
    // Images and clips hand out the stored handles as they are, whereas drawings get fractions of
    // their bounds. applyImageHandles makes the same split on the way back.
    start = segment.imageStart();
    end = segment.imageEnd();
    return true;
}

void StyleService::applyImageHandles(QPointF start, QPointF end) {
    // The hub's utilities pointer may be null; the shared instance then stands in, so the lambda
    // can use shapes without a check.
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    editSegments(m_hub, SegmentRule::SelectedSegment,
                 [&](Frame& key, Figure& figure, Segment& segment) {
                     if (!segment.drawingStrokes.empty()) {
                         // The dialog showed fractions of the drawing's bounds.
                         const QRectF bounds = drawingSegmentBounds(figure, segment, &shapes);
                         // The bounds were measured before either handle changes, so both
                         // fractions are converted against the same rectangle. The segment is
                         // aligned once both handles are stored.
                         segment.setImageStart(
                             restFractionFromRectFraction(start, bounds, segment));
                         segment.setImageEnd(restFractionFromRectFraction(end, bounds, segment));
                         alignSegmentToDrawing(figure, segment, &shapes);
                     } else {
                         segment.setImageStart(start);
                         segment.setImageEnd(end);
                     }
                     // Done inside the writer, so each figure it is run on is rebuilt on its own
                     // key, after the new handles are in place.
                     figure.invalidateRenderCache();
                     m_hub.buildFigure(key, m_hub.currentLayer, figure.id, false);
                 });
    closingRefresh(m_hub);
}
