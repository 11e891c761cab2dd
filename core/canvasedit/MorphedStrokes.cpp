/*
 * Keeps morphs in step with an edit in two calls. Before the edit, morphedStrokes copies each
 * stroke of the given figures that a morph stop changes. After it, dropChangedStrokeMorphs looks
 * up the same strokes by figure, segment and stroke id, and erases the stop changes of those whose
 * geometry no longer matches. The records hold ids and copies rather than pointers, so they
 * outlast the edit's reshuffling of the key.
 */
#include "core/canvasedit/MorphedStrokes.h"

#include "model/Figure.h"
#include "model/Frame.h"

#include <algorithm>

namespace {

// Null when the key lacks the figure or the segment. The pointer leads into the figure's own
// segments, so it must not be kept across a change to them.
const Segment* segmentOf(const Frame& key, int figureId, int segmentId) {
    const Figure* figure = key.findFigure(figureId);
    const int index = figure ? figure->segmentIndex(segmentId) : -1;
    return index < 0 ? nullptr : &figure->segments[std::size_t(index)];
}

// Takes a null segment so that the result of segmentOf can be passed on unchecked.
const DrawingStroke* strokeIn(const Segment* segment, const QString& id) {
    if (!segment)
        return nullptr;
    const auto found =
        std::find_if(segment->drawingStrokes.begin(), segment->drawingStrokes.end(),
                     [&id](const DrawingStroke& stroke) { return stroke.strokeId == id; });
    return found == segment->drawingStrokes.end() ? nullptr : &*found;
}

// Every stop's changes of the segment, over all channels.
template <typename Visit>
void forEachSegmentChange(Frame& key, int figureId, int segmentId, Visit visit) {
    // The visitor may change what a segment state holds, but must not add or remove figure or
    // segment states, as these loops are walking them.
    for (MorphChannel& channel : key.morphChannels)
        for (MorphStop& stop : channel.stops)
            for (MorphFigureState& figure : stop.changes.figures)
                if (figure.id == figureId)
                    for (MorphSegmentState& segment : figure.segments)
                        if (segment.id == segmentId)
                            visit(segment);
}

} // namespace

std::vector<MorphedStroke> morphedStrokes(const Frame& key, const std::set<int>& figureIds) {
    std::vector<MorphedStroke> found;
    for (const MorphChannel& channel : key.morphChannels)
        for (const MorphStop& stop : channel.stops)
            for (const MorphFigureState& figure : stop.changes.figures) {
                if (!figureIds.contains(figure.id))
                    continue;
                for (const MorphSegmentState& segmentChange : figure.segments) {
                    const Segment* segment = segmentOf(key, figure.id, segmentChange.id);
                    for (const MorphStrokeState& change : segmentChange.strokes) {
                        const DrawingStroke* stroke = strokeIn(segment, change.id);
                        // Several stops and channels may change one stroke: three stops reshaping
                        // it still give one record.
                        const bool held = std::any_of(
                            found.begin(), found.end(), [&](const MorphedStroke& known) {
                                return known.figureId == figure.id &&
                                       known.segmentId == segmentChange.id &&
                                       known.stroke.strokeId == change.id;
                            });
                        // A change whose stroke is not in the key is skipped. A stroke found also
                        // proves that segment is not null, which the loop below relies on.
                        if (!stroke || held)
                            continue;
                        QStringList ids;
                        for (const DrawingStroke& other : segment->drawingStrokes)
                            ids << other.strokeId;
                        found.push_back({figure.id, segmentChange.id, *stroke, ids});
                    }
                }
            }
    return found;
}

bool dropChangedStrokeMorphs(Frame& key, const std::vector<MorphedStroke>& held) {
    bool lost = false;
    for (const MorphedStroke& before : held) {
        const Segment* segment = segmentOf(key, before.figureId, before.segmentId);
        const DrawingStroke* now = strokeIn(segment, before.stroke.strokeId);
        // Only the cubics and holes are compared, so a stroke that changed in other fields alone
        // keeps its morph.
        if (now && now->cubics == before.stroke.cubics && now->holes == before.stroke.holes)
            continue;
        // Pieces left under the stroke's id or under new ones.
        lost |= now || (segment &&
                        std::any_of(segment->drawingStrokes.begin(), segment->drawingStrokes.end(),
                                    [&](const DrawingStroke& stroke) {
                                        // An id the segment did not hold before marks a piece made
                                        // by the edit. With a and b held, cutting a into c and d
                                        // reports a loss; deleting a and leaving b does not.
                                        return !before.segmentStrokeIds.contains(stroke.strokeId);
                                    }));
        // The changes go from every stop of every channel, whether or not anything of the stroke
        // is left.
        forEachSegmentChange(key, before.figureId, before.segmentId,
                             [&](MorphSegmentState& change) {
                                 std::erase_if(change.strokes, [&](const MorphStrokeState& s) {
                                     return s.id == before.stroke.strokeId;
                                 });
                             });
    }
    return lost;
}
