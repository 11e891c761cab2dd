/*
 * Answers questions about a clip's layered key frames: which key applies at a frame, which frame a
 * nested clip shows, and which clips are nested in which. Lookups go through the layers' frame
 * maps, while searches for segments share one walk over all layers, keys and figures. Nested
 * playback reads a single owner layer through SegmentKeys, working back from the current key. The
 * containment searches take layer overrides ahead of a clip's own layers and carry a visited set,
 * so clips that refer to each other do not loop.
 */
#include "model/Group.h"

#include <algorithm>

namespace {

// Recorded clip frame of an ordinary key whose figure or segment is missing.
constexpr int kMissing = -1000;

const Segment* segmentOf(const Frame& key, int figureId, int segmentId) {
    const Figure* figure = key.findFigure(figureId);
    if (!figure)
        return nullptr;
    const int index = figure->segmentIndex(segmentId);
    return index < 0 ? nullptr : &figure->segments[index];
}

// The walk has no early exit; a visitor that has its answer has to ignore the remaining segments
// itself.
template <typename Visit> void forEachSegment(const std::vector<Layer>& layers, Visit visit) {
    for (const Layer& layer : layers) {
        for (const auto& [frameNumber, key] : layer.frames) {
            for (const Figure& figure : key.figures) {
                for (const Segment& segment : figure.segments)
                    visit(segment);
            }
        }
    }
}

// The first match in `pairs` with a present layer vector, else the clip's own
// layers; null when the clip exists in neither.
const std::vector<Layer>* clipContent(int clipId, const ClipLayerOverrides& overrides,
                                      const std::vector<Group>& clips) {
    for (const auto& [id, layers] : overrides) {
        // A pair with a null layer vector is passed over, so a later pair or the clip's own layers
        // can still answer.
        if (id == clipId && layers)
            return layers;
    }
    for (const Group& clip : clips) {
        if (clip.id == clipId)
            return &clip.clipLayers;
    }
    return nullptr;
}

// One segment's view of the keys of its owner layer.
class SegmentKeys {
public:
    SegmentKeys(int figureId, int segmentId)
        : m_figureId(figureId)
        , m_segmentId(segmentId) {}

    // A clip-only key counts through its change entry, an ordinary key through the segment it
    // holds.
    bool mentions(const Frame& key) const {
        if (key.clipOnlyChange)
            return key.clipChangeFor(m_figureId, m_segmentId) != nullptr;
        return segmentOf(key, m_figureId, m_segmentId) != nullptr;
    }

    // A clip-only key that records no clip frame for the segment.
    bool silent(const Frame& key) const {
        if (!key.clipOnlyChange)
            return false;
        const ClipChange* change = key.clipChangeFor(m_figureId, m_segmentId);
        return !change || change->groupFrame == ClipChange::NotRecorded;
    }

    // The two misses differ: a clip-only key without an entry gives -1, an ordinary key without
    // the segment gives kMissing. nestedClipFrame() takes both as playing on.
    int recordedFrame(const Frame& key) const {
        if (key.clipOnlyChange) {
            const ClipChange* change = key.clipChangeFor(m_figureId, m_segmentId);
            return change ? change->groupFrameOrPlayOn() : -1;
        }
        const Segment* segment = segmentOf(key, m_figureId, m_segmentId);
        return segment ? segment->segGroupFrame : kMissing;
    }

    const Segment* segment(const Frame& key) const {
        return segmentOf(key, m_figureId, m_segmentId);
    }

private:
    int m_figureId;
    int m_segmentId;
};

} // namespace

// A QObject cannot be copied, so the copy gets a fresh base without parent or connections and
// takes only the fields.
Group::Group(const Group& other)
    : QObject()
    , GroupFields(other) {}

Group::Group(Group&& other) noexcept
    : QObject()
    , GroupFields(std::move(other)) {}

// The QObject base is left out, so the target keeps its own parent and connections.
Group& Group::operator=(const Group& other) {
    if (this != &other)
        GroupFields::operator=(other);
    return *this;
}

