/*
 * Duplicates, mirrors, links and unlinks segments of the selected figure. The branch commands
 * first collect segment indices, then copy or mirror the segments at those indices inside an edit
 * of the selected segment, and the copying commands select the new segment once that edit has
 * returned. Linking and unlinking gather the selected segments, change the figure in the current
 * key and record the frame before and after as an undo step. Indices, not references, pass between
 * the helpers, because appending copies can move the figure's segment list in memory.
 */
#include "core/Director.h"

#include "core/Undo.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// The segment and every segment below it, in the figure's order. A parent
// chain from a file may be cyclic: a segment counts once.
std::vector<int> branchIndices(const Figure& figure, int rootId) {
    // Sweeps the list until a sweep adds nothing, so a child may be stored before its parent. With
    // 3 (parent 2), 2 (parent 1) and root 1 in that order, the first sweep adds 2, the second adds
    // 3 and the third ends the loop.
    std::set<int> members{rootId};
    bool grew = true;
    while (grew) {
        grew = false;
        for (const Segment& segment : figure.segments) {
            // Placeholders are not added, so segments that hang below one are not reached through
            // it. The root itself is in the set whatever its kind.
            if (!segment.polyfillPlaceholder && !members.contains(segment.id) &&
                members.contains(segment.parent)) {
                members.insert(segment.id);
                grew = true;
            }
        }
    }
    std::vector<int> indices;
    for (std::size_t i = 0; i < figure.segments.size(); ++i) {
        if (members.contains(figure.segments[i].id))
            indices.push_back(int(i));
    }
    return indices;
}

// Mirrors the segments at the indices about the vertical through the start
// of the branch: each vector's horizontal part and each bend change sign,
// and content turns over across its axis.
void mirrorSegments(Figure& figure, const std::vector<int>& indices) {
    // Only vectors change, not the figure's location, so the branch turns over in place: a vector
    // of (30, 40) becomes (-30, 40) and keeps its length of 50.
    for (const int index : indices) {
        Segment& segment = figure.segments[std::size_t(index)];
        segment.dx = -segment.dx;
        segment.curve = -segment.curve;
        // Angle and length are derived from the vector and would still describe the old side
        // without this.
        segment.updateAngleAndLength();
        segment.flippedH = !segment.flippedH;
    }
    figure.invalidateRenderCache();
}

// Copies the segments at the indices with fresh ids, keeping their links
// among themselves; the copy of the first hangs where the original does.
// Returns the indices of the copies, appended on top.
std::vector<int> copySegments(Figure& figure, const std::vector<int>& indices) {
    // All new ids are handed out before the first copy is made, since a parent or skin bone may
    // name a segment that comes later in the list. Copying 4 (parent 2) and 5 (parent 4) when the
    // next id is 9 gives 9 (parent 2) and 10 (parent 9).
    std::map<int, int> newIds;
    // Asked for once and then counted up here, because the copies are not in the figure yet and a
    // second call would not see them.
    int nextId = Utilities::nextSegmentId(figure);
    for (const int index : indices)
        newIds[figure.segments[std::size_t(index)].id] = nextId++;
    std::vector<Segment> copies;
    for (const int index : indices) {
        Segment copy = figure.segments[std::size_t(index)];
        copy.id = newIds[copy.id];
        // A parent outside the copied set is kept, which is what hangs the copy on the same
        // segment as the original.
        if (const auto parent = newIds.find(copy.parent); parent != newIds.end())
            copy.parent = parent->second;
        for (SegmentSkinBone& bone : copy.skinBones) {
            // Bones on segments outside the copied set go on naming the originals.
            if (const auto mapped = newIds.find(bone.segmentId); mapped != newIds.end())
                bone.segmentId = mapped->second;
        }
        copies.push_back(std::move(copy));
    }
    std::vector<int> placed;
    // Appending may reallocate the list, so a Segment reference taken before this call must not be
    // used after it. The callers read what they need from theirs beforehand.
    for (Segment& copy : copies) {
        placed.push_back(int(figure.segments.size()));
        figure.segments.push_back(std::move(copy));
    }
    figure.invalidateRenderCache();
    return placed;
}

} // namespace

// The new root's id is carried out of the edit through copiedRoot; it stays -1 when the edit did
// not run, and the selection is then left alone.
void FigureEditService::duplicateBranch(bool) {
    int copiedRoot = -1;
    editSelectedSegment(m_director, [&](Figure& figure, Segment& segment) {
        const auto copies = copySegments(figure, branchIndices(figure, segment.id));
        copiedRoot = figure.segments[std::size_t(copies.front())].id;
        return true;
    });
    if (copiedRoot >= 0)
        m_director.keys().selectFigureSegment(m_director.selection().selectedFigureIds.front(),
                                              copiedRoot);
}

