// What the canvas's brush tools hand over: finished strokes become figures,
// erase and sculpt gestures edit the current key as one undo step each.
#include "core/Director.h"

#include "brushes/BrushIdKinds.h"
#include "core/MorphServices.h"
#include "core/SceneNotices.h"
#include "core/ToolIds.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/canvasedit/BucketFill.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/canvasedit/PressEdits.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/CubicFitting.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingErase.h"
#include "geometry/DrawingSegments.h"
#include "geometry/FigureDrawingStrokes.h"
#include "geometry/FillRegions.h"
#include "geometry/InkPlacement.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/StrokeBuilding.h"
#include "geometry/Utilities.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "strokes/LivePreviewMesh.h"
#include "strokes/PressurePump.h"
#include "strokes/SculptBrush.h"
#include "strokes/StrokeEditTarget.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Both commit paths drop a stroke of exactly two points when they lie closer than this. The tests
// use <, so a length of exactly 10 is kept, and strokes of three or more points are not measured
// at all.
constexpr double minimumTwoPointLength = 10.0;

// An empty list means full pressure, and an index past the end repeats the last entry, so a list
// shorter than its points still answers for each of them. With {0.4, 0.7}, index 5 gives 0.7.
double pressureAt(const std::vector<double>& pressures, std::size_t i) {
    if (pressures.empty())
        return 1.0;
    return std::clamp(pressures[std::min(i, pressures.size() - 1)], 0.0, 1.0);
}

// The pressure at chord parameter t (0..1) of a pressure list spread evenly.
double pressureAtParameter(const std::vector<double>& pressures, double t) {
    // This has to come before the arithmetic below: size() is unsigned, so size() - 1 on an empty
    // list would wrap to a huge number.
    if (pressures.empty())
        return 1.0;
    // Five entries and t = 0.6 give x = 2.4, so the result is 60% of entry 2 plus 40% of entry 3.
    // At t = 1, i is the last index and f is 0; the read of i + 1 is then held in range by
    // pressureAt.
    const double x = std::clamp(t, 0.0, 1.0) * double(pressures.size() - 1);
    const std::size_t i = std::size_t(std::floor(x));
    const double f = x - double(i);
    return pressureAt(pressures, i) * (1 - f) + pressureAt(pressures, i + 1) * f;
}

// Control points and their pressures sit at the thirds, which makes the cubic an evenly paced
// straight line with a linear change of pressure. From pressure 0.2 to 0.8 the inner values are
// 0.4 and 0.6.
ThickCubic straightPiece(QPointF a, QPointF b, double pa, double pb) {
    ThickCubic c;
    c.p0 = a;
    c.cp1 = a + (b - a) / 3;
    c.cp2 = a + (b - a) * 2 / 3;
    c.p3 = b;
    c.pressure0 = pa;
    c.pressureCp1 = pa + (pb - pa) / 3;
    c.pressureCp2 = pa + (pb - pa) * 2 / 3;
    c.pressure1 = pb;
    return c;
}

} // namespace

// The tests run from general to narrow: a locked character part refuses without a warning, an open
// morph session refuses tools that add or erase strokes, and only then does the tween frame
// matter. Off a tween frame whatever got this far may start.
bool CanvasInputService::canBeginStroke(int tool, bool ctrlOnly) {
    if (m_hub.characterCommands().activeCharacterPartLocked())
        return false;
    if (morphServices().isMorphSessionOpen() && toolAddsOrErasesStrokes(tool)) {
        m_hub.warnMorphTopologyBlocked();
        return false;
    }
    if (!m_hub.playback().onTweenFrame)
        return true;
    // On a tween frame, Draw and Blob are blocked only when they would make a new figure. With
    // Ctrl alone held, or with a session that already has its figure, they pass; Eraser and Pencil
    // are blocked in both cases.
    const bool addsToFigure = ctrlOnly || multiStrokeSession.figureId != -1;
    if (((tool == ToolId::Draw || tool == ToolId::Blob) && !addsToFigure) ||
        tool == ToolId::Eraser || tool == ToolId::Pencil) {
        m_hub.warnTweenActionBlocked();
        return false;
    }
    return true;
}

double CanvasInputService::activeToolSize() const {
    switch (m_hub.tools().activeTool) {
    case ToolId::Eraser:
        return m_hub.toolSettings().eraserThickness;
    case ToolId::Sculpt:
        return m_hub.toolSettings().sculptThickness;
    case ToolId::Width:
        return m_hub.toolSettings().widthThickness;
    default:
        return m_hub.toolSettings().activeToolColorSlot().thickness;
    }
}

// The first value is the scale of the session's figure, with a negative scale raised to 0, or 1
// when the tool or the current key offers no such figure. The second is 0 on every path.
// commitBlobStroke multiplies its brush width by the first.
std::pair<double, double> CanvasInputService::strokeTargetScale() const {
    if (m_hub.tools().activeTool != ToolId::Draw && m_hub.tools().activeTool != ToolId::Eraser &&
        m_hub.tools().activeTool != ToolId::Blob)
        return {1.0, 0.0};
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    const Figure* figure = key ? key->findFigure(multiStrokeSession.figureId) : nullptr;
    if (!figure)
        return {1.0, 0.0};
    return {std::max(figure->scale, 0.0), 0.0};
}

// ---- Erase and sculpt gestures ------------------------------------------------------------

// Opens the stroke's undo entry; the erase and sculpt steps act only while it is open.
void CanvasInputService::openStrokeGesture() {
    // Without a key no undo entry is opened. The erase and sculpt steps test for a pending entry
    // themselves, so the rest of the gesture then does nothing.
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    if (!key)
        return;
    // finishSculptStroke reads this flag to choose between committing and abandoning the entry, so
    // each gesture has to start with it cleared.
    strokeGestureChanged = false;
    gestureHasPoint = false;
    eraserStabilizer.reset();
    eraserStroke = EraserStrokeState();
    Undo::instance()->beginFrameEdit(*key, m_hub.playback().currentKey, m_hub.currentLayer);
}

