#pragma once

#include "model/FxClip.h"
#include "model/GradientData.h"
#include "model/SceneFx.h"
#include "model/SoundClips.h"
#include "model/SwatchLink.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

struct CameraKey {
    double offsetX = 0.0;
    double offsetY = 0.0;
    double scale = 1.0;
    double rotation = 0.0;
    int tweenType = 0;

    friend bool operator==(const CameraKey&, const CameraKey&) = default;
};

struct BackgroundKey {
    BackgroundKey();

    friend bool operator==(const BackgroundKey&, const BackgroundKey&) = default;

    GradientData paint;
    SwatchLink link;
    int backgroundId = -1; // project image shown as background; -1 none
    bool flag = true;      // carried into the resolved scene state; not saved
    int tweenType = 0;
};

struct WindKeyframe {
    double angle = 0.0; // degrees
    double strength = 0.0;
    double turbulence = 3.0;
    int tweenType = 1;

    friend bool operator==(const WindKeyframe&, const WindKeyframe&) = default;
};

// The keys of all seven tracks at one frame; what undo and key moves copy.
struct PropKeyframeFrameSnapshot {
    std::optional<CameraKey> camera;
    std::optional<SoundKey> sound;
    std::optional<BackgroundKey> background;
    std::optional<std::vector<SceneFx>> sceneFx; // an empty stack counts as present
    std::optional<WindKeyframe> wind;
    bool physicsStart = false;
    bool physicsEnd = false;

    friend bool operator==(const PropKeyframeFrameSnapshot&,
                           const PropKeyframeFrameSnapshot&) = default;
};

// The scene properties that change over time, as seven tracks keyed by
// absolute frame, plus the timed scene-effect clips.
struct PropKeyframes {
    // The key at the frame, made with the defaults when there is none.
    CameraKey& cameraKeyAt(int frame) { return cameraKeys[frame]; }
    BackgroundKey& backgroundKeyAt(int frame) { return backgroundKeys[frame]; }
    std::vector<SceneFx>& fxStackAt(int frame) { return sceneFxKeys[frame]; }

    bool hasCameraKey(int frame) const { return cameraKeys.count(frame) > 0; }
    bool hasBackgroundKey(int frame) const { return backgroundKeys.count(frame) > 0; }
    bool hasFxKey(int frame) const { return sceneFxKeys.count(frame) > 0; }
    bool hasWindKey(int frame) const { return windKeys.count(frame) > 0; }
    bool hasAnyKeyAt(int frame) const;

    void removeCameraKey(int frame) { cameraKeys.erase(frame); }
    void removeBackgroundKey(int frame) { backgroundKeys.erase(frame); }
    void removeFxKey(int frame) { sceneFxKeys.erase(frame); }
    void removeWindKey(int frame) { windKeys.erase(frame); }
    // Erases the frame from all seven tracks; the scene-effect clips stay.
    void removeKeysAt(int frame);

    PropKeyframeFrameSnapshot keysAt(int frame) const;
    // Makes the frame hold exactly what the snapshot holds, track by track.
    void setKeysAt(int frame, const PropKeyframeFrameSnapshot& snapshot);

    // Copy a key to another frame when the track has one at `from`.
    void copyCameraKey(int from, int to);
    void copyBackgroundKey(int from, int to);
    void copyWindKey(int from, int to);
    // Also moves the particle and light timing of the copy by (to - from).
    void copyFxKey(int from, int to);

    std::set<int> keyedFrames() const;
    bool isEmpty() const;
    void clear();

    // Moves every key at or after `fromFrame` by `delta` (frames inserted when
    // positive, deleted when negative). Keys that would go below 0 are
    // dropped; a moved key replaces one already where it lands.
    void shiftFrames(int fromFrame, int delta);

    std::map<int, CameraKey> cameraKeys;
    std::map<int, SoundKey> soundKeys; // older projects; turned into sound clips on load
    std::map<int, BackgroundKey> backgroundKeys;
    std::map<int, std::vector<SceneFx>> sceneFxKeys;
    std::map<int, WindKeyframe> windKeys;
    std::set<int> physicsStartMarkers;
    std::set<int> physicsEndMarkers;
    std::vector<FxClip> sceneFxClips;
    int nextSceneFxClipId = 1;
};

// Moves the start and end frames and the emitter keys of the particle and
// light effects of a stack by `delta`, never below frame 0.
void shiftSceneFxTiming(std::vector<SceneFx>& stack, int delta);
