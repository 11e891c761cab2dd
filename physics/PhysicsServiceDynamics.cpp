// Live dynamics: the simulated window, its ticks and cache, and the wind and
// gravity a frame feels.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/frames/FrameService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/PlaybackService.h"
#include "physics/PhysicsBodySpec.h"
#include "physics/PhysicsService.h"
#include "physics/PhysicsSimulation.h"
#include "physics/WindForce.h"

#include <QTimer>

#include <algorithm>
#include <iterator>
#include <numbers>

namespace {

// The tick stands for time in the wind. Live dynamics passes a running step count, while
// windForceAt passes the frame number.
QPointF windPush(const WindState& wind, int tick, int fps) {
    return windForce(WindKeyframe{wind.angle, wind.strength, wind.turbulence, wind.tweenType}, tick,
                     fps);
}

} // namespace

// Turns the physics range into 0-based inclusive frames on the current layer. The range members
// count from 1, so a range of 5 to 20 on a layer of 12 frames gives 4 to 11. Callers must check
// the result, because start and end are also written on failure.
bool PhysicsService::resolveSimWindow(int& start, int& end) const {
    const int total = m_hub.frames().getTotalFramesInLayer(m_hub.currentLayer);
    if (total < 1) {
        start = 0;
        end = -1;
        return false;
    }
    if (m_hub.simulateEntireScene) {
        start = 0;
        end = total - 1;
        return true;
    }
    start = m_hub.physicsRangeStart - 1;
    end = m_hub.physicsRangeEnd - 1;
    // A start past the last frame fails instead of being pulled back, so callers can tell the user
    // that there is nothing to simulate.
    if (start >= total) {
        end = start;
        return false;
    }
    // The end is cut to the last frame first and then raised to the start, so a range whose end
    // precedes its start becomes a single frame.
    end = std::max(std::min(end, total - 1), start);
    return true;
}

bool PhysicsService::setLiveDynamics(bool on) {
    if (!on) {
        stopLiveDynamics();
    } else if (!liveDynamicsOn) {
        // The flag is set before syncLiveDynamicsTimer, which would otherwise stop the timer.
        // Switching on while already on skips this branch, so the springs are not settled again.
        liveDynamicsOn = true;
        liveDynamicsAccumulator = 0.0;
        liveDynamicsTickCount = 0;
        resetLiveDynamics();
        liveDynamicsClock.start();
        syncLiveDynamicsTimer();
    }
    m_hub.redrawCanvasAndTimeline();
    tellSceneChange({SceneChange::FloatingButtons | SceneChange::LiveDynamics, -1});
    return true;
}

// Tells whether an edit may change frames other than those it touches. With both live modes off,
// one key with dynamic segments on some layer is enough.
bool PhysicsService::simulationCarriesEdits() const {
    // Wind follows the current layer's keys and dynamics step every frame
    // from the ones before it.
    if (livePhysicsOn || liveDynamicsOn)
        return true;
    return std::any_of(m_hub.layers.begin(), m_hub.layers.end(), [](const Layer& layer) {
        return std::any_of(layer.frames.begin(), layer.frames.end(),
                           [](const auto& key) { return frameHasDynamicSegments(key.second); });
    });
}

void PhysicsService::invalidateLivePhysicsCache() {
    livePhysicsPreview.clear();
}

bool PhysicsService::livePhysicsFrameChanged(int frame) {
    // Inside the window the shown frame is simulated and may have been rebuilt.
    return isLivePhysicsActiveAtFrame(frame);
}