void CanvasInputService::startEraserStroke() {
    if (m_hub.playback().onTweenFrame) {
        m_hub.warnTweenActionBlocked();
        return;
    }
    if (morphServices().isMorphSessionOpen()) {
        m_hub.warnMorphTopologyBlocked();
        return;
    }
    openStrokeGesture();
}

// Unlike startEraserStroke, this does not refuse an open morph session; only a tween frame stops
// it.
void CanvasInputService::startSculptStroke() {
    if (m_hub.playback().onTweenFrame) {
        m_hub.warnTweenActionBlocked();
        return;
    }
    openStrokeGesture();
}

// Records the selected figures' strokes and anchors as they stand when a drag begins. Once
// capture.active is set, further calls return at once, so the record keeps the state of the first
// call and is not overwritten by ink that has already moved.
void CanvasInputService::captureInkPlacementSources() {
    InkPlacementCapture& capture = inkPlacementCapture;
    const int tool = m_hub.tools().activeTool;
    const SelectionService& selection = m_hub.selection();
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    if (capture.active || !canvasDragActive ||
        (tool != ToolId::Move && tool != ToolId::Edit && tool != ToolId::IK) ||
        selection.selectedFigureIds.empty() || !key || !m_hub.utilities)
        return;
    Utilities& shapes = *m_hub.utilities;
    for (const int figureId : selection.selectedFigureIds) {
        const Figure* found = key->findFigure(figureId);
        if (!found)
            continue;
        // The anchor queries take non-const arguments; they read a copy.
        Figure figure = *found;
        // A segment with no strokes, or one for which no placement can be worked out, gets no
        // entry in any of the maps. Code that reads them must allow for a missing figure or
        // segment id.
        for (Segment& segment : figure.segments) {
            InkPlacement placement;
            if (segment.drawingStrokes.empty() || !shapes.inkPlacement(figure, segment, placement))
                continue;
            capture.strokes[figureId][segment.id] = segment.drawingStrokes;
            // The space of the anchors follows the drawing: local when the segment has a drawing
            // reference rectangle, world otherwise. The pair alone doesn't tell which, so a reader
            // has to check the segment as well.
            std::pair<QPointF, QPointF> anchors;
            if (segment.hasDrawingReferenceRect())
                drawingAnchorsLocal(figure, segment, anchors.first, anchors.second);
            else
                drawingAnchorsWorld(figure, segment, &shapes, anchors.first, anchors.second);
            capture.anchors[figureId][segment.id] = anchors;
            // The first spine point serves as the anchor where the placement has a spine with
            // points; otherwise the segment's base point stands in.
            capture.spineAnchors[figureId][segment.id] =
                placement.spine && !placement.spine->points.empty()
                    ? placement.spine->points.front()
                    : segmentBasePoint(figure, segment, &shapes);
            capture.startParameters[figureId][segment.id] = placement.spineStart;
        }
    }
    // Set even when no segment had ink to record, so the search is not repeated on the following
    // moves of the same drag.
    capture.active = true;
    // Stays at -1 when no segment is selected or none of the selected figures holds it. Otherwise
    // it becomes the length of the selected segment, taken from the first selected figure that has
    // a segment with that id.
    capture.reference = -1.0;
    if (selection.selectedSegment < 0)
        return;
    for (const int figureId : selection.selectedFigureIds) {
        const Figure* figure = key->findFigure(figureId);
        const int index = figure ? figure->segmentIndex(selection.selectedSegment) : -1;
        if (index >= 0) {
            capture.reference = figure->segments[std::size_t(index)].length;
            return;
        }
    }
}

void CanvasInputService::realignDrawingSegments(Figure& figure) {
    alignSegmentsToDrawings(figure, m_hub.utilities ? m_hub.utilities : &Utilities::instance());
}

// A session needs exactly one selected figure, a selected segment that exists on the current key,
// and no session already active. The call changes nothing, so it can be used just to ask.
bool CanvasInputService::canBeginMultiStrokeBuildSession() const {
    const int tool = m_hub.tools().activeTool;
    const SelectionService& selection = m_hub.selection();
    if ((tool != ToolId::Draw && tool != ToolId::Bucket && tool != ToolId::Blob &&
         tool != ToolId::Pen) ||
        multiStrokeSession.isActive() || selection.selectedFigureIds.size() != 1 ||
        selection.selectedSegment < 0 || !m_hub.utilities)
        return false;
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    const Figure* figure = key ? key->findFigure(selection.selectedFigureIds.front()) : nullptr;
    const int index = figure ? figure->segmentIndex(selection.selectedSegment) : -1;
    if (index < 0)
        return false;
    const Segment& segment = figure->segments[std::size_t(index)];
    // A drawing already bent along its limb is added to by its own strokes.
    return segment.acceptsDrawingStrokes() &&
           (segment.drawingStrokes.empty() || !m_hub.utilities->hasInkPlacement(*figure, segment));
}

bool CanvasInputService::beginMultiStrokeBuildSession() {
    if (!canBeginMultiStrokeBuildSession())
        return false;
    // The key, the figure and the segment index are used below without null or range checks,
    // because canBeginMultiStrokeBuildSession has just found all three by the same lookups. Keep
    // that call directly in front.
    SelectionService& selection = m_hub.selection();
    const int figureId = selection.selectedFigureIds.front();
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    Figure* figure = key->findFigure(figureId);
    multiStrokeSession.segmentId = selection.selectedSegment;
    selection.pickFigure(figureId, selection.selectedSegment);
    m_hub.playback().setSelectionMode(3);
    // Brings the segment's drawing anchors up to date before strokes are added against them.
    // addStrokeToSessionFigure repeats this for each stroke, since the segment may have moved in
    // between.
    updateDrawingSegmentAnchors(
        *figure, figure->segments[std::size_t(figure->segmentIndex(selection.selectedSegment))],
        m_hub.utilities);
    // The figure id and the active flag are set before the signal goes out, so its listeners find
    // a complete session.
    multiStrokeSession.figureId = figureId;
    multiStrokeSession.active = true;
    emit m_hub.asDirector().multiStrokeBuildSessionChanged();
    m_hub.updateProperties();
    m_hub.redrawCanvasAndTimeline();
    return true;
}

