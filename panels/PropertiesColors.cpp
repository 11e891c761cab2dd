/*
 * Keeps the panel's colors and paints, draws them on the swatch buttons and edits them through
 * popups. The update methods store a value from outside and redraw its swatch without emitting a
 * change signal. The show methods load a popup with a paint, and the popup's signals come back to
 * the edited methods, which store the result, redraw and emit the panel's own signal. Many paints
 * have a plain color beside them that mirrors the first stop and stands in when the paint has no
 * stops. The mode flags drawingStrokeMode, fillColorOnlyMode and textMode decide which stored
 * value a shared button shows and which signal an edit sends.
 */
#include "panels/Properties.h"

#include "color/ColorPickerPopup.h"
#include "color/SwatchIcon.h"
#include "panels/PropertiesBuilders.h"
#include "widgets/IconicTabBar.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"
#include "widgets/XYPadWidget.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>

namespace {

// These stand in when neither a paint nor its plain color can be shown. Each caller picks the one
// that suits its swatch.
const QColor black(0, 0, 0);
const QColor polyfillFallback(0, 100, 200);
const QColor outlineFallback(1, 200, 200);

// An invalid QColor means that no color is set, which differs from black or transparent. Those two
// are valid and pass through unchanged.
QColor orFallback(const QColor& color, const QColor& fallback) {
    return color.isValid() ? color : fallback;
}

// The paint with `color` as its first stop, or the solid paint of it.
void setFirstColor(GradientData& paint, const QColor& color) {
    // An empty paint is replaced whole, so its other settings go too. With stops present just the
    // first changes: red to blue given green becomes green to blue.
    if (paint.stops.empty())
        paint = GradientData::fromColor(color);
    else
        paint.stops.front().color = color;
}

// A solid paint of the first stop that keeps the type and angle.
GradientData solidKeepingShape(const GradientData& paint) {
    // fromColor starts a fresh paint, so the type and angle have to be copied over by hand.
    GradientData solid = GradientData::fromColor(paint.firstColor());
    solid.setType(paint.type);
    solid.setAngle(paint.angle);
    return solid;
}

// Puts the paint on the button, with the link's state passed to the drawing. Update methods often
// redraw the same swatch several times in a row, and the comparison below makes the repeats cheap
// for the screen.
void setSwatch(QPushButton* button, const GradientData& paint, const SwatchLink& link) {
    if (!button)
        return;
    const QSize size(42, 20);
    const QIcon icon = makeSwatchIcon(size, paint, link.inForce());
    // Setting an icon repaints the button even when it shows that swatch already.
    if (!button->icon().isNull() &&
        button->icon().pixmap(size).toImage() == icon.pixmap(size).toImage())
        return;
    button->setIcon(icon);
}

} // namespace

// Creates the popups as children of the panel, which owns them, then draws the swatches so that
// they show their starting or fallback colors before the first update arrives.
void Properties::buildPopups() {
    const auto popup = [this] { return new ColorPickerPopup(this); };
    backgroundColorPopup = popup();
    figureColorPopup = popup();
    figureColorPopup->setModeOptions({false, true, false, false, 2});
    figureFillPopup = popup();
    figureFillPopup->setModeOptions({true, true, true, true, 1});
    segmentColorPopup = popup();
    polyfillColorPopup = popup();
    polyfillOutlineColorPopup = popup();
    outlineColorPopup = popup();
    outlineColorPopup->setModeOptions({false, true, false, false, 2});
    updateFigureColorPreview();
    updateBackgroundColorPreview();
    updateFigureFillColorPreview();
    updateSegmentColorPreview();
    updatePolyfillColorPreview();
    updatePolyfillStrokeColorPreview();
}

