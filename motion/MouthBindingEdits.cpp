// A bound mouth's settings from the motion panel: timing, style, lips, its
// clip, open and closed looks, and the buttons and keys that stop a morph.
#include "core/Hub.h"

#include "motion/MotionBindingEditor.h"
#include "motion/MotionService.h"

#include <algorithm>
#include <cmath>

namespace {

// Stops this close are one stop.
bool sameStop(double a, double b) {
    // The test is strict and works both ways: 0.5 and 0.50005 are one stop, 0.5 and 0.5002 are
    // two.
    return std::abs(a - b) < 0.0001;
}

} // namespace

// The stored value is clamped on reading too, so one outside 1 to 3 does not reach the caller.
// With no selected binding the answer is 1.
int MotionBindingEditor::mouthTiming() const {
    const auto binding = m_motion.selectedMotionBinding();
    return binding ? std::clamp(binding->mouthHold, 1, 3) : 1;
}

void MotionBindingEditor::setMouthTiming(int timing) {
    MotionBinding* face = editedBinding();
    if (!face)
        return;
    const int hold = std::clamp(timing, 1, 3);
    // Compared after clamping, so asking for 7 when 3 is stored counts as no change.
    const bool modified = face->mouthHold != hold;
    face->mouthHold = hold;
    changed(modified);
}

void MotionBindingEditor::setMouthStyle(int style) {
    // Only a figure that already has a binding.
    const int target = m_motion.motionTargetFigureId();
    if (target < 0 || !m_motion.motionBindings.contains(target))
        return;
    // The index operator would insert a binding for an unknown figure, so the contains test above
    // has to come first.
    MotionBinding& face = m_motion.motionBindings[target];
    if (face.mouthLipStyle == style)
        return;
    face.mouthLipStyle = style;
    reapplyLiveMouth();
    changed(true);
}

void MotionBindingEditor::setMouthLips(bool on) {
    // Only a figure that already has a binding.
    const int target = m_motion.motionTargetFigureId();
    if (target < 0 || !m_motion.motionBindings.contains(target))
        return;
    MotionBinding& face = m_motion.motionBindings[target];
    if (face.mouthLips == on)
        return;
    face.mouthLips = on;
    // The mouth mapping learns its running values again from the next samples.
    m_liveState.lipsSeen = false;
    // Switching off also forgets what was learned about the resting mouth, so the next use starts
    // its baselines afresh.
    if (!on) {
        m_liveState.gapBaselineSet = false;
        m_liveState.curveBaselineSet = false;
        m_liveState.widthBaselineSet = false;
        m_liveState.frownBaselineSet = false;
    }
    reapplyLiveMouth();
    changed(true);
}

void MotionBindingEditor::setMouthClip(bool drawings) {
    MotionBinding* face = editedBinding();
    if (!face)
        return;
    face->mouthClip = drawings;
    reapplyLiveMouth();
    changed(true);
}

void MotionBindingEditor::setMouthOpenClosed(bool on) {
    MotionBinding* face = editedBinding();
    if (!face)
        return;
    const bool modified = face->mouthOpenClosed != on;
    face->mouthOpenClosed = on;
    changed(modified);
}

void MotionBindingEditor::setMouthOpenButton(int input) {
    MotionBinding* face = editedBinding();
    if (!face)
        return;
    const bool modified = face->mouthOpenButton != input;
    face->mouthOpenButton = input;
    changed(modified);
}

// Keeps one button per stop and one stop per button; pad 0 just clears the stop. With {0.0, 1} and
// {0.5, 2} stored, giving pad 1 to stop 0.5 drops both entries and leaves {0.5, 1}.
void MotionBindingEditor::setMorphStopButton(double pos, int pad) {
    MotionBinding* face = editedBinding();
    if (!face)
        return;
    std::vector<MotionBinding::MouthButton> buttons;
    for (const auto& entry : face->mouthButtons)
        if (!sameStop(entry.pos, pos) && (pad == 0 || entry.pad != pad))
            buttons.push_back(entry);
    if (pad != 0)
        buttons.push_back({pos, pad});
    // Order counts here. A new entry goes to the end, so setting the first of two buttons again
    // reorders the list and is reported as a change.
    const bool same = std::equal(
        buttons.begin(), buttons.end(), face->mouthButtons.begin(), face->mouthButtons.end(),
        [](const auto& a, const auto& b) { return a.pos == b.pos && a.pad == b.pad; });
    if (!same)
        face->mouthButtons = std::move(buttons);
    changed(!same);
}

void MotionBindingEditor::setMorphStopKey(double pos, int key) {
    MotionBinding* face = editedBinding();
    if (!face)
        return;
    // Removes the stop's old key and the key's old stop. The test for 0 keeps a clearing call from
    // touching other stops.
    std::erase_if(face->mouthKeys, [&](const auto& entry) {
        return sameStop(entry.pos, pos) || (key != 0 && entry.key == key);
    });
    if (key != 0) {
        face->mouthKeys.push_back({pos, key});
        // A key either stops the morph or picks a frame, so taking it here releases it there.
        // setFrameKey does the same in the other direction.
        std::erase_if(face->frameKeys, [key](const auto& entry) { return entry.key == key; });
    }
    changed(true);
}

void MotionBindingEditor::setFrameKey(int frame, int key) {
    MotionBinding* face = editedBinding();
    if (!face)
        return;
    // Frames are whole numbers and are matched exactly, without the tolerance used for stops. Key
    // 0 just frees the frame.
    std::erase_if(face->frameKeys, [&](const auto& entry) {
        return entry.frame == frame || (key != 0 && entry.key == key);
    });
    if (key != 0) {
        face->frameKeys.push_back({frame, key});
        std::erase_if(face->mouthKeys, [key](const auto& entry) { return entry.key == key; });
    }
    changed(true);
}

// Shows an edit at once while the figure follows live or is being recorded. Otherwise nothing is
// applied. The motion is applied before the signal, so listeners find the new pose.
void MotionBindingEditor::reapplyLiveMouth() {
    if (m_motion.isMotionFollowOn() || m_motion.motionRecording) {
        m_motion.applyLiveMotion();
        emit m_motion.liveMotionTicked();
    }
}