void CanvasInputService::updateActiveDrawingStroke(const Figure* figure, QPointF point,
                                                   int strokeIndex, int segmentId) {
    // Cleared first, so that each early return below leaves no active stroke behind from an
    // earlier call.
    activeDrawingStrokeIndex = -1;
    activeDrawingStrokeSegment = -1;
    const int tool = m_hub.tools().activeTool;
    if ((tool != ToolId::Move && tool != ToolId::Edit && tool != ToolId::IK) || !figure ||
        !figureHasDrawingStrokes(*figure))
        return;
    int& selected = m_hub.selection().selectedSegment;
    // With Move or IK an already selected segment decides the matter: it becomes the active one,
    // no hit test is made, and the stroke index stays at -1.
    if (tool != ToolId::Edit && selected >= 0) {
        activeDrawingStrokeSegment = selected;
        return;
    }
    const bool selectsSegment = tool != ToolId::Edit;
    // A caller may pass both numbers or leave either negative. If one is missing, the stroke under
    // the point is looked up, and a hit replaces both numbers, including a stroke index that was
    // given.
    if (strokeIndex < 0 || segmentId < 0) {
        const std::int64_t hit = hitTestDrawingStroke(*figure, point);
        if (hit >= 0) {
            // The hit packs two numbers: the stroke index in the upper 32 bits and the segment id
            // in the lower 32. A hit of 0x0000000200000005 means stroke 2 of segment 5.
            strokeIndex = int(hit >> 32);
            segmentId = int(hit & 0xffffffff);
        } else if (strokeIndex < 0) {
            return;
        } else {
            // With an index but no hit, the first segment with enough strokes is taken. Index 2
            // needs a segment with at least three strokes; if there is none, the segment id
            // becomes -1.
            const auto holder = std::find_if(
                figure->segments.begin(), figure->segments.end(), [&](const Segment& segment) {
                    return int(segment.drawingStrokes.size()) > strokeIndex;
                });
            segmentId = holder == figure->segments.end() ? -1 : holder->id;
        }
    }
    activeDrawingStrokeIndex = strokeIndex;
    activeDrawingStrokeSegment = segmentId;
    // selected is a reference into the selection service, so this write changes the user's
    // selection. It happens for Move and IK only, and only where the figure has at least two
    // segments to choose from.
    if (selectsSegment && figure->segments.size() >= 2)
        selected = segmentId;
}

