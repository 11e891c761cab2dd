/*
 * Loads a mouth style's look into the popup's controls and feeds the live pose meter.
 * loadStyleLook takes the style from the combo and the look from the selected motion binding, or
 * the preset when nothing is bound, then shows the rows that fit the style and updates the
 * preview. updatePoseMeter turns the latest camera sample into channel values, and skips that work
 * while the meter is hidden, which loadStyleLook can cause by hiding its row.
 */
#include "lipsync/LipSyncPopup.h"

#include "core/DefaultMouthLook.h"
#include "core/Hub.h"
#include "lipsync/MouthLookColors.h"
#include "lipsync/MouthPreviews.h"
#include "motion/MotionService.h"
#include "motion/MotionTracker.h"
#include "motion/MouthMapping.h"
#include "widgets/SliderEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// Signals stay blocked for both calls, so handlers connected to the edit do not mistake loading
// for a change by the user. The preset becomes the default, while the value shown comes from the
// current look.
void loadEdit(SliderEdit* edit, double preset, double value) {
    const QSignalBlocker blocker(edit);
    edit->setDefaultValue(preset);
    edit->setValue(value);
}

} // namespace

void LipSyncPopup::loadStyleLook() {
    if (!styleCombo || !thicknessEdit)
        return;
    const int style = styleFromCombo(styleCombo);
    const auto binding = m_hub.motion().selectedMotionBinding();
    // The style is used directly as an index into mouthLooks, so it must name an existing slot. A
    // negative style would become a huge index through the cast.
    const MouthLook look =
        binding ? binding->mouthLooks[std::size_t(style)] : defaultMouthLook(style);
    const MouthLook preset = defaultMouthLook(style);
    lookColors->show(look);
    lookColors->showRowsForStyle(style);

    const bool lips = style == 0 || style == 7;
    const bool grid = style == 9 || style == 10;
    accentsCheck->setVisible(!lips && !grid);
    {
        const QSignalBlocker blocker(accentsCheck);
        accentsCheck->setChecked(look.accents);
    }
    // The factor rows, then the meter and its status line.
    for (int i = 0; i < lookRowWidgets.size(); ++i) {
        // The meter rows are found by position: with nine widgets, indexes 7 and 8 count as the
        // meter. They have to stay last in lookRowWidgets.
        const bool meter = i >= lookRowWidgets.size() - 2;
        lookRowWidgets.at(i)->setVisible(style != 0 && (!meter || !fromMenuCommand));
    }
    upperLipLabel->setVisible(!lips);
    upperLipEdit->setVisible(!lips);
    taperLabel->setVisible(!lips && !grid);
    taperEdit->setVisible(!lips && !grid);

    loadEdit(thicknessEdit, preset.thickness, look.thickness);
    loadEdit(exaggerateEdit, preset.exaggerate, look.exaggerate);
    loadEdit(maxOpenEdit, preset.maxOpen, look.maxOpen);
    loadEdit(upperLipEdit, preset.upperLift, look.upperLift);
    loadEdit(taperEdit, preset.taper, look.taper);
    loadEdit(smirkEdit, preset.smirk, look.smirk);
    loadEdit(moodEdit, preset.mood, look.mood);
    {
        const QSignalBlocker blocker(timingCombo);
        selectComboData(timingCombo, m_hub.motion().bindingEditor().mouthTiming());
    }
    const bool openClosed = binding && binding->mouthOpenClosed;
    {
        const QSignalBlocker blocker(openClosedCheck);
        openClosedCheck->setChecked(openClosed);
    }
    {
        const QSignalBlocker blocker(openButtonCombo);
        selectComboData(openButtonCombo, binding ? binding->mouthOpenButton : 0);
    }
    openButtonCombo->setVisible(openClosed && !fromMenuCommand);
    lookPreview->setLook(style, look, openClosed);
}

void LipSyncPopup::updatePoseMeter() {
    if (!poseMeter || !poseMeter->isVisible())
        return;
    if (!m_hub.motion().isMotionCameraOn()) {
        poseMeter->setValues({}, false);
        liveStatusLabel->setText(tr("Turn on the camera to see what it reads."));
        return;
    }
    const MotionSample sample = MotionTracker::instance().latestSample();
    std::vector<QPointF> outer;
    std::vector<QPointF> inner;
    // With fewer than 8 outer points the normalizing is skipped, and the user gets the same hint
    // as when it fails. meterTrackingState is a member, so what it holds carries over to the next
    // sample.
    if (sample.outerLip.size() >= 8 && normalizeLipRings(sample.outerLip, sample.innerLip, outer,
                                                         inner, &meterTrackingState.lipWidth)) {
        const CartoonMouth mouth =
            cartoonMouthChannels(sample, outer, inner, meterTrackingState, 0.5);
        poseMeter->setValues({mouth.open, mouth.smile, mouth.pursed, mouth.lean, mouth.tongue,
                              mouth.press, mouth.bite, mouth.wide},
                             true);
        liveStatusLabel->setText(
            tr("Rest your face for a moment so frowns read from your own resting mouth."));
    } else {
        liveStatusLabel->setText(tr("Face the camera to see what it reads."));
    }
}
