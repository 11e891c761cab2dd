// Clip frames and what they hold: image groups and images by id, a clip
// frame's outline, figures and host figure.
#include "core/clips/ClipFrames.h"

#include "core/Hub.h"
#include "core/clips/ClipService.h"
#include "geometry/ClipperUtil.h"
#include "geometry/DrawingSegments.h"
#include "geometry/SegmentOutline.h"
#include "geometry/StrokeOutlines.h"
#include "geometry/Utilities.h"

// Finds images and image groups by id and turns a clip's stored layers into frames ready to draw
// or outline. clipContentFrame and clipLayerFrame copy figures out of the clip's keys, pass morph
// weights on, and end with shapeClipFrame, so the segment shapes match the final pose.
// clipFrameOutline builds on clipContentFrame and merges the figures into one region. The frames
// are returned by value.
const ImageGroup* findImageGroup(const std::vector<ImageGroup>& groups, int groupId) {
    for (const ImageGroup& group : groups) {
        if (group.groupId == groupId)
            return &group;
    }
    return nullptr;
}

// The pointer leads into the caller's vector, so it holds only until that vector reallocates or
// drops the image.
Image* findImage(std::vector<Image>& images, int imageId) {
    for (Image& image : images) {
        if (image.id == imageId)
            return &image;
    }
    return nullptr;
}

// Returns 1 without the clip, 2 without frames and 4 when the result is empty. The outline is left
// as it was unless some figure gave a path.
int clipFrameOutline(const Hub& hub, const Figure& figure, const Segment& segment, int frame,
                     QPainterPath& outline, bool includeStrokes) {
    Q_UNUSED(frame);
    Q_UNUSED(figure);
    const int clipIndex = hub.clips().getGroupIndex(segment.segGroupId);
    if (clipIndex < 0)
        return 1;
    const Group& clip = hub.groups[std::size_t(clipIndex)];
    if (!clip.hasFrames())
        return 2;
    // The frame comes from the segment, not from the frame argument; a segment that keeps playing
    // (-1) is outlined at clip frame 0.
    int clipFrame = segment.segGroupFrame;
    if (clipFrame < 0 || clipFrame >= clip.frameCount())
        clipFrame = 0;
    const Frame content = clipContentFrame(clip, clipFrame);
    Utilities& utilities = Utilities::instance();
    QPainterPath united;
    united.setFillRule(Qt::WindingFill);
    for (const Figure& shown : content.figures) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        if (shown.filled) {
            path.addPath(shown.cachedOutlineValid ? shown.cachedOutline : shown.fillUnionPath);
        }
        if (includeStrokes && figureHasDrawingStrokes(shown))
            path.addPath(figureDrawingStrokesPath(shown, shown.drawingStrokeSmoothing));
        for (const Segment& part : shown.segments) {
            // shapeClipFrame builds no shape for placeholders, so they must be skipped before the
            // shape is dereferenced below.
            if (part.polyfillPlaceholder || !part.drawingStrokes.empty())
                continue;
            if (part.filled)
                path.addPath(part.shape->placement().map(part.shape->path));
            path.addPath(segmentOutlinePath(shown, part, shown.brush, shown.drawingStrokeSmoothing,
                                            &utilities, 0.5));
        }
        united.addPath(path);
    }
    if (united.isEmpty())
        return 4;
    // The figures overlap and wind either way: one non-zero region of them all.
    outline = ClipperUtil::nonZeroRegion(united);
    return outline.isEmpty() ? 4 : 0;
}

// With centre (50, 50) and size 100 the figure stands at (50, 0) and its segment runs by (0, 100),
// so its middle falls on the centre.
Figure clipHostFigure(const Group& clip, int figureId, QPointF centre, double size) {
    Figure host;
    host.id = figureId;
    host.setLocation(centre - QPointF(0, size / 2));
    Segment segment;
    segment.id = Utilities::nextSegmentId(host);
    segment.setVector(QPointF(0, size));
    segment.updateAngleAndLength();
    segment.segGroupId = clip.id;
    segment.setImageStart(clip.handleStart);
    segment.setImageEnd(clip.handleEnd);
    host.segments.push_back(segment);
    return host;
}

Frame clipContentFrame(const Group& clip, int clipFrame, const QMap<QString, double>& weights) {
    if (weights.isEmpty()) {
        Frame content = clip.composedFrameAt(clipFrame);
        shapeClipFrame(content);
        return content;
    }
    Frame content;
    for (int layer = 0; layer < int(clip.clipLayers.size()); ++layer) {
        if (!clip.clipLayers[std::size_t(layer)].visible)
            continue;
        if (const Frame* key = clip.clipLayers[std::size_t(layer)].frameAtOrBefore(
                std::max(clipFrame, 0))) {
            // A copy, so that blending leaves the clip's stored key alone.
            Frame shown = *key;
            shown.applyMorphBlend(weights);
            std::move(shown.figures.begin(), shown.figures.end(),
                      std::back_inserter(content.figures));
        }
    }
    // The links run once all visible layers' figures are gathered, and the shapes come last
    // because they are built from the pose the morphs leave.
    clip.applyMorphLinks(weights, content);
    shapeClipFrame(content);
    return content;
}

// Unlike clipContentFrame this ignores the layer's visible flag and applies the weights through
// the links only, without blending the key itself.
Frame clipLayerFrame(const Group& clip, int layerIndex, int clipFrame,
                     const QMap<QString, double>& weights) {
    Frame content;
    if (layerIndex < 0 || layerIndex >= int(clip.clipLayers.size()))
        return content;
    const Layer& layer = clip.clipLayers[std::size_t(layerIndex)];
    if (const Frame* key = layer.frameAtOrBefore(std::max(clipFrame, 0)))
        content.figures = key->figures;
    clip.applyMorphLinks(weights, content);
    shapeClipFrame(content);
    return content;
}

void shapeClipFrame(Frame& frame) {
    Utilities& utilities = Utilities::instance();
    for (Figure& figure : frame.figures) {
        for (Segment& segment : figure.segments) {
            if (!segment.polyfillPlaceholder)
                segment.shape = utilities.segmentPath(figure, segment);
        }
    }
}