void CanvasInputService::eraseToPoint(QPointF point, double pressure) {
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    if (!key || m_hub.playback().onTweenFrame || Undo::instance()->pendingKind() != FrameEditUndo)
        return;
    // With its stabilization on, the eraser trails the pointer on a string:
    // it erases where the string's end goes, not under the pointer.
    std::vector<QPointF> points{point};
    // Without stabilization the two lists keep this single entry and the eraser acts right under
    // the pointer. The same holds for the first point of a stabilized gesture, which only starts
    // the string.
    std::vector<double> pressures{pressure};
    if (m_hub.toolSettings().eraserStabilization >= 1) {
        if (!eraserStabilizer.active) {
            eraserStabilizer.begin(
                point, pressure, stringStabilizerLength(m_hub.toolSettings().eraserStabilization));
        } else {
            // The tip is read before process can move it, then put in front of the new points. The
            // erased path thus begins where the string's end last stood instead of leaving a gap.
            const QPointF tip = eraserStabilizer.position;
            const double tipPressure = eraserStabilizer.pressure;
            eraserStabilizer.process(point, pressure, 0.0, points, pressures);
            // The stabilizer gave no points for this move, so nothing is erased. This has to be
            // tested before the old tip is inserted, or the list would never be empty here.
            if (points.empty())
                return;
            points.insert(points.begin(), tip);
            pressures.insert(pressures.begin(), tipPressure);
        }
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        eraseStep(points[i], m_hub.toolSettings().eraserPressure ? pressures[i] : 1.0);
}

void CanvasInputService::eraseStraightLine(QPointF start, QPointF end, double pressure) {
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    if (!key || m_hub.playback().onTweenFrame || Undo::instance()->pendingKind() != FrameEditUndo)
        return;
    // The pressure setting is already applied in width, which goes to the erase step. The string
    // below is restarted with the raw pressure instead, because eraseToPoint applies the setting
    // itself to what comes out of it.
    const double width = m_hub.toolSettings().eraserPressure ? pressure : 1.0;
    // One step from the line's start: the travel gate lets it through.
    eraserStroke.previousPoint = start;
    eraserStroke.previousPressure = width;
    eraserStroke.movement = 16.0;
    eraseStep(end, width);
    // The string goes on from the line's end, not from where it hung before.
    if (eraserStabilizer.active)
        eraserStabilizer.begin(end, pressure, eraserStabilizer.length);
}

// Ends the gesture in a fixed order: erase up to the release point, reset the string, split the
// cut strokes, clear the eraser's state, close the undo entry.
void CanvasInputService::finishEraseStroke(QPointF point, double pressure) {
    if (eraserStabilizer.active) {
        // The string's end is drawn in to the release point.
        std::vector<QPointF> points;
        std::vector<double> pressures;
        const QPointF tip = eraserStabilizer.position;
        const double tipPressure = eraserStabilizer.pressure;
        eraserStabilizer.finish(point, pressure, points, pressures);
        points.insert(points.begin(), tip);
        pressures.insert(pressures.begin(), tipPressure);
        Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
        if (key && !m_hub.playback().onTweenFrame &&
            Undo::instance()->pendingKind() == FrameEditUndo)
            for (std::size_t i = 0; i < points.size(); ++i)
                eraseStep(points[i], m_hub.toolSettings().eraserPressure ? pressures[i] : 1.0);
    } else {
        // With no string to draw in, the release point is erased like an ordinary move, and
        // eraseToPoint makes the key, tween and undo checks itself.
        eraseToPoint(point, pressure);
    }
    eraserStabilizer.reset();
    // Cut strokes become separate strokes once the gesture ends.
    if (Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
        key && strokeGestureChanged) {
        // Only figures the eraser touched are split. Their ids live in eraserStroke, so this has
        // to run before that state is cleared below.
        for (const int id : eraserStroke.touchedFigureIds)
            if (Figure* figure = key->findFigure(id))
                for (Segment& segment : figure->segments)
                    splitStrokesAtGaps(segment.drawingStrokes, *figure, &segment);
    }
    eraserStroke = EraserStrokeState();
    // Closes the undo entry for the eraser as well. It comes after the split so that the cuts and
    // the resulting separate strokes belong to one undo step.
    finishSculptStroke();
}

void CanvasInputService::sculptDrawingStrokes(QPointF point, double pressure,
                                              Qt::KeyboardModifiers modifiers) {
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    if (!key || m_hub.playback().onTweenFrame || Undo::instance()->pendingKind() != FrameEditUndo)
        return;
    SculptStrokeState& drag = sculptStroke;
    const ToolSettingsService& settings = m_hub.toolSettings();
    const bool width = m_hub.tools().activeTool == ToolId::Width;
    // Small moves add up before the sculpt acts; the width tool waits for a
    // vertical move once its target is locked, since only height counts.
    if (drag.hasLastPoint) {
        // Measured from the last point at which the tool acted. The early returns leave lastPoint
        // alone, so a slow vertical drift with the width tool still adds up until it reaches 0.05.
        const QPointF d = point - drag.lastPoint;
        if (width) {
            if (drag.widthLocked && std::abs(d.y()) < 0.05)
                return;
        } else {
            // Adds squared distances from the last acted point, not the length of the path.
            // Positions 2 and then 2.5 units away add 4 + 6.25 = 10.25, which passes 9, so the
            // brush acts although neither move alone would have been enough.
            drag.travel += QPointF::dotProduct(d, d);
            if (drag.travel < 9.0)
                return;
        }
    }
    drag.travel = 0.0;
    // Covers the whole way since the last step that acted, so the moves held back above are not
    // lost. The first step has no earlier point and gets a zero delta.
    const QPointF delta = drag.hasLastPoint ? point - drag.lastPoint : QPointF();
    drag.lastPoint = point;
    drag.hasLastPoint = true;
    ++drag.steps;
    pressure = std::clamp(pressure, 0.0, 1.0);

    bool changed = false;
    if (width) {
        changed = widthStep(*key, point) != nullptr;
    } else {
        // The mode is worked out anew for each step and the setting is left as it is, so Shift
        // smooths only while it is held. With Alt also down the chosen mode stays.
        int mode = settings.sculptMode;
        if ((modifiers & Qt::ShiftModifier) && !(modifiers & Qt::AltModifier))
            mode = SculptSmooth;
        const double radius = sculptBrushRadius(pressure, settings.sculptThickness);
        const double strength = sculptBrushStrength(pressure, settings.sculptStrength);
        // Each figure on the key is offered the brush. The |= evaluates its right side even when
        // changed is already true; a short-circuiting || would skip the remaining figures after
        // the first change. The leading :: picks the free function over this method of the same
        // name.
        for (Figure& figure : key->figures)
            changed |=
                ::sculptDrawingStrokes(figure, point, radius, strength, mode, drag.steps, delta);
    }
    if (changed) {
        // Marks the gesture as worth an undo step. One changing step is enough, even if the later
        // ones change nothing.
        strokeGestureChanged = true;
        tellKeyContentChanged(m_hub.currentLayer, m_hub.playback().currentKey);
        m_hub.redrawCanvas();
    }
}

// Finds and locks the nearest stroke within reach, then sets its width from the height of the
// pointer. Returns the figure it changed, or null when nothing was in reach or the move was too
// small.
Figure* CanvasInputService::widthStep(Frame& key, QPointF point) {
    SculptStrokeState& drag = sculptStroke;
    const ToolSettingsService& settings = m_hub.toolSettings();
    if (!drag.widthLocked) {
        const double size = std::max(settings.widthThickness, 1.0);
        const double reach = widthSearchRadius(size);
        DrawingStrokeChainHit best;
        for (const Figure& figure : key.figures) {
            const DrawingStrokeChainHit hit = nearestDrawingStrokeChainPoint(figure, point, reach);
            if (hit.pieceIndex >= 0 && hit.distanceSq < best.distanceSq)
                best = hit;
        }
        if (best.pieceIndex < 0)
            return nullptr;
        // From here on the gesture stays with this stroke and this size, even if the pointer nears
        // another stroke or the setting changes. If nothing was in reach at the press, the lock
        // happens on a later step, and pressPoint is the point of that step.
        drag.widthTarget = best;
        drag.widthLocked = true;
        drag.lockedSize = size;
        drag.pressPoint = point;
    }
    // The lock holds ids, not pointers, so the figure is looked up afresh on each step and a
    // missing one ends the step quietly.
    Figure* figure = key.findFigure(drag.widthTarget.figureId);
    if (!figure)
        return nullptr;
    // Dragging up widens: the height travelled since the lock, in stroke widths.
    const DrawingStroke* stroke =
        segmentDrawingStroke(*figure, drag.widthTarget.segmentId, drag.widthTarget.strokeIndex);
    // The floor of 1 keeps the division below from running into zero for strokes without
    // thickness.
    const double thickness =
        std::max(stroke ? stroke->effectiveThickness(figure->thickness) : figure->thickness, 1.0);
    // Height grows downward on the canvas, so moving up gives a positive amount. Up 40 units on a
    // stroke 8 thick at strength 1 gives 40 / 8 * 1 * 0.125 = 0.625; the same way down gives
    // -0.625.
    const double amount =
        (drag.pressPoint.y() - point.y()) / thickness * settings.widthStrength * 0.125;
    // A tiny amount is skipped only until the gesture has changed something. After that it must go
    // through, otherwise dragging back to the starting height would leave the last width standing.
    if (std::abs(amount) <= 1e-4 && !strokeGestureChanged)
        return nullptr;
    // Taken once, after the chain has been refined. Each step applies the whole amount since the
    // lock to this snapshot, so widths don't pile up from step to step and dragging back undoes
    // the effect.
    if (drag.chainSnapshot.empty()) {
        refineChainForPump(*figure, drag.widthTarget, drag.lockedSize);
        if (const ThickCubicChain* chain = chainHitChain(*figure, drag.widthTarget))
            drag.chainSnapshot = *chain;
    }
    applyPumpToStroke(*figure, drag.widthTarget, drag.chainSnapshot, drag.lockedSize, amount);
    return figure;
}

void CanvasInputService::finishSculptStroke() {
    // Reset ahead of the returns below, so a locked width target never carries over into the next
    // gesture, whether or not there was anything to commit.
    sculptStroke = SculptStrokeState();
    Undo* undo = Undo::instance();
    if (undo->pendingKind() != FrameEditUndo)
        return;
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    // A gesture that changed nothing leaves no undo step behind: its entry is dropped instead of
    // committed.
    if (!key || !strokeGestureChanged) {
        undo->abandonPending(FrameEditUndo);
        return;
    }
    undo->commitFrameEdit(*key);
    strokeGestureChanged = false;
    m_hub.refreshAfterEdit(m_hub.playback().currentKey);
}

// ---- Stroke picks ---------------------------------------------------------------------------

bool CanvasInputService::findDrawingStrokeAt(QPointF point, double squaredRadius, QPointF* found) {
    const Utilities* shapes = m_hub.utilities ? m_hub.utilities : &Utilities::instance();
    // Starts at the allowed squared radius and shrinks with each hit, so the nearest point wins.
    // The test below is <=, so a point exactly on the radius counts, and of two equally near
    // points the later one is kept.
    double best = squaredRadius;
    bool hit = false;
    for (int l = 0; l < int(m_hub.layers.size()); ++l) {
        const Layer& layer = m_hub.layers[std::size_t(l)];
        if (!layer.visible || layer.locked)
            continue;
        // The key is looked up at the playhead for each layer separately, because the current key
        // index belongs to the current layer only.
        const Frame* key =
            keyAt(m_hub.layers, l,
                  m_hub.frames().findKeyForFrame(m_hub.playback().playhead, l, true).key);
        if (!key)
            continue;
        for (const Figure& figure : key->figures) {
            for (const Segment& segment : figure.segments) {
                for (const DrawingStroke& stroke : drawingStrokesInWorld(figure, segment, shapes)) {
                    for (const ThickCubic& c : stroke.cubics) {
                        // Only the ends of the pieces are candidates; the middle of a long curve
                        // is not found. On a miss, *found keeps whatever the caller had in it.
                        for (const QPointF& p : {c.p0, c.p3}) {
                            const QPointF d = p - point;
                            const double d2 = QPointF::dotProduct(d, d);
                            if (d2 <= best) {
                                best = d2;
                                hit = true;
                                if (found)
                                    *found = p;
                            }
                        }
                    }
                }
            }
        }
    }
    return hit;
}

bool CanvasInputService::sculptWidthPreview(QPointF point, double radius,
                                            std::vector<QPointF>& polyline,
                                            QPointF& nearest) const {
    polyline.clear();
    nearest = QPointF();
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    if (!key || radius <= 1e-6 || m_hub.tools().activeTool != ToolId::Width)
        return false;
    // A drag shows its locked target whatever the pointer does.
    const SculptStrokeState& drag = sculptStroke;
    // During a drag the size frozen at the lock is used instead of the radius passed in, so the
    // preview covers the same stretch that widthStep is changing.
    const double size = drag.widthLocked ? drag.lockedSize : radius;
    DrawingStrokeChainHit target = drag.widthTarget;
    if (!drag.widthLocked) {
        const double reach = widthSearchRadius(size);
        for (const Figure& figure : key->figures) {
            const DrawingStrokeChainHit hit = nearestDrawingStrokeChainPoint(figure, point, reach);
            if (hit.pieceIndex >= 0 && hit.distanceSq < target.distanceSq)
                target = hit;
        }
    }
    const Figure* figure = target.pieceIndex >= 0 ? key->findFigure(target.figureId) : nullptr;
    if (!figure)
        return false;
    polyline = pumpRegionPolyline(*figure, target, size, &nearest);
    return !polyline.empty();
}

void CanvasInputService::pickStrokeTarget(QPointF point) {
    // Cleared before the search, so a click on empty canvas also drops the earlier pick.
    m_hub.selection().clearPick();
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    if (!key)
        return;
    const Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    // Runs from the back of the list, where the topmost figures are, and stops at the first hit.
    for (auto it = key->figures.rbegin(); it != key->figures.rend(); ++it) {
        const int segmentId = shapes.pickSegmentAt(point, *it);
        if (segmentId >= 0) {
            m_hub.keys().selectFigureSegment(it->id, segmentId);
            return;
        }
    }
}

int drawingStrokeFigureAt(const Hub& hub, const Frame& key, QPointF point, int* strokeIndex,
                          int* segmentId) {
    Utilities* shapes = hub.utilities ? hub.utilities : &Utilities::instance();
    for (auto it = key.figures.rbegin(); it != key.figures.rend(); ++it) {
        // Tries the stroke lines first and the filled areas only if no line was hit, figure by
        // figure. The fill of an upper figure therefore wins over the line of a figure beneath it.
        std::int64_t hit = hitTestDrawingStroke(*it, point);
        if (hit < 0)
            hit = filledStrokeAt(*it, point, it->drawingStrokeSmoothing, nullptr, shapes);
        const Segment* segment =
            hit >= 0 ? it->drawingTargetSegment(int(hit & 0xffffffff)) : nullptr;
        const int index = int(hit >> 32);
        // The index is checked against the segment actually returned, whose id may differ from the
        // one asked for. Callers index drawingStrokes without a check of their own and rely on
        // this one. The out parameters are written only on success.
        if (!segment || index < 0 || index >= int(segment->drawingStrokes.size()))
            continue;
        if (strokeIndex)
            *strokeIndex = index;
        if (segmentId)
            *segmentId = segment->id;
        return it->id;
    }
    return -1;
}

void CanvasInputService::pickStrokeReplaceTarget(QPointF point) {
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    StrokeReplaceTarget found;
    // The topmost stroke under the point, on whichever segment holds it.
    int index = -1;
    int segmentId = -1;
    const Figure* figure =
        key ? key->findFigure(drawingStrokeFigureAt(m_hub, *key, point, &index, &segmentId))
            : nullptr;
    if (const Segment* segment = figure ? figure->drawingTargetSegment(segmentId) : nullptr)
        found = {figure->id, segment->id, segment->drawingStrokes[std::size_t(index)].strokeId};
    // A second Ctrl-click on the same stroke lets it go.
    const bool same = found.figureId == replaceTarget.figureId &&
                      found.segmentId == replaceTarget.segmentId &&
                      found.strokeId == replaceTarget.strokeId;
    // A click that hits no stroke gives an incomplete target and so also clears the current one.
    replaceTarget = found.isComplete() && !same ? found : StrokeReplaceTarget();
    m_hub.redrawCanvasAndTimeline();
}

bool CanvasInputService::replaceTargetStroke(const StrokeReplaceTarget& target,
                                             std::vector<DrawingStroke> strokes) {
    if (!target.isComplete() || strokes.empty())
        return false;
    // A drawing with morphs may take the reshape as a stop of its last channel.
    morphServices().autoArmMorphChannel();
    const int current = m_hub.playback().currentKey;
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, current);
    Figure* figure = key ? key->findFigure(target.figureId) : nullptr;
    Segment* segment = figure ? figure->drawingTargetSegment(target.segmentId) : nullptr;
    // drawingTargetSegment may answer with another segment than the one asked for, so the id is
    // compared. Replacing a stroke in a substitute segment would be wrong.
    if (!segment || segment->id != target.segmentId)
        return false;
    auto& list = segment->drawingStrokes;
    const auto place = std::find_if(list.begin(), list.end(), [&](const DrawingStroke& stroke) {
        return stroke.strokeId == target.strokeId;
    });
    if (place == list.end())
        return false;
    // The new strokes arrive in world space and are brought into the drawing's own space if it has
    // one. This and the earlier checks return before the undo entry is opened, so a refusal leaves
    // nothing pending.
    if (segment->hasDrawingReferenceRect()) {
        const DrawingAnchorMapping mapping =
            computeDrawingAnchorMapping(*figure, *segment, m_hub.utilities);
        if (!mapping.valid)
            return false;
        for (DrawingStroke& stroke : strokes)
            stroke = mapWorldStrokeToDrawing(mapping, stroke, segment);
    }
    Undo::instance()->beginFrameEdit(*key, current, m_hub.currentLayer);
    // The first new stroke keeps the target's id; more strokes follow it in
    // its place, and the segment's other strokes stay.
    strokes.front().strokeId = target.strokeId;
    // Only a one-for-one exchange is reported to the morph services; several strokes in place of
    // one are not.
    if (strokes.size() == 1)
        morphServices().noteReplacedStroke(target.strokeId);
    for (DrawingStroke& stroke : strokes)
        stroke.ensureStrokeId();
    // erase returns the position after the removed stroke, and inserting there keeps the drawing
    // order. Replacing B in A, B, C with X and Y gives A, X, Y, C, where X carries B's id.
    const auto at = list.erase(place);
    list.insert(at, std::make_move_iterator(strokes.begin()),
                std::make_move_iterator(strokes.end()));
    refreshDrawingSegment(*figure, *segment, m_hub.utilities);
    realignDrawingSegments(*figure);
    figure->invalidateRenderCache();
    tellInkMeshesChanged(figure->id);
    m_hub.buildFigure(*key, m_hub.currentLayer, figure->id);
    // Committed after the refresh, realignment and rebuild, so that what they do to the figure is
    // part of the same undo step.
    Undo::instance()->commitFrameEdit(*key);
    m_hub.refreshAfterEdit(current);
    return true;
}

