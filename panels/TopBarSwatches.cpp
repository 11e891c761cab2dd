/*
 * Draws the two colour buttons of the option bar, opens the popups behind them and passes their
 * edits on as signals. An edit repaints the button first and then emits; storing the new paint is
 * left to whoever receives the signal. When a tool's colour link is in force, the buttons mostly
 * show the paint resolved by the settings service instead of the colour handed in. The
 * m_colorEditsFill flag, set by the current page, turns the stroke button into a fill button for
 * drawing, opening and editing alike.
 */
#include "panels/TopBar.h"

#include "color/ColorPickerPopup.h"
#include "color/SwatchIcon.h"
#include "core/Hub.h"
#include "core/ToolColorSlot.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"

#include <QAbstractButton>

namespace {

const QSize swatchSize(30, 18);

// These are row numbers, the same 24 and 68 that the pages pass to showRows, so renumbering the
// rows means changing them here too.
constexpr int StrokeSwatch = 24;
constexpr int FillSwatch = 68;
// What the popups edit, for their titles.
constexpr LinkedColorTarget PolyfillTarget = 4;
constexpr LinkedColorTarget StrokeTarget = 11;
constexpr LinkedColorTarget FillTarget = 12;

// {mode bar, gradients, textures, angle wheel, extra page}
constexpr ColorPickerPopup::ModeOptions strokeOptions{false, true, false, false, 2};
constexpr ColorPickerPopup::ModeOptions fillOptions{true, true, true, true, 1};

Hub& hub() {
    return *Hub::instance();
}

int activeTool() {
    return hub().tools().activeTool;
}

// Both conditions are needed: an index of -1 means no polyfill, and an index without a selected
// figure does not count as a selection.
bool polyfillSelected() {
    const SelectionService& selection = hub().selection();
    return selection.selectedPolyfill != -1 && !selection.selectedFigureIds.empty();
}

// The pin keeps a popup open between strokes, for the brush tools.
bool offersPin(int tool) {
    return tool == ToolId::Draw || tool == ToolId::Blob || tool == ToolId::Pencil;
}

} // namespace

// Has to run before a colour button is used or closeColorPopups is called, because those use both
// pointers without a null check. The bar is the parent of both popups and so deletes them.
void TopBar::buildColorPopups() {
    m_strokePopup = new ColorPickerPopup(this);
    m_strokePopup->setModeOptions(strokeOptions);
    m_fillPopup = new ColorPickerPopup(this);
    m_fillPopup->setModeOptions(fillOptions);
    connect(m_strokePopup, &ColorPickerPopup::gradientChanged, this,
            [this](const GradientData& gradient, bool) { topBarColorEdited(gradient); });
    connect(m_fillPopup, &ColorPickerPopup::fillPaintChanged, this, &TopBar::topBarFillPaintEdited);
    connect(m_strokePopup, &ColorPickerPopup::strokeBrushChanged, this,
            &TopBar::topBarStrokeBrushEdited);
}

// Reduces a fill to something a swatch can draw. Only Gradient mode with at least two stops is
// kept; a Gradient fill with one red stop becomes plain red, as does a fill in another mode whose
// first stop is red. With no stops at all the swatch is white.
GradientData TopBar::fillDisplayPaint(const FillPaintData& paint) {
    if (paint.paintMode == FillPaintData::Gradient && paint.paint.stops.size() > 1)
        return paint.paint;
    return GradientData::fromColor(paint.paint.stops.empty() ? QColor(Qt::white)
                                                             : paint.paint.firstColor());
}

void TopBar::setColorButtonSwatch(const GradientData& paint, bool linked) {
    button(StrokeSwatch)->setIcon(makeSwatchIcon(swatchSize, paint, linked));
}

void TopBar::showFillPaintSwatch(const FillPaintData& paint, bool linked) {
    button(FillSwatch)->setIcon(makeSwatchIcon(swatchSize, fillDisplayPaint(paint), linked));
}

// The colour passed in is used only when no link is in force. Otherwise the paint comes from the
// active tool's slot, so the active tool should already be the one whose page is being shown.
void TopBar::showStrokeColorSwatch(const QColor& color) {
    ToolSettingsService& options = hub().toolSettings();
    if (options.currentToolStrokeLink().inForce()) {
        const int slot = ToolSettingsService::toolColorSlotIndex(activeTool());
        setColorButtonSwatch(options.toolStrokePaint(slot), true);
        return;
    }
    setColorButtonSwatch(GradientData::fromColor(color), false);
}