Group& Group::operator=(Group&& other) noexcept {
    if (this != &other)
        GroupFields::operator=(std::move(other));
    return *this;
}

Group::~Group() = default;

bool Group::hasFrames() const {
    return std::any_of(clipLayers.begin(), clipLayers.end(),
                       [](const Layer& layer) { return !layer.frames.empty(); });
}

Frame Group::firstFrame() const {
    for (const Layer& layer : clipLayers) {
        if (!layer.frames.empty())
            return layer.frames.begin()->second;
    }
    return Frame();
}

// Only layer 0 is searched for the exact frame. Otherwise the result is the first key of the first
// layer that has any, not the nearest one: with keys at 0 and 10, frame 7 and frame 12 both give
// key 0. The pointer leads into the layer and lasts no longer than that key.
const Frame* Group::frameAt(int frame) const {
    if (const Frame* exact = layerFrameAt(0, frame))
        return exact;
    for (const Layer& layer : clipLayers) {
        if (!layer.frames.empty())
            return &layer.frames.begin()->second;
    }
    return nullptr;
}

const Frame* Group::layerFrameAt(int layerIndex, int frame) const {
    if (layerIndex < 0 || layerIndex >= int(clipLayers.size()))
        return nullptr;
    const auto& frames = clipLayers[layerIndex].frames;
    auto it = frames.find(frame);
    return it == frames.end() ? nullptr : &it->second;
}

// Gathers the figures of the visible layers, each from its key at or before the frame. Layer order
// becomes figure order. Only figures are copied; the rest of the frame keeps its defaults.
Frame Group::composedFrameAt(int frameIndex) const {
    Frame composed;
    const int at = std::max(frameIndex, 0);
    for (const Layer& layer : clipLayers) {
        if (!layer.visible)
            continue;
        if (const Frame* key = layer.frameAtOrBefore(at))
            composed.figures.insert(composed.figures.end(), key->figures.begin(),
                                    key->figures.end());
    }
    return composed;
}

// Maps the unit square to a square centred on the origin, with the longer of width and length as
// its side. With width 40 and length 100, (1, 0.5) becomes (50, 0). A clip without size uses a
// side of 10.
QPointF Group::fromNormalized(const QPointF& normalized) const {
    double s = width > length ? width : length;
    if (s <= 1e-9)
        s = 10.0;
    return QPointF((normalized.x() - 0.5) * s, (normalized.y() - 0.5) * s);
}

// Must choose the side exactly as fromNormalized() does for the two to be inverses. Points outside
// the square are clamped and do not come back: with side 100, x = 80 gives 1.
QPointF Group::toNormalized(const QPointF& point) const {
    double s = width > length ? width : length;
    if (s <= 1e-9)
        s = 10.0;
    return QPointF(std::clamp(point.x() / s + 0.5, 0.0, 1.0),
                   std::clamp(point.y() / s + 0.5, 0.0, 1.0));
}

bool Group::hasFigureContent() const {
    for (const Layer& layer : clipLayers)
        for (const auto& [key, frame] : layer.frames)
            for (const Figure& figure : frame.figures)
                if (!figure.segments.empty() || !figure.text().isEmpty())
                    return true;
    return false;
}

bool Group::isLookTarget(int segmentId) const {
    return std::find(lookTargets.begin(), lookTargets.end(), segmentId) != lookTargets.end();
}

// Adding only when absent keeps the ids unique, which is why removing one match is enough.
void Group::setLookTarget(int segmentId, bool on) {
    auto it = std::find(lookTargets.begin(), lookTargets.end(), segmentId);
    if (on && it == lookTargets.end())
        lookTargets.push_back(segmentId);
    else if (!on && it != lookTargets.end())
        lookTargets.erase(it);
}

// A segment on a single key of one layer, even a hidden layer, is enough to keep its id.
void Group::dropMissingSegmentIds() {
    std::set<int> present;
    forEachSegment(clipLayers, [&present](const Segment& s) { present.insert(s.id); });
    std::erase_if(lookTargets, [&present](int id) { return !present.count(id); });
}

