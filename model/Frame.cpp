/*
 * Looks up and edits the figures, clip changes and morph channels of one key, compares two keys,
 * and converts thumbnails to and from text. Clip setters go through one find-or-append step, so
 * they share a single entry per figure and segment. Morph blending runs in stages: test whether
 * any channel is active, sum the changes of the active ones, then pose the figures and reorder
 * them. The resting test and the sum share one rule for what counts as active.
 */
#include "model/Frame.h"

#include "model/ImageReading.h"
#include "model/MorphApply.h"
#include "model/MorphWeightKeys.h"
#include "model/Polyfill.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>

using namespace MorphWeightKeys;

Figure* Frame::findFigure(int figureId) {
    const int index = figureIndex(figureId);
    // Points into the figures vector, so adding, removing or reordering figures can leave the
    // pointer dangling or on another figure.
    return index < 0 ? nullptr : &figures[index];
}

const Figure* Frame::findFigure(int figureId) const {
    const int index = figureIndex(figureId);
    return index < 0 ? nullptr : &figures[index];
}

// Returns a copy, so edits to it don't reach the frame; use findFigure to change a figure in
// place.
Figure Frame::figureById(int figureId) const {
    const Figure* figure = findFigure(figureId);
    return figure ? *figure : Figure();
}

int Frame::figureIndex(int figureId) const {
    for (size_t i = 0; i < figures.size(); ++i) {
        if (figures[i].id == figureId)
            return int(i);
    }
    return -1;
}

std::vector<int> Frame::figureIds() const {
    std::vector<int> ids;
    ids.reserve(figures.size());
    for (const Figure& figure : figures)
        ids.push_back(figure.id);
    return ids;
}

const ClipChange* Frame::clipChangeFor(int figureId, int segmentId) const {
    auto it = std::find_if(clipChanges.begin(), clipChanges.end(), [&](const ClipChange& c) {
        return c.figureId == figureId && c.segmentId == segmentId;
    });
    return it == clipChanges.end() ? nullptr : &*it;
}

// The reference lasts only until the next append to clipChanges, which may move the entries. Fetch
// it again after recording for another pair.
ClipChange& Frame::clipChangeEntry(int figureId, int segmentId) {
    if (const ClipChange* found = clipChangeFor(figureId, segmentId))
        return *const_cast<ClipChange*>(found);
    ClipChange& added = clipChanges.emplace_back();
    added.figureId = figureId;
    added.segmentId = segmentId;
    return added;
}

// The entry is created even when both values are NotRecorded. Passing 4 and NotRecorded sets the
// group frame to 4 and keeps an image index recorded earlier.
void Frame::setClipFrame(int figureId, int segmentId, int groupFrame, int imageIndex) {
    ClipChange& change = clipChangeEntry(figureId, segmentId);
    if (groupFrame != ClipChange::NotRecorded)
        change.groupFrame = groupFrame;
    if (imageIndex != ClipChange::NotRecorded)
        change.imageIndex = imageIndex;
}

void Frame::setClipLook(int figureId, int segmentId, double x, double y) {
    ClipChange& change = clipChangeEntry(figureId, segmentId);
    change.hasLook = true;
    change.lookX = x;
    change.lookY = y;
}

void Frame::setClipMorphWeight(int figureId, int segmentId, const QString& name, double weight) {
    // Tested before the entry is fetched, so an empty name doesn't leave a blank entry behind.
    if (name.isEmpty())
        return;
    clipChangeEntry(figureId, segmentId).morphWeights[name] = weight;
}

void Frame::remapFigureIds(const std::map<int, int>& oldToNew) {
    // Each id is looked up once and the result is not looked up again, so a swap such as 1 to 2
    // and 2 to 1 comes out right.
    auto remap = [&oldToNew](int& id) {
        auto it = oldToNew.find(id);
        if (it != oldToNew.end())
            id = it->second;
    };
    for (ClipChange& change : clipChanges)
        remap(change.figureId);
    for (MorphChannel& channel : morphChannels)
        remap(channel.driver.fig);
}

