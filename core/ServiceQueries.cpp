/*
 * Implements small members of several scene services, mostly lookups over the layers, groups and
 * figures that the services reach through one shared director. Lookups that miss answer with a
 * sentinel such as -1, an empty value or a null pointer instead of failing. The rendering members
 * turn figures or a whole frame into pixmaps through the offscreen renderer, which may be absent,
 * so each use checks for it. Thumbnail requests are gathered in one pending frame number and drawn
 * later from the event loop.
 */
#include "core/Director.h"

#include "core/DisplayService.h"
#include "core/ImportExportService.h"
#include "core/OffscreenRender.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipImagePoints.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/FrameService.h"
#include "core/frames/LayerService.h"
#include "core/frames/MarkerService.h"
#include "core/frames/SceneKeyService.h"
#include "geometry/Utilities.h"
#include "morphs/MorphService.h"
#include "project/ThumbnailDecoder.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The examined value of a clip-change entry; -2 (unchanged) marks a key that
// leaves the clip as it was.
bool setsClipState(const Frame& key, int figureId, int segmentId, bool secondValue) {
    // A key without an entry for this segment counts the same as one whose entry records nothing:
    // neither sets the clip's state.
    const ClipChange* change = key.clipChangeFor(figureId, segmentId);
    if (!change)
        return false;
    const int value = secondValue ? change->imageIndex : change->groupFrame;
    return value != ClipChange::NotRecorded;
}

} // namespace

// The result comes from the segment's position within its figure on the current layer. A missing
// key, figure or segment all end in index -1, which gives (-1, -1).
QPointF FrameService::getSegmentEndPoint(int frame, int figureId, int segmentId) const {
    const Frame* key = keyAt(m_director.layers, m_director.currentLayer, frame);
    const Figure* figure = key ? key->findFigure(figureId) : nullptr;
    const int index = figure ? figure->segmentIndex(segmentId) : -1;
    if (index < 0)
        return QPointF(-1.0, -1.0);
    return m_director.utilities->segmentPosition(*figure, figure->segments[std::size_t(index)]);
}

int FrameService::getSegmentIndex(int frame, int figureId, int segmentId) const {
    const Frame* key = keyAt(m_director.layers, m_director.currentLayer, frame);
    const Figure* figure = key ? key->findFigure(figureId) : nullptr;
    return figure ? figure->segmentIndex(segmentId) : -1;
}

int FrameService::getSegmentType(int frame, int figureId, int segmentId) const {
    const Frame* key = keyAt(m_director.layers, m_director.currentLayer, frame);
    const Figure* figure = key ? key->findFigure(figureId) : nullptr;
    // The first segment decides for the whole figure: a segGroupId of 0 or more there gives -1
    // whichever segment was asked for. The empty check must come before front().
    if (!figure || figure->segments.empty() || figure->segments.front().segGroupId >= 0)
        return -1;
    const int index = figure->segmentIndex(segmentId);
    if (index < 0)
        return -1;
    const Segment& segment = figure->segments[std::size_t(index)];
    // The order of the tests matters: a bendy segment that also has an image group reports 2, not
    // 3. The stored type is used only when neither applies.
    if (segment.bendy)
        return 2;
    if (segment.imageGroupId >= 0)
        return 3;
    return segment.type;
}

// The scene is centred on the origin, so 1920 by 1080 gives a rectangle from (-960, -540) to (960,
// 540). Halving as doubles keeps the half unit of an odd size.
QRectF Hub::getSceneRect() const {
    const double w = sceneWidth;
    const double h = sceneHeight;
    return QRectF(-w / 2.0, -h / 2.0, w, h);
}

// Counts keys, not frames: a layer with keys at 0 and 100 counts as 2. Without layers the result
// is 0.
int FrameService::getMaxKeyCount() const {
    std::size_t most = 0;
    for (const Layer& layer : m_director.layers)
        most = std::max(most, layer.frames.size());
    return int(most);
}

// Translates a clip's id into its present position in the groups list, or -1 for an unknown id.
int ClipService::getGroupIndex(int clipId) const {
    for (std::size_t i = 0; i < m_director.groups.size(); ++i) {
        if (m_director.groups[i].id == clipId)
            return int(i);
    }
    return -1;
}

bool LayerService::getLayerVisible(int layerIndex) const {
    return layerIndex >= 0 && layerIndex < int(m_director.layers.size()) &&
           m_director.layers[std::size_t(layerIndex)].visible;
}

// Strictly after the given frame: with wind keys at 5 and 10, frame 5 gives 10 and frame 10 gives
// -1.
int SceneKeyService::nextWindKeyAfter(int frame) const {
    const auto next = m_director.propKeyframes.windKeys.upper_bound(frame);
    return next == m_director.propKeyframes.windKeys.end() ? -1 : next->first;
}

