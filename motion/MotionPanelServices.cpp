// The motion panel's recording and expression settings: countdown, voice,
// stop frame, blink, turn and nod speeds, expressions and mirroring.
#include "core/Hub.h"

#include "motion/MotionService.h"

#include <algorithm>
#include <utility>

namespace {

// Sets the value and tells whether it changed.
template <typename T> bool assign(T& field, const T& value) {
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

void MotionService::setMotionCountdown(bool on) {
    if (motionRecording || motionCountdownActive)
        return;
    motionOptions.countdown = on;
    emit motionStateChanged();
}

void MotionService::setMotionRecordVoice(bool on) {
    if (motionRecording || motionCountdownActive)
        return;
    motionOptions.recordVoice = on;
    emit motionStateChanged();
}

void MotionService::setMotionStopFrame(int frame) {
    if (motionRecording || motionCountdownActive)
        return;
    motionOptions.stopFrame = frame <= 0 ? -1 : frame - 1;
    m_recordMessage.clear();
    emit motionStateChanged();
}

void MotionService::setMotionRecordButton(int input) {
    if (!assign(motionOptions.recordButton, isRecordButtonCode(input) ? input : 0))
        return;
    m_recordButtonWasDown = false;
    if (motionOptions.recordButton != 0)
        ensureDriveTimer();
    m_hub.markModified();
    emit motionStateChanged();
}

void MotionService::setMotionBlinkSkew(int skew) {
    if (MotionBinding* binding = editedBinding()) {
        binding->blinkSkew = std::clamp(skew, -100, 100);
        m_hub.markModified();
    }
}

void MotionService::setMotionTurnSpeed(int speed) {
    if (MotionBinding* binding = editedBinding();
        binding && assign(binding->turnSpeed, std::clamp(speed, 0, 100)))
        m_hub.markModified();
}

void MotionService::setMotionNodSpeed(int speed) {
    if (MotionBinding* binding = editedBinding();
        binding && assign(binding->nodSpeed, std::clamp(speed, 0, 100)))
        m_hub.markModified();
}

void MotionService::setMotionExpressionChannel(int row, const QString& channel) {
    MotionBinding* binding = editedBinding();
    if (!binding || channel.isEmpty() || row < 0 || row >= int(binding->expressions.size()))
        return;
    if (assign(binding->expressions[std::size_t(row)].channel, channel))
        m_hub.markModified();
}

void MotionService::setMotionExpressionSource(int row, int input) {
    MotionBinding* binding = editedBinding();
    if (binding && row >= 0 && row < int(binding->expressions.size()) &&
        assign(binding->expressions[std::size_t(row)].source, input))
        m_hub.markModified();
}

void MotionService::setMotionExpressionSpeed(int row, int speed) {
    MotionBinding* binding = editedBinding();
    if (binding && row >= 0 && row < int(binding->expressions.size()) &&
        assign(binding->expressions[std::size_t(row)].speed, std::clamp(speed, 0, 100)))
        m_hub.markModified();
}

void MotionService::clearExpressionTarget(int row) {
    MotionBinding* binding = editedBinding();
    if (!binding || row < 0 || row >= int(binding->expressions.size()))
        return;
    MotionBinding::Expression& expression = binding->expressions[std::size_t(row)];
    if (expression.segment < 0 && expression.channel.isEmpty())
        return;
    expression.segment = -1;
    expression.channel.clear();
    changed(true);
}

void MotionService::removeMotionExpression(int row) {
    MotionBinding* binding = editedBinding();
    if (!binding || row < 0 || row >= int(binding->expressions.size()))
        return;
    binding->expressions.erase(binding->expressions.begin() + row);
    if (m_pickExpression == row)
        m_pickExpression = -1;
    else if (m_pickExpression > row)
        --m_pickExpression;
    // The drive's memory of the rows follows them.
    auto& values = m_liveState.expressionState;
    if (row < int(values.size()))
        values.erase(values.begin() + row);
    changed(true);
}

void MotionService::mirrorMotionBinding() {
    MotionBinding* binding = editedBinding();
    if (!binding)
        return;
    for (const auto& [left, right] : {std::pair{2, 5}, std::pair{3, 6}, std::pair{4, 7},
                                     std::pair{8, 11}, std::pair{9, 12}, std::pair{10, 13}}) {
        std::swap(binding->partSegment[std::size_t(left)],
                  binding->partSegment[std::size_t(right)]);
        std::swap(binding->partOffset[std::size_t(left)], binding->partOffset[std::size_t(right)]);
        std::swap(binding->partPad[std::size_t(left)], binding->partPad[std::size_t(right)]);
    }
    std::swap(binding->leftEye, binding->rightEye);
    std::swap(binding->leftEyePad, binding->rightEyePad);
    std::swap(binding->limbEnabled[2], binding->limbEnabled[3]);
    std::swap(binding->limbEnabled[4], binding->limbEnabled[5]);
    m_liveState = LiveMotionState();
    changed(true);
}

bool MotionService::motionLimbEnabled(int group) const {
    const std::optional<MotionBinding> binding = selectedMotionBinding();
    return !binding || group < 0 || group >= motionLimbGroupCount ||
           binding->limbEnabled[std::size_t(group)];
}
