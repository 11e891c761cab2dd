// Applying the tools' colours and styles to figures, segments and drawing
// strokes, keeping linked tool colours in step with their swatches, and
// saving the tile and fill texture stores.
#include "core/ToolSettingsService.h"

#include "color/SwatchIcon.h"
#include "color/ToolFillPaint.h"
#include "core/Director.h"
#include "core/ToolOptionsView.h"
#include "core/ToolService.h"

#include <algorithm>

// The connections have this object as receiver, so Qt drops them when it is destroyed.
ToolSettingsService::ToolSettingsService(Hub& hub)
    : HubService(hub) {
    // A colour picked from the canvas becomes the active tool's colour.
    connect(&hub.asDirector(), &Director::drawColorChanged, this,
            &ToolSettingsService::drawColorChanged);
    connect(&hub.asDirector(), &Director::drawFillPaintChanged, this,
            &ToolSettingsService::drawFillPaintChanged);
    connect(&hub.asDirector(), &Director::polyfillGradientChanged, this,
            &ToolSettingsService::polyfillGradientChanged);
}

ToolSettingsService::~ToolSettingsService() = default;

namespace {

// The links of a slot index, slot 0's outside 1..6 as toolColorSlot does.
std::size_t linkIndex(int slot) {
    // Has to fall back exactly as toolColorSlot does, or a colour would be paired with another
    // slot's link: 3 stays 3, while -1 and 7 both become 0.
    return std::size_t(slot >= 1 && slot < toolColorSlotCount ? slot : 0);
}

// Works on its own copy, so the caller's paint stays as it was.
GradientData normalizedPaint(GradientData paint) {
    paint.normalize();
    return paint;
}

} // namespace

// A linked slot passes on the swatch id together with the colour stored in the slot; an unlinked
// one passes the plain colour. The fill paint is applied to open strokes too, but the stroke is
// marked filled just when it is closed and the slot fills.
void ToolSettingsService::applyToolPaintToDrawingStroke(DrawingStroke& stroke, int slot) const {
    const ToolColorSlot& source = toolColorSlot(slot);
    const SwatchLink& strokeLink = toolStrokeLinks[linkIndex(slot)];
    const SwatchLink& fillLink = toolFillLinks[linkIndex(slot)];
    if (strokeLink.inForce())
        stroke.setLinkedColor(strokeLink.swatchId, GradientData::fromColor(source.color));
    else
        stroke.setColor(source.color);
    applyToolFillPaintToStroke(stroke, source.fill, fillLink);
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

// The gradient, mode and texture are copied from the slot as stored, while the figure's colour
// comes from toolFillPaint, which resolves the swatch link first.
void ToolSettingsService::applyToolFillPaintToFigure(Figure& figure, int slot) const {
    const FillPaintData& fill = toolColorSlot(slot).fill;
    figure.filled = true;
    figure.fillGradient = fill.paint;
    figure.fillPaintMode = fill.paintMode;
    figure.fillTexture = fill.texture;
    figure.setColor(toolFillPaint(slot).paint.firstColor());
}

void ToolSettingsService::applyToolStrokeColorToSegment(Segment& segment, int slot,
                                                        bool differs) const {
    const ToolColorSlot& source = toolColorSlot(slot);
    const SwatchLink& link = toolStrokeLinks[linkIndex(slot)];
    // Set in both directions, so false also clears an earlier mark. The colour below is stored
    // either way.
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

// The thickness is the caller's and not the slot's, since a shape tool may scale it to the size of
// the shape. The fill is not touched here.
void ToolSettingsService::applyToolStyleToFigure(Figure& figure, int slot, double thickness) const {
    const ToolColorSlot& source = toolColorSlot(slot);
    figure.thickness = thickness;
    applyToolStrokeColorToFigure(figure, slot);
    // Kept within 0 to 100 whatever the slot holds: 130 becomes 100.
    figure.drawingStrokeSmoothing = std::clamp(source.strokeSmoothing, 0.0, 100.0);
    figure.brush = source.brush;
}

// ---- Tool colour links ---------------------------------------------------------------------

bool ToolSettingsService::linkCurrentToolColor(bool fill, const QString& swatchId,
                                               const GradientData& paint) {
    const int tool = m_hub.tools().activeTool;
    // Tested before the slot index is asked for, so a tool without colours cannot change another
    // tool's slot.
    if (!toolHasColorSlots(tool))
        return false;
    ToolSettingsService& settings = *this;
    const int index = ToolSettingsService::toolColorSlotIndex(tool);
    ToolColorSlot& slot = settings.toolColorSlot(index);
    if (fill) {
        settings.toolFillLinks[std::size_t(index)].link(swatchId);
        slot.fill.paint = normalizedPaint(paint);
        // The mode follows the number of stops: two or more give a gradient, one or none the first
        // colour. A texture mode set before is replaced.
        slot.fill.paintMode =
            paint.stops.size() > 1 ? FillPaintData::Gradient : FillPaintData::FirstColor;
    } else {
        settings.toolStrokeLinks[std::size_t(index)].link(swatchId);
        // A stroke slot holds a single colour, so a gradient swatch gives its first one.
        slot.color = paint.firstColor();
    }
    // polyfillColor mirrors the first colour of the fill tool's paint and has to be updated along
    // with it.
    if (tool == ToolId::Fill)
        settings.polyfillColor = slot.fill.paint.firstColor();
    refreshToolColorBar();
    return true;
}

// Just the link of the chosen kind ends; the other one stays in force.
bool ToolSettingsService::unlinkCurrentToolColor(bool fill) {
    const int tool = m_hub.tools().activeTool;
    if (!toolHasColorSlots(tool))
        return false;
    ToolSettingsService& settings = *this;
    const std::size_t index = std::size_t(ToolSettingsService::toolColorSlotIndex(tool));
    (fill ? settings.toolFillLinks : settings.toolStrokeLinks)[index].unlink();
    refreshToolColorBar();
    return true;
}

void ToolSettingsService::refreshLinkedToolColors(const QString& swatchId,
                                                  const GradientData& paint) {
    ToolSettingsService& settings = *this;
    // Goes through all slots, not just the current tool's, so a tool picked later already has the
    // new paint. Stroke and fill are tested separately because both may be linked to the same
    // swatch.
    for (std::size_t i = 0; i < settings.toolColorSlots.size(); ++i) {
        if (settings.toolStrokeLinks[i].linked && settings.toolStrokeLinks[i].swatchId == swatchId)
            settings.toolColorSlots[i].color = paint.firstColor();
        if (settings.toolFillLinks[i].linked && settings.toolFillLinks[i].swatchId == swatchId) {
            settings.toolColorSlots[i].fill.paint = normalizedPaint(paint);
            // Keeps polyfillColor in step here as well, whichever tool is current.
            if (int(i) == PolyfillSlot)
                settings.polyfillColor = settings.toolColorSlots[i].fill.paint.firstColor();
        }
    }
    refreshToolColorBar();
}

// The bar reads the colours itself, so callers store the new values in the slots first. Without a
// bar, or with a tool that has no colours, nothing happens.
void ToolSettingsService::refreshToolColorBar() {
    ToolOptionsView* bar = ToolOptionsView::current();
    if (bar && toolHasColorSlots(m_hub.tools().activeTool))
        bar->refreshColorSwatches();
}

// The store belongs to the hub; its result is handed back unchanged for the caller to act on.
bool ToolSettingsService::saveUserTileTextures() {
    return m_hub.userTileTextures.saveUserTileTextures();
}

bool ToolSettingsService::saveFillTextureLibrary() {
    return m_hub.fillTextureLibrary.saveFillTextureLibrary();
}
