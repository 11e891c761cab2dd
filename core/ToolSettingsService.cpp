#include "core/ToolSettingsService.h"

#include "core/Director.h"

#include <algorithm>

ToolSettingsService::ToolSettingsService(Hub& director)
    : DirectorService(director) {
    // A colour picked from the canvas becomes the active tool's colour.
    connect(&director.asDirector(), &Director::drawColorChanged, this, &ToolSettingsService::drawColorChanged);
    connect(&director.asDirector(), &Director::drawFillPaintChanged, this,
            &ToolSettingsService::drawFillPaintChanged);
    connect(&director.asDirector(), &Director::polyfillGradientChanged, this,
            &ToolSettingsService::polyfillGradientChanged);
}

ToolSettingsService::~ToolSettingsService() = default;

namespace {

// The links of a slot index, slot 0's outside 1..6 as toolColorSlot does.
std::size_t linkIndex(int slot) {
    return std::size_t(slot >= 1 && slot < toolColorSlotCount ? slot : 0);
}

} // namespace

void ToolSettingsService::applyToolPaintToDrawingStroke(DrawingStroke& stroke, int slot) const {
    const ToolColorSlot& source = toolColorSlot(slot);
    const SwatchLink& strokeLink = toolStrokeLinks[linkIndex(slot)];
    const SwatchLink& fillLink = toolFillLinks[linkIndex(slot)];
    if (strokeLink.inForce())
        stroke.setLinkedColor(strokeLink.swatchId, GradientData::fromColor(source.color));
    else
        stroke.setColor(source.color);
    if (fillLink.inForce())
        stroke.setLinkedFillGradient(fillLink.swatchId, source.fill.paint);
    else
        stroke.setFillGradient(source.fill.paint);
    stroke.setFillTexture(source.fill.texture);
    stroke.setFillPaintMode(source.fill.paintMode);
    stroke.setFilled(stroke.closed && source.filled);
}

void ToolSettingsService::applyToolStrokeColorToFigure(Figure& figure, int slot) const {
    const ToolColorSlot& source = toolColorSlot(slot);
    const SwatchLink& link = toolStrokeLinks[linkIndex(slot)];
    if (link.inForce())
        figure.setLinkedColor(link.swatchId, GradientData::fromColor(source.color));
    else
        figure.setColor(source.color);
}

void ToolSettingsService::applyToolStrokeColorToSegment(Segment& segment, int slot,
                                                        bool differs) const {
    const ToolColorSlot& source = toolColorSlot(slot);
    const SwatchLink& link = toolStrokeLinks[linkIndex(slot)];
    segment.useSegmentColor = differs;
    if (link.inForce())
        segment.setLinkedColor(link.swatchId, GradientData::fromColor(source.color));
    else
        segment.setColor(source.color);
}

void ToolSettingsService::applyToolFillColorToSegment(Segment& segment, int slot) const {
    const ToolColorSlot& source = toolColorSlot(slot);
    const SwatchLink& link = toolFillLinks[linkIndex(slot)];
    if (link.inForce())
        segment.setLinkedFillColor(link.swatchId, source.fill.paint);
    else
        segment.setFillColorFromPaint(source.fill.paint);
}

void ToolSettingsService::applyToolStyleToFigure(Figure& figure, int slot, double thickness) const {
    const ToolColorSlot& source = toolColorSlot(slot);
    figure.thickness = thickness;
    applyToolStrokeColorToFigure(figure, slot);
    figure.drawingStrokeSmoothing = std::clamp(source.strokeSmoothing, 0.0, 100.0);
    figure.brush = source.brush;
}
