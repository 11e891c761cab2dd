// Live physics: its session, timers and cache, and baking its window.
#include "core/Hub.h"

#include "core/DirectorWindow.h"
#include "core/SceneNotices.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "physics/PhysicsPreviewSnapshot.h"
#include "physics/PhysicsService.h"
#include "physics/PhysicsSimulation.h"

#include <QMessageBox>
#include <QTimer>

#include <algorithm>

namespace {

// The live timers follow the frame rate; whole milliseconds, never 0.
int liveTimerInterval(int fps) {
    // The division rounds down: 24 fps gives 41 ms and 60 fps gives 16 ms. Above 1000 fps it would
    // reach 0, which makes a QTimer fire as fast as the event loop allows, so 1 is the floor. A
    // rate of 0 or less counts as 1 fps.
    return std::max(1, 1000 / std::max(fps, 1));
}

} // namespace

// Returns whether the requested state now holds. False comes only from switching on with no window
// to simulate, and the window is checked before any state changes, so a refusal leaves the mode
// off.
bool PhysicsService::setLivePhysics(bool on) {
    if (on == livePhysicsOn)
        return true;
    if (!on)
        return turnLivePhysicsOff();
    int start = 0;
    int end = -1;
    if (!resolveSimWindow(start, end)) {
        if (m_hub.mainWindow)
            QMessageBox::warning(m_hub.mainWindow.data(), tr("Physics"),
                                 tr("Physics start frame is past the end of the scene — nothing "
                                    "to simulate."));
        return false;
    }
    // The flag goes up before the notices, because livePhysicsFrameAt refuses to serve simulated
    // frames while it is down.
    livePhysicsOn = true;
    livePhysicsSession.setEnabled(true);
    livePhysicsSession.invalidate();
    invalidateLivePhysicsCache();
    tellSceneFramesChanged();
    if (liveDynamicsRedrawTimer) {
        liveDynamicsRedrawTimer->setInterval(liveTimerInterval(m_hub.fps));
        liveDynamicsRedrawTimer->start();
    }
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    return true;
}

bool PhysicsService::turnLivePhysicsOff() {
    // The mode wrote no keys: the scene stays as it is, edits made meanwhile included.
    livePhysicsOn = false;
    // An invalidation held back during a drag is dropped, as the session and the cache are both
    // invalidated right here.
    livePhysicsPendingInvalidate = false;
    livePhysicsSession.setEnabled(false);
    livePhysicsSession.invalidate();
    invalidateLivePhysicsCache();
    tellSceneFramesChanged();
    // Live dynamics may still need the redraw timer, so it stops only when that mode is off as
    // well.
    if (liveDynamicsRedrawTimer && !liveDynamicsOn)
        liveDynamicsRedrawTimer->stop();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    return true;
}

// Can be called whenever the mode, the frame rate or playback changes: it stops the timer during
// playback or with the mode off, and otherwise starts it at the current rate.
void PhysicsService::syncLiveDynamicsTimer() {
    if (!liveDynamicsOn || m_hub.playback().playing) {
        liveDynamicsTimer->stop();
        return;
    }
    liveDynamicsTimer->setInterval(liveTimerInterval(m_hub.fps));
    liveDynamicsTimer->start();
}

void PhysicsService::setLiveTimersRate(int fps) {
    for (QTimer* timer : {liveDynamicsTimer, liveDynamicsRedrawTimer}) {
        // An idle timer is left alone, since it gets its interval from the frame rate when it is
        // started.
        if (timer->isActive())
            timer->setInterval(liveTimerInterval(fps));
    }
}

void PhysicsService::livePhysicsRedrawStep() {
    if (!livePhysicsOn || m_hub.viewer.isNull())
        return;
    const PlaybackService& playback = m_hub.playback();
    const int frame = playback.playing || playback.liveViewHeld || playback.onTweenFrame
                          ? playback.displayedFrame
                          : playback.playhead;
    // Outside the simulated window the picture does not move by itself, so no redraw is asked for.
    if (livePhysicsFrameChanged(frame))
        tellPictureChanged();
}

