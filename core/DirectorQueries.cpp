#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipImagePoints.h"
#include "geometry/Utilities.h"
#include "library/Library.h"
#include "project/ThumbnailDecoder.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The captured value of a segment, or null.
template <typename T>
const T* captured(const InkPlacementCapture::BySegment<T>& map, int figureId, int segmentId) {
    // Looks up the figure first, then the segment within it. The pointer refers to the entry
    // inside the capture, so it must not be kept once that entry is replaced or removed.
    const auto figure = map.find(figureId);
    if (figure == map.end())
        return nullptr;
    const auto segment = figure->second.find(segmentId);
    return segment == figure->second.end() ? nullptr : &segment->second;
}

// The examined value of a clip-change entry; -2 (unchanged) marks a key that
// leaves the clip as it was.
bool setsClipState(const Frame& key, int figureId, int segmentId, bool secondValue) {
    // secondValue selects which half of the change is examined: imageIndex when true, groupFrame
    // when false. A key with no entry for the segment sets neither.
    const ClipChange* change = key.clipChangeFor(figureId, segmentId);
    if (!change)
        return false;
    const int value = secondValue ? change->imageIndex : change->groupFrame;
    return value != ClipChange::NotRecorded;
}

} // namespace

// True when the segment exists, has no parent, and no other segment of the figure is parentless.
bool Director::segmentIsSoleRoot(const Figure& figure, int segmentId) const {
    const int index = figure.segmentIndex(segmentId);
    if (index < 0 || figure.segments[std::size_t(index)].parent != -1)
        return false;
    for (std::size_t i = 0; i < figure.segments.size(); ++i) {
        if (int(i) != index && figure.segments[i].parent == -1)
            return false;
    }
    return true;
}

QPointF Director::getSegmentEndPoint(int frame, int figureId, int segmentId) const {
    const Frame* key = keyAt(layers, currentLayer, frame);
    const Figure* figure = key ? key->findFigure(figureId) : nullptr;
    const int index = figure ? figure->segmentIndex(segmentId) : -1;
    // The point (-1, -1) stands for a missing key, figure or segment. It is also a possible
    // position, so callers that must tell them apart need another check, such as getSegmentIndex.
    if (index < 0)
        return QPointF(-1.0, -1.0);
    return utilities->segmentPosition(*figure, figure->segments[std::size_t(index)]);
}

int Director::getSegmentIndex(int frame, int figureId, int segmentId) const {
    const Frame* key = keyAt(layers, currentLayer, frame);
    const Figure* figure = key ? key->findFigure(figureId) : nullptr;
    return figure ? figure->segmentIndex(segmentId) : -1;
}

int Director::getSegmentType(int frame, int figureId, int segmentId) const {
    const Frame* key = keyAt(layers, currentLayer, frame);
    const Figure* figure = key ? key->findFigure(figureId) : nullptr;
    // The first segment decides for the whole figure: if it has a segGroupId, every segment
    // reports -1.
    if (!figure || figure->segments.empty() || figure->segments.front().segGroupId >= 0)
        return -1;
    const int index = figure->segmentIndex(segmentId);
    if (index < 0)
        return -1;
    const Segment& segment = figure->segments[std::size_t(index)];
    // The order matters: a bendy segment with an image group reports 2, not 3, and the stored type
    // counts only when neither applies.
    if (segment.bendy)
        return 2;
    if (segment.imageGroupId >= 0)
        return 3;
    return segment.type;
}

QRectF Director::getSceneRect() const {
    // The canvas's size takes precedence over the director's own. The rectangle is centred on the
    // origin, so 1920 by 1080 runs from -960 to 960 and from -540 to 540.
    const double w = viewer ? viewer->sceneWidth : sceneWidth;
    const double h = viewer ? viewer->sceneHeight : sceneHeight;
    return QRectF(-w / 2.0, -h / 2.0, w, h);
}

// Counts keys, not frames, in the layer that has the most: layers with 3 and 7 keys give 7, and no
// layers give 0.
int Director::getMaxKeyCount() const {
    std::size_t most = 0;
    for (const Layer& layer : layers)
        most = std::max(most, layer.frames.size());
    return int(most);
}

int Director::getGroupIndex(int clipId) const {
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].id == clipId)
            return int(i);
    }
    return -1;
}