void TopBar::showFillSwatch(const FillPaintData& paint) {
    ToolSettingsService& options = hub().toolSettings();
    if (options.currentToolFillLink().inForce()) {
        const int slot = ToolSettingsService::toolColorSlotIndex(activeTool());
        showFillPaintSwatch(options.toolFillPaint(slot), true);
        return;
    }
    showFillPaintSwatch(paint, false);
}

void TopBar::showSwatchesFromSlot(int slot) {
    const ToolColorSlot& colors = hub().toolSettings().toolColorSlot(slot);
    showStrokeColorSwatch(colors.color);
    showFillSwatch(colors.fill);
}

// Rereads the settings for the active tool and leaves both buttons as they are for a tool without
// colour slots. The Fill tool and pages that edit the fill use the stroke button alone, so those
// branches return before the fill button is drawn.
void TopBar::refreshColorSwatches() {
    const int tool = activeTool();
    if (!toolHasColorSlots(tool))
        return;
    ToolSettingsService& options = hub().toolSettings();
    CanvasInputService& canvas = hub().canvasInput();
    if (tool == ToolId::Fill) {
        // A selected polyfill has its own colour and link; without one, the button shows what
        // PolyfillSlot holds, with the tool's fill link.
        if (polyfillSelected())
            setColorButtonSwatch(canvas.polyfills().selectedPolyfillColor(),
                                 canvas.polyfills().selectedPolyfillLink().inForce());
        else
            setColorButtonSwatch(options.toolFillPaint(PolyfillSlot).paint,
                                 options.currentToolFillLink().inForce());
        return;
    }
    const int slot = ToolSettingsService::toolColorSlotIndex(tool);
    const bool fillLinked = options.currentToolFillLink().inForce();
    if (m_colorEditsFill) {
        setColorButtonSwatch(fillDisplayPaint(options.toolFillPaint(slot)), fillLinked);
        return;
    }
    setColorButtonSwatch(options.toolStrokePaint(slot), options.currentToolStrokeLink().inForce());
    showFillPaintSwatch(options.toolFillPaint(slot), fillLinked);
}

void TopBar::openPopup(ColorPickerPopup* popup, QWidget* anchor) {
    popup->setSelectedStopIndex(0);
    // The popup opens 4 pixels below the anchor's lower left corner: for a button 24 high that is
    // the local point (0, 28), turned into screen coordinates.
    popup->showAt(anchor->mapToGlobal(QPoint(0, anchor->height() + 4)));
}

void TopBar::setColor() {
    const int tool = activeTool();
    ToolSettingsService& options = hub().toolSettings();
    // The fill popup opens under the stroke button here. Its mode options are set again because
    // setFillColor may have left it without gradients, and the other popup loses its pin so that
    // just one of them offers it.
    if (m_colorEditsFill) {
        m_fillPopup->setLinkedColorTarget(FillTarget);
        m_fillPopup->setFillPaint(options.currentToolFillPaint());
        m_fillPopup->setModeOptions(fillOptions);
        m_fillPopup->setPinVisible(offersPin(tool));
        m_strokePopup->setPinVisible(false);
        openPopup(m_fillPopup, button(StrokeSwatch));
        return;
    }
    if (tool == ToolId::Fill) {
        // These options stay on the popup until the stroke branch below sets strokeOptions again.
        m_strokePopup->setModeOptions({true, true, false, true, 0});
        if (polyfillSelected()) {
            m_strokePopup->setLinkedColorTarget(PolyfillTarget);
            m_strokePopup->setGradient(hub().canvasInput().polyfills().selectedPolyfillColor());
        } else {
            m_strokePopup->setLinkedColorTarget(FillTarget);
            m_strokePopup->setGradient(options.toolFillPaint(PolyfillSlot).paint);
        }
    } else {
        m_strokePopup->setModeOptions(strokeOptions);
        m_strokePopup->setLinkedColorTarget(StrokeTarget);
        const ToolColorSlot& slot = options.activeToolColorSlot();
        m_strokePopup->setGradient(GradientData::fromColor(slot.color));
        m_strokePopup->setStrokeBrushSettings(slot.brush);
    }
    m_strokePopup->setPinVisible(offersPin(tool));
    m_fillPopup->setPinVisible(false);
    openPopup(m_strokePopup, button(StrokeSwatch));
}

