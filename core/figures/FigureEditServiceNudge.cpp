// The arrow-key commands on the selection: nudging, sliding and snapping by
// three step sizes, centring a figure, and straightening a segment.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SegmentTurns.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <cmath>

// Carries out the arrow-key edits on the selected figures or the selected segment, by offset, by
// turn or by fixed direction. The key handlers below hold only a step size and a direction, and
// pass them to nudge or snap, which loop over the selected keys; some left and right handlers act
// on the timeline instead. A nudge ends in recordNudge, which folds a held key's repeats into one
// undo step through the run state kept on the service. Centring, straightening and moving a
// segment's end stand apart, each with its own guards.
void FigureEditService::nudge(double dx, double dy, bool keepLength) {
    if (m_hub.selection().selectedFigureIds.empty() || !m_hub.isValidLayer(m_hub.currentLayer))
        return;
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    // These three lists run in parallel: entry i of each belongs to the same key. A key that is
    // dropped halfway must therefore leave keys and before again, as the segment branch does.
    std::vector<int> keys;
    std::vector<Frame> before;
    std::vector<Frame> after;
    for (const int k : m_hub.selection().selectedFrames) {
        Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, k);
        if (!key)
            continue;
        keys.push_back(k);
        // The copy is taken before any change in this key, so it is the state that undo returns
        // to.
        before.push_back(*key);
        // Without a selected segment whole figures move, and keepLength plays no part.
        if (m_hub.selection().selectedSegment < 0) {
            // A tree moves once, from its root, however many of it are selected.
            std::vector<int> moved;
            // With figure 1 and its attached figure 2 both selected, id 1 moves root 1, and id 2
            // then resolves to the same root and is skipped. Without the list the tree would move
            // twice as far.
            for (const int id : m_hub.selection().selectedFigureIds) {
                if (std::find(moved.begin(), moved.end(), id) != moved.end() ||
                    !key->findFigure(id))
                    continue;
                const int root = Utilities::attachmentRootId(*key, id);
                if (std::find(moved.begin(), moved.end(), root) != moved.end())
                    continue;
                Figure* figure = key->findFigure(root);
                figure->setLocation(figure->location + QPointF(dx, dy));
                // Attached figures are brought along after the root has its new location, since
                // they follow from it.
                shapes.moveAttachedFigures(*key, root);
                moved.push_back(root);
                m_hub.buildFigure(*key, m_hub.currentLayer, root, false);
            }
        } else {
            const Figure* first = m_hub.firstSelectedFigureIn(*key);
            Figure* figure = first ? key->findFigure(first->id) : nullptr;
            const int index = figure ? figure->segmentIndex(m_hub.selection().selectedSegment) : -1;
            // A static segment is not nudged, nor is one this key lacks. The key's entries are
            // taken back so that the lists stay equal in length.
            if (index < 0 || figure->segments[std::size_t(index)].isStatic) {
                keys.pop_back();
                before.pop_back();
                continue;
            }
            Segment& segment = figure->segments[std::size_t(index)];
            // The id and the old end are kept now because the vector is about to change, and
            // linked segments need the end as it was.
            const int segmentId = segment.id;
            const QPointF endBefore = shapes.segmentPosition(*figure, segment);
            const double from = segment.updateAngle();
            segment.dx += dx;
            segment.dy += dy;
            // In this branch the offset just added serves only to pick the turn's sign, as the
            // vector is rebuilt from the angle. Steps scale the turn: 0.2 gives 0.004 rad and 10
            // gives 0.2 rad.
            if (keepLength) {
                // A unit step turns the segment by 0.02 rad, carrying its end along the arrow.
                const double turnBy = dy != 0.0 ? (segment.dx > 0.0 ? 0.02 * dy : -0.02 * dy)
                                                : (segment.dy >= 0.0 ? -0.02 * dx : 0.02 * dx);
                segment.angle = from + turnBy;
                segment.updateVector();
                // The turn passed on is measured from the rebuilt vector, not taken from turnBy.
                turnWithSegment(shapes, *key, *figure, segment, segment.updateAngle() - from);
            } else {
                // Here the offset itself stays in the vector, so both angle and length are derived
                // from it again.
                segment.updateAngleAndLength();
                shapes.moveAttachedFigures(*key, figure->id);
            }
            // Linked segments follow the end by the same offset.
            const Segment& moved = figure->segments[std::size_t(figure->segmentIndex(segmentId))];
            shapes.moveLinkedSegments(*key, *figure, segmentId, endBefore,
                                      shapes.segmentPosition(*figure, moved), false);
            m_hub.buildFigure(*key, m_hub.currentLayer, figure->id, false);
        }
        m_hub.updateThumbnail(k);
        // Reached only for keys that were kept, which gives each before entry its after entry.
        after.push_back(*key);
    }
    recordNudge(keys, before, after);
    if (m_hub.selection().selectedFrames.size() >= 2)
        tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    tellKeysContentChanged(m_hub.currentLayer, keys);
    m_hub.markModified();
}