Frame Director::getGroupFrameAt(int clipId, int clipFrame,
                                const QMap<QString, double>& weights) const {
    const int index = getGroupIndex(clipId);
    if (index < 0 || !groups[std::size_t(index)].hasFrames())
        return Frame();
    const Group& clip = groups[std::size_t(index)];
    // Out-of-range frames hold at the ends: in a 12-frame clip, 15 reads frame 11 and -2 reads
    // frame 0. The result is a separate Frame, so the morph weights applied next don't alter the
    // stored clip.
    Frame frame = clip.composedFrameAt(std::clamp(clipFrame, 0, clip.frameCount() - 1));
    clip.applyMorphLinks(weights, frame);
    shapeClipFrame(frame);
    return frame;
}

bool Director::getLayerVisible(int layerIndex) const {
    return layerIndex >= 0 && layerIndex < int(layers.size()) &&
           layers[std::size_t(layerIndex)].visible;
}

int Director::nextWindKeyAfter(int frame) const {
    // Strictly later: with wind keys at 10 and 20, frame 10 gives 20 and frame 20 gives -1.
    const auto next = propKeyframes.windKeys.upper_bound(frame);
    return next == propKeyframes.windKeys.end() ? -1 : next->first;
}

std::vector<int> Director::resolveCoMoveGroup(const Figure& figure, int segmentId,
                                              bool none) const {
    if (none || segmentId < 0)
        return {};
    const std::vector<int>* group = figure.coMoveGroupOf(segmentId);
    return group ? *group : std::vector<int>();
}

// Finds the key that decides a segment's clip state at a key. Keys marked clipOnlyChange are
// passed over unless they set the examined value, while any other key ends the search. If key 0 is
// a full key, 5 sets only groupFrame and 8 sets nothing here, asking at 8 gives 5 for groupFrame
// and 0 for imageIndex.
int Director::seekClipChangeFrame(int frame, int layerIndex, int figureId, int segmentId,
                                  bool secondValue) const {
    if (layerIndex < 0 || layerIndex >= int(layers.size()))
        return frame;
    const auto& frames = layers[std::size_t(layerIndex)].frames;
    const auto at = frames.find(frame);
    // A frame that holds no key is returned unchanged.
    if (at == frames.end() || !at->second.clipOnlyChange ||
        setsClipState(at->second, figureId, segmentId, secondValue))
        return frame;
    // The reverse iterator made from at begins with the key before it, so the starting key is not
    // tested twice.
    for (auto key = std::make_reverse_iterator(at); key != frames.rend(); ++key) {
        if (!key->second.clipOnlyChange ||
            setsClipState(key->second, figureId, segmentId, secondValue))
            return key->first;
    }
    return -1;
}

// Turns the 1-based physics range into 0-based inclusive frames of the current layer. With 40
// frames, a range of 11 to 60 becomes 10 to 39. False means there is nothing to simulate, but
// start and end are still written.
bool Director::resolveSimWindow(int& start, int& end) const {
    const int total = getTotalFramesInLayer(currentLayer);
    if (total < 1) {
        start = 0;
        end = -1;
        return false;
    }
    if (simulateEntireScene) {
        start = 0;
        end = total - 1;
        return true;
    }
    start = physicsRangeStart - 1;
    end = physicsRangeEnd - 1;
    if (start >= total) {
        end = start;
        return false;
    }
    // Cuts the end to the layer's last frame, then lifts it to start if it was earlier, leaving at
    // least one frame.
    end = std::max(std::min(end, total - 1), start);
    return true;
}

const std::vector<DrawingStroke>* Director::capturedInkStrokes(int figureId, int segmentId) const {
    return captured(inkPlacementCapture.strokes, figureId, segmentId);
}

const std::pair<QPointF, QPointF>* Director::capturedInkAnchors(int figureId, int segmentId) const {
    return captured(inkPlacementCapture.anchors, figureId, segmentId);
}

const QPointF* Director::capturedInkOrigin(int figureId, int segmentId) const {
    return captured(inkPlacementCapture.origins, figureId, segmentId);
}

const std::uint64_t* Director::capturedInkPlacement(int figureId, int segmentId) const {
    return captured(inkPlacementCapture.placements, figureId, segmentId);
}