// Needs the popups from buildPopups. figureColorPopup has two connections because it edits both a
// paint and a stroke brush, while figureFillPopup reports a whole fill paint instead of a bare
// gradient.
void Properties::connectPopups() {
    connect(figureColorPopup, &ColorPickerPopup::gradientChanged, this,
            &Properties::figureColorEdited);
    connect(figureColorPopup, &ColorPickerPopup::strokeBrushChanged, this,
            &Properties::figureStrokeBrushEdited);
    connect(figureFillPopup, &ColorPickerPopup::fillPaintChanged, this,
            &Properties::figureFillPaintEdited);
    connect(segmentColorPopup, &ColorPickerPopup::gradientChanged, this,
            &Properties::segmentColorEdited);
    connect(polyfillColorPopup, &ColorPickerPopup::gradientChanged, this,
            &Properties::polyfillColorEdited);
    connect(polyfillOutlineColorPopup, &ColorPickerPopup::gradientChanged, this,
            &Properties::polyfillStrokeColorEdited);
    connect(outlineColorPopup, &ColorPickerPopup::gradientChanged, this,
            &Properties::figureOutlineColorEdited);
    connect(backgroundColorPopup, &ColorPickerPopup::gradientChanged, this,
            &Properties::backgroundGradientEdited);
}

// ---- Update operations --------------------------------------------------------------------------

void Properties::updateColor(const QColor& color) {
    // An invalid color changes nothing. A valid one replaces the first stop of figureColorPaint,
    // so the remaining stops survive, and the segment swatch is redrawn because it takes its first
    // color from currentColor too.
    if (!color.isValid())
        return;
    currentColor = color;
    setFirstColor(figureColorPaint, color);
    updateFigureColorPreview();
    updateBackgroundColorPreview();
    updateSegmentColorPreview();
}

void Properties::updateDrawingStrokeColor(const QColor& color) {
    updateColor(color);
    // The label changes even if the color was invalid and updateColor ignored it.
    figureColorLabel->setText(tr("Stroke: "));
}

void Properties::updateFigureColorGradient(const GradientData& paint) {
    // A paint without stops becomes the solid of the last known color, or black, so
    // figureColorPaint has at least one stop afterwards and its first color can be mirrored into
    // currentColor.
    figureColorPaint =
        paint.stops.empty() ? GradientData::fromColor(orFallback(currentColor, black)) : paint;
    currentColor = figureColorPaint.firstColor();
    updateFigureColorPreview();
}

void Properties::storeSegmentPaint(const GradientData& paint) {
    // Stores the paint but leaves currentColor, segmentEndColor and the gradient group's check
    // alone, unlike updateSegmentGradient. As the preview puts currentColor over the first stop,
    // the swatch still starts with currentColor and not with this paint's own first color.
    segmentPaint = paint;
    segmentPaint.normalize();
    segmentPaintIsGradient = segmentPaint.isGradient();
    updateSegmentColorPreview();
    updateBackgroundColorPreview();
}

void Properties::updateSegmentGradient(const GradientData& paint) {
    // Takes over a segment paint in full: the paint, its gradient flag, both end colors, the two
    // buttons and the gradient group's check.
    segmentPaint = paint;
    segmentPaint.normalize();
    segmentPaintIsGradient = segmentPaint.isGradient();
    segmentEndColor = segmentPaint.lastColor();
    // currentColor has to be set before the segment preview runs, since the preview overwrites the
    // first stop with it. The old color would otherwise show in front of the new gradient. A paint
    // without a valid first color leaves currentColor as it was.
    if (const QColor first = segmentPaint.firstColor(); first.isValid()) {
        currentColor = first;
        setFirstColor(figureColorPaint, first);
        updateFigureColorPreview();
        updateBackgroundColorPreview();
        updateSegmentColorPreview();
    }
    if (segmentEndColor.isValid()) {
        segmentGradientColorButton->setIcon(solidPixmap(QSize(30, 20), segmentEndColor));
        segmentPaint.setEndColor(segmentEndColor);
        updateSegmentColorPreview();
    }
    {
        // The check follows the paint here and is no user action, so the group's toggled signal is
        // held back.
        const QSignalBlocker blocker(segmentGradientGroup);
        segmentGradientGroup->setChecked(segmentPaintIsGradient);
    }
    updateSegmentColorPreview();
}

void Properties::updateFillColor(const QColor& color) {
    if (!color.isValid())
        return;
    fillColor = color;
    // With fillColorOnlyMode on and drawingStrokeMode off, just the plain color moves and
    // fillGradient keeps its stops. In the other cases its first stop follows the color.
    if (!fillColorOnlyMode || drawingStrokeMode)
        setFirstColor(fillGradient, color);
    updateFigureFillColorPreview();
}

