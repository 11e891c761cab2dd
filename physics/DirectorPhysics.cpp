#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/frames/FrameService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/PlaybackService.h"
#include "physics/PhysicsService.h"

#include <QTimer>

#include <algorithm>
#include <iterator>
#include <numbers>

void PhysicsService::invalidateLivePhysicsCache() {
    livePhysicsPreview.clear();
}

bool PhysicsService::livePhysicsFrameChanged(int frame) {
    // Inside the window the shown frame is simulated and may have been rebuilt.
    return isInLivePhysicsWindow(frame);
}

void PhysicsService::tickLiveDynamics() {
    if (!liveDynamicsOn || m_director.playback().playing || liveDynamicsTickRunning)
        return;
    liveDynamicsTickRunning = true;
    // The bodies of the live dynamics step here once physics is built; the
    // clock still measures the time between ticks.
    liveDynamicsClock.restart();
    liveDynamicsTickRunning = false;
}

void PhysicsService::stopLiveDynamics() {
    if (!liveDynamicsOn)
        return;
    liveDynamicsOn = false;
    liveDynamicsTimer->stop();
    resetLiveDynamics();
    m_director.frames().invalidateCaches();
    if (m_director.viewer)
        m_director.viewer->update();
}

void PhysicsService::resetLiveDynamics() {
    // The bodies come back to the poses at the playhead once physics steps
    // them; the time base starts again either way.
    liveDynamicsClock.restart();
    liveDynamicsAccumulator = 0.0;
}

bool PhysicsService::isInLivePhysicsWindow(int frame) const {
    if (!livePhysicsOn || m_director.layers.empty())
        return false;
    int start = 0;
    int end = -1;
    return resolveSimWindow(start, end) && frame >= start && frame <= end;
}

bool PhysicsService::livePhysicsFrameAt(int frame, int layerIndex, Frame& out) {
    int start = 0;
    int end = -1;
    if (!livePhysicsOn || !m_director.isValidLayer(layerIndex) || !resolveSimWindow(start, end) ||
        frame < start || frame > end)
        return false;
    LivePhysicsPreview& cache = livePhysicsPreview;
    if ((!cache.valid || cache.firstFrame != start || cache.lastFrame != end) &&
        !buildLivePhysicsCache(start, end))
        return false;
    const auto layer = cache.layerFrames.find(layerIndex);
    if (layer == cache.layerFrames.end())
        return false;
    const auto simulated = layer->second.find(frame);
    if (simulated == layer->second.end())
        return false;
    out = simulated->second;
    return true;
}

LivePhysicsBodyState PhysicsService::evaluateLivePhysics(int frame, int layerIndex,
                                                         const Figure& figure) {
    // Bodies exist once the rigid-body world is built; until then no figure
    // has a simulated state.
    Q_UNUSED(frame);
    Q_UNUSED(layerIndex);
    Q_UNUSED(figure);
    return {};
}

bool PhysicsService::applySegmentDynamics(Frame& frame, int frameNumber, int layerIndex, int rate) {
    Q_UNUSED(rate);
    // The bodies are the layer's segments with dynamics on. The solver that
    // swings them joins with the physics engine; until then the step only
    // walks the frames since the last one simulated, as the solver will, and
    // leaves every angle as keyed.
    std::vector<SegmentDynamicsState::BodyKey> keys;
    for (const Figure& figure : frame.figures) {
        for (const Segment& segment : figure.segments) {
            if (segment.dynamics && !segment.polyfillPlaceholder)
                keys.emplace_back(layerIndex, figure.id, segment.id);
        }
    }
    for (const auto& key : keys) {
        SegmentDynamicsState::Body& body = segmentDynamics.bodies[key];
        for (int f = std::max(body.lastSimulatedFrame + 1, 0); f < frameNumber; ++f)
            m_director.frames().getFrameAt(f, layerIndex, false);
        body.lastSimulatedFrame = std::max(body.lastSimulatedFrame, frameNumber);
    }
    return false;
}

WindState PhysicsService::resolveWindAt(int frame) const {
    const auto& keys = m_director.propKeyframes.windKeys;
    if (keys.empty())
        return {m_director.staticWindAngle, m_director.staticWindStrength,
                m_director.staticWindTurbulence, 1};
    auto key = keys.upper_bound(frame);
    key = key == keys.begin() ? key : std::prev(key);
    const WindKeyframe& from = key->second;
    WindState wind{from.angle, from.strength, from.turbulence, from.tweenType};
    const auto next = std::next(key);
    // Before the first key the wind holds it.
    if (from.tweenType == 0 || next == keys.end() || frame < key->first)
        return wind;
    const Frame* layerKey = keyAt(m_director.layers, m_director.currentLayer, key->first);
    const double p = m_director.frames().getTweenProgress(next->first - key->first,
                                                          frame - key->first, from.tweenType,
                                                          layerKey ? layerKey->tweenStepAmount : 1);
    wind.angle = lerpAngleShortest(from.angle, next->second.angle, p);
    wind.strength = lerp(from.strength, next->second.strength, p);
    wind.turbulence = lerp(from.turbulence, next->second.turbulence, p);
    return wind;
}

QPointF PhysicsService::physicsGravity() const {
    const double radians = gravityAngle * std::numbers::pi / 180.0;
    return QPointF(std::cos(radians), std::sin(radians)) * 980.0 * gravityStrength;
}