void TopBar::setFillColor() {
    const int tool = activeTool();
    m_fillPopup->setPinVisible(false);
    // This is a copy, so the change of mode below affects what the popup starts with and not the
    // stored fill.
    FillPaintData paint = hub().toolSettings().currentToolFillPaint();
    if (tool == ToolId::Draw || tool == ToolId::Pencil || tool == ToolId::Blob ||
        tool == ToolId::Bucket) {
        m_fillPopup->setModeOptions(fillOptions);
    } else {
        // Segment fills take no gradient.
        m_fillPopup->setModeOptions({true, false, true, true, 1});
        if (paint.paintMode == FillPaintData::Gradient)
            paint.paintMode = FillPaintData::FirstColor;
    }
    m_fillPopup->setFillPaint(paint);
    m_fillPopup->setLinkedColorTarget(FillTarget);
    openPopup(m_fillPopup, button(FillSwatch));
}

// Handles edits from the stroke popup. For the Fill tool they go to the polyfill signals, as a
// gradient with two or more stops or else as a single colour. For other tools just the first
// colour is sent, and an invalid one ends the call before the swatch or the signal is touched.
void TopBar::topBarColorEdited(GradientData gradient) {
    ToolSettingsService& options = hub().toolSettings();
    if (activeTool() == ToolId::Fill) {
        const bool selected = polyfillSelected();
        const bool linked = (selected ? hub().canvasInput().polyfills().selectedPolyfillLink()
                                      : options.currentToolFillLink())
                                .inForce();
        // Without a selected polyfill, a linked fill keeps showing the linked paint and not the
        // colour just picked.
        if (!selected && linked)
            setColorButtonSwatch(options.toolFillPaint(PolyfillSlot).paint, true);
        else
            setColorButtonSwatch(gradient, linked);
        if (gradient.stops.size() > 1)
            emit polyfillGradientSelected(gradient);
        else if (gradient.firstColor().isValid())
            emit polyfillColorSelected(gradient.firstColor());
        return;
    }
    const QColor color = gradient.firstColor();
    if (!color.isValid())
        return;
    if (options.currentToolStrokeLink().inForce())
        setColorButtonSwatch(
            options.toolStrokePaint(ToolSettingsService::toolColorSlotIndex(activeTool())), true);
    else
        setColorButtonSwatch(gradient, false);
    // A stroke keeps one colour.
    emit drawColorChanged(color);
}

// On a page that edits the fill, the stroke button is the one that shows the result. Elsewhere
// showFillSwatch is used, which lets a link in force override the edited paint.
void TopBar::topBarFillPaintEdited(FillPaintData paint, bool) {
    if (m_colorEditsFill)
        setColorButtonSwatch(fillDisplayPaint(paint), false);
    else
        showFillSwatch(paint);
    emit drawFillPaintChanged(paint);
}

void TopBar::topBarStrokeBrushEdited(StrokeBrushSettings brush, bool) {
    emit strokeBrushSettingsChanged(brush);
}

// Starts from the current fill so that fields a gradient does not carry are kept. Three stops give
// Gradient mode; one stop or none gives FirstColor. The result then takes the same path as an edit
// from the fill popup.
void TopBar::topBarFillEdited(GradientData gradient) {
    FillPaintData paint = hub().toolSettings().currentToolFillPaint();
    paint.paint.stops = gradient.stops;
    paint.paint.type = gradient.type;
    paint.paint.angle = gradient.angle;
    paint.paint.direction = gradient.direction;
    paint.paintMode =
        gradient.stops.size() > 1 ? FillPaintData::Gradient : FillPaintData::FirstColor;
    topBarFillPaintEdited(paint, false);
}

void TopBar::closeColorPopups() {
    for (ColorPickerPopup* popup : {m_strokePopup, m_fillPopup}) {
        // closePopup is called only for an open popup, but the pin is removed from both, so
        // neither keeps one for its next use.
        if (popup->isVisible())
            popup->closePopup();
        popup->setPinVisible(false);
    }
}