// Takes the frame by value because the figures are moved, scaled and reshaped below; the caller's
// frame keeps its values.
QPixmap Director::renderFiguresToPixmap(Frame frame, const QRectF& rect, double scale) {
    const QPointF centre = rect.center();
    for (Figure& figure : frame.figures) {
        figure.location -= centre;
        for (Segment& segment : figure.segments) {
            if (!segment.polyfillPlaceholder)
                segment.updateAngleAndLength();
        }
    }
    // A scale of zero or less means automatic: 2 when both sides are under 1000, otherwise 1. A
    // 300 by 200 rectangle then becomes a 600 by 400 pixmap with device ratio 2, which still lays
    // out as 300 by 200.
    if (scale <= 0.0)
        scale = rect.width() < 1000.0 && rect.height() < 1000.0 ? 2.0 : 1.0;
    QSizeF size = rect.size();
    if (scale != 1.0) {
        for (Figure& figure : frame.figures) {
            figure.scale *= scale;
            figure.location *= scale;
        }
        size *= scale;
    }
    // Paths are rebuilt only now because they are computed from the figure, whose location and
    // scale have just changed.
    for (Figure& figure : frame.figures) {
        for (Segment& segment : figure.segments) {
            if (!segment.polyfillPlaceholder)
                segment.shape = utilities->segmentPath(figure, segment);
        }
    }

    QPixmap pixmap(int(std::ceil(size.width())), int(std::ceil(size.height())));
    pixmap.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap it draws on is changed and returned.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Without a canvas nothing can draw: the pixmap stays empty.
        if (viewer)
            viewer->drawFigureOnImage(painter, frame, images, imageGroups, 1, false, groups, 1.0);
    }
    pixmap.setDevicePixelRatio(scale > 1.0 ? scale : 1.0);
    return pixmap;
}

QPixmap Director::renderFrameThumbnail(int frame) {
    if (!viewer)
        return QPixmap();
    // Thumbnails never carry the high-quality effects.
    const bool quality = highQuality;
    // Quality and thumbnail mode are shared state, changed only around the render and put back
    // before the early return below. The picture arrives in the canvas's exportImage, replacing
    // what was there.
    highQuality = false;
    viewer->thumbnailMode = true;
    viewer->renderExportFrame(frame, true, false, false);
    viewer->thumbnailMode = false;
    highQuality = quality;
    if (viewer->exportImage.isNull())
        return QPixmap();
    return QPixmap::fromImage(
        viewer->exportImage.scaledToHeight(ThumbnailDecoder::height, Qt::SmoothTransformation));
}

// Stores the layers being edited in their clip. With refit it also measures the contents and, for
// a new, sizeless or outgrown clip, recentres them on the origin and takes over their size.
void Director::syncEditedClipToGroup(bool refit) {
    if (!editingClip || layers.empty())
        return;
    applyPendingMorphRenames();
    const int index = getGroupIndex(editingClipId);
    if (index < 0)
        return;
    Group& clip = groups[std::size_t(index)];
    clip.clipLayers = layers;
    clip.dropMissingSegmentIds();
    clearGroupCache();
    if (!refit)
        return;

    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    bool any = false;
    for (const Layer& layer : clip.clipLayers) {
        for (const auto& [key, frame] : layer.frames) {
            for (const Figure& figure : frame.figures) {
                // The first box replaces the zero bounds instead of being merged with them;
                // otherwise contents spanning 100 to 200 would be measured as 0 to 200.
                const QRectF box = utilities->figureBoundingRect(figure, false).rectangle;
                left = any ? std::min(left, box.left()) : box.left();
                top = any ? std::min(top, box.top()) : box.top();
                right = any ? std::max(right, box.right()) : box.right();
                bottom = any ? std::max(bottom, box.bottom()) : box.bottom();
                any = true;
            }
        }
    }
    const QRectF bounds(QPointF(left, top), QPointF(right, bottom));
    if (!any || bounds.isEmpty())
        return;
    const double size = std::max(clip.length, clip.width);
    const double half = size / 2.0;
    const bool isNew = pendingBlankClipPlacement || pendingSegmentAssignment;
    // The clip's room is a square around the origin with one unit of slack. At size 200, contents
    // reaching 100.8 are left alone and those reaching 101.5 cause a refit.
    const bool outside = bounds.left() < -half - 1.0 || bounds.right() > half + 1.0 ||
                         bounds.top() < -half - 1.0 || bounds.bottom() > half + 1.0;
    if (!isNew && size > 1e-6 && !outside)
        return;

    const QPointF centre = bounds.center();
    for (Layer& layer : clip.clipLayers) {
        for (auto& [key, frame] : layer.frames) {
            // Moving a figure leaves its built geometry at the old place, so the figures of the
            // frame are rebuilt straight afterwards.
            for (Figure& figure : frame.figures)
                figure.setLocation(figure.location - centre);
            for (const int id : frame.figureIds())
                buildFigure(frame, 0, id);
        }
    }
    // The layers being edited follow, or the next write-back (every save does
    // one) would put the old positions back under the moved origin.
    layers = clip.clipLayers;
    clip.origin += centre;
    clip.width = bounds.width();
    clip.length = bounds.height();
    // Cleared a second time because the contents moved after the first clearing.
    clearGroupCache();

    if (isNew || size <= 1e-6)
        return;
    // Image points in the scene layers set aside during editing are adapted from the old size to
    // the new one. For size 200 and contents from (-50, -40) to (170, 60), the centre is (60, 10)
    // and the new size 220. Shifts and size changes of up to 0.001 are ignored.
    const double newSize = std::max(bounds.width(), bounds.height());
    if (newSize > 1e-6 &&
        (std::hypot(centre.x(), centre.y()) > 0.001 || std::abs(newSize - size) > 0.001))
        refitClipImagePoints(sceneLayersAside, groups, clip.id, size, centre, newSize);
}

