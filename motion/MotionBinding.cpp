/*
 * Gives a fresh binding its unmapped start and tells whether the controller drives it. The
 * constructor fills the arrays whose neutral value is not zero, as zero would name segment 0, a
 * disabled limb or drawing 0.
 */
#include "motion/MotionBinding.h"

#include "core/DefaultMouthLook.h"

#include <algorithm>

MotionBinding::MotionBinding() {
    partSegment.fill(-1);
    limbEnabled.fill(true);
    mouthFrames.fill(-1);
    for (int style = 0; style < int(mouthLooks.size()); ++style)
        mouthLooks[std::size_t(style)] = defaultMouthLook(style);
}

bool MotionBinding::usesController() const {
    // Codes 1 to 18 count; -1, 0 and keyboard codes from 32 up do not.
    const auto onPad = [](int input) { return input >= 1 && input <= 18; };
    if (onPad(leftEyePad) || onPad(rightEyePad) || onPad(blinkPad) || onPad(turnPad) ||
        onPad(nodPad) || mouthOpenButton != 0)
        return true;
    return std::any_of(partPad.begin(), partPad.end(), onPad) ||
           std::any_of(expressions.begin(), expressions.end(),
                       [&](const Expression& row) { return onPad(row.source); }) ||
           std::any_of(mouthButtons.begin(), mouthButtons.end(),
                       [](const MouthButton& button) { return button.pad != 0; });
}