// Counts from frame 0 to the last key of all layers: a last key at 11 gives 12. A clip without
// keys still counts as one frame.
int Group::frameCount() const {
    int count = 0;
    for (const Layer& layer : clipLayers) {
        if (!layer.frames.empty())
            count = std::max(count, layer.frames.rbegin()->first + 1);
    }
    return count < 2 ? 1 : count;
}

// Finds which frame of a nested clip the segment shows at this clip's frame. A recorded frame
// holds; otherwise the elapsed frames are added up and wrapped at the nested length. The sums are
// 64-bit so that adding offsets and frame numbers cannot overflow an int.
int Group::nestedClipFrame(int frameIndex, int figureId, int segmentId, int nestedFrameCount,
                           int startOffset) const {
    const long long d = nestedFrameCount;
    if (d <= 1)
        return 0;
    const long long f = std::max(startOffset, 0);
    const long long g = std::max(frameIndex, 0);
    const SegmentKeys seg(figureId, segmentId);

    // The owner is the last layer with a key that mentions the segment.
    const Layer* owner = nullptr;
    for (auto layer = clipLayers.rbegin(); layer != clipLayers.rend() && !owner; ++layer) {
        for (const auto& entry : layer->frames) {
            if (seg.mentions(entry.second)) {
                owner = &*layer;
                break;
            }
        }
    }
    if (!owner)
        return int(f % d);

    std::vector<std::pair<long long, const Frame*>> keys;
    for (const auto& [frameNumber, key] : owner->frames)
        keys.emplace_back(frameNumber, &key);
    const int n = int(keys.size());

    // Stops at the last key at or before the frame, relying on the map's ascending order.
    int i = 0;
    for (int k = 1; k < n && keys[k].first <= g; ++k)
        i = k;
    if (g < keys[i].first)
        return int(f % d);

    int j = i;
    // Clip-only keys that record nothing for this segment leave playback as it was, so an earlier
    // key decides. The first key is accepted even when silent.
    while (j >= 1 && seg.silent(*keys[j].second))
        --j;

    int v = seg.recordedFrame(*keys[j].second);
    // Negative values mean playing on. A recorded frame past the end becomes 0 and is then held:
    // with 10 nested frames, a recorded 12 shows frame 0.
    if (v == kMissing)
        v = -1;
    else if (v >= d)
        v = 0;
    // An explicitly recorded frame holds for the whole span of its key.
    if (v >= 0)
        return v;

    // The clip plays on: count back to where its run started.
    long long t = f + (g - keys[j].first);
    // With no earlier key to count from, the start offset and the elapsed frames decide: offset 3
    // and 25 frames after the first key, with 10 nested frames, give 28 % 10 = 8.
    if (j == 0)
        return int(t % d);

    // Looks back for the clip id the segment shows now, so that the next loop can tell when
    // another clip was showing. Clip-only keys carry no segment, and an id of -2 sends the search
    // to an earlier key.
    int m = -1;
    for (int q = j; q >= 0; --q) {
        const Frame& key = *keys[q].second;
        if (key.clipOnlyChange)
            continue;
        const Segment* segment = seg.segment(key);
        if (!segment)
            break;
        if (segment->segGroupId == -2)
            continue;
        m = segment->segGroupId;
        break;
    }

    // Adds up the spans before key j until a key supplies a starting frame. With 10 nested frames,
    // no offset, a key at 0 recording 4 and one at 6 recording none, frame 8 counts 2, then adds 6
    // and the 4: 12 % 10 = 2.
    long long o = 0;
    for (int k = j - 1; k >= 0; --k) {
        const Frame& key = *keys[k].second;
        if (key.clipOnlyChange) {
            o = seg.recordedFrame(key);
        } else {
            // These breaks come before the span is added, so the run starts at the following key.
            const Segment* segment = seg.segment(key);
            // The segment was gone, showed no clip or another clip then.
            if (!segment || segment->segGroupId < 0 || (m >= 0 && segment->segGroupId != m)) {
                o = 0;
                break;
            }
            o = segment->segGroupFrame;
        }
        t += keys[k + 1].first - keys[k].first;
        if (o >= d) {
            o = 0;
            break;
        }
        if (o >= 0)
            break;
        // No key recorded a frame, so the run started with frame 0 at the first key.
        if (k == 0) {
            o = 0;
            break;
        }
    }
    const long long result = (t + o) % d;
    return result < 0 ? 0 : int(result);
}

