#include "core/Hub.h"

#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"
#include "fx/FxService.h"
#include "physics/PhysicsService.h"

#include <algorithm>
#include <cmath>

namespace {

double wrapDegrees(double value) {
    double a = std::fmod(value, 360.0);
    if (a < 0.0)
        a += 360.0;
    // -1e-20 wraps to 360 in floating point; keep the range half-open.
    return a >= 360.0 ? 0.0 : a;
}

double limitStrength(double value) {
    return std::clamp(value, 0.0, 10.0);
}

WindKeyframe keyOf(const WindState& wind) {
    return {wind.angle, wind.strength, wind.turbulence, wind.tweenType};
}

} // namespace

void PhysicsService::commitSceneSetting() {
    invalidateLivePhysicsCache();
    m_director.frames().invalidateCaches();
    m_director.markModified();
    m_director.updateViewer(false);
    m_director.updateProperties();
}

void PhysicsService::resetGravity() {
    gravityAngle = 90.0;
    gravityStrength = 1.0;
    canvasBounds = true;
}

void PhysicsService::setPhysicsGravityAngle(double value) {
    const double a = wrapDegrees(value);
    if (!std::isfinite(a) || qFuzzyCompare(a, gravityAngle))
        return;
    gravityAngle = a;
    commitSceneSetting();
}

void PhysicsService::setPhysicsGravityStrength(double value) {
    const double v = limitStrength(value);
    if (!std::isfinite(v) || qFuzzyCompare(v, gravityStrength))
        return;
    gravityStrength = v;
    commitSceneSetting();
}

void PhysicsService::setPhysicsCanvasBounds(bool on) {
    if (on == canvasBounds)
        return;
    canvasBounds = on;
    commitSceneSetting();
}

void PhysicsService::setPhysicsExplosions(const std::vector<PhysicsExplosion>& explosions) {
    if (explosions == m_director.explosions)
        return;
    m_director.explosions = explosions;
    for (const PhysicsExplosion& e : explosions)
        m_director.nextExplosionId = std::max(m_director.nextExplosionId, e.id + 1);
    commitSceneSetting();
}

int PhysicsService::takeNextPhysicsExplosionId() {
    return m_director.nextExplosionId++;
}

void PhysicsService::refreshSimulationWindow() {
    invalidateLivePhysicsCache();
    m_director.frames().invalidateCaches();
    m_director.updateViewer(false);
}

void PhysicsService::setPhysicsStartFrame(int frame) {
    const int v = std::max(frame, 1);
    if (v == m_director.physicsRangeStart)
        return;
    m_director.physicsRangeStart = v;
    refreshSimulationWindow();
}

void PhysicsService::setPhysicsEndFrame(int frame) {
    const int v = std::max(frame, 1);
    if (v == m_director.physicsRangeEnd)
        return;
    m_director.physicsRangeEnd = v;
    refreshSimulationWindow();
}

void PhysicsService::setSimulateEntireScene(bool on) {
    if (on == m_director.simulateEntireScene)
        return;
    m_director.simulateEntireScene = on;
    if (!on && m_director.physicsRangeStart == 1 && m_director.physicsRangeEnd == 1)
        m_director.physicsRangeEnd =
            std::max(m_director.frames().getTotalFramesInLayer(m_director.currentLayer), 1);
    refreshSimulationWindow();
    m_director.updateProperties();
}

void PhysicsService::physicsGravityAngleChanged(double value, bool) {
    setPhysicsGravityAngle(value);
}

void PhysicsService::physicsGravityStrengthChanged(double value, bool) {
    setPhysicsGravityStrength(value);
}

void PhysicsService::physicsExplosionsChanged(const std::vector<PhysicsExplosion>& explosions) {
    setPhysicsExplosions(explosions);
}

double PhysicsService::windAngleDeg() const {
    return resolveWindAt(m_director.playback().playhead).angle;
}

double PhysicsService::windStrength() const {
    return resolveWindAt(m_director.playback().playhead).strength;
}

double PhysicsService::windTurbulence() const {
    return resolveWindAt(m_director.playback().playhead).turbulence;
}

