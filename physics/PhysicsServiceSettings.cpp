// The scene's physics settings (gravity, canvas bounds, explosions, wind and
// the simulated window) and their life across New and Open.
#include "core/Hub.h"

#include "core/ProjectSections.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "core/frames/TimelineCellService.h"
#include "fx/FxService.h"
#include "physics/PhysicsService.h"

#include <algorithm>
#include <cmath>

namespace {

// Maps any finite angle into [0, 360): 370 gives 10, and -30 stays -30 after fmod, then becomes
// 330. An infinite input comes out as NaN, which the callers reject with isfinite.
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

// Shared ending of the gravity, bounds and explosion setters. They store the new value first, so
// the redraw and the property panel already read it here.
void PhysicsService::commitSceneSetting() {
    invalidateLivePhysicsCache();
    tellSceneFramesChanged();
    m_hub.markModified();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
}

void PhysicsService::stopLiveWork() {
    stopLiveDynamics();
    // The old scene's simulation must not show over the new one.
    if (livePhysicsOn)
        turnLivePhysicsOff();
}

// Writes the fields directly, without going through the setters, so a reset does not mark the
// project as modified.
void PhysicsService::clearSceneState() {
    // A new scene starts with the default physics; an opened one reads its own.
    takeSceneSettings(PhysicsSceneSettings());
    // takeSceneSettings only assigns fields, so the frames simulated under the former settings
    // have to be dropped here.
    invalidateLivePhysicsCache();
}

// A project without a physics section leaves the present settings as they are.
void PhysicsService::takeLoadedProject(ProjectSections& sections) {
    if (const PhysicsSceneSettings* settings = sections.find<PhysicsSceneSettings>())
        takeSceneSettings(*settings);
}

// Fills in a section that is already there; it adds none of its own.
void PhysicsService::giveSavedProject(ProjectSections& sections) const {
    if (PhysicsSceneSettings* settings = sections.find<PhysicsSceneSettings>()) {
        settings->physicsCanvasBounds = canvasBounds;
        settings->gravityAngle = gravityAngle;
        settings->gravityStrength = gravityStrength;
    }
}

// Values are taken as they come, with no wrapping, clamping or commit.
void PhysicsService::takeSceneSettings(const PhysicsSceneSettings& settings) {
    gravityAngle = settings.gravityAngle;
    gravityStrength = settings.gravityStrength;
    canvasBounds = settings.physicsCanvasBounds;
}

void PhysicsService::setPhysicsGravityAngle(double value) {
    const double a = wrapDegrees(value);
    // An unchanged angle stops here, so it neither marks the project as modified nor drops the
    // simulated frames. The comparison is relative: against 0 only an exact 0 counts as equal.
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
    if (explosions == m_hub.explosions)
        return;
    m_hub.explosions = explosions;
    // Keeps the counter above every id in the list: ids 3 and 7 with a counter of 5 raise it to 8.
    // The loop never lowers it, so removing an explosion does not free its id.
    for (const PhysicsExplosion& e : explosions)
        m_hub.nextExplosionId = std::max(m_hub.nextExplosionId, e.id + 1);
    commitSceneSetting();
}

// Each call uses up an id, whether or not an explosion is stored under it afterwards.
int PhysicsService::takeNextPhysicsExplosionId() {
    return m_hub.nextExplosionId++;
}

// Lighter than commitSceneSetting: it neither marks the project as modified nor refreshes the
// properties, which setSimulateEntireScene does for itself.
void PhysicsService::refreshSimulationWindow() {
    invalidateLivePhysicsCache();
    tellSceneFramesChanged();
    m_hub.redrawCanvasAndTimeline();
}

void PhysicsService::setPhysicsStartFrame(int frame) {
    // Frames count from 1 here, so 0 and negative input become 1.
    const int v = std::max(frame, 1);
    if (v == m_hub.physicsRangeStart)
        return;
    m_hub.physicsRangeStart = v;
    refreshSimulationWindow();
}

void PhysicsService::setPhysicsEndFrame(int frame) {
    const int v = std::max(frame, 1);
    if (v == m_hub.physicsRangeEnd)
        return;
    m_hub.physicsRangeEnd = v;
    refreshSimulationWindow();
}

void PhysicsService::setSimulateEntireScene(bool on) {
    if (on == m_hub.simulateEntireScene)
        return;
    m_hub.simulateEntireScene = on;
    // A window of 1 to 1 covers a single frame, so leaving whole-scene mode stretches it over the
    // current layer: 48 frames give 1 to 48. Any other window is kept, and the lower limit of 1
    // covers a layer without frames.
    if (!on && m_hub.physicsRangeStart == 1 && m_hub.physicsRangeEnd == 1)
        m_hub.physicsRangeEnd =
            std::max(m_hub.frames().getTotalFramesInLayer(m_hub.currentLayer), 1);
    refreshSimulationWindow();
    m_hub.updateProperties();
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

// The three wind getters resolve the wind at the playhead, so their answers change as it moves.
double PhysicsService::windAngleDeg() const {
    return resolveWindAt(m_hub.playback().playhead).angle;
}

double PhysicsService::windStrength() const {
    return resolveWindAt(m_hub.playback().playhead).strength;
}

double PhysicsService::windTurbulence() const {
    return resolveWindAt(m_hub.playback().playhead).turbulence;
}

// The common path of the wind edits: finds or makes the key at the playhead, lets the callback
// change it, then records the touched frames for undo. touched, before and after run in parallel,
// one entry per frame.
void PhysicsService::modifyWindKey(const std::function<void(WindKeyframe&)>& change) {
    PropKeyframes& tracks = m_hub.propKeyframes;
    const int frame = std::max(m_hub.playback().playhead, 0);
    std::vector<int> touched{frame};
    // Has to be taken before any key is written, or undo would restore the edited state.
    std::vector<PropKeyframeFrameSnapshot> before{tracks.keysAt(frame)};
    if (tracks.windKeys.empty() && frame > 0) {
        // The wind before the new key stays what it was.
        touched.push_back(0);
        before.push_back(tracks.keysAt(0));
        // With the first key placed at frame 12, frame 0 gets a key holding the static wind, and
        // both frames go into the same undo step.
        tracks.windKeys[0] = {m_hub.staticWindAngle, m_hub.staticWindStrength,
                              m_hub.staticWindTurbulence, 1};
    }
    // A new key starts from the wind in force at its frame, so changing one value leaves the
    // others alone. The right side is evaluated before operator[] adds the entry, so the lookup
    // does not meet a half-made key.
    if (!tracks.hasWindKey(frame))
        tracks.windKeys[frame] = keyOf(resolveWindAt(frame));
    WindKeyframe& key = tracks.windKeys[frame];
    change(key);
    // The static wind follows the last edited key. It is also what seeds frame 0 when a first key
    // is placed later on.
    m_hub.staticWindAngle = key.angle;
    m_hub.staticWindStrength = key.strength;
    m_hub.staticWindTurbulence = key.turbulence;
    std::vector<PropKeyframeFrameSnapshot> after;
    for (int f : touched)
        after.push_back(tracks.keysAt(f));
    m_hub.sceneKeys().recordPropKeyEdit(touched, std::move(before), std::move(after));
    tellSceneFramesChanged();
    m_hub.markModified();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    m_hub.timelineCells().selectWindKey(frame);
}

void PhysicsService::setWindAngleDeg(double value) {
    const double a = wrapDegrees(value);
    // Compared with the resolved wind, so entering the value already in force at the playhead
    // creates no key.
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

// Without keys, places the first one with its values unchanged. With keys, removes them all and
// keeps the wind of the playhead as the static wind.
void PhysicsService::toggleWindAnimated() {
    if (m_hub.clips().clipEditActive || m_hub.characterCommands().isActiveCharacterPartLocked())
        return;
    PropKeyframes& tracks = m_hub.propKeyframes;
    if (tracks.windKeys.empty()) {
        modifyWindKey([](WindKeyframe&) {});
        return;
    }
    // Must be read while the keys still exist; afterwards there is nothing left to resolve it
    // from.
    const WindState wind = resolveWindAt(m_hub.playback().playhead);
    // The frames are listed first because removing keys while walking windKeys would break the
    // iteration.
    std::vector<int> frames;
    std::vector<PropKeyframeFrameSnapshot> before;
    for (const auto& [frame, key] : tracks.windKeys) {
        frames.push_back(frame);
        before.push_back(tracks.keysAt(frame));
    }
    m_hub.staticWindAngle = wind.angle;
    m_hub.staticWindStrength = wind.strength;
    m_hub.staticWindTurbulence = wind.turbulence;
    for (int frame : frames) {
        tracks.removeWindKey(frame);
        // The whole frame entry goes only when no other kind of key is left on it.
        if (!tracks.hasAnyKeyAt(frame))
            tracks.removeKeysAt(frame);
    }
    std::vector<PropKeyframeFrameSnapshot> after;
    for (int frame : frames)
        after.push_back(tracks.keysAt(frame));
    Undo::instance()->addPropKeyframes(frames, std::move(before), std::move(after));
    m_hub.selection().deselectTimelineRow();
    tellSceneFramesChanged();
    m_hub.markModified();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
}

// Three cases: with no wind keys at all it starts the animation, on a keyed frame it selects and
// clears that key, and between keys it adds one with the resolved wind.
void PhysicsService::toggleWindKey() {
    if (m_hub.clips().clipEditActive || m_hub.characterCommands().isActiveCharacterPartLocked())
        return;
    const PropKeyframes& tracks = m_hub.propKeyframes;
    if (tracks.windKeys.empty()) {
        toggleWindAnimated();
        return;
    }
    const int frame = std::max(m_hub.playback().playhead, 0);
    if (tracks.hasWindKey(frame)) {
        m_hub.timelineCells().selectWindKey(frame);
        m_hub.effects().clearWindFrame();
    } else {
        modifyWindKey([](WindKeyframe&) {});
    }
}