void CanvasInputService::addStrokesToFigureAt(QPointF point) {
    // The pick sets the selection that the check on the next line reads, so it has to come first.
    pickStrokeTarget(point);
    if (canBeginMultiStrokeBuildSession())
        beginMultiStrokeBuildSession();
}

// ---- Finished strokes ---------------------------------------------------------------------

namespace {

DrawingStroke styledStroke(const ToolColorSlot& slot, std::vector<ThickCubic> cubics,
                           const QString& id, bool closed) {
    DrawingStroke stroke;
    stroke.cubics = std::move(cubics);
    stroke.setColor(slot.color);
    stroke.setThickness(slot.thickness);
    stroke.setBrushSettings(slot.brush);
    stroke.setClosed(closed);
    // An open stroke is never filled, even when the slot asks for a fill.
    stroke.setFilled(closed && slot.filled);
    stroke.strokeId = id;
    // Supplies an id when the caller passed none, as commitFittedStroke does.
    stroke.ensureStrokeId();
    return stroke;
}

// A stroke joins the figure of the add-strokes session, else it becomes a
// figure of its own; one undo step either way.
void commitStroke(Hub& hub, DrawingStroke stroke, int figureId) {
    // A replace target wins over an open session; it is used up either way.
    CanvasInputService& input = hub.canvasInput();
    // The member is cleared before the replacement runs and the call works on the local copy, so
    // one pick serves one stroke even if the replacement fails.
    const StrokeReplaceTarget replace = std::exchange(input.replaceTarget, StrokeReplaceTarget());
    if (replace.isComplete()) {
        input.replaceTargetStroke(replace, {std::move(stroke)});
        return;
    }
    const ToolColorSlot& slot = hub.toolSettings().activeToolColorSlot();
    // True also covers a stroke refused because of an open morph session. False means there is no
    // session figure to take it, and the stroke goes on to become a new figure.
    if (addStrokeToSessionFigure(hub, stroke, slot))
        return;
    // A morph being recorded reshapes what is there; it takes no new figure.
    if (morphServices().isMorphSessionOpen()) {
        hub.warnMorphTopologyBlocked();
        return;
    }
    Figure figure;
    figure.id = figureId;
    figure.thickness = slot.thickness;
    figure.setColor(slot.color);
    figure.brush = slot.brush;
    figure.drawingStrokeSmoothing = std::clamp(slot.strokeSmoothing, 0.0, 100.0);
    // The drawing gets its own space and a segment laid on it, so that it
    // follows the figure's origin and segment when they move.
    addDrawingStroke(figure, std::move(stroke), hub.utilities);
    // With a session open but still without a figure, the new figure becomes the session's and the
    // next strokes join it. Outside a session the adoption does nothing.
    adoptMultiStrokeFigure(hub, hub.clips().addFigure(std::move(figure), figureId >= 0, -1, true,
                                                      false, false, false, -1));
}

} // namespace

