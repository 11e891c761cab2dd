/*
 * Writes model values into the panel's widgets, the opposite direction to the handlers that report
 * user edits. Each write goes through a quiet setter or a signal blocker, because a widget signal
 * here would send the value back as if the user had edited it. With the handlers silent, whatever
 * they would have adjusted, such as enabled states, labels and previews, has to be set here as
 * well. refreshPanel and its helpers call these methods with the values of the current selection.
 */
#include "panels/Properties.h"

#include "color/ColorPickerPopup.h"
#include "core/frames/Interpolation.h"
#include "widgets/IconicTabBar.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/QuietSetters.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"
#include "widgets/XYPadWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

void Properties::updateAnchor(bool value) {
    setCheckedQuietly(anchorCheck, value);
}

void Properties::updateFixedAngle(bool value) {
    setCheckedQuietly(fixedAngleCheck, value);
}

void Properties::updateDontRotateChildren(bool value) {
    setCheckedQuietly(dontRotateChildrenCheck, value);
}

void Properties::updateStretch(bool value) {
    setCheckedQuietly(squashStretchCheck, value);
}

// Static and smart lock each other out: while one is on, the other's box is disabled. pushSegment
// writes both, so each box ends up enabled according to the other's value.
void Properties::updateStatic(bool value) {
    setCheckedQuietly(staticCheck, value);
    smartCheck->setEnabled(!value);
}

void Properties::updateSmart(bool value) {
    setCheckedQuietly(smartCheck, value);
    staticCheck->setEnabled(!value);
}

void Properties::updateRubber(bool value) {
    setCheckedQuietly(rubberCheck, value);
    rubberBendSlider->setEnabled(value);
}

void Properties::updateDrawOver(bool value) {
    setCheckedQuietly(drawOverCheck, value);
}

void Properties::updateIgnoreFillOnly(bool value) {
    setCheckedQuietly(ignoreFillOnlyCheck, value);
}

void Properties::updateClipMaskOnly(bool value) {
    setCheckedQuietly(maskOnlyCheck, value);
}

// The mask rows matter only for a segment that clips its children, so they come and go with the
// box.
void Properties::updateClipsChildren(bool value) {
    setCheckedQuietly(clipRegionCheck, value);
    clipMaskRow->setVisible(value);
    maskOnlyCheck->setVisible(value);
}

void Properties::updateFlippedV(bool value) {
    setCheckedQuietly(flipVCheck, value);
}

void Properties::updateFlippedH(bool value) {
    setCheckedQuietly(flipHCheck, value);
}

void Properties::updateDrawingStrokeClosed(bool value) {
    setCheckedQuietly(closedCheck, value);
}

// The slider is switched here too, because the quiet write does not run the toggled handler that
// would do it.
void Properties::updateWobbleBoil(bool value) {
    setCheckedQuietly(boilCheck, value);
    boilHoldSlider->setEnabled(value);
}

void Properties::updateFilled(bool value) {
    setCheckedQuietly(filledGroup, value);
}

// Uses the same group box as updateFilled, but for a drawing stroke it also enables or disables
// the fill colour button and its label.
void Properties::updateDrawingStrokeFilled(bool value) {
    setCheckedQuietly(filledGroup, value);
    fillColorButton->setEnabled(value);
    fillColorLabel->setEnabled(value);
}

void Properties::updateUseSegmentColor(bool value) {
    setCheckedQuietly(segmentColorGroup, value);
}

void Properties::updatePolyfillStroke(bool value) {
    setCheckedQuietly(polyfillOutlineGroup, value);
}

void Properties::updateStrokeText(bool value) {
    setCheckedQuietly(textOutlineGroup, value);
}

void Properties::updateWobble(bool value) {
    setCheckedQuietly(wobbleGroup, value);
}

// One flag serves the text and the figure gradient groups. useGradient is stored before the
// preview is refreshed, so that the preview can follow the new state.
void Properties::updateUseGradient(bool value) {
    setCheckedQuietly(textGradientGroup, value);
    setCheckedQuietly(gradientGroup, value);
    useGradient = value;
    updateBackgroundColorPreview();
}

void Properties::updateBlendFrames(bool visible, bool checked) {
    setCheckedQuietly(blendFramesCheck, checked);
    blendFramesCheck->setVisible(visible);
}

void Properties::updateLookTarget(bool visible, bool checked) {
    setCheckedQuietly(lookTargetCheck, checked);
    lookTargetCheck->setVisible(visible);
}

void Properties::updateOpacity(int value) {
    setValueQuietly(opacitySlider, value);
}

void Properties::updateScale(double value) {
    setValueQuietly(scaleSlider, value);
}

void Properties::updateTaperStart(double value) {
    setValueQuietly(taperStartSlider, value);
}

void Properties::updateTaperMiddle(double value) {
    setValueQuietly(taperMiddleSlider, value);
}

void Properties::updateTaperEnd(double value) {
    setValueQuietly(taperEndSlider, value);
}

void Properties::updateRubberBend(double value) {
    setValueQuietly(rubberBendSlider, value);
}

void Properties::updatePolyfillStrokeWidth(int value) {
    setValueQuietly(polyfillOutlineWidthSlider, value);
}

void Properties::updateStrokeWidth(int value) {
    setValueQuietly(textOutlineWidthSlider, value);
}

void Properties::updateTweenFrames(int value) {
    setValueQuietly(tweenFramesSlider, value);
}

void Properties::updateWobbleAmplitude(double value) {
    setValueQuietly(wobbleAmountSlider, value);
}

void Properties::updateWobbleBoilHoldFrames(int value) {
    setValueQuietly(boilHoldSlider, value);
}

void Properties::updateCapStyle(int style) {
    setIndexQuietly(capStyleToggle, std::clamp(style, 0, 2));
}

