// A segment's taper, rubber bend and dynamics settings, with the ink a
// rubber segment keeps while it bends.
#include "core/Hub.h"

#include "core/PhysicsServices.h"
#include "core/SceneNotices.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SegmentEdit.h"
#include "core/frames/FrameService.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingRestBounds.h"
#include "geometry/DrawingSegments.h"
#include "geometry/DrawingTransforms.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <cmath>

namespace {

Utilities& shapesOf(Hub& hub) {
    // The hub's own utilities win when they are set; otherwise the shared instance serves.
    return hub.utilities ? *hub.utilities : Utilities::instance();
}

// Drops what was drawn from the figure's drawing strokes, which follow the
// segment's outline.
void dropInkRenders(Hub& hub, Figure& figure) {
    // The figure's own cache and the frame service's shapes and pixmaps are separate stores, so
    // each is dropped before the notice goes out. Leaving one out could keep old ink on screen.
    figure.invalidateRenderCache();
    hub.frames().invalidateCachedShapes(hub.currentLayer, figure.id);
    hub.frames().invalidateCachedPixmaps(hub.currentLayer, figure.id);
    tellInkMeshesChanged(figure.id);
}

bool movedFrom(const QPointF& a, const QPointF& b) {
    // The two axis differences are summed against one tolerance: 4e-7 on each gives 8e-7 and
    // counts as unmoved, 6e-7 on each gives 1.2e-6 and counts as moved.
    return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y()) > 1e-6;
}

// Rebuilds every figure written in a key, for the shapes that follow the
// written value.
SegmentEditSteps rebuildWrittenFigures(Hub& hub) {
    // Fills the step that gets a key and the ids of the figures written in it; the second step
    // stays empty.
    return {[&hub](Frame& key, const std::set<int>& figureIds) {
                for (const int id : figureIds)
                    hub.buildFigure(key, hub.currentLayer, id, false);
            },
            {}};
}

} // namespace

namespace {

// One body serves all three tapers, with the setter passed as a member pointer.
void setTaper(Hub& hub, void (Segment::*setter)(double), double taper, bool dragging) {
    Utilities& shapes = shapesOf(hub);
    dragSegments(hub, dragging,
                 [&hub, &shapes, setter, taper](Frame&, Figure& figure, Segment& segment) {
                     (segment.*setter)(taper);
                     // The path is computed after the setter has run, because the outline depends
                     // on the new taper. Only this segment's shape is replaced, not the whole
                     // figure.
                     segment.setShape(shapes.segmentPath(figure, segment));
                     // Only ink follows the taper outside the limb's own shape.
                     if (!segment.drawingStrokes.empty())
                         dropInkRenders(hub, figure);
                 });
}

} // namespace

// The three taper setters differ only in the member they name; dragging goes through to
// dragSegments unchanged.
void FigureEditService::setSegmentTaperStart(double taper, bool dragging) {
    setTaper(m_hub, &Segment::setTaperStart, taper, dragging);
}

void FigureEditService::setSegmentTaperMiddle(double taper, bool dragging) {
    setTaper(m_hub, &Segment::setTaperMiddle, taper, dragging);
}

void FigureEditService::setSegmentTaperEnd(double taper, bool dragging) {
    setTaper(m_hub, &Segment::setTaperEnd, taper, dragging);
}

// Writes the flag, then adjusts the ink in each written figure. Turning rubber on stores where the
// ink sits, and turning it off may use that record to put the ink back.
void FigureEditService::setSegmentRubber(bool isRubber) {
    editSegments(m_hub, SegmentRule::FirstSegmentFallback,
                 [isRubber](Frame&, Figure&, Segment& segment) { segment.rubber = isRubber; },
                 {[this, isRubber](Frame& key, const std::set<int>& figureIds) {
                      Utilities& shapes = shapesOf(m_hub);
                      for (const int id : figureIds) {
                          Figure* figure = key.findFigure(id);
                          // Figures without drawing strokes need no ink work and go straight to
                          // the rebuild.
                          if (figure && figureHasDrawingStrokes(*figure)) {
                              if (isRubber) {
                                  captureRubberInk(*figure);
                                  fitDrawingReferenceRects(*figure, &shapes);
                              } else {
                                  // The stored points are needed only if some inked segment has no
                                  // placement of its own; otherwise restoring is skipped.
                                  const bool unplaced = std::any_of(
                                      figure->segments.begin(), figure->segments.end(),
                                      [&](const Segment& segment) {
                                          return !segment.drawingStrokes.empty() &&
                                                 !shapes.hasInkPlacement(*figure, segment);
                                      });
                                  if (unplaced)
                                      restoreRubberInk(*figure);
                              }
                              // Runs for both settings, but the order around it differs: turning
                              // on fits the reference rects before the realignment, turning off
                              // fits them after it.
                              m_hub.canvasInput().realignDrawingSegments(*figure);
                              if (!isRubber)
                                  fitDrawingReferenceRects(*figure, &shapes);
                          }
                          m_hub.buildFigure(key, m_hub.currentLayer, id, false);
                      }
                  },
                  {}});
}