// Passes a single index, so the segments below the selected one are not copied and stay with the
// original.
void FigureEditService::duplicateSegment(bool) {
    int copied = -1;
    editSelectedSegment(m_director, [&](Figure& figure, Segment& segment) {
        const int index = figure.segmentIndex(segment.id);
        const auto copies = copySegments(figure, {index});
        copied = figure.segments[std::size_t(copies.front())].id;
        return true;
    });
    if (copied >= 0)
        m_director.keys().selectFigureSegment(m_director.selection().selectedFigureIds.front(),
                                              copied);
}

void FigureEditService::dupAndMirrorBranch(bool) {
    int copiedRoot = -1;
    editSelectedSegment(m_director, [&](Figure& figure, Segment& segment) {
        const auto copies = copySegments(figure, branchIndices(figure, segment.id));
        // Mirrors the indices of the copies, so the original branch keeps its side and the two lie
        // opposite each other about their common start.
        mirrorSegments(figure, copies);
        copiedRoot = figure.segments[std::size_t(copies.front())].id;
        return true;
    });
    if (copiedRoot >= 0)
        m_director.keys().selectFigureSegment(m_director.selection().selectedFigureIds.front(),
                                              copiedRoot);
}

// Turns the existing branch over in place, without new segments, so the selection needs no change.
void FigureEditService::mirrorBranch(bool) {
    if (m_director.playback().onTweenFrame) {
        m_director.warnTweenActionBlocked();
        return;
    }
    editSelectedSegment(m_director, [](Figure& figure, Segment& segment) {
        mirrorSegments(figure, branchIndices(figure, segment.id));
        return true;
    });
}

namespace {

// The selected segments of one figure on the current key: the
// multi-selection and the selected segment; empty when they lie on more
// than one figure.
std::pair<int, std::vector<int>> selectedSegmentsOfOneFigure(const Director& director) {
    // Sets drop duplicates, since the selected segment may also be among the pairs. Pairs (7, 2)
    // and (7, 5) with segment 5 of figure 7 selected give figure 7 with segments 2 and 5, in
    // ascending order.
    std::set<int> figures;
    std::set<int> segments;
    for (const auto& [figureId, segmentId] : director.selection().selectedSegmentPairs) {
        figures.insert(figureId);
        segments.insert(segmentId);
    }
    if (!director.selection().selectedFigureIds.empty() &&
        director.selection().selectedSegment >= 0) {
        figures.insert(director.selection().selectedFigureIds.front());
        segments.insert(director.selection().selectedSegment);
    }
    if (figures.size() != 1)
        return {-1, {}};
    return {*figures.begin(), {segments.begin(), segments.end()}};
}

} // namespace

void FigureEditService::linkSelectedSegments() {
    const auto [figureId, segmentIds] = selectedSegmentsOfOneFigure(m_director);
    Frame* key =
        keyAt(m_director.layers, m_director.currentLayer, m_director.playback().currentKey);
    Figure* figure = key && figureId >= 0 ? key->findFigure(figureId) : nullptr;
    // A single id that the figure in this key does not hold refuses the whole link, so no group is
    // made from part of a selection.
    const bool allThere =
        figure && std::all_of(segmentIds.begin(), segmentIds.end(),
                              [figure](int id) { return figure->segmentIndex(id) >= 0; });
    if (!allThere || segmentIds.size() < 2) {
        emit m_director.transientStatusMessage(
            tr("Select 2 or more segments on the same figure (Ctrl/Cmd-drag), then Link "
               "Segments."),
            4000);
        return;
    }
    // The frame is copied before the group is added; taken later, both sides of the undo step
    // would be equal.
    const Frame original = *key;
    figure->addCoMoveGroup(segmentIds);
    Undo::instance()->addFrames({m_director.playback().currentKey}, {original}, {*key});
    m_director.markModified();
    emit m_director.transientStatusMessage(
        tr("Segments linked \u2014 drag one to move both (Esc to unlink)."), 4000);
}

void FigureEditService::unlinkSelectedSegments() {
    const auto [figureId, segmentIds] = selectedSegmentsOfOneFigure(m_director);
    Frame* key =
        keyAt(m_director.layers, m_director.currentLayer, m_director.playback().currentKey);
    Figure* figure = key && figureId >= 0 ? key->findFigure(figureId) : nullptr;
    // Has to be copied before the condition below, which already removes the groups when it
    // succeeds. Without a key it is a blank frame that goes unused, as the figure is then null.
    const Frame original = key ? *key : Frame();
    if (!figure || !figure->removeCoMoveGroupsContaining(segmentIds)) {
        emit m_director.transientStatusMessage(tr("No linked segments in the current selection."),
                                               4000);
        return;
    }
    Undo::instance()->addFrames({m_director.playback().currentKey}, {original}, {*key});
    m_director.markModified();
    emit m_director.transientStatusMessage(tr("Segments unlinked."), 4000);
}