void Director::updateHasMarkers() {
    // hasMarkers is a stored copy, so this must be called after markers gains its first entry or
    // loses its last.
    hasMarkers = !markers.empty();
}

void Director::clearSegmentDrawingStrokes(Segment& segment) {
    segment.drawingStrokes.clear();
}

void Director::refreshFirstThumbnail() {
    updateThumbnail(0);
}

void Director::setLibrary(Library* panel) {
    library = panel;
}

QPointF Director::mapOffsetToSegmentFrame(const QPointF& a, const QPointF& b, const QPointF& r,
                                          const QPointF& offset) {
    const double segmentLength = std::hypot(b.x() - a.x(), b.y() - a.y());
    const double referenceLength = std::hypot(r.x(), r.y());
    // A near-zero length gives no direction or ratio to work with, so the offset is added unturned
    // and unscaled.
    if (segmentLength <= 1e-8 || referenceLength <= 1e-8)
        return a + offset;
    // The offset's x runs along a to b and its y along the perpendicular, both scaled by the
    // length ratio; r counts only by its length. With a (0, 0), b (0, 20), r (10, 0) and offset
    // (5, 2), the ratio is 2 and the result is (-4, 10).
    const QPointF u = (b - a) / segmentLength;
    const QPointF n(-u.y(), u.x());
    const double s = segmentLength / referenceLength;
    return a + s * offset.x() * u + s * offset.y() * n;
}

bool Director::saveUserTileTextures() {
    return userTileTextures.saveUserTileTextures();
}

bool Director::saveFillTextureLibrary() {
    return fillTextureLibrary.saveFillTextureLibrary();
}

void Director::invalidateBrushTexture(int brushIndex) {
    if (viewer)
        viewer->invalidateBrushTexture(brushIndex);
}

QPixmap Director::renderStrokeBrushPickerPreview(const StrokeBrushSettings& settings,
                                                 const QColor& colour, const QSize& size) {
    // Without a canvas the panel paints its own preview.
    return viewer ? viewer->renderStrokeBrushPickerPreview(settings, colour, size) : QPixmap();
}

void Director::clearStampCache() {
    if (viewer)
        viewer->clearStampCache();
}

void Director::requestThumbnail(int frame) {
    // Requests made before the timer fires share one render and the latest wins: asking for 3, 7
    // and 9 in a row renders just 9.
    const bool scheduled = pendingThumbnailFrame != -1;
    pendingThumbnailFrame = frame;
    if (!scheduled)
        QTimer::singleShot(0, this, &Director::renderPendingThumbnail);
}

void Director::renderPendingThumbnail() {
    const int frame = pendingThumbnailFrame;
    // Emptied before rendering, so a request made during updateThumbnail schedules its own timer
    // instead of being lost.
    pendingThumbnailFrame = -1;
    if (frame != -1)
        updateThumbnail(frame);
}
