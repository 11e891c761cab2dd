#include "tools/LineCircleTool.h"

#include "core/Director.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace {

const QPointF unset(-1.0, -1.0);

// The colour of the segment slot, or its swatch while it is linked to one.
void applySlotColor(Segment& segment, const ToolColorSlot& slot, const SwatchLink& link) {
    if (link.inForce())
        segment.setLinkedColor(link.swatchId, GradientData::fromColor(slot.color));
    else
        segment.setColor(slot.color);
}

// A circle is an ellipse segment, filled as the slot says.
void makeCircle(Segment& segment, const ToolColorSlot& slot, const SwatchLink& fillLink) {
    segment.type = Segment::Ellipse;
    segment.filled = slot.filled;
    if (!slot.filled)
        return;
    if (fillLink.inForce())
        segment.setLinkedFillColor(fillLink.swatchId, slot.fill.paint);
    else
        segment.setFillColorFromPaint(slot.fill.paint);
}

// The style of a segment grown on a figure: that of the segment it grows from
// (or of the figure's first) when inheriting from a plain segment, else the
// slot's width relative to the figure's and the slot's colour.
void styleGrownSegment(Segment& segment, const Figure& figure, const Segment* from,
                       const Director& director) {
    const ToolColorSlot& slot = director.toolSettings().toolColorSlot(SegmentSlot);
    const Segment* source = from ? from : figure.segments.empty() ? nullptr : &figure.segments[0];
    if (director.tools().segmentInherit && source && source->drawingStrokes.empty()) {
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
    const SwatchLink& link = director.toolSettings().toolStrokeLinks[SegmentSlot];
    segment.useSegmentColor = slot.color != figure.effectiveColor() || link.inForce();
    applySlotColor(segment, slot, link);
}

} // namespace

bool LineCircleTool::release(const ToolPointerEvent& event) {
    const QPointF start = director->canvasInput().gestureStartPoint;
    if (start == unset)
        return false;
    director->canvasInput().gestureStartPoint = director->canvasInput().gestureEndPoint = unset;
    director->updateViewer(false);
    // A click selects through the Director; only a drag makes a segment.
    if (QLineF(start, event.position).length() <= 0.5)
        return false;
    Frame* key = keyAt(director->layers, director->currentLayer, director->playback().currentKey);
    if (!key)
        return true;
    const ToolColorSlot& slot = director->toolSettings().toolColorSlot(SegmentSlot);
    const bool circle = director->tools().activeTool == 3;
    const SwatchLink& fillLink = director->toolSettings().toolFillLinks[SegmentSlot];
    Figure* figure = director->selection().selectedFigureIds.size() == 1
                         ? key->findFigure(director->selection().selectedFigureIds.front())
                         : nullptr;
    if (figure) {
        Undo::instance()->beginFrameEdit(*key, director->playback().currentKey,
                                         director->currentLayer);
        Segment segment;
        int lastId = 0;
        for (const Segment& s : figure->segments)
            lastId = std::max(lastId, s.id);
        segment.id = lastId + 1;
        const int fromIndex = director->selection().selectedSegment >= 0
                                  ? figure->segmentIndex(director->selection().selectedSegment)
                                  : -1;
        const Segment* from = fromIndex >= 0 ? &figure->segments[std::size_t(fromIndex)] : nullptr;
        const QPointF origin =
            from ? Utilities::instance().segmentPosition(*figure, *from) : figure->location;
        segment.parent = from ? from->id : -1;
        // In the figure's own units, so the segment ends under the pointer.
        const double scale = figure->scale == 0 ? 1.0 : figure->scale;
        segment.setVector((event.position - origin) / scale);
        segment.updateAngleAndLength();
        styleGrownSegment(segment, *figure, from, *director);
        if (circle)
            makeCircle(segment, slot, fillLink);
        if (from)
            segment.capStyle = from->capStyle;
        const int figureId = figure->id;
        figure->segments.push_back(segment);
        director->buildFigure(*key, director->currentLayer, figureId);
        director->updateThumbnail(director->playback().currentKey);
        Undo::instance()->commitFrameEdit(*key);
        director->keys().selectFigureSegment(figureId, segment.id);
    } else {
        Figure created;
        created.location = start;
        created.thickness = slot.thickness;
        const SwatchLink& link = director->toolSettings().toolStrokeLinks[SegmentSlot];
        if (link.inForce())
            created.setLinkedColor(link.swatchId, GradientData::fromColor(slot.color));
        else
            created.setColor(slot.color);
        Segment segment;
        segment.id = 1;
        segment.setVector(event.position - start);
        segment.updateAngleAndLength();
        if (slot.thickness == 0)
            segment.thickness = 0;
        if (circle)
            makeCircle(segment, slot, fillLink);
        created.segments = {segment};
        const int id =
            director->clips().addFigure(created, false, -1, true, false, false, false, -1);
        if (id < 0)
            return true;
        director->keys().selectFigureSegment(id, 1);
    }
    director->playback().setSelectionMode(3);
    director->markModified();
    return true;
}
