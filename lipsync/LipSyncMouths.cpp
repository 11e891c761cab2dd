/*
 * Describes a mouth's drawings and morph channels for display: the name and picture of one
 * drawing, the picture a channel shows at a value, and the values a channel rests at or reaches
 * for a given amount. A morph thumbnail first looks for the segment the channel switches, then
 * draws an image, a frame of a nested clip, or the whole clip when nothing switches. The channel
 * values are derived from the range stored in the clip's keys. Lookups that find nothing end in an
 * empty result, a plain tile or a default rather than an error.
 */
#include "core/Hub.h"

#include "core/ImportExportService.h"
#include "core/OffscreenRender.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/figures/ClipSelectionContext.h"
#include "lipsync/LipSyncService.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

const QColor thumbnailGrey(245, 245, 245);

// min and max of the last channel of that name in the clip's keys; 0 and 1
// when there is none.
std::pair<double, double> channelRange(const Group* clip, const QString& name) {
    // This default also serves an unknown clip or an empty name, so callers get a usable range
    // without checking.
    std::pair<double, double> range{0.0, 1.0};
    if (!clip || name.isEmpty())
        return range;
    for (const Layer& layer : clip->clipLayers)
        for (const auto& [key, frame] : layer.frames)
            if (const MorphChannel* channel = frame.findMorph(name))
                range = {channel->min, channel->max};
    return range;
}

// The pointer leads into the hub's own list of groups, so don't keep it across a change to that
// list. Null means no clip has the id.
const Group* clipById(const Hub& hub, int clipId) {
    const int index = hub.clips().getGroupIndex(clipId);
    return index < 0 ? nullptr : &hub.groups[std::size_t(index)];
}

// The value closest to 0 that the range allows: 0.2 to 1 rests at 0.2, -1 to -0.3 rests at -0.3,
// and -1 to 1 rests at 0.
double restOf(const std::pair<double, double>& range) {
    const auto [min, max] = range;
    return max < 0.0 ? max : min > 0.0 ? min : 0.0;
}

} // namespace

QString LipSyncService::mouthDrawingName(const ClipSelectionContext& selection, int index) const {
    if (!selection.valid || !selection.isImageGroup || index < 0)
        return {};
    const ImageGroup* group = findImageGroup(m_hub.imageGroups, selection.groupId);
    if (!group || std::size_t(index) >= group->imageIds.size())
        return {};
    const Image* image = findImage(m_hub.images, group->imageIds[std::size_t(index)]);
    if (!image)
        return {};
    // An image without a source path goes by its capture name; otherwise the folder part of the
    // path is dropped.
    return image->sourcePath.isEmpty() ? image->captureFileName
                                       : QFileInfo(image->sourcePath).fileName();
}

// Only an invalid selection or an empty size gives a null pixmap. When the drawing itself can't be
// found, the plain grey tile comes back at the requested size, so a row keeps its layout.
QPixmap LipSyncService::mouthDrawingThumbnail(const ClipSelectionContext& selection, int index,
                                              QSize size) const {
    if (!selection.valid || size.isEmpty())
        return {};
    QPixmap result(size);
    result.fill(thumbnailGrey);
    if (!selection.isImageGroup || index < 0)
        return result;
    const ImageGroup* group = findImageGroup(m_hub.imageGroups, selection.groupId);
    if (!group || std::size_t(index) >= group->imageIds.size())
        return result;
    const Image* image = findImage(m_hub.images, group->imageIds[std::size_t(index)]);
    if (!image || image->pixmap.isNull())
        return result;
    const QPixmap scaled =
        image->pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&result);
    // Centres what the aspect ratio leaves over: a 100 x 50 image on a 72 x 72 tile is scaled to
    // 72 x 36 and drawn 18 pixels down.
    painter.drawPixmap((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2,
                       scaled);
    return result;
}

namespace {

// The segment a channel value switches to another drawing, and that drawing.
struct DrawingSwitch {
    int figureId = -1;
    int segmentId = -1;
    int number = -1; // -1: the segment's own drawing
    bool isImageIndex = false;
};

DrawingSwitch firstDrawingSwitch(const MorphChangeSet& changes) {
    for (const MorphFigureState& figure : changes.figures)
        for (const MorphSegmentState& segment : figure.segments) {
            // When a segment carries both kinds of switch, gf wins. The last field of the result
            // records which kind the number belongs to.
            if (segment.gf.has())
                return {figure.id, segment.id, *segment.gf.value, false};
            if (segment.ii.has())
                return {figure.id, segment.id, *segment.ii.value, true};
        }
    return {};
}

// The first segment any stop switches, its drawing left open.
DrawingSwitch firstSwitchedSegment(const MorphChannel& channel) {
    // Serves values at which nothing switches yet. The number -1 tells the caller to use the
    // segment's own drawing, and the caller then also works out the image flag.
    for (const MorphStop& stop : channel.stops)
        for (const MorphFigureState& figure : stop.changes.figures)
            for (const MorphSegmentState& segment : figure.segments)
                if (segment.gf.has() || segment.ii.has())
                    return {figure.id, segment.id, -1, false};
    return {};
}

} // namespace