std::vector<int> FigureEditService::resolveCoMoveGroup(const Figure& figure, int segmentId,
                                                       bool none) const {
    if (none || segmentId < 0)
        return {};
    const std::vector<int>* group = figure.coMoveGroupOf(segmentId);
    return group ? *group : std::vector<int>();
}

// Finds the key whose clip state holds at a frame by walking back over clip-only keys that record
// nothing for this segment. With a full key at 0 and such clip-only keys at 4 and 8, frame 8
// resolves to 0. A full key ends the search whatever it records, and -1 means that every key back
// to the start was passed over.
int ClipChangeService::seekClipChangeFrame(int frame, int layerIndex, int figureId, int segmentId,
                                           bool secondValue) const {
    if (layerIndex < 0 || layerIndex >= int(m_director.layers.size()))
        return frame;
    const auto& frames = m_director.layers[std::size_t(layerIndex)].frames;
    const auto at = frames.find(frame);
    // A frame without a key of its own is returned unchanged; no earlier key is searched for it.
    if (at == frames.end() || !at->second.clipOnlyChange ||
        setsClipState(at->second, figureId, segmentId, secondValue))
        return frame;
    // A reverse iterator made from a position refers to the element before it, so the walk starts
    // at the preceding key, not at the one just tested.
    for (auto key = std::make_reverse_iterator(at); key != frames.rend(); ++key) {
        if (!key->second.clipOnlyChange ||
            setsClipState(key->second, figureId, segmentId, secondValue))
            return key->first;
    }
    return -1;
}

// This lookup and the three after it use the same figure and segment ids, each on its own table of
// the capture.
const std::vector<DrawingStroke>* CanvasInputService::capturedInkStrokes(int figureId,
                                                                         int segmentId) const {
    return InkPlacementCapture::find(inkPlacementCapture.strokes, figureId, segmentId);
}

const std::pair<QPointF, QPointF>* CanvasInputService::capturedInkAnchors(int figureId,
                                                                          int segmentId) const {
    return InkPlacementCapture::find(inkPlacementCapture.anchors, figureId, segmentId);
}

const QPointF* CanvasInputService::capturedInkSpineAnchor(int figureId, int segmentId) const {
    return InkPlacementCapture::find(inkPlacementCapture.spineAnchors, figureId, segmentId);
}

const double* CanvasInputService::capturedInkStartParameter(int figureId, int segmentId) const {
    return InkPlacementCapture::find(inkPlacementCapture.startParameters, figureId, segmentId);
}

// Takes the frame by value because the steps below move, scale and reshape its figures. The order
// is fixed: centre, scale, rebuild the paths, then draw.
QPixmap ImportExportService::renderFiguresToPixmap(Frame frame, const QRectF& rect, double scale) {
    const QPointF centre = rect.center();
    // Moves the figures so that the centre of the rectangle lies at the origin, which also makes
    // it the fixed point of the scaling below.
    for (Figure& figure : frame.figures) {
        figure.location -= centre;
        for (Segment& segment : figure.segments) {
            if (!segment.polyfillPlaceholder)
                segment.updateAngleAndLength();
        }
    }
    // A scale of zero or less asks for an automatic one: 600 by 400 is drawn at 2, while 1200 by
    // 400 is drawn at 1 because one side reaches 1000.
    if (scale <= 0.0)
        scale = rect.width() < 1000.0 && rect.height() < 1000.0 ? 2.0 : 1.0;
    QSizeF size = rect.size();
    if (scale != 1.0) {
        // The location must grow with the figure's scale, or the figures would get larger without
        // moving apart.
        for (Figure& figure : frame.figures) {
            figure.scale *= scale;
            figure.location *= scale;
        }
        size *= scale;
    }
    // The paths are built only now because they are derived from the figure, whose scale and
    // location have just changed.
    for (Figure& figure : frame.figures) {
        for (Segment& segment : figure.segments) {
            if (!segment.polyfillPlaceholder)
                segment.shape = m_director.utilities->segmentPath(figure, segment);
        }
    }

    // Rounding up keeps a fractional edge: a width of 100.2 gets 101 pixels.
    QPixmap pixmap(int(std::ceil(size.width())), int(std::ceil(size.height())));
    pixmap.fill(Qt::transparent);
    {
        // The painter lives only in this block, so painting has ended before the pixmap is changed
        // further and returned.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Without a canvas nothing can draw: the pixmap stays empty.
        if (OffscreenRender* render = offscreen())
            render->drawFigureOnImage(painter, frame, m_director.images, m_director.imageGroups, 1,
                                      false, m_director.groups, 1.0);
    }
    // A pixmap drawn at 2 is marked with ratio 2, so 1200 by 800 pixels display as 600 by 400. A
    // scale below 1 keeps ratio 1 and displays smaller.
    pixmap.setDevicePixelRatio(scale > 1.0 ? scale : 1.0);
    return pixmap;
}

