/*
 * Moves, turns and centres the selected figures or their selected segment. A nudge shifts whole
 * figures when no segment is selected, and otherwise changes the segment's vector in each selected
 * key. Snapping gives the segment a set direction, and centring puts unattached figures at the
 * origin in the current key. After each change the figures attached to the altered one are carried
 * along, and then the figure is rebuilt.
 */
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/Undo.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SegmentTurns.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <cmath>

// Steps are in figure coordinates and apply to the selected frames that hold a key on the current
// layer; a frame without one is skipped.
void FigureEditService::nudge(double dx, double dy, bool keepLength) {
    if (m_director.selection().selectedFigureIds.empty() ||
        !m_director.isValidLayer(m_director.currentLayer))
        return;
    Utilities& shapes = m_director.utilities ? *m_director.utilities : Utilities::instance();
    for (const int k : m_director.selection().selectedFrames) {
        Frame* key = keyAt(m_director.layers, m_director.currentLayer, k);
        if (!key)
            continue;
        if (m_director.selection().selectedSegment < 0) {
            // A tree moves once, from its root, however many of it are selected.
            std::vector<int> moved;
            for (const int id : m_director.selection().selectedFigureIds) {
                // The list holds roots already moved, so a selected root that an attached figure
                // brought along earlier is passed over, as is an id this key does not have.
                if (std::find(moved.begin(), moved.end(), id) != moved.end() ||
                    !key->findFigure(id))
                    continue;
                // With 4 attached to 3 and both selected, the first of them moves root 3 and 4
                // follows; the second finds 3 in the list and adds no second step.
                const int root = Utilities::attachmentRootId(*key, id);
                if (std::find(moved.begin(), moved.end(), root) != moved.end())
                    continue;
                Figure* figure = key->findFigure(root);
                figure->setLocation(figure->location + QPointF(dx, dy));
                shapes.moveAttachedFigures(*key, root);
                moved.push_back(root);
                m_director.buildFigure(*key, m_director.currentLayer, root, false);
            }
        } else {
            const Figure* first = m_director.firstSelectedFigureIn(*key);
            Figure* figure = first ? key->findFigure(first->id) : nullptr;
            const int index =
                figure ? figure->segmentIndex(m_director.selection().selectedSegment) : -1;
            // Segments differ from key to key, so the test is made in each: a key where the
            // segment is missing or static stays as it is, and the others still change.
            if (index < 0 || figure->segments[std::size_t(index)].isStatic)
                continue;
            Segment& segment = figure->segments[std::size_t(index)];
            // Read before the vector changes, as the turn below is measured from it.
            const double before = segment.updateAngle();
            segment.dx += dx;
            segment.dy += dy;
            if (keepLength) {
                // A unit step turns the segment by 0.02 rad, carrying its end along the arrow.
                const double turnBy = dy != 0.0 ? (segment.dx > 0.0 ? 0.02 * dy : -0.02 * dy)
                                                : (segment.dy >= 0.0 ? -0.02 * dx : 0.02 * dx);
                // Starts from the old angle, and updateVector then rebuilds dx and dy from it and
                // the length. The step added above thus serves only to pick the sign, and the
                // segment does not stretch.
                segment.angle = before + turnBy;
                segment.updateVector();
                turnWithSegment(shapes, *key, *figure, segment, segment.updateAngle() - before);
            } else {
                // Here the end moves freely, so both angle and length are taken from the new
                // vector before the attached figures follow.
                segment.updateAngleAndLength();
                shapes.moveAttachedFigures(*key, figure->id);
            }
            m_director.buildFigure(*key, m_director.currentLayer, figure->id, false);
        }
        m_director.updateThumbnail(k);
    }
    if (m_director.selection().selectedFrames.size() >= 2 && m_director.viewer)
        m_director.viewer->invalidateOnionSkins();
    m_director.updateViewer(false);
    m_director.updateProperties();
    m_director.markModified();
}

// The arguments are a direction, not a distance: the segment takes their angle and keeps its
// length. With length 50, snap(1, 0) gives the vector (50, 0).
void FigureEditService::snap(double dx, double dy) {
    if (m_director.selection().selectedFigureIds.empty() ||
        !m_director.isValidLayer(m_director.currentLayer))
        return;
    Utilities& shapes = m_director.utilities ? *m_director.utilities : Utilities::instance();
    editSelectedKeys(m_director, [&](Frame& key) {
        const Figure* first = m_director.firstSelectedFigureIn(key);
        const int index = first ? first->segmentIndex(m_director.selection().selectedSegment) : -1;
        // Returning false tells the edit that this key was not changed.
        if (index < 0 || first->segments[std::size_t(index)].isStatic)
            return false;
        Figure* figure = key.findFigure(first->id);
        Segment& segment = figure->segments[std::size_t(index)];
        // The old angle has to be taken before dx and dy are overwritten; its difference from the
        // new one is the turn passed on below.
        const double from = segment.updateAngle();
        segment.dx = dx;
        segment.dy = dy;
        // The angle comes first, from the raw direction; updateVector then scales the vector back
        // to the segment's length. In the reverse order the old angle would undo the snap.
        segment.updateAngle();
        segment.updateVector();
        turnWithSegment(shapes, key, *figure, segment, segment.angle - from);
        m_director.buildFigure(key, m_director.currentLayer, figure->id, false);
        return true;
    });
}

void FigureEditService::centerFigure(bool) {
    if (m_director.frames().isTweenFrame(m_director.playback().playhead, m_director.currentLayer)) {
        m_director.warnTweenActionBlocked();
        return;
    }
    Frame* key =
        keyAt(m_director.layers, m_director.currentLayer, m_director.playback().currentKey);
    if (!key || m_director.selection().selectedFigureIds.empty() ||
        !key->findFigure(m_director.selection().selectedFigureIds.front()))
        return;
    Utilities& shapes = m_director.utilities ? *m_director.utilities : Utilities::instance();
    // Copied before the loop, as the undo step needs the frame from before the first move.
    const Frame before = *key;
    bool centred = false;
    for (const int id : m_director.selection().selectedFigureIds) {
        Figure* figure = key->findFigure(id);
        // An attached figure is not placed by itself, since its position follows from the figure
        // it hangs on; -1 means it hangs on none.
        if (!figure || figure->attachedFigure != -1)
            continue;
        figure->setLocation(QPointF(0.0, 0.0));
        shapes.moveAttachedFigures(*key, id);
        m_director.buildFigure(*key, m_director.currentLayer, id, false);
        centred = true;
    }
    m_director.updateThumbnail(m_director.playback().currentKey);
    m_director.updateViewer(false);
    // If the selected figures were all attached or absent nothing moved, and no empty undo step is
    // added.
    if (centred)
        Undo::instance()->addFrames({m_director.playback().currentKey}, {before}, {*key});
    m_director.markModified();
}