bool CanvasInputService::toolAltClickDrawTarget(QPointF point, bool alt, bool control, bool shift) {
    const int tool = m_hub.tools().activeTool;
    // Only a plain Alt-click counts. True tells the caller that the click was used, even if no
    // figure lay under the point.
    if (!alt || control || shift ||
        (tool != ToolId::Draw && tool != ToolId::Bucket && tool != ToolId::Blob &&
         tool != ToolId::Pen))
        return false;
    addStrokesToFigureAt(point);
    return true;
}

void CanvasInputService::addPenStroke(DrawingStroke stroke) {
    const ToolSettingsService& settings = m_hub.toolSettings();
    const ToolColorSlot& slot = settings.toolColorSlot(PenSlot);
    if (addStrokeToSessionFigure(m_hub, stroke, slot, slot.behind))
        return;
    if (multiStrokeSession.isActive() && multiStrokeSession.figureId >= 0)
        return; // the session's figure is gone or refused the stroke
    Figure figure;
    // The figure takes the stroke's own thickness, with the slot's as the fallback.
    settings.applyToolStyleToFigure(figure, PenSlot, stroke.effectiveThickness(slot.thickness));
    addDrawingStroke(figure, std::move(stroke), m_hub.utilities);
    adoptMultiStrokeFigure(m_hub, m_hub.clips().addFigure(std::move(figure), false, -1, true,
                                                          slot.behind, false, false, -1));
}