void Properties::updateFigureFillPaint(const FillPaintData& fill) {
    // The paint is kept with at least one stop: an empty one becomes the solid of the previous
    // fillColor, or black. fillGradient and fillColor are then copied from the result, so the
    // fallback has to come first.
    figureFillPaint = fill;
    if (figureFillPaint.paint.stops.empty())
        figureFillPaint.paint = GradientData::fromColor(orFallback(fillColor, black));
    fillGradient = figureFillPaint.paint;
    fillColor = fillGradient.firstColor();
    updateFigureFillColorPreview();
}

void Properties::updateDrawingStrokeFillPaint(const FillPaintData& fill) {
    // Stored before the call below, because that call redraws the swatch, and in drawingStrokeMode
    // the swatch reads this field. The fill also becomes the figure's fill through the same call.
    drawingStrokeFillPaint = fill;
    if (drawingStrokeFillPaint.paint.stops.empty())
        drawingStrokeFillPaint.paint = GradientData::fromColor(orFallback(fillColor, black));
    updateFigureFillPaint(fill);
}

void Properties::updateGradientColor(const QColor& color) {
    if (!color.isValid())
        return;
    // The text and the background gradient groups each have a button for this one color, so both
    // icons change together.
    for (QPushButton* button : {textGradientColorButton, gradientColorButton}) {
        const QSignalBlocker blocker(button);
        button->setIcon(solidPixmap(QSize(18, 18), color));
    }
    gradientColor = color;
    updateBackgroundColorPreview();
}

void Properties::updateBackgroundGradient(const GradientData& paint) {
    backgroundPaint = paint;
    backgroundPaint.normalize();
    // currentColor is shared with the figure and segment swatches, so a background update also
    // changes the color they start from at their next redraw.
    currentColor = backgroundPaint.firstColor();
    useGradient = backgroundPaint.isGradient();
    gradientColor = backgroundPaint.lastColor();
    gradientDirection = backgroundPaint.direction;
    updateBackgroundColorPreview();
}

void Properties::updatePolyfillColor(const QColor& color) {
    const QSignalBlocker blocker(polyfillColorButton);
    // An invalid color keeps the stored one, and the swatch is still redrawn from it.
    if (color.isValid()) {
        polyfillColor = color;
        polyfillPaint.setColor(color);
    }
    updatePolyfillColorPreview();
}

void Properties::updatePolyfillGradient(const GradientData& paint) {
    polyfillPaint = paint;
    polyfillPaint.normalize();
    polyfillColor = polyfillPaint.firstColor();
    updatePolyfillColorPreview();
}

void Properties::updatePolyfillStrokeGradient(const GradientData& paint) {
    // The fallback reads polyfillOutlineColor before the line below overwrites it, so an empty
    // paint keeps the color shown so far.
    polyfillOutlinePaint = paint.stops.empty()
                               ? GradientData::fromColor(orFallback(polyfillOutlineColor, black))
                               : paint;
    polyfillOutlineColor = polyfillOutlinePaint.firstColor();
    updatePolyfillStrokeColorPreview();
}

void Properties::updateStrokeColor(const QColor& color) {
    const QSignalBlocker blocker(textOutlineColorButton);
    // Just the first stop takes the color, so a gradient outline keeps its later stops for when it
    // is shown as a gradient.
    if (color.isValid()) {
        textOutlineColor = color;
        setFirstColor(textOutlinePaint, color);
    }
    updateTextStrokeColorPreview();
}

void Properties::updateStrokeGradient(const GradientData& paint) {
    // Same rule as for the other outline, with outlineFallback in place of black when no color is
    // known.
    textOutlinePaint = paint.stops.empty()
                           ? GradientData::fromColor(orFallback(textOutlineColor, outlineFallback))
                           : paint;
    textOutlineColor = textOutlinePaint.firstColor();
    updateTextStrokeColorPreview();
}

