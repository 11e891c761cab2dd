#include "core/Director.h"

#include "canvas/Viewer.h"

#include <QTimer>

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