// Returns true when the stroke has been dealt with, by adding it or by refusing it with a warning,
// and false when there is no session figure on the current key. On false commitStroke makes a new
// figure, while addPenStroke drops the stroke if the session names a figure.
bool addStrokeToSessionFigure(Hub& hub, const DrawingStroke& stroke, const ToolColorSlot& slot,
                              bool behind) {
    const MultiStrokeBuildSession& session = hub.canvasInput().multiStrokeSession;
    const int sessionFigure = session.isActive() ? session.figureId : -1;
    if (sessionFigure < 0)
        return false;
    if (morphServices().isMorphSessionOpen()) {
        hub.warnMorphTopologyBlocked();
        return true;
    }
    const int current = hub.playback().currentKey;
    Frame* key = keyAt(hub.layers, hub.currentLayer, current);
    Figure* figure = key ? key->findFigure(sessionFigure) : nullptr;
    if (!figure)
        return false;
    Undo::instance()->beginFrameEdit(*key, current, hub.currentLayer);
    // Smoothing belongs to the figure, not to the stroke, so the slot's value now also applies to
    // the strokes already in it.
    figure->drawingStrokeSmoothing = std::clamp(slot.strokeSmoothing, 0.0, 100.0);
    Segment* target = figure->drawingTargetSegment(hub.tools().multiStrokeTargetSegment());
    if (target)
        updateDrawingSegmentAnchors(*figure, *target, hub.utilities);
    // The stroke is in scene space; the segment's drawing may have its own.
    addDrawingStroke(*figure, stroke, hub.utilities, target ? target->id : -1, behind);
    figure->invalidateRenderCache();
    hub.buildFigure(*key, hub.currentLayer, sessionFigure);
    Undo::instance()->commitFrameEdit(*key);
    hub.refreshAfterEdit(current);
    return true;
}

void adoptMultiStrokeFigure(Hub& hub, int figureId) {
    MultiStrokeBuildSession& session = hub.canvasInput().multiStrokeSession;
    if (!session.isActive() || figureId < 0)
        return;
    session.figureId = figureId;
    const Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    const Figure* figure = key ? key->findFigure(figureId) : nullptr;
    // A segment chosen earlier is kept. Only a session without one takes the figure's default
    // drawing segment, so that later strokes go to the same place.
    if (session.segmentId < 0 && figure)
        if (const Segment* drawing = figure->drawingTargetSegment(-1))
            session.segmentId = drawing->id;
    emit hub.asDirector().multiStrokeBuildSessionChanged();
}

void CanvasInputService::commitPolylineStroke(const std::vector<QPointF>& points,
                                              const std::vector<double>& pressures,
                                              const QString& strokeId, int figureId, int frame,
                                              bool closed) {
    if (points.size() < 2)
        return;
    if (points.size() == 2 && Utilities::distance(points[0], points[1]) < minimumTwoPointLength)
        return;
    std::vector<ThickCubic> cubics;
    // Each neighbouring pair of points makes one straight piece, so n points give n - 1 pieces. A
    // closed stroke gets no piece back to its start here; it only carries the closed flag.
    for (std::size_t i = 1; i < points.size(); ++i)
        cubics.push_back(straightPiece(points[i - 1], points[i], pressureAt(pressures, i - 1),
                                       pressureAt(pressures, i)));
    const ToolColorSlot& slot = m_hub.toolSettings().activeToolColorSlot();
    DrawingStroke stroke = styledStroke(slot, std::move(cubics), strokeId, closed);
    // Copied before the stroke is moved into commitStroke, because the mesh is stored under this
    // id afterwards.
    const QString committedId = stroke.strokeId;
    commitStroke(m_hub, std::move(stroke), figureId);
    // The preview's dabs become the committed stroke's: the next repaint
    // takes them from the cache instead of placing them again.
    if (isStampBrushId(slot.brush.brushIndex))
        m_hub.frames().seedCommittedStrokeMesh(points, pressures, slot.thickness,
                                               strokeTargetScale().first, -1, frame, false,
                                               committedId);
}

