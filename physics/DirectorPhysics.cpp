#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/frames/Interpolation.h"

#include <QTimer>

#include <algorithm>
#include <iterator>

void Director::invalidateLivePhysicsCache() {
    livePhysicsPreview.clear();
}

bool Director::livePhysicsFrameChanged(int frame) {
    Q_UNUSED(frame);
    // The preview's frames change only once the live simulation runs.
    return false;
}

void Director::liveDynamicsTick() {
    if (!liveDynamicsOn || playing || liveDynamicsTickRunning)
        return;
    liveDynamicsTickRunning = true;
    // The bodies of the live dynamics step here once physics is built; the
    // clock still measures the time between ticks.
    liveDynamicsClock.restart();
    liveDynamicsTickRunning = false;
}

void Director::stopLiveDynamics() {
    if (!liveDynamicsOn)
        return;
    liveDynamicsOn = false;
    liveDynamicsTimer->stop();
    resetLiveDynamics();
    invalidateCaches();
    if (viewer)
        viewer->update();
}

void Director::resetLiveDynamics() {
    // The bodies come back to the poses at the playhead once physics steps
    // them; the time base starts again either way.
    liveDynamicsClock.restart();
    liveDynamicsAccumulator = 0.0;
}

bool Director::isInLivePhysicsWindow(int frame) const {
    if (!livePhysicsEnabled || layers.empty())
        return false;
    int start = 0;
    int end = -1;
    return resolveSimWindow(start, end) && frame >= start && frame <= end;
}

bool Director::livePhysicsFrame(int frame, int layerIndex, Frame& out) {
    if (!livePhysicsEnabled || !isValidLayer(layerIndex) || !isInLivePhysicsWindow(frame) ||
        !livePhysicsPreview.valid)
        return false;
    const auto layer = livePhysicsPreview.layerFrames.find(layerIndex);
    if (layer == livePhysicsPreview.layerFrames.end())
        return false;
    const auto simulated = layer->second.find(frame);
    if (simulated == layer->second.end())
        return false;
    out = simulated->second;
    return true;
}

LivePhysicsBodyState Director::livePhysicsBodyState(int frame, int layerIndex,
                                                    const Figure& figure) {
    // Bodies exist once the rigid-body world is built; until then no figure
    // has a simulated state.
    Q_UNUSED(frame);
    Q_UNUSED(layerIndex);
    Q_UNUSED(figure);
    return {};
}

bool Director::applySegmentDynamics(Frame& frame, int frameNumber, int layerIndex, int rate) {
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
            getFrameAt(f, layerIndex, false);
        body.lastSimulatedFrame = std::max(body.lastSimulatedFrame, frameNumber);
    }
    return false;
}

WindState Director::windAt(int frame) const {
    const auto& keys = propKeyframes.windKeys;
    if (keys.empty())
        return {staticWindAngle, staticWindStrength, staticWindTurbulence, 1};
    auto key = keys.upper_bound(frame);
    key = key == keys.begin() ? key : std::prev(key);
    const WindKeyframe& from = key->second;
    WindState wind{from.angle, from.strength, from.turbulence, from.tweenType};
    const auto next = std::next(key);
    // Before the first key the wind holds it.
    if (from.tweenType == 0 || next == keys.end() || frame < key->first)
        return wind;
    const Frame* layerKey = keyAt(layers, currentLayer, key->first);
    const double p = getTweenProgress(next->first - key->first, frame - key->first, from.tweenType,
                                      layerKey ? layerKey->tweenStepAmount : 1);
    wind.angle = lerpAngleShortest(from.angle, next->second.angle, p);
    wind.strength = lerp(from.strength, next->second.strength, p);
    wind.turbulence = lerp(from.turbulence, next->second.turbulence, p);
    return wind;
}
