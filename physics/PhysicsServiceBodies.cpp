// The physics body settings of the selected figures: each field written on
// the target figures of the selected keys as one undo step.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "physics/PhysicsService.h"

#include <algorithm>

// Directly selected figures take precedence. Without them, the figures owning the selected
// segments are used, each once and in the order first met: the pairs (3, 1), (3, 4), (7, 2) give
// 3, 7. An empty result means there is nothing to edit, and both setters return early on it.
std::vector<int> PhysicsService::physicsTargetFigureIds() const {
    const SelectionService& selection = m_hub.selection();
    if (!selection.selectedFigureIds.empty())
        return selection.selectedFigureIds;
    std::vector<int> ids;
    for (const auto& [figureId, segmentId] : selection.selectedSegmentPairs) {
        if (std::find(ids.begin(), ids.end(), figureId) == ids.end())
            ids.push_back(figureId);
    }
    return ids;
}

namespace {

// Writes the field on the target figures of one selected key.
void writeTargets(Frame& frame, const std::vector<int>& ids,
                  const std::function<void(Figure&)>& write) {
    // A selected figure need not exist on every selected key, so an id that is not found is passed
    // over.
    for (int id : ids) {
        if (Figure* figure = frame.findFigure(id))
            write(*figure);
    }
}

} // namespace

// Applies a change that arrives as a single event, such as a check box, so the whole edit and its
// undo entry are made in one call. Settings that can be dragged go through setFigureValue instead.
void PhysicsService::setFigureSwitch(const std::function<void(Figure&)>& write) {
    const std::vector<int> ids = physicsTargetFigureIds();
    if (ids.empty() || !m_hub.isValidLayer(m_hub.currentLayer))
        return;
    auto& frames = m_hub.layers[size_t(m_hub.currentLayer)].frames;
    std::vector<int> keys;
    std::vector<Frame> before;
    std::vector<Frame> after;
    // Selected frames without a key on the current layer are skipped. The keys, before and after
    // lists grow together, so the same index means the same key in all three.
    for (int key : m_hub.selection().selectedFrames) {
        const auto frame = frames.find(key);
        if (frame == frames.end())
            continue;
        // This copy must precede the write, since it is the state that undo returns to.
        before.push_back(frame->second);
        writeTargets(frame->second, ids, write);
        after.push_back(frame->second);
        keys.push_back(key);
    }
    tellKeysContentChanged(m_hub.currentLayer, keys);
    m_hub.markModified();
    refreshLivePhysics();
    m_hub.redrawCanvasAndTimeline();
    // An empty list would make an undo step that changes nothing, so none is added.
    if (!keys.empty())
        Undo::instance()->addFramesWithState(keys, std::move(before), std::move(after),
                                             m_hub.currentLayer, -1, {}, {});
}

// Applies a change that may arrive many times during a drag and keeps it as one undo step.
// Dragging a value from 0.2 through 0.3 to 0.5 opens the entry on the first call with 0.2, and the
// later calls only write. The release, with dragging false, commits 0.5 as the after state. A
// single call with dragging false opens and commits at once.
void PhysicsService::setFigureValue(bool dragging, const std::function<void(Figure&)>& write) {
    const std::vector<int> ids = physicsTargetFigureIds();
    if (ids.empty() || !m_hub.isValidLayer(m_hub.currentLayer))
        return;
    const int layer = m_hub.currentLayer;
    auto& frames = m_hub.layers[size_t(layer)].frames;
    Undo* undo = Undo::instance();
    std::vector<int> keys;
    std::vector<Frame> before;
    for (int key : m_hub.selection().selectedFrames) {
        const auto frame = frames.find(key);
        if (frame == frames.end())
            continue;
        // The first call of a drag opens the entry with the values before it.
        if (!undo->isPending()) {
            // The entry is opened after the loop, so isPending stays false for the whole first
            // pass and every selected key found gets its old state saved. On later calls of the
            // drag it is true, and the original values are not overwritten by half-dragged ones.
            keys.push_back(key);
            before.push_back(frame->second);
        }
        writeTargets(frame->second, ids, write);
    }
    if (!undo->isPending() && !before.empty())
        undo->beginFramesEdit(keys, std::move(before), layer);
    // Only the release refreshes; the values already show while dragging.
    if (dragging)
        return;
    // The after states follow the keys stored in the entry, not the current selection, so they
    // line up one to one with the before states. With no entry pending there is nothing to commit.
    if (const UndoItem* pending = undo->pendingEntry()) {
        std::vector<Frame> after;
        for (int key : pending->keys)
            after.push_back(frames[key]);
        undo->commitFramesEdit(std::move(after));
        if (m_hub.selection().selectedFrames.size() > 1)
            tellOnionSkinsChanged();
    }
    // The live simulation is rebuilt from the edited bodies once per drag, not on every movement
    // of the control.
    refreshLivePhysics();
    m_hub.redrawCanvasAndTimeline();
    m_hub.markModified(layerFramesChange(layer));
}