void Properties::updateFigureBrush(const StrokeBrushSettings& brush) {
    figureBrush = brush;
    // One popup serves two brushes. The figure's brush goes to it at once outside
    // drawingStrokeMode; otherwise it is just stored, so it does not replace the drawing brush on
    // view. openPopup loads the right one later.
    if (!drawingStrokeMode)
        figureColorPopup->setStrokeBrushSettings(brush);
}

void Properties::updateDrawingStrokeBrush(const StrokeBrushSettings& brush) {
    drawingStrokeBrush = brush;
    if (drawingStrokeMode)
        figureColorPopup->setStrokeBrushSettings(brush);
}

void Properties::updateBackgroundLink(const SwatchLink& link) {
    backgroundLink = link;
    updateBackgroundColorPreview();
}

void Properties::updateFigureColorLink(const SwatchLink& link) {
    // This link and textColorLink belong to the same button. Both are kept, and the preview picks
    // one by textMode, so a change of mode needs a redraw but no new link.
    figureColorLink = link;
    updateFigureColorPreview();
}

void Properties::updateTextColorLink(const SwatchLink& link) {
    textColorLink = link;
    updateFigureColorPreview();
}

void Properties::updateSegmentLink(const SwatchLink& link) {
    segmentLink = link;
    updateSegmentColorPreview();
}

void Properties::updateFillLink(const SwatchLink& link) {
    fillLink = link;
    updateFigureFillColorPreview();
}

void Properties::updatePolyfillLink(const SwatchLink& link) {
    polyfillLink = link;
    updatePolyfillColorPreview();
}

void Properties::updatePolyfillStrokeLink(const SwatchLink& link) {
    polyfillOutlineLink = link;
    updatePolyfillStrokeColorPreview();
}

void Properties::updateTextStrokeLink(const SwatchLink& link) {
    textOutlineLink = link;
    updateTextStrokeColorPreview();
}

// ---- Previews -----------------------------------------------------------------------------------

void Properties::updateBackgroundColorPreview() {
    // A background without stops shows defaultBackground, while backgroundPaint itself stays
    // empty.
    setSwatch(backgroundColorButton,
              backgroundPaint.stops.empty() ? defaultBackground : backgroundPaint, backgroundLink);
}

void Properties::updateFigureFillColorPreview() {
    // Chooses the fill to show by mode. drawingStrokeMode is tested first, so it wins if
    // fillColorOnlyMode is on as well.
    FillPaintData shown;
    if (drawingStrokeMode) {
        shown = drawingStrokeFillPaint;
    } else if (fillColorOnlyMode) {
        setSwatch(fillColorButton, GradientData::fromColor(orFallback(fillColor, black)), fillLink);
        return;
    } else {
        shown = figureFillPaint;
    }
    GradientData paint = shown.paint;
    // A gradient is drawn when the mode is Gradient and the paint really is one. Otherwise the
    // swatch is solid: stops red and blue in the FirstColor mode show plain red, and no stops at
    // all show fillColor or black.
    if (!(shown.paintMode == FillPaintData::Gradient && paint.isGradient()))
        paint = GradientData::fromColor(paint.stops.empty() ? orFallback(fillColor, black)
                                                            : paint.firstColor());
    setSwatch(fillColorButton, paint, fillLink);
}

void Properties::updateSegmentColorPreview() {
    // Works on a copy, so putting currentColor over the first stop affects the swatch and not the
    // stored paint.
    GradientData paint = segmentPaint;
    if (paint.stops.empty())
        paint = GradientData::fromColor(orFallback(currentColor, black));
    else if (currentColor.isValid())
        paint.stops.front().color = currentColor;
    // A solid segment may still hold several stops, which must not show as a gradient.
    if (!segmentPaintIsGradient)
        paint = solidKeepingShape(paint);
    setSwatch(segmentColorButton, paint, segmentLink);
}

void Properties::updatePolyfillColorPreview() {
    setSwatch(polyfillColorButton,
              polyfillPaint.stops.empty()
                  ? GradientData::fromColor(orFallback(polyfillColor, polyfillFallback))
                  : polyfillPaint,
              polyfillLink);
}

void Properties::updatePolyfillStrokeColorPreview() {
    setSwatch(polyfillOutlineColorButton,
              polyfillOutlinePaint.stops.empty()
                  ? GradientData::fromColor(orFallback(polyfillOutlineColor, black))
                  : polyfillOutlinePaint,
              polyfillOutlineLink);
}