// The upper bound follows the toggle's own number of segments, which must be at least one for the
// clamp to be valid. With three segments, style 5 selects index 2 and -1 selects 0.
void Properties::updateDrawingStrokeJoinStyle(int style) {
    setIndexQuietly(joinStyleToggle, std::clamp(style, 0, joinStyleToggle->segmentCount() - 1));
}

void Properties::updateSegmentBendMode(bool curl) {
    setIndexQuietly(bendModeToggle, curl ? 1 : 0);
}

void Properties::updateClipMaskMode(int mode) {
    setIndexQuietly(clipMaskToggle, mode == 1 ? 1 : 0);
}

void Properties::updateInterpolation(int type) {
    const QSignalBlocker blocker(interpolationCombo);
    interpolationCombo->setCurrentIndex(clampTweenType(type));
}

// An order other than 0 or 1 leaves the box without a current item instead of showing a wrong one.
void Properties::updatePolyfillOrder(int order) {
    const QSignalBlocker blocker(drawOrderCombo);
    drawOrderCombo->setCurrentIndex(order == 0 || order == 1 ? order : -1);
}

// Direction codes are used directly as item indexes, and both gradient boxes are kept on the same
// item.
void Properties::updateGradientDirection(int code) {
    gradientDirection = code;
    for (QComboBox* combo : {gradientCombo, textGradientCombo}) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(code);
    }
    updateBackgroundColorPreview();
}

// The family is stored even without a font box; ensureFontCombo picks it up when it makes one.
void Properties::updateFont(const QString& family) {
    m_fontFamily = family;
    if (!fontCombo)
        return;
    const QSignalBlocker blocker(fontCombo);
    fontCombo->setCurrentFont(QFont(family));
}

// A code outside 0 to 3 leaves the buttons as they are. Code 2 gives italic without bold, code 3
// gives both.
void Properties::updateFontStyle(int style) {
    if (style < 0 || style > 3)
        return;
    setCheckedQuietly(boldButton, (style & 1) != 0);
    setCheckedQuietly(italicButton, (style & 2) != 0);
}

void Properties::updateText(const QString& text) {
    const QSignalBlocker blocker(textEdit);
    textEdit->setPlainText(text);
}

// One slider serves two meanings: an absolute thickness from 1 to 1000 for figures and a factor
// from 0 to 50 for segments. The intermediate values 5 and 1 lie in both ranges, so they stay
// valid whichever mode the slider is coming from.
void Properties::updateThickness(double value, bool absolute) {
    const QSignalBlocker blocker(thicknessSlider);
    // The intermediate value goes in before the mode and range change.
    if (absolute) {
        // The factor branch sets a split scale; it has to go before the slider takes on whole
        // numbers up to 1000.
        thicknessSlider->clearSplitScale();
        thicknessSlider->setValue(5);
        thicknessSlider->useIntegerInput();
        thicknessSlider->setRange(1, 1000);
        thicknessSlider->setDefaultValue(22);
        thicknessSlider->setStep(1);
        thicknessLabel->setText(tr("Thickness: "));
    } else {
        thicknessSlider->setValue(1);
        thicknessSlider->useDecimalInput();
        thicknessSlider->setRange(0, 50);
        thicknessSlider->setDefaultValue(1);
        thicknessSlider->setSplitScale(5, 0.1, 1);
        thicknessLabel->setText(tr("Factor: "));
    }
    // The real value goes in last, when the range that must hold it is in place: 300 fits 1 to
    // 1000 but not 0 to 50.
    thicknessSlider->setValue(value);
}

void Properties::updateDrawingStrokeThickness(double value) {
    const QSignalBlocker blocker(thicknessSlider);
    thicknessSlider->useDecimalInput();
    thicknessSlider->setRange(0, 200);
    thicknessSlider->setDefaultValue(22);
    thicknessSlider->setStep(0.5);
    thicknessLabel->setText(tr("Thickness: "));
    thicknessSlider->setValue(value);
}

// A stored index of -2 means there is no frame to choose, and a clip with fewer than two frames
// offers no choice; both hide the rows. Otherwise slider position 0 stands for the next frame.
// Stored index 2 in a clip of 5 frames becomes position 3 in a range of 0 to 5.
void Properties::updateIndex(int storedIndex, int frameCount) {
    if (storedIndex == -2 || frameCount < 2) {
        clipIndexLabel->hide();
        clipIndexSlider->hide();
        return;
    }
    clipIndexLabel->show();
    clipIndexSlider->show();
    {
        const QSignalBlocker blocker(clipIndexSlider);
        clipIndexSlider->setRange(0, frameCount);
        clipIndexSlider->setValue(storedIndex < 0 ? 0 : storedIndex + 1);
    }
    // The blocked slider does not run the handler that writes the label, so the same text is built
    // here.
    clipIndexLabel->setText(storedIndex < 0 ? tr("Index: Next")
                                            : tr("Index: %1").arg(storedIndex + 1));
}

// Does nothing until the dynamics group has been built. The earlier blocked state of the button is
// put back rather than cleared, so a caller that had blocked it keeps it so.
void Properties::updateDynamics(bool enabled, double weight, double tension, double damping,
                                bool liveDynamicsOn) {
    if (!dynamicsGroup)
        return;
    setCheckedQuietly(dynamicsGroup, enabled);
    setValueQuietly(weightSlider, weight);
    setValueQuietly(tensionSlider, tension);
    setValueQuietly(dampingSlider, damping);
    const bool wasBlocked = livePreviewButton->blockSignals(true);
    livePreviewButton->setChecked(liveDynamicsOn);
    livePreviewButton->blockSignals(wasBlocked);
    livePreviewButton->setEnabled(true);
    updateLiveDynamicsTooltip();
}