void FigureEditService::recordNudge(const std::vector<int>& keys, const std::vector<Frame>& before,
                                    const std::vector<Frame>& after) {
    // Held arrow keys repeat: a run of nudges with nothing recorded between
    // is one step, so that undoing an earlier edit never drops them.
    Undo& undo = *Undo::instance();
    // Nothing is recorded while another undo edit is pending or undo is switched off; the run
    // state then stays as it was.
    if (keys.empty() || m_hub.noUndo || undo.isPending())
        return;
    // The revision tells whether anything was recorded since the last nudge. If it was 7 after the
    // first press and is still 7 at the repeat, the top step is extended; if another edit has made
    // it 8, a new step begins.
    const bool extended = m_nudgeRunOpen && undo.revision() == m_nudgeRunRevision &&
                          undo.extendTopFramesEdit(keys, before, after, m_hub.currentLayer);
    if (!extended)
        undo.addFramesWithState(keys, before, after, m_hub.currentLayer, -1, QPointF(), QPointF());
    m_nudgeRunOpen = true;
    // Read after the extend or the add, so the nudge's own change to the revision does not end its
    // run.
    m_nudgeRunRevision = undo.revision();
}

// Points the selected segment in a given direction in each selected key, skipping keys where it is
// absent or static. Whole figures are not moved by a snap.
void FigureEditService::snap(double dx, double dy) {
    if (m_hub.selection().selectedFigureIds.empty() || !m_hub.isValidLayer(m_hub.currentLayer))
        return;
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    editSelectedKeys(m_hub, [&](Frame& key) {
        // The lookup yields a const figure, so it is fetched again by id below before writing.
        const Figure* first = m_hub.firstSelectedFigureIn(key);
        const int index = first ? first->segmentIndex(m_hub.selection().selectedSegment) : -1;
        if (index < 0 || first->segments[std::size_t(index)].isStatic)
            return false;
        Figure* figure = key.findFigure(first->id);
        Segment& segment = figure->segments[std::size_t(index)];
        const double from = segment.updateAngle();
        // The unit vector gives only a direction: the angle is read from it, and the vector is
        // then rebuilt from that angle. The order matters, as the rebuild would otherwise use the
        // old angle.
        segment.dx = dx;
        segment.dy = dy;
        segment.updateAngle();
        segment.updateVector();
        turnWithSegment(shapes, key, *figure, segment, segment.angle - from);
        m_hub.buildFigure(key, m_hub.currentLayer, figure->id, false);
        return true;
    });
}

