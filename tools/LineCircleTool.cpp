#include "tools/LineCircleTool.h"

#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/ToolEditStep.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "geometry/UtilitiesJoin.h"
#include "model/Figure.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace {

// A circle is an ellipse segment, filled as the slot says.
void makeCircle(Segment& segment, const ToolSettingsService& settings) {
    segment.type = Segment::Ellipse;
    segment.filled = settings.toolColorSlot(SegmentSlot).filled;
    if (segment.filled)
        settings.applyToolFillColorToSegment(segment, SegmentSlot);
}

// The style of a segment grown on a figure: that of the segment it grows from
// (or of the figure's first) when inheriting from a plain segment, else the
// slot's width relative to the figure's and the slot's colour.
void styleGrownSegment(Segment& segment, const Figure& figure, const Segment* from,
                       const Hub& hub) {
    const ToolSettingsService& settings = hub.toolSettings();
    const ToolColorSlot& slot = settings.toolColorSlot(SegmentSlot);
    const Segment* source = from ? from : figure.segments.empty() ? nullptr : &figure.segments[0];
    if (hub.tools().segmentInherit && source && source->drawingStrokes.empty()) {
        if (std::isfinite(source->thickness))
            segment.thickness = source->thickness;
        segment.useSegmentColor = source->useSegmentColor;
        segment.setColor(source->effectiveColor());
        return;
    }
    const double figureThickness = figure.thickness == 0 ? 1.0 : figure.thickness;
    const double thickness = slot.thickness == 0 ? 0.0 : slot.thickness / figureThickness;
    if (std::isfinite(thickness))
        segment.thickness = thickness;
    const bool linked = settings.toolStrokeLinks[SegmentSlot].inForce();
    settings.applyToolStrokeColorToSegment(segment, SegmentSlot,
                                           slot.color != figure.effectiveColor() || linked);
}

Utilities& shapesOf(Hub& hub) {
    return hub.utilities ? *hub.utilities : Utilities::instance();
}

} // namespace

bool LineCircleTool::move(const ToolPointerEvent& event) {
    if (!hub || hub->figures().grabbedHandle)
        return false;
    CanvasInputService& input = hub->canvasInput();
    input.captureInkPlacementSources();
    if (QLineF(input.gestureStartPoint, event.position).length() > 0.5)
        input.pointerDragged = true;
    input.gestureEndPoint = event.position;
    hub->redrawCanvas();
    return true;
}

bool LineCircleTool::release(const ToolPointerEvent& event) {
    if (!hub)
        return false;
    CanvasInputService& input = hub->canvasInput();
    // A click selects through the canvas; only a drag makes a segment.
    if (!input.canvasGestureActive || !input.pointerDragged)
        return false;
    const int current = hub->playback().currentKey;
    Frame* key = keyAt(hub->layers, hub->currentLayer, current);
    if (!key)
        return true;
    // The drag only previewed: the key changes, and its undo step opens, here.
    ToolEditStep step;
    step.open(*hub, current);
    const QPointF end = event.position;
    const QPointF start = input.gestureStartPoint;
    const ToolSettingsService& settings = hub->toolSettings();
    const ToolColorSlot& slot = settings.toolColorSlot(SegmentSlot);
    const bool circle = hub->tools().activeTool == ToolId::Circle;
    SelectionService& selection = hub->selection();
    Figure* figure = selection.selectedFigureIds.size() == 1
                         ? key->findFigure(selection.selectedFigureIds.front())
                         : nullptr;
    // Control joins the figure onto the one under the pointer; nothing more is
    // drawn then, and the merged figure stays selected.
    if (figure && event.control && joinFigureAt(shapesOf(*hub), figure->id, end)) {
        const int merged =
            selection.selectedFigureIds.empty() ? -1 : selection.selectedFigureIds.front();
        if (key->findFigure(merged))
            hub->buildFigure(*key, hub->currentLayer, merged);
        hub->playback().setSelectionMode(2);
    } else if (figure) {
        Segment segment;
        segment.id = Utilities::nextSegmentId(*figure);
        const int fromIndex =
            selection.selectedSegment >= 0 ? figure->segmentIndex(selection.selectedSegment) : -1;
        const Segment* from = fromIndex >= 0 ? &figure->segments[std::size_t(fromIndex)] : nullptr;
        const QPointF origin =
            from ? shapesOf(*hub).segmentPosition(*figure, *from) : figure->location;
        segment.parent = from ? from->id : -1;
        // In the figure's own units, so the segment ends under the pointer; a
        // figure shrunk to nothing still gives finite lengths.
        segment.setVector((end - origin) / std::max(1e-6, std::abs(figure->scale)));
        segment.updateAngleAndLength();
        styleGrownSegment(segment, *figure, from, *hub);
        if (circle)
            makeCircle(segment, settings);
        if (from)
            segment.capStyle = from->capStyle;
        const int figureId = figure->id;
        figure->segments.push_back(segment);
        hub->buildFigure(*key, hub->currentLayer, figureId);
        hub->keys().selectFigureSegment(figureId, segment.id);
        hub->playback().setSelectionMode(3);
    } else {
        Figure created;
        created.location = start;
        created.thickness = slot.thickness;
        settings.applyToolStrokeColorToFigure(created, SegmentSlot);
        Segment segment;
        segment.id = 1;
        segment.setVector(end - start);
        segment.updateAngleAndLength();
        if (slot.thickness == 0)
            segment.thickness = 0;
        if (circle)
            makeCircle(segment, settings);
        created.segments = {segment};
        const int id = hub->clips().addFigure(created, false, -1, false, false, false, true, -1);
        if (id >= 0)
            hub->keys().selectFigureSegment(id, 1);
        hub->playback().setSelectionMode(3);
    }
    hub->updateThumbnail(current);
    step.commit(*hub);
    hub->redrawCanvasAndTimeline();
    hub->markModified(keyContentChange(hub->currentLayer, current));
    return true;
}