QPixmap LipSyncService::morphStopThumbnail(Group& clip, const Frame& clipFrame, int frameNumber,
                                           const QString& channel, double value,
                                           Figure figure) const {
    constexpr int size = 72;
    const MorphChannel* found = clipFrame.findMorph(channel);
    OffscreenRender* render = m_hub.exports().offscreen();
    if (!render || !found || channel.isEmpty())
        return {};
    DrawingSwitch target = firstDrawingSwitch(found->changesAt(value));
    if (target.segmentId < 0)
        target = firstSwitchedSegment(*found);
    const Figure* shown = clipFrame.findFigure(target.figureId);
    const int index = shown ? shown->segmentIndex(target.segmentId) : -1;
    // Either the channel switches nothing or this frame lacks the segment, so the whole clip is
    // rendered with the channel set to the value.
    if (index < 0)
        return render->renderGroupFrameToPixmap(clip, figure, frameNumber, size,
                                                {{channel, value}});
    const Segment& segment = shown->segments[std::size_t(index)];
    if (target.number < 0) {
        // The segment's own drawing is an image only if it has no nested clip; with both ids set,
        // the nested clip is used.
        target.isImageIndex = segment.segGroupId < 0 && segment.imageGroupId >= 0;
        target.number = target.isImageIndex ? segment.imageIndex : segment.segGroupFrame;
    }
    target.number = std::max(target.number, 0);
    if (target.isImageIndex) {
        // A selection built by hand with just the fields that mouthDrawingThumbnail reads.
        ClipSelectionContext drawings;
        drawings.valid = true;
        drawings.isImageGroup = true;
        drawings.groupId = segment.imageGroupId;
        return mouthDrawingThumbnail(drawings, target.number, QSize(size, size));
    }
    const int nested = m_hub.clips().getGroupIndex(segment.segGroupId);
    if (nested < 0)
        return {};
    Group& inner = m_hub.groups[std::size_t(nested)];
    const Frame innerFrame = inner.composedFrameAt(target.number);
    // The nested frame is drawn on its first figure if that has segments; otherwise the figure
    // passed by the caller stands in.
    Figure host = !innerFrame.figures.empty() && !innerFrame.figures.front().segments.empty()
                      ? innerFrame.figures.front()
                      : figure;
    return render->renderGroupFrameToPixmap(inner, host, target.number, size, {});
}

bool LipSyncService::morphChannelSwitchesDrawings(int clipId, const QString& channel) const {
    const Group* clip = clipById(m_hub, clipId);
    if (!clip || channel.isEmpty())
        return false;
    // Looks through the keys of all layers and not just the last match, as channelRange does,
    // because one switching stop anywhere is enough.
    for (const Layer& layer : clip->clipLayers)
        for (const auto& [key, frame] : layer.frames)
            if (const MorphChannel* found = frame.findMorph(channel))
                for (const MorphStop& stop : found->stops)
                    for (const MorphFigureState& figure : stop.changes.figures)
                        for (const MorphSegmentState& segment : figure.segments)
                            if (segment.gf.has() || segment.ii.has())
                                return true;
    return false;
}

double LipSyncService::morphChannelRestValue(int clipId, const QString& channel) const {
    const Group* clip = clipById(m_hub, clipId);
    if (!clip || channel.isEmpty())
        return 0.0;
    // A clip without this channel gets the default range of 0 to 1 and so also rests at 0.
    return restOf(channelRange(clip, channel));
}

double LipSyncService::morphChannelValueForAmount(int clipId, const QString& channel,
                                                  double amount) const {
    const auto range = channelRange(clipById(m_hub, clipId), channel);
    const double rest = restOf(range);
    const double a = std::clamp(amount, -1.0, 1.0);
    // Each side is scaled by its own distance from rest. With a range of -0.5 to 1, an amount of
    // 0.5 gives 0.5 and -1 gives -0.5. With 0.2 to 1 the rest is the minimum, so negative amounts
    // stay at 0.2.
    return a >= 0.0 ? rest + a * (range.second - rest) : rest + a * (rest - range.first);
}