void PhysicsService::modifyWindKey(const std::function<void(WindKeyframe&)>& change) {
    PropKeyframes& tracks = m_director.propKeyframes;
    const int frame = std::max(m_director.playback().playhead, 0);
    std::vector<int> touched{frame};
    std::vector<PropKeyframeFrameSnapshot> before{tracks.keysAt(frame)};
    if (tracks.windKeys.empty() && frame > 0) {
        // The wind before the new key stays what it was.
        touched.push_back(0);
        before.push_back(tracks.keysAt(0));
        tracks.windKeys[0] = {m_director.staticWindAngle, m_director.staticWindStrength,
                              m_director.staticWindTurbulence, 1};
    }
    if (!tracks.hasWindKey(frame))
        tracks.windKeys[frame] = keyOf(resolveWindAt(frame));
    WindKeyframe& key = tracks.windKeys[frame];
    change(key);
    m_director.staticWindAngle = key.angle;
    m_director.staticWindStrength = key.strength;
    m_director.staticWindTurbulence = key.turbulence;
    std::vector<PropKeyframeFrameSnapshot> after;
    for (int f : touched)
        after.push_back(tracks.keysAt(f));
    Undo::instance()->addPropKeyframes(touched, std::move(before), std::move(after));
    m_director.frames().invalidateCaches();
    m_director.markModified();
    m_director.updateViewer(false);
    m_director.updateProperties();
    m_director.timelineCells().selectWindKey(frame);
}

void PhysicsService::setWindAngleDeg(double value) {
    const double a = wrapDegrees(value);
    if (!std::isfinite(a) || qFuzzyCompare(a, windAngleDeg()))
        return;
    modifyWindKey([a](WindKeyframe& key) { key.angle = a; });
}

void PhysicsService::setWindStrength(double value) {
    const double v = limitStrength(value);
    if (!std::isfinite(v) || qFuzzyCompare(v, windStrength()))
        return;
    modifyWindKey([v](WindKeyframe& key) { key.strength = v; });
}

void PhysicsService::setWindTurbulence(double value) {
    const double v = limitStrength(value);
    if (!std::isfinite(v) || qFuzzyCompare(v, windTurbulence()))
        return;
    modifyWindKey([v](WindKeyframe& key) { key.turbulence = v; });
}

void PhysicsService::windAngleChanged(double value, bool) {
    setWindAngleDeg(value);
}

void PhysicsService::windStrengthChanged(double value, bool) {
    setWindStrength(value);
}

void PhysicsService::windTurbulenceChanged(double value, bool) {
    setWindTurbulence(value);
}

void PhysicsService::toggleWindAnimated() {
    if (m_director.clips().clipEditActive || m_director.clips().isActiveCharacterPartLocked())
        return;
    PropKeyframes& tracks = m_director.propKeyframes;
    if (tracks.windKeys.empty()) {
        modifyWindKey([](WindKeyframe&) {});
        return;
    }
    const WindState wind = resolveWindAt(m_director.playback().playhead);
    std::vector<int> frames;
    std::vector<PropKeyframeFrameSnapshot> before;
    for (const auto& [frame, key] : tracks.windKeys) {
        frames.push_back(frame);
        before.push_back(tracks.keysAt(frame));
    }
    m_director.staticWindAngle = wind.angle;
    m_director.staticWindStrength = wind.strength;
    m_director.staticWindTurbulence = wind.turbulence;
    for (int frame : frames) {
        tracks.removeWindKey(frame);
        if (!tracks.hasAnyKeyAt(frame))
            tracks.removeKeysAt(frame);
    }
    std::vector<PropKeyframeFrameSnapshot> after;
    for (int frame : frames)
        after.push_back(tracks.keysAt(frame));
    Undo::instance()->addPropKeyframes(frames, std::move(before), std::move(after));
    m_director.selection().deselectTimelineRow();
    m_director.frames().invalidateCaches();
    m_director.markModified();
    m_director.updateViewer(false);
    m_director.updateProperties();
}

void PhysicsService::toggleWindKey() {
    if (m_director.clips().clipEditActive || m_director.clips().isActiveCharacterPartLocked())
        return;
    const PropKeyframes& tracks = m_director.propKeyframes;
    if (tracks.windKeys.empty()) {
        toggleWindAnimated();
        return;
    }
    const int frame = std::max(m_director.playback().playhead, 0);
    if (tracks.hasWindKey(frame)) {
        m_director.timelineCells().selectWindKey(frame);
        m_director.effects().clearWindFrame();
    } else {
        modifyWindKey([](WindKeyframe&) {});
    }
}