void Properties::updateTextStrokeColorPreview() {
    if (!textOutlineColorButton)
        return;
    const QSignalBlocker blocker(textOutlineColorButton);
    GradientData paint =
        outlineIsGradient ? textOutlinePaint : GradientData::fromColor(textOutlineColor);
    // fromColor with an unset textOutlineColor gives a paint that has no usable first color, so
    // the fallback tests for that as well as for missing stops.
    if (paint.stops.empty() || !paint.firstColor().isValid())
        paint = GradientData::fromColor(orFallback(textOutlineColor, outlineFallback));
    setSwatch(textOutlineColorButton, paint, textOutlineLink);
}

void Properties::updateFigureColorPreview() {
    // Unless colorIsGradient is set, the swatch shows currentColor alone, even when
    // figureColorPaint holds more stops.
    GradientData paint = colorIsGradient ? figureColorPaint
                                         : GradientData::fromColor(orFallback(currentColor, black));
    if (paint.stops.empty())
        paint = GradientData::fromColor(orFallback(currentColor, black));
    setSwatch(figureColorButton, paint, textMode ? textColorLink : figureColorLink);
}

// ---- Popups -------------------------------------------------------------------------------------

void Properties::openPopup(ColorPickerPopup* popup, QPushButton* button, int target,
                           const GradientData& paint, int stop) {
    // Common way to open a color popup. The paint is set before the stop index, because the index
    // refers to the stops of that paint. A negative stop leaves the selection to the popup.
    if (!popup)
        return;
    popup->setLinkedColorTarget(target);
    popup->setGradient(paint);
    // This popup is shared by figure and drawing, so the brush of the current mode is loaded at
    // each opening.
    if (popup == figureColorPopup)
        popup->setStrokeBrushSettings(drawingStrokeMode ? drawingStrokeBrush : figureBrush);
    if (stop >= 0)
        popup->setSelectedStopIndex(stop);
    // The popup opens 4 pixels below the button: for a button 20 high the point is (0, 24) in its
    // own coordinates, mapped to the screen.
    popup->showAt(button->mapToGlobal(QPoint(0, button->height() + 4)));
}

void Properties::showBackgroundColorPopup() {
    openPopup(backgroundColorPopup, backgroundColorButton, 6, backgroundPaint, -1);
}

void Properties::showFigureColorPopup() {
    figureColorPopup->setModeOptions({false, true, false, false, 2});
    const GradientData solid = GradientData::fromColor(orFallback(currentColor, black));
    GradientData paint = colorIsGradient ? figureColorPaint : solid;
    if (paint.stops.empty())
        paint = solid;
    // drawingStrokeMode is tested before textMode and wins if both are set.
    openPopup(figureColorPopup, figureColorButton,
              drawingStrokeMode ? 7
              : textMode        ? 9
                                : 0,
              paint, 0);
}

void Properties::showFigureFillColorPopup() {
    // Does not go through openPopup, because this popup takes a fill paint with its mode and not a
    // bare gradient. The fill is a copy, so opening the popup changes no stored value.
    FillPaintData fill;
    if (drawingStrokeMode) {
        fill = drawingStrokeFillPaint;
    } else if (fillColorOnlyMode) {
        fill.paintMode = FillPaintData::FirstColor;
        fill.paint = GradientData::fromColor(orFallback(fillColor, black));
    } else {
        fill = figureFillPaint;
        if (fill.paint.stops.empty())
            fill.paint = GradientData::fromColor(orFallback(fillColor, black));
    }
    figureFillPopup->setLinkedColorTarget(drawingStrokeMode ? 8 : fillColorOnlyMode ? 3 : 1);
    figureFillPopup->setFillPaint(fill);
    figureFillPopup->setSelectedStopIndex(0);
    figureFillPopup->showAt(fillColorButton->mapToGlobal(QPoint(0, fillColorButton->height() + 4)));
}