// Works on the current key alone, unlike a nudge, which covers the selected keys. Several free
// figures in the selection all end up at the same point.
void FigureEditService::centerFigure(bool) {
    if (m_hub.frames().isTweenFrame(m_hub.playback().playhead, m_hub.currentLayer)) {
        m_hub.warnTweenActionBlocked();
        return;
    }
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    if (!key || m_hub.selection().selectedFigureIds.empty() ||
        !key->findFigure(m_hub.selection().selectedFigureIds.front()))
        return;
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    const Frame before = *key;
    bool centred = false;
    for (const int id : m_hub.selection().selectedFigureIds) {
        Figure* figure = key->findFigure(id);
        // An attached figure takes its place from the figure it hangs on, so only free ones are
        // centred.
        if (!figure || figure->attachedFigure != -1)
            continue;
        figure->setLocation(QPointF(0.0, 0.0));
        shapes.moveAttachedFigures(*key, id);
        m_hub.buildFigure(*key, m_hub.currentLayer, id, false);
        centred = true;
    }
    m_hub.updateThumbnail(m_hub.playback().currentKey);
    m_hub.redrawCanvasAndTimeline();
    // An undo step is added only when a figure was really placed.
    if (centred)
        Undo::instance()->addFrames({m_hub.playback().currentKey}, {before}, {*key});
    m_hub.markModified(keyContentChange(m_hub.currentLayer, m_hub.playback().currentKey));
}

namespace {

// Left and right act on the timeline's keys while those have the keyboard.
bool arrowsOnFrames(const Hub& hub) {
    return hub.selection().arrowKeysTargetFrames();
}

} // namespace

// The 1.0 step moves a figure by one unit or turns a segment by 0.02 rad. Only left and right ask
// who has the arrows, as up and down have no timeline action here.
void FigureEditService::nudgeSmallLeft(bool) {
    if (arrowsOnFrames(m_hub))
        m_hub.playback().prevFrame();
    else
        nudge(-1.0, 0.0, true);
}

void FigureEditService::nudgeSmallRight(bool) {
    if (arrowsOnFrames(m_hub))
        m_hub.playback().nextFrame();
    else
        nudge(1.0, 0.0, true);
}

void FigureEditService::nudgeSmallUp(bool) {
    nudge(0.0, -1.0, true);
}

void FigureEditService::nudgeSmallDown(bool) {
    nudge(0.0, 1.0, true);
}

// The 0.2 steps do not consult the timeline and go straight to the selection in all four
// directions.
void FigureEditService::nudgeLeft(bool) {
    nudge(-0.2, 0.0, true);
}

void FigureEditService::nudgeRight(bool) {
    nudge(0.2, 0.0, true);
}

void FigureEditService::nudgeUp(bool) {
    nudge(0.0, -0.2, true);
}

void FigureEditService::nudgeDown(bool) {
    nudge(0.0, 0.2, true);
}

// The 10.0 step; with the arrows on the timeline it ripples the key instead of moving a figure.
void FigureEditService::nudgeBigLeft(bool) {
    if (arrowsOnFrames(m_hub))
        m_hub.keyDrags().rippleNudgeKey(-1);
    else
        nudge(-10.0, 0.0, true);
}

void FigureEditService::nudgeBigRight(bool) {
    if (arrowsOnFrames(m_hub))
        m_hub.keyDrags().rippleNudgeKey(1);
    else
        nudge(10.0, 0.0, true);
}

void FigureEditService::nudgeBigUp(bool) {
    nudge(0.0, -10.0, true);
}

void FigureEditService::nudgeBigDown(bool) {
    nudge(0.0, 10.0, true);
}

// Slides pass keepLength as false, so a segment's end shifts by the full unit and its length may
// change. On whole figures a slide equals the nudge of the same size.
void FigureEditService::slideSmallLeft(bool) {
    if (arrowsOnFrames(m_hub))
        m_hub.keyDrags().nudgeSelectedKeys(-1);
    else
        nudge(-1.0, 0.0, false);
}

void FigureEditService::slideSmallRight(bool) {
    if (arrowsOnFrames(m_hub))
        m_hub.keyDrags().nudgeSelectedKeys(1);
    else
        nudge(1.0, 0.0, false);
}