// Puts the simulated state onto the given frame, figure by figure. Figures whose result is not
// dynamic keep their keyed pose.
void PhysicsService::applyLivePhysicsState(Frame& frame, int totalFrame, int layerIndex) {
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    for (Figure& figure : frame.figures) {
        const LivePhysicsResult state = evaluateLivePhysics(totalFrame, layerIndex, figure);
        if (!state.isDynamic)
            continue;
        figure.setLocation(state.position);
        if (!figure.physicsLockedRotation())
            figure.rotation = state.rotation;
        figure.setPhysicsLinearVelocityX(state.velocity.x());
        figure.setPhysicsLinearVelocityY(state.velocity.y());
        figure.setPhysicsAngularVelocity(state.angularVelocity);
        for (Segment& segment : figure.segments) {
            // Shapes are rebuilt after the location and rotation are set, because segmentPath
            // takes the figure as well as the segment. Placeholders keep the shape they have.
            if (!segment.polyfillPlaceholder)
                segment.shape = shapes.segmentPath(figure, segment);
        }
    }
    // This waits until the loop has moved all the figures, so that no attachment is worked out
    // from a figure still in its old place.
    shapes.updateAttachmentsInFrame(frame, true, false);
}

void PhysicsService::resetLivePhysicsSession() {
    invalidateLivePhysicsCache();
    livePhysicsSession.reset();
}

void PhysicsService::invalidateLivePhysics() {
    if (!livePhysicsOn)
        return;
    // During a canvas drag the request is only noted, and the session keeps its state until a
    // later call finds the drag over.
    if (m_hub.canvasInput().canvasDragActive) {
        livePhysicsPendingInvalidate = true;
        return;
    }
    livePhysicsPendingInvalidate = false;
    livePhysicsSession.invalidate();
    invalidateLivePhysicsCache();
}

void PhysicsService::refreshLivePhysics() {
    // The cache is cleared here as well because the next call returns early when live physics is
    // off or a canvas drag is active. During a drag the old frames therefore go at once, while the
    // session waits.
    invalidateLivePhysicsCache();
    invalidateLivePhysics();
}

// Runs the simulation over the whole window and stores each layer's frames under their scene frame
// numbers. The cache becomes valid only at the end, so a build that gives up midway is not taken
// for a usable one.
bool PhysicsService::buildLivePhysicsCache(int start, int end) {
    if (m_hub.layers.empty())
        return false;
    LivePhysicsPreview& cache = livePhysicsPreview;
    cache.clear();
    cache.firstFrame = start;
    cache.lastFrame = end;
    FrameService& frames = m_hub.frames();
    std::vector<int> layers;
    for (int L = 0; L < int(m_hub.layers.size()); ++L) {
        // A layer already over at the start frame has no pose to begin with. Hidden and locked
        // layers are simulated too, and the bake leaves them out later.
        if (start < frames.getTotalFramesInLayer(L))
            layers.push_back(L);
    }
    if (layers.empty() || end < start)
        return false;
    // The run reads the keyed animation, never the cache it is building.
    livePhysicsBuilding = true;
    std::map<int, Frame> startFrames;
    for (int L : layers)
        startFrames[L] = frames.getFrameAt(start, L, false);
    for (auto& [L, frame] : startFrames)
        Utilities::instance().updateAttachmentsInFrame(frame, false, true);
    const std::vector<PhysicsBodySpec> specs = gatherPhysicsBodySpecs(startFrames, true);
    if (specs.empty()) {
        // Each return after the building flag is raised has to lower it again.
        livePhysicsBuilding = false;
        return false;
    }
    std::map<int, std::vector<Frame>> out;
    // Both ends of the window count, so 4 to 11 is 8 frames.
    runPhysicsSimulation(m_hub, start, end - start + 1, startFrames, layers, specs, out,
                         {true, true, -1, -1});
    livePhysicsBuilding = false;
    for (auto& [L, simulated] : out) {
        // Index 0 is the start frame: with a start of 4, index 7 is stored under frame 11. The
        // frames are moved, which leaves out with nothing worth reading afterwards.
        for (size_t i = 0; i < simulated.size(); ++i)
            cache.layerFrames[L][start + int(i)] = std::move(simulated[i]);
    }
    cache.valid = true;
    ++cache.counter;
    return true;
}