// Advances the springs by the real time elapsed, in fixed steps of one frame, so the motion does
// not depend on how punctually the timer fires. At 25 fps a step is 0.04 s: 100 ms of elapsed time
// runs two steps and leaves 0.02 s for the next tick.
void PhysicsService::tickLiveDynamics(bool redraw) {
    // The running flag keeps a tick from starting inside another one, which would step the same
    // springs twice.
    if (!liveDynamicsOn || m_hub.playback().playing || liveDynamicsTickRunning)
        return;
    const int rate = std::max(m_hub.fps, 1);
    const double dt = 1.0 / rate;
    if (!liveDynamicsClock.isValid()) {
        liveDynamicsClock.start();
        liveDynamicsAccumulator = 0.0;
    } else {
        liveDynamicsAccumulator += double(liveDynamicsClock.restart()) / 1000.0;
    }
    liveDynamicsTickRunning = true;
    // A stalled window slows the preview down rather than flooding it.
    constexpr int maxSteps = 8;
    int steps = 0;
    for (; liveDynamicsAccumulator >= dt && steps < maxSteps; ++steps) {
        liveDynamicsAccumulator -= dt;
        ++liveDynamicsTickCount;
        const int playhead = std::max(m_hub.playback().playhead, 0);
        // The playhead picks the wind settings and the step count moves the wind along, so it
        // keeps changing while the playhead stands still.
        const QPointF force = windPush(resolveWindAt(playhead), liveDynamicsTickCount, rate);
        for (int layer = 0; layer < int(m_hub.layers.size()); ++layer) {
            // The pose is fetched again for each step. What carries over from one step to the next
            // is held by segmentDynamics under the layer index.
            Frame frame = m_hub.frames().getFrameAt(playhead, layer, true);
            if (!frame.figures.empty())
                segmentDynamics.stepLive(layer, frame, dt, force);
        }
    }
    // Reaching the cap drops the time still owed. After a stall of one second at 25 fps, 25 steps
    // are due, 8 run and the rest are forgotten, so later ticks do not have to catch up.
    if (steps == maxSteps)
        liveDynamicsAccumulator = 0.0;
    liveDynamicsTickRunning = false;
    if (redraw)
        tellPictureChanged();
}

void PhysicsService::stopLiveDynamics() {
    if (!liveDynamicsOn)
        return;
    liveDynamicsOn = false;
    liveDynamicsTimer->stop();
    segmentDynamics.clearLive();
    liveDynamicsTickCount = 0;
    liveDynamicsAccumulator = 0.0;
    tellSceneChange(
        {SceneChange::FloatingButtons | SceneChange::LiveDynamics | SceneChange::Picture, -1});
}

void PhysicsService::resetLiveDynamics() {
    // Two seconds of springing on the pose at the playhead, so the preview
    // starts settled.
    segmentDynamics.clearLive();
    liveDynamicsClock.restart();
    liveDynamicsAccumulator = 0.0;
    if (m_hub.layers.empty())
        return;
    const int rate = std::max(m_hub.fps, 1);
    const double dt = 1.0 / rate;
    // At 25 fps this makes 50 steps on each layer that has figures. They run at once, without
    // waiting for the timer.
    const int steps = std::max(int(std::lround(2.0 * rate)), 1);
    const int playhead = std::max(m_hub.playback().playhead, 0);
    const WindState wind = resolveWindAt(playhead);
    for (int layer = 0; layer < int(m_hub.layers.size()); ++layer) {
        const Frame pose = m_hub.frames().getFrameAt(playhead, layer, true);
        if (pose.figures.empty())
            continue;
        for (int j = 0; j < steps; ++j) {
            // Each step gets a fresh copy, so the springs are always driven by the original pose
            // and not by one that a previous step may have altered.
            Frame copy = pose;
            segmentDynamics.stepLive(layer, copy, dt, windPush(wind, j, rate));
        }
    }
    // The count goes on from the warm-up, so the wind does not jump back to its beginning at the
    // first live tick.
    liveDynamicsTickCount = steps;
}

QPointF PhysicsService::windForceAt(int frame, int fps) const {
    return windPush(resolveWindAt(frame), frame, fps);
}

// Besides answering, this hands the current window to the session, so a changed range takes effect
// without a separate call.
bool PhysicsService::isLivePhysicsActiveAtFrame(int frame) {
    if (!livePhysicsOn || m_hub.layers.empty())
        return false;
    int start = 0;
    int end = -1;
    if (!resolveSimWindow(start, end))
        return false;
    livePhysicsSession.setWindow(start, end);
    return livePhysicsSession.containsFrame(frame);
}