void Properties::showSegmentColorPopup() {
    // Writes the paint back to segmentPaint before opening. For a solid segment this drops the
    // later stops, but the end color lives on in segmentEndColor, from which
    // showSegmentGradientColorPopup can rebuild the gradient.
    GradientData paint = segmentPaint;
    setFirstColor(paint, orFallback(currentColor, black));
    if (!segmentPaintIsGradient)
        paint = solidKeepingShape(paint);
    segmentPaint = paint;
    openPopup(segmentColorPopup, segmentColorButton, 2, paint, 0);
}

void Properties::showSegmentGradientColorPopup() {
    GradientData paint = segmentPaint;
    setFirstColor(paint, orFallback(currentColor, black));
    // With no end color known, the gradient ends in its own first color.
    paint.setEndColor(segmentEndColor.isValid() ? segmentEndColor : paint.firstColor());
    // A solid segment is opened as a two-stop gradient. With currentColor red and segmentEndColor
    // blue the popup gets red to blue, and index 1 selects blue, the color this button stands for.
    if (!segmentPaintIsGradient)
        paint = GradientData::fromColors(paint.firstColor(), paint.lastColor(), paint.direction);
    segmentPaint = paint;
    openPopup(segmentColorPopup, segmentGradientColorButton, 2, paint, 1);
}

void Properties::showPolyfillColorPopup() {
    // Edits a copy whose first stop is set to the plain color, so an empty paint still opens with
    // a color. The stored paint changes when the popup reports an edit.
    GradientData paint = polyfillPaint;
    setFirstColor(paint, orFallback(polyfillColor, polyfillFallback));
    openPopup(polyfillColorPopup, polyfillColorButton, 4, paint, 0);
}

void Properties::showPolyfillStrokeColorPopup() {
    GradientData paint = polyfillOutlinePaint;
    setFirstColor(paint, orFallback(polyfillOutlineColor, black));
    openPopup(polyfillOutlineColorPopup, polyfillOutlineColorButton, 5, paint, 0);
}

void Properties::setTextStrokeColor() {
    // Opens the outline popup rather than setting a color itself; the result arrives in
    // figureOutlineColorEdited. Without outlineIsGradient the popup gets a solid, whatever stops
    // textOutlinePaint holds.
    const GradientData solid = GradientData::fromColor(orFallback(textOutlineColor, black));
    GradientData paint = outlineIsGradient ? textOutlinePaint : solid;
    if (paint.stops.empty())
        paint = solid;
    openPopup(outlineColorPopup, textOutlineColorButton, 10, paint, 0);
}

void Properties::setGradientColor() {
    std::optional<QColor> chosen;
    // A runner, if set, takes the place of the modal dialog and gets the same parent and starting
    // color. It may return no color.
    if (m_colorRunner) {
        chosen = m_colorRunner(this, gradientColor);
    } else {
        const QColor color = QColorDialog::getColor(gradientColor, this, tr("Select Color"),
                                                    QColorDialog::ShowAlphaChannel);
        // A cancelled QColorDialog returns an invalid color, which leaves chosen empty and ends
        // the method without a change.
        if (color.isValid())
            chosen = color;
    }
    if (!chosen || !chosen->isValid())
        return;
    for (QPushButton* button : {textGradientColorButton, gradientColorButton})
        button->setIcon(solidPixmap(QSize(18, 18), *chosen));
    // The signal goes out before the field is stored, so a slot called directly can still read the
    // previous gradientColor.
    emit gradientColorChangedSignal(*chosen);
    gradientColor = *chosen;
}

void Properties::figureStrokeBrushEdited(const StrokeBrushSettings& brush, bool dragging) {
    // The brush is stored for the current mode, so that the next opening loads it again. Just the
    // drawing signal passes on whether the user is still dragging.
    if (drawingStrokeMode) {
        drawingStrokeBrush = brush;
        emit drawingStrokeBrushSettingsChangedSignal(brush, dragging);
    } else {
        figureBrush = brush;
        emit figureBrushSettingsChangedSignal(brush);
    }
}

void Properties::pickColor() {
    // isVisibleTo asks whether the group would show if this panel did, so the choice also holds
    // while the panel itself is hidden.
    if (segmentColorGroup->isVisibleTo(this))
        showSegmentColorPopup();
    else
        showFigureColorPopup();
}