// Writes the simulated window into the layers as one key per frame. On success bakeLivePhysics
// marks the scene as modified and turns the mode off; on false it leaves live physics on.
bool PhysicsService::bakeLivePhysicsWindow() {
    if (m_hub.layers.empty() || !livePhysicsOn)
        return false;
    int start = 0;
    int end = -1;
    if (!resolveSimWindow(start, end)) {
        showPhysicsMessage(
            tr("Physics start frame is past the end of the scene — nothing to bake."));
        return false;
    }
    FrameService& frames = m_hub.frames();
    std::vector<int> layers;
    for (int L = 0; L < int(m_hub.layers.size()); ++L) {
        const Layer& layer = m_hub.layers[size_t(L)];
        if (layer.visible && !layer.locked && frames.getTotalFramesInLayer(L) > start)
            layers.push_back(L);
    }
    if (layers.empty()) {
        showPhysicsMessage(tr("Physics start is past the end of every visible unlocked layer — "
                              "nothing to bake."));
        return false;
    }
    LivePhysicsPreview& cache = livePhysicsPreview;
    // A cache that already matches the window is reused, so the bake writes the same frames the
    // preview served.
    if ((!cache.valid || cache.firstFrame != start || cache.lastFrame != end) &&
        !buildLivePhysicsCache(start, end)) {
        showPhysicsMessage(
            tr("Could not build live physics preview for this window — nothing to bake."));
        return false;
    }
    // The snapshot is taken after the checks that can refuse the bake and before the first key is
    // written, so it holds the scene that undo has to restore.
    const PhysicsPreviewSnapshot before = PhysicsPreviewSnapshot::take(m_hub);
    int written = 0;
    for (int f = start; f <= end; ++f) {
        for (int L : layers) {
            const auto layer = cache.layerFrames.find(L);
            if (layer == cache.layerFrames.end())
                continue;
            const auto simulated = layer->second.find(f);
            if (simulated == layer->second.end())
                continue;
            // The index operator makes a key where the layer has none. An existing key keeps its
            // other settings, as only its figures and tween type are replaced, and tween type 0
            // fits because the next frame gets its own key.
            Frame& key = m_hub.layers[size_t(L)].frames[f];
            key.figures = simulated->second.figures;
            key.tweenType = 0;
            Utilities::instance().updateAttachmentsInFrame(key, false, false);
            std::vector<int> ids;
            for (const Figure& figure : key.figures)
                ids.push_back(figure.id);
            for (int id : ids)
                m_hub.buildFigure(key, L, id, false);
            m_hub.updateThumbnail(f);
            // This counts keys across layers, so 8 frames on 2 layers make 16. Its use is to tell
            // an empty bake from a real one.
            ++written;
        }
    }
    // The cached frames were simulated from the keys as they stood before the bake, so they no
    // longer match the scene.
    invalidateLivePhysicsCache();
    tellSceneFramesChanged();
    if (written == 0) {
        showPhysicsMessage(tr("Live bake did not write any keyframes. Try narrowing the physics "
                              "window or check that layers span the bake range."));
        return false;
    }
    // The live bake undoes as one step, back to the scene before it.
    recordBakeUndo(m_hub, before);
    tellKeyCountChanged();
    tellOnionSkinsChanged();
    return true;
}