QPixmap ImportExportService::renderFrameThumbnail(int frame) {
    OffscreenRender* render = offscreen();
    if (!render)
        return QPixmap();
    // Thumbnails never carry the high-quality effects, and are rendered at
    // the height they are kept at: every edit renders one.
    const bool quality = m_director.display().highQuality;
    m_director.display().highQuality = false;
    // The scale maps the scene's height to the thumbnail's; the lower bound of 1 prevents a
    // division by zero.
    QImage image = render->renderThumbnailFrame(frame, double(ThumbnailDecoder::height) /
                                                           std::max(m_director.sceneHeight, 1));
    // Restored before the null check, so a failed render does not leave high quality switched off.
    m_director.display().highQuality = quality;
    if (image.isNull())
        return QPixmap();
    // A very tall scene is rendered a little larger than the thumbnail.
    if (image.height() != ThumbnailDecoder::height)
        image = image.scaledToHeight(ThumbnailDecoder::height, Qt::SmoothTransformation);
    return QPixmap::fromImage(std::move(image));
}

// The flag is derived from the list, so a change to the markers needs this call afterwards.
void MarkerService::updateHasMarkers() {
    m_director.hasMarkers = !m_director.markers.empty();
}

void FigureEditService::clearSegmentDrawingStrokes(Segment& segment) {
    segment.drawingStrokes.clear();
}

void ImportExportService::refreshFirstThumbnail() {
    m_director.updateThumbnail(0);
}

// Carries an offset measured against a reference vector over to the segment from a to b, turning
// it to the segment's direction and scaling it by the ratio of lengths. Only the length of r
// counts. With a (0, 0), b (0, 20), r (10, 0) and offset (5, 2), the scale is 2 and the result is
// (-4, 10).
QPointF FigureEditService::mapOffsetToSegmentFrame(const QPointF& a, const QPointF& b,
                                                   const QPointF& r, const QPointF& offset) {
    const double segmentLength = std::hypot(b.x() - a.x(), b.y() - a.y());
    const double referenceLength = std::hypot(r.x(), r.y());
    // Either length being almost zero leaves no usable direction or ratio, so the offset is added
    // as it is and nothing is divided by zero.
    if (segmentLength <= 1e-8 || referenceLength <= 1e-8)
        return a + offset;
    const QPointF u = (b - a) / segmentLength;
    // The unit direction turned a quarter: (1, 0) becomes (0, 1).
    const QPointF n(-u.y(), u.x());
    const double s = segmentLength / referenceLength;
    return a + s * offset.x() * u + s * offset.y() * n;
}

bool ToolSettingsService::saveUserTileTextures() {
    return m_director.userTileTextures.saveUserTileTextures();
}

bool ToolSettingsService::saveFillTextureLibrary() {
    return m_director.fillTextureLibrary.saveFillTextureLibrary();
}

void Director::invalidateBrushTexture(int brushIndex) {
    if (OffscreenRender* render = exports().offscreen())
        render->invalidateBrushTexture(brushIndex);
}

QPixmap Director::renderStrokeBrushPickerPreview(const StrokeBrushSettings& settings,
                                                 const QColor& colour, const QSize& size) {
    // Without a canvas the panel paints its own preview.
    OffscreenRender* render = exports().offscreen();
    return render ? render->renderStrokeBrushPickerPreview(settings, colour, size) : QPixmap();
}

void Director::clearStampCache() {
    if (OffscreenRender* render = exports().offscreen())
        render->clearStampCache();
}

// Merges requests: the latest frame replaces the pending one and only the first starts a timer.
// Asking for 3 and then 7 before the event loop runs renders just 7.
void ImportExportService::requestThumbnail(int frame) {
    const bool scheduled = pendingThumbnailFrame != -1;
    pendingThumbnailFrame = frame;
    if (!scheduled)
        QTimer::singleShot(0, this, &ImportExportService::renderPendingThumbnail);
}

void ImportExportService::renderPendingThumbnail() {
    const int frame = pendingThumbnailFrame;
    // Cleared before rendering, so a request made during the update schedules a new timer instead
    // of being taken for one already waiting.
    pendingThumbnailFrame = -1;
    if (frame != -1)
        m_director.updateThumbnail(frame);
}