void FigureEditService::slideSmallUp(bool) {
    nudge(0.0, -1.0, false);
}

void FigureEditService::slideSmallDown(bool) {
    nudge(0.0, 1.0, false);
}

void FigureEditService::snapLeft(bool) {
    snap(-1.0, 0.0);
}

void FigureEditService::snapRight(bool) {
    snap(1.0, 0.0);
}

// Up is negative because y grows downward, as it does for the nudges.
void FigureEditService::snapUp(bool) {
    snap(0.0, -1.0);
}

void FigureEditService::snapDown(bool) {
    snap(0.0, 1.0);
}

// Returns true once the guards pass, even when no key had a curve to clear. Only the first
// selected figure is looked at.
bool FigureEditService::straightenSelectedSegment() {
    const SelectionService& selection = m_hub.selection();
    if (!grabbedHandle || selection.selectedSegment < 0 || selection.selectedFigureIds.empty() ||
        !m_hub.isValidLayer(m_hub.currentLayer) || selection.selectedFrames.empty())
        return false;
    editSelectedKeys(m_hub, [&](Frame& key) {
        Figure* figure = key.findFigure(selection.selectedFigureIds.front());
        const int index = figure ? figure->segmentIndex(selection.selectedSegment) : -1;
        if (index < 0 || figure->segments[std::size_t(index)].curve == 0.0)
            return false;
        figure->segments[std::size_t(index)].curve = 0.0;
        m_hub.buildFigure(key, m_hub.currentLayer, figure->id, false);
        return true;
    });
    return true;
}

// Puts the selected segment's end at the point while its direct children keep their ends, so
// whatever follows from those ends stays put too. It redraws but records no undo step itself.
void FigureEditService::moveSegmentEndKeepingChildren(QPointF point) {
    const SelectionService& selection = m_hub.selection();
    if (selection.selectedFigureIds.empty() || selection.selectedSegment < 0)
        return;
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    Figure* figure = key ? key->findFigure(selection.selectedFigureIds.front()) : nullptr;
    const int index = figure ? figure->segmentIndex(selection.selectedSegment) : -1;
    if (index < 0)
        return;
    // Segment vectors are stored unscaled, so each new one below is divided by the figure's scale.
    const Segment& moving = figure->segments[std::size_t(index)];
    // A zero scale would leave no finite vector to store.
    if ((moving.bendy && moving.curve != 0.0) || !(std::abs(figure->scale) > 0.0))
        return;
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    const int parentIndex = figure->segmentIndex(moving.parent);
    const QPointF start =
        moving.parent == -1 || parentIndex < 0
            ? figure->location
            : shapes.segmentPosition(*figure, figure->segments[std::size_t(parentIndex)]);
    const int segmentId = moving.id;
    // Each child's end stays where it was while its start follows the point.
    std::vector<std::pair<int, QPointF>> childEnds;
    // All child ends are read before any vector is written, because a position depends on the
    // segments above it.
    for (const Segment& child : figure->segments) {
        if (child.parent == segmentId && child.id != segmentId)
            childEnds.emplace_back(child.id, shapes.segmentPosition(*figure, child, true));
    }
    for (const auto& [childId, end] : childEnds) {
        Segment& child = figure->segments[std::size_t(figure->segmentIndex(childId))];
        // With scale 2, the point at (30, 0) and a child's end at (50, 0), the child's vector
        // becomes (10, 0).
        child.setVector((end - point) / figure->scale);
        child.updateAngleAndLength();
    }
    Segment& segment = figure->segments[std::size_t(figure->segmentIndex(segmentId))];
    // The start is the parent's end, or the figure's location for a segment without one, and it
    // does not move.
    segment.setVector((point - start) / figure->scale);
    segment.updateAngleAndLength();
    shapes.moveAttachedFigures(*key, figure->id);
    m_hub.buildFigure(*key, m_hub.currentLayer, figure->id, false);
    m_hub.redrawCanvasAndTimeline();
}