bool PhysicsService::livePhysicsFrameAt(int frame, int layerIndex, Frame& out) {
    int start = 0;
    int end = -1;
    if (!livePhysicsOn || !m_hub.isValidLayer(layerIndex) || !resolveSimWindow(start, end) ||
        frame < start || frame > end)
        return false;
    LivePhysicsPreview& cache = livePhysicsPreview;
    // The cache belongs to one exact window. A different start or end, or a cache marked invalid,
    // causes a full rebuild here, so the first request after an edit carries the cost of the
    // simulation.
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

LivePhysicsResult PhysicsService::evaluateLivePhysics(int frame, int layerIndex,
                                                      const Figure& figure) {
    if (!livePhysicsOn || !figure.physicsEnabled() || !livePhysicsSession.simulatesFrame(frame))
        return {};
    LivePhysicsEnvironment environment;
    environment.scene = physicsSceneRect(m_hub);
    // Walls are set only when the canvas bounds are switched on; the scene rectangle itself is
    // passed either way.
    if (canvasBounds)
        environment.walls = environment.scene;
    environment.gravity = physicsGravity();
    environment.explosions = &m_hub.explosions;
    environment.playing = m_hub.playback().playing;
    return livePhysicsSession.evaluate(frame, makePhysicsBodySpec(figure, layerIndex), m_hub.fps,
                                       environment);
}

bool PhysicsService::applySegmentDynamics(Frame& frame, int frameNumber, int layerIndex, int rate) {
    return segmentDynamics.resolveFrame(m_hub, frame, frameNumber, layerIndex, rate);
}

// Gives the wind at a frame: the static settings when there are no wind keys, otherwise the key in
// force, blended towards the next one if it tweens. With strength 2 at one key and 6 at the next,
// a progress of 0.5 gives 4.
WindState PhysicsService::resolveWindAt(int frame) const {
    const auto& keys = m_hub.propKeyframes.windKeys;
    if (keys.empty())
        return {m_hub.staticWindAngle, m_hub.staticWindStrength, m_hub.staticWindTurbulence, 1};
    // upper_bound finds the first key after the frame, and the key before that is the one in
    // force. With keys at 10 and 20, frame 15 uses 10 and frame 20 uses 20. Frame 5 stays on 10,
    // since there is nothing earlier to step back to.
    auto key = keys.upper_bound(frame);
    key = key == keys.begin() ? key : std::prev(key);
    const WindKeyframe& from = key->second;
    WindState wind{from.angle, from.strength, from.turbulence, from.tweenType};
    const auto next = std::next(key);
    // Before the first key the wind holds it.
    if (from.tweenType == 0 || next == keys.end() || frame < key->first)
        return wind;
    // The step amount comes from the current layer's key on the same frame as the wind key, so the
    // result can depend on which layer is current. Without such a key it is 1.
    const Frame* layerKey = keyAt(m_hub.layers, m_hub.currentLayer, key->first);
    const double p =
        m_hub.frames().getTweenProgress(next->first - key->first, frame - key->first,
                                        from.tweenType, layerKey ? layerKey->tweenStepAmount : 1);
    // Angles wrap around, so a plain blend could turn the long way; strength and turbulence have
    // no such problem.
    wind.angle = lerpAngleShortest(from.angle, next->second.angle, p);
    wind.strength = lerp(from.strength, next->second.strength, p);
    wind.turbulence = lerp(from.turbulence, next->second.turbulence, p);
    return wind;
}

QPointF PhysicsService::physicsGravity() const {
    // The angle is in degrees: 0 pulls along positive x and 90 along positive y, with a length of
    // 980 at strength 1.
    const double radians = gravityAngle * std::numbers::pi / 180.0;
    return QPointF(std::cos(radians), std::sin(radians)) * 980.0 * gravityStrength;
}