// The switch decides whether a figure takes part at all: evaluateLivePhysics ignores a figure with
// it off, and a bake passes over a layer where no figure has it on.
void PhysicsService::physicsEnabledChanged(bool enabled) {
    setFigureSwitch([enabled](Figure& f) { f.setPhysicsEnabled(enabled); });
}

void PhysicsService::physicsBodyTypeChanged(int bodyType) {
    setFigureSwitch([bodyType](Figure& f) { f.setPhysicsBodyType(bodyType); });
}

// With the lock on, applyLivePhysicsState still moves the figure but leaves its rotation alone.
void PhysicsService::physicsLockRotationChanged(bool locked) {
    setFigureSwitch([locked](Figure& f) { f.setPhysicsLockedRotation(locked); });
}

void PhysicsService::physicsPinnedChanged(bool pinned) {
    setFigureSwitch([pinned](Figure& f) { f.setPhysicsPinned(pinned); });
}

void PhysicsService::physicsAllowSleepChanged(bool allowSleep) {
    setFigureSwitch([allowSleep](Figure& f) { f.setPhysicsAllowSleep(allowSleep); });
}

void PhysicsService::physicsRagdollAmountChanged(double value, bool dragging) {
    // The amount is a fraction: 1.3 is stored as 1.0 and -0.2 as 0.0. The clamped copy is what the
    // lambda captures, so every target gets the same value.
    const double v = std::clamp(value, 0.0, 1.0);
    setFigureValue(dragging, [v](Figure& f) { f.setPhysicsRagdollAmount(v); });
}

void PhysicsService::physicsDensityChanged(double value, bool dragging) {
    // Density and the settings below it are handed to the figure as they arrive, with no clamping
    // at this level.
    setFigureValue(dragging, [value](Figure& f) { f.setPhysicsDensity(value); });
}

void PhysicsService::physicsColliderPaddingChanged(double value, bool dragging) {
    setFigureValue(dragging, [value](Figure& f) { f.setPhysicsColliderPadding(value); });
}

void PhysicsService::physicsFrictionChanged(double value, bool dragging) {
    setFigureValue(dragging, [value](Figure& f) { f.setPhysicsFriction(value); });
}

void PhysicsService::physicsRestitutionChanged(double value, bool dragging) {
    setFigureValue(dragging, [value](Figure& f) { f.setPhysicsRestitution(value); });
}

void PhysicsService::physicsLinearDampingChanged(double value, bool dragging) {
    setFigureValue(dragging, [value](Figure& f) { f.setPhysicsLinearDamping(value); });
}

void PhysicsService::physicsAngularDampingChanged(double value, bool dragging) {
    setFigureValue(dragging, [value](Figure& f) { f.setPhysicsAngularDamping(value); });
}

void PhysicsService::physicsGravityScaleChanged(double value, bool dragging) {
    setFigureValue(dragging, [value](Figure& f) { f.setPhysicsGravityScale(value); });
}

void PhysicsService::physicsMotorSpeedChanged(double speed, bool dragging) {
    setFigureValue(dragging, [speed](Figure& f) { f.setPhysicsMotorSpeed(speed); });
}

void PhysicsService::physicsMotorTorqueChanged(double torque, bool dragging) {
    setFigureValue(dragging, [torque](Figure& f) { f.setPhysicsMotorTorque(torque); });
}

void PhysicsService::physicsLinearVelocityXChanged(double value, bool dragging) {
    // This is the same field that applyLivePhysicsState fills with the simulated velocity on the
    // frame it is given, whereas here it is written to the keys.
    setFigureValue(dragging, [value](Figure& f) { f.setPhysicsLinearVelocityX(value); });
}

void PhysicsService::physicsLinearVelocityYChanged(double value, bool dragging) {
    setFigureValue(dragging, [value](Figure& f) { f.setPhysicsLinearVelocityY(value); });
}

void PhysicsService::physicsAngularVelocityChanged(double value, bool dragging) {
    setFigureValue(dragging, [value](Figure& f) { f.setPhysicsAngularVelocity(value); });
}