namespace {

// What the outlines and fill paths are built from stays; they go.
void dropBuiltShapes(Frame& frame) {
    for (Figure& figure : frame.figures) {
        figure.fillUnionPath = QPainterPath();
        figure.cachedOutline = QPainterPath();
        figure.fillUnionPathStale = true;
        figure.cachedOutlineValid = false;
        for (Polyfill& fill : figure.polyfills) {
            fill.points.clear();
            fill.handlePoint = QPointF();
            fill.outline = QPainterPath();
        }
        for (Segment& segment : figure.segments)
            segment.setShape(SegmentShape());
    }
}

} // namespace

bool sameContent(const Frame& a, const Frame& b) {
    // Differing counts settle the answer before the costly copies are made.
    if (a.figures.size() != b.figures.size())
        return false;
    Frame left = a;
    Frame right = b;
    dropBuiltShapes(left);
    dropBuiltShapes(right);
    return left == right;
}

QByteArray pixmapToBase64(const QPixmap& pixmap) {
    if (pixmap.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer writes straight into png, which holds the whole encoded image once save returns.
    buffer.open(QIODevice::WriteOnly);
    pixmap.toImage().save(&buffer, "PNG");
    return png.toBase64();
}

QPixmap pixmapFromBase64(const QByteArray& base64) {
    if (base64.isEmpty())
        return {};
    const QImage image = boundedImageFromData(QByteArray::fromBase64(base64));
    // A failed decode gives an image without width, which becomes a null pixmap here.
    if (image.width() <= 0)
        return {};
    return QPixmap::fromImage(image);
}

namespace {

// The weight of an active channel, or nothing.
std::optional<double> activeWeight(const MorphChannel& channel, const MorphWeights& weights) {
    if (channel.stops.empty())
        return std::nullopt;
    const auto weight = weights.constFind(channel.name);
    if (weight == weights.constEnd() || morphBlendAmount(channel, *weight) <= MorphEpsilon)
        return std::nullopt;
    return *weight;
}

} // namespace

MorphChannel* Frame::findMorph(const QString& name) {
    for (MorphChannel& channel : morphChannels)
        if (channel.name == name)
            return &channel;
    return nullptr;
}

const MorphChannel* Frame::findMorph(const QString& name) const {
    // Shares the mutable overload's loop; that loop changes nothing, and the result is const again
    // on return.
    return const_cast<Frame*>(this)->findMorph(name);
}

MorphChangeSet Frame::accumulateMorphChanges(const MorphWeights& weights) const {
    MorphChangeSet sum;
    for (const MorphChannel& channel : morphChannels) {
        // Passes both the raw weight and the blend amount derived from it, adding to one running
        // sum in channel order.
        if (const auto weight = activeWeight(channel, weights))
            channel.addChangesAt(*weight, sum, morphBlendAmount(channel, *weight));
    }
    return sum;
}

bool Frame::morphsAtRest(const MorphWeights& weights) const {
    if (morphChannels.empty() || weights.isEmpty())
        return true;
    return std::none_of(morphChannels.begin(), morphChannels.end(), [&](const MorphChannel& c) {
        // The same test accumulateMorphChanges applies, so a frame reported at rest would add
        // nothing to the sum.
        return activeWeight(c, weights).has_value();
    });
}

std::uint64_t Frame::morphWeightsKey(const MorphWeights& weights) const {
    std::uint64_t h = KeySeed;
    // Walks the channels rather than the weights, so weights naming no channel leave the key
    // alone. A weight the channel does have enters the key even when it is too small to bend
    // anything.
    for (const MorphChannel& channel : morphChannels) {
        const auto weight = weights.constFind(channel.name);
        if (weight != weights.constEnd())
            h = mixWeight(h, channel.name, thousandths(*weight));
    }
    return h;
}

bool Frame::applyMorphBlend(const MorphWeights& weights) {
    if (morphsAtRest(weights))
        return false;
    const MorphChangeSet sum = accumulateMorphChanges(weights);
    // Active channels can still sum to nothing, in which case the figures must stay untouched and
    // the caller is told so.
    if (sum.isEmpty())
        return false;
    applyMorphChanges(sum);
    return true;
}

void Frame::applyMorphChanges(const MorphChangeSet& changes) {
    for (const MorphFigureState& change : changes.figures) {
        // A change may name a figure this frame doesn't hold; it is skipped.
        if (Figure* figure = findFigure(change.id))
            figure->applyMorphChange(change);
    }
    // Reordering comes after posing and needs at least two figures to have an effect.
    if (changes.z.value && figures.size() > 1)
        reorderFiguresByIds(figures, changes.z.value);
}