bool Group::usesClip(int clipId) const {
    // Negative ids stand for segments without a clip; unchecked, they would match such segments.
    if (clipId < 0)
        return false;
    return clipShownInLayers(clipLayers, clipId);
}

// Appends to what the caller passes, with one entry per segment on each key, so ids repeat. Clips
// nested deeper are not followed.
void Group::collectNestedClipIds(std::vector<int>& ids) const {
    forEachSegment(clipLayers, [&](const Segment& s) {
        if (s.segGroupId >= 0)
            ids.push_back(s.segGroupId);
    });
}

bool clipShownInLayers(const std::vector<Layer>& layers, int clipId) {
    bool used = false;
    forEachSegment(layers, [&](const Segment& s) { used = used || s.segGroupId == clipId; });
    return used;
}

// Hands parent weights down to segments that show a nested clip. If the parent's weight is 0.7,
// the linked child weight becomes 0.7; a link whose parent has no weight leaves the segment as it
// is. When several links set the same child, the last one wins.
void Group::applyMorphLinks(const QMap<QString, double>& weights, Frame& frame) const {
    if (morphLinks.empty() || weights.isEmpty())
        return;
    for (Figure& figure : frame.figures) {
        for (Segment& segment : figure.segments) {
            if (segment.segGroupId < 0)
                continue;
            for (const MorphLink& link : morphLinks) {
                if (link.figureId != figure.id || link.segmentId != segment.id ||
                    link.child.isEmpty())
                    continue;
                auto weight = weights.constFind(link.parent);
                if (weight != weights.constEnd())
                    segment.morphWeights[link.child] = weight.value();
            }
        }
    }
}

// A clip counts as containing itself, so a caller that refuses nesting on true also refuses a clip
// inside itself.
bool clipContainsClip(const std::vector<Group>& clips, int innerClipId, int outerClipId,
                      const ClipLayerOverrides& overrides) {
    if (innerClipId < 0 || outerClipId < 0)
        return false;
    if (innerClipId == outerClipId)
        return true;
    // One set serves all the searches below: a clip already searched without a hit need not be
    // searched again from another segment.
    std::set<int> visited{outerClipId};
    const std::vector<Layer>* layers = clipContent(outerClipId, overrides, clips);
    if (!layers)
        return false;
    bool found = false;
    forEachSegment(*layers, [&](const Segment& s) {
        if (!found && s.segGroupId != -1)
            found = clipReachesClip(s.segGroupId, innerClipId, visited, overrides, clips);
    });
    return found;
}

// Walked with an explicit stack rather than recursion, so a long chain of
// nested clips from a file cannot exhaust the call stack.
bool clipReachesClip(int clipId, int targetClipId, std::set<int>& visited,
                     const ClipLayerOverrides& overrides, const std::vector<Group>& clips) {
    if (clipId < 0 || targetClipId < 0)
        return false;
    if (clipId == targetClipId)
        return true;
    // False can also mean that the caller's set already held this clip, so an unrelated question
    // needs a fresh set.
    if (!visited.insert(clipId).second)
        return false;
    std::vector<int> pending{clipId};
    while (!pending.empty()) {
        const int clip = pending.back();
        pending.pop_back();
        const std::vector<Layer>* layers = clipContent(clip, overrides, clips);
        if (!layers)
            continue;
        bool found = false;
        forEachSegment(*layers, [&](const Segment& s) {
            const int ref = s.segGroupId;
            if (found || ref < 0)
                return;
            // The target is tested before the visited set, so it is found however it was reached.
            // Marking ids when they are pushed queues each clip once: if 1 shows 2 and 2 shows 1,
            // a search from 1 for 3 looks at both and ends.
            if (ref == targetClipId)
                found = true;
            else if (visited.insert(ref).second)
                pending.push_back(ref);
        });
        if (found)
            return true;
    }
    return false;
}