void CanvasInputService::commitFittedStroke(const std::vector<FittedCubic>& cubics,
                                            const std::vector<double>& pressures, bool closed) {
    if (cubics.empty())
        return;
    // The fitted pieces carry their chord parameters into the list that was
    // fitted; without pressures the width is even.
    std::vector<QPointF> chain{cubics.front().p0};
    // One entry more than there are cubics: the start of the first piece, then the end of each.
    // Three cubics give four pressures, which the loop below reads in pairs.
    std::vector<double> chainPressures{pressureAtParameter(pressures, cubics.front().t0)};
    for (const FittedCubic& c : cubics) {
        chain.push_back(c.p3);
        chainPressures.push_back(pressureAtParameter(pressures, c.t1));
    }
    // Two points only when the fit made one straight piece: the length rule
    // of the polyline still holds.
    if (chain.size() == 2 && Utilities::distance(chain[0], chain[1]) < minimumTwoPointLength)
        return;
    std::vector<ThickCubic> pieces;
    for (std::size_t i = 0; i < cubics.size(); ++i) {
        ThickCubic t;
        t.p0 = cubics[i].p0;
        t.cp1 = cubics[i].p1;
        t.cp2 = cubics[i].p2;
        t.p3 = cubics[i].p3;
        // Piece i runs from entry i to entry i + 1, so two neighbouring pieces share the pressure
        // at their joint and the width has no step there.
        t.pressure0 = chainPressures[i];
        t.pressure1 = chainPressures[i + 1];
        t.pressureCp1 = t.pressure0 + (t.pressure1 - t.pressure0) / 3;
        t.pressureCp2 = t.pressure0 + (t.pressure1 - t.pressure0) * 2 / 3;
        pieces.push_back(t);
    }
    commitStroke(
        m_hub,
        styledStroke(m_hub.toolSettings().activeToolColorSlot(), std::move(pieces), {}, closed),
        -1);
}

void CanvasInputService::commitBlobStroke(const std::vector<QPointF>& points,
                                          const std::vector<double>& pressures) {
    if (points.size() < 2)
        return;
    const ToolSettingsService& settings = m_hub.toolSettings();
    const ToolColorSlot& slot = settings.toolColorSlot(BlobSlot);
    // Pressures count only if there is exactly one for each point; otherwise the blob gets an even
    // width.
    const bool usePressure = slot.pressure && pressures.size() == points.size();
    // A slot thickness of 0 or less falls back to 2, and the result is never below 0.5. Thickness
    // 12 at a figure scale of 0.5 gives 6; at scale 0 it gives 0.5.
    const double width =
        std::max(0.5, (slot.thickness > 0 ? slot.thickness : 2.0) * strokeTargetScale().first);
    std::vector<BlobContourSet> regions = brushStrokeSilhouette(
        points, usePressure ? &pressures : nullptr, width, usePressure, slot.brush);
    if (regions.empty())
        return;
    // The blob's outlines become fills without an outline, in the slot's fill paint.
    const DrawingStroke style = fillStrokeStyle(settings, BlobSlot);
    ContourStrokeOptions options;
    options.mode = ContourStrokeOptions::Fitted;
    // Higher precision means a smaller tolerance. Precision 5 gives 15, 19 and 20 both give 1, so
    // the two formulas meet without a jump, and 24 gives 0.2. The floor of 0.01 is reached at 119.
    options.tolerance =
        std::max(0.01, slot.precision >= 20 ? 1.0 / (slot.precision - 19) : 20.0 - slot.precision);
    const int current = m_hub.playback().currentKey;
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, current);
    Figure* session = key && multiStrokeSession.isActive() && multiStrokeSession.figureId >= 0
                          ? key->findFigure(multiStrokeSession.figureId)
                          : nullptr;
    if (session) {
        if (morphServices().isMorphSessionOpen()) {
            m_hub.warnMorphTopologyBlocked();
            return;
        }
        // Opened before the fills are united, since that step works on the session figure's
        // existing fills. If no strokes come out, the entry is dropped below instead of being left
        // pending.
        Undo::instance()->beginFrameEdit(*key, current, m_hub.currentLayer);
        Segment* target = session->drawingTargetSegment(m_hub.tools().multiStrokeTargetSegment());
        // Touching fills of the blob's paint in the segment become one with it.
        std::vector<DrawingStroke> strokes =
            target ? unitedFillStrokes(regions, *session, *target, settings.toolFillPaint(BlobSlot),
                                       style, options, m_hub.utilities)
                   : fillStrokesOf(regions, style, options);
        if (strokes.empty()) {
            Undo::instance()->abandonPending(FrameEditUndo);
            return;
        }
        if (slot.behind)
            m_hub.frames().invalidateMeshCache(m_hub.currentLayer, session->id);
        for (DrawingStroke& stroke : strokes)
            addDrawingStroke(*session, std::move(stroke), m_hub.utilities, target ? target->id : -1,
                             slot.behind);
        session->invalidateRenderCache();
        m_hub.buildFigure(*key, m_hub.currentLayer, session->id);
        adoptMultiStrokeFigure(m_hub, session->id);
        Undo::instance()->commitFrameEdit(*key);
        m_hub.refreshAfterEdit(current);
        return;
    }
    std::vector<DrawingStroke> strokes = fillStrokesOf(regions, style, options);
    if (strokes.empty())
        return;
    // Taken only once there are strokes to put in its place, so a blob that yields none leaves the
    // target set for the next try.
    const StrokeReplaceTarget replace = std::exchange(replaceTarget, StrokeReplaceTarget());
    if (replace.isComplete()) {
        replaceTargetStroke(replace, std::move(strokes));
        return;
    }
    if (morphServices().isMorphSessionOpen()) {
        m_hub.warnMorphTopologyBlocked();
        return;
    }
    Figure figure;
    // The blob's shape lives in its fills, so the figure has no outline thickness. Smoothing is 0
    // because the contours have already been fitted within the tolerance above.
    figure.thickness = 0;
    figure.drawingStrokeSmoothing = 0;
    settings.applyToolFillPaintToFigure(figure, BlobSlot);
    figure.brush = slot.brush;
    // Separate regions of one blob all go into this one figure, each as a stroke of its own.
    for (DrawingStroke& stroke : strokes)
        addDrawingStroke(figure, std::move(stroke), m_hub.utilities);
    adoptMultiStrokeFigure(m_hub, m_hub.clips().addFigure(std::move(figure), false, -1, true,
                                                          slot.behind, false, false, -1));
}