void Properties::pickGradientColor() {
    // The text group is preferred if both are showing. With neither there is nothing to toggle.
    QGroupBox* group = textGradientGroup->isVisibleTo(this) ? textGradientGroup
                       : gradientGroup->isVisibleTo(this)   ? gradientGroup
                                                            : nullptr;
    if (!group)
        return;
    // Works as a switch: a checked group is turned off without a question, an unchecked one is
    // turned on and then asks for the color. Cancelling that question leaves the group checked.
    if (group->isChecked()) {
        group->setChecked(false);
    } else {
        group->setChecked(true);
        setGradientColor();
    }
}

// ---- Edits from the popups
// ------------------------------------------------------------------------

void Properties::figureColorEdited(const GradientData& paint, bool dragging) {
    // One popup, three outcomes. While drawing, and for a plain figure color, just the first stop
    // counts and an invalid one is dropped. With colorIsGradient the whole paint is kept, and one
    // without stops is replaced for display by a solid of currentColor.
    if (drawingStrokeMode) {
        const QColor color = paint.firstColor();
        if (!color.isValid())
            return;
        updateColor(color);
        figureColorLabel->setText(tr("Stroke: "));
        emit drawingStrokeColorChangedSignal(color, dragging);
    } else if (colorIsGradient) {
        figureColorPaint =
            paint.stops.empty() ? GradientData::fromColor(orFallback(currentColor, black)) : paint;
        currentColor = figureColorPaint.firstColor();
        updateFigureColorPreview();
        emit figureColorGradientChangedSignal(paint, dragging);
    } else {
        const QColor color = paint.firstColor();
        if (!color.isValid())
            return;
        updateColor(color);
        emit colorChanged(color, dragging);
    }
}

void Properties::segmentColorEdited(const GradientData& paint, bool dragging) {
    // The state is updated before the signal, so a slot that reads the panel sees the new paint.
    updateSegmentGradient(paint);
    if (!segmentColorGroup->isChecked()) {
        // Picking a color also switches the segment's own color on. The group's signal is blocked,
        // so the edit is announced by the gradient signal below and not by a toggle as well.
        const QSignalBlocker blocker(segmentColorGroup);
        segmentColorGroup->setChecked(true);
    }
    emit segmentGradientChangedSignal(paint, dragging);
}

void Properties::polyfillColorEdited(const GradientData& paint, bool dragging) {
    polyfillPaint = paint;
    // The panel keeps a normalized copy, while the signal carries the paint as the popup sent it.
    polyfillPaint.normalize();
    polyfillColor = polyfillPaint.firstColor();
    updatePolyfillColorPreview();
    emit polyfillGradientChangedSignal(paint, dragging);
}

void Properties::polyfillStrokeColorEdited(const GradientData& paint, bool dragging) {
    updatePolyfillStrokeGradient(paint);
    // A paint that is no gradient is announced as a plain color, so listeners get one of two
    // signals for an edit, not both.
    if (paint.isGradient())
        emit polyfillStrokeGradientChangedSignal(paint, dragging);
    else
        emit polyfillStrokeColorChangedSignal(paint.firstColor(), dragging);
}

void Properties::figureOutlineColorEdited(const GradientData& paint, bool dragging) {
    // outlineIsGradient decides, not the paint itself: with it off, a paint of several stops is
    // cut down to its first color, and an invalid color is ignored.
    if (outlineIsGradient) {
        updateStrokeGradient(paint);
        emit textStrokeGradientChangedSignal(paint, dragging);
        return;
    }
    const QColor color = paint.firstColor();
    if (!color.isValid())
        return;
    updateStrokeColor(color);
    emit textStrokeColorChangedSignal(color, dragging);
}

void Properties::backgroundGradientEdited(const GradientData& paint, bool dragging) {
    // Starts from the stored background and replaces just these four fields, so whatever else the
    // background paint holds survives an edit in the popup.
    GradientData stored = backgroundPaint;
    stored.stops = paint.stops;
    stored.type = paint.type;
    stored.angle = paint.angle;
    stored.direction = paint.direction;
    updateBackgroundGradient(stored);
    emit backgroundGradientChangedSignal(paint, dragging);
}