// Remembers the base and end of each inked segment by figure id and segment id. A new capture for
// the same pair replaces the old one.
void FigureEditService::captureRubberInk(const Figure& figure) {
    Utilities& shapes = shapesOf(m_hub);
    auto& captures = rubberInkCaptures[figure.id];
    for (const Segment& segment : figure.segments) {
        if (segment.drawingStrokes.empty())
            continue;
        captures[segment.id] = {segmentBasePoint(figure, segment, &shapes),
                                drawingAnchorWorldPoint(figure, segment, DrawingAnchor::End)};
    }
}

// Uses up the figure's capture: it is erased at the end, so a second call without a new capture
// does nothing.
void FigureEditService::restoreRubberInk(Figure& figure) {
    const auto found = rubberInkCaptures.find(figure.id);
    if (found == rubberInkCaptures.end())
        return;
    Utilities& shapes = shapesOf(m_hub);
    bool changed = false;
    for (Segment& segment : figure.segments) {
        const auto capture = found->second.find(segment.id);
        // Segments without ink, and those that had none when the capture was made, have nothing to
        // restore.
        if (segment.drawingStrokes.empty() || capture == found->second.end())
            continue;
        // The strokes are mapped from the captured base and end to the present ones. If the end
        // went from (10, 0) to (20, 0) over the same base, the pairs passed on are (0, 0) to (10,
        // 0) and (0, 0) to (20, 0).
        const auto& [capturedBase, capturedEnd] = capture->second;
        const QPointF base = segmentBasePoint(figure, segment, &shapes);
        const QPointF end = shapes.segmentPosition(figure, segment);
        if (!movedFrom(base, capturedBase) && !movedFrom(end, capturedEnd))
            continue;
        // A drawing with a reference rect follows its segment by itself.
        if (!segment.hasDrawingReferenceRect())
            remapDrawingStrokes(segment.drawingStrokes, capturedBase, capturedEnd, base, end);
        // Set for segments with a reference rect too: their strokes are not remapped, but what was
        // drawn from them is out of date.
        changed = true;
    }
    // Erased only after the loop, which reads the capture through this iterator.
    rubberInkCaptures.erase(found);
    if (changed)
        dropInkRenders(m_hub, figure);
}

// The bend changes the shape, so each written figure is rebuilt, during a drag as well.
void FigureEditService::setSegmentRubberBend(double value, bool dragging) {
    dragSegments(
        m_hub, dragging,
        [value](Frame&, Figure&, Segment& segment) { segment.setRubberBend(value); },
        rebuildWrittenFigures(m_hub));
}

// The flag itself alters no shape, so the per-key step is left empty and only the closing step has
// work to do.
void FigureEditService::setSegmentDynamics(bool enabled) {
    editSegments(m_hub, SegmentRule::FirstSegmentFallback,
                 [enabled](Frame&, Figure&, Segment& segment) { segment.dynamics = enabled; },
                 {{}, [this] {
                      // The simulation restarts from rest with the new setting.
                      physicsServices().clearSegmentDynamicsCache();
                      m_hub.updateProperties();
                  }});
}

// The field is an index into the table of member pointers: 0 is weight, 1 is tension and 2 is
// damping. The order of the table and the numbers in the three setters below must agree.
void FigureEditService::setSegmentDynamicsValue(int field, double value, bool dragging) {
    static constexpr double SegmentDynamicsTuning::*fields[] = {&SegmentDynamicsTuning::weight,
                                                                &SegmentDynamicsTuning::tension,
                                                                &SegmentDynamicsTuning::damping};
    // Checked before the table is indexed, so -1 or 3 ends here without an edit.
    if (field < 0 || field > 2)
        return;
    const auto member = fields[field];
    dragSegments(m_hub, dragging,
                 [member, value](Frame&, Figure&, Segment& segment) {
                     // Writes through the reference that editDynamicsTuning returns, so just the
                     // chosen value changes and the other two keep theirs.
                     segment.editDynamicsTuning().*member = value;
                 },
                 {{}, [this] { physicsServices().clearSegmentDynamicsCache(); }});
}

// This and the next two setters only supply the index. Unlike setSegmentDynamics, they do not
// refresh the properties panel themselves.
void FigureEditService::setSegmentDynamicsWeight(double value, bool dragging) {
    setSegmentDynamicsValue(0, value, dragging);
}

void FigureEditService::setSegmentDynamicsTension(double value, bool dragging) {
    setSegmentDynamicsValue(1, value, dragging);
}

void FigureEditService::setSegmentDynamicsDamping(double value, bool dragging) {
    setSegmentDynamicsValue(2, value, dragging);
}
