#pragma once

#include <QString>

// The selected timeline cell outside the current layer's keys. Which fields
// mean something depends on the kind; an unused index is -1.
struct TimelineRowSelection {
    enum Kind {
        None = 0,
        KeyFrame = 1,         // the key owning the playhead on the current layer
        ScenePropertyKey = 2, // a key or span of a scene-level row
        LayerFxKey = 3,       // a layer-effect key or span
        ClipChangeKey = 4,
        FxClipKey = 5,        // a key or span of an effect clip's row
        WindKey = 6,
        SoundClip = 7,
    };
    // The scene-level rows the tween controls address.
    enum SceneRow { NoSceneRow = -1, CameraRow = 1, SoundRow = 2, BackgroundRow = 3, FxRow = 4 };

    // Back to no selection; the scene row stays, so the scene-level tween
    // control keeps addressing the row chosen last.
    void reset() {
        const int keptRow = sceneRow;
        *this = TimelineRowSelection();
        sceneRow = keptRow;
    }

    int sceneRow = NoSceneRow;
    int kind = None;
    // Scene row type (kind 2), layer index (3, 4, 5; -1 for a scene clip), 4
    // (kind 6), 2 (kind 7).
    int row = -1;
    int key = -1;   // kind 1 only
    int frame = -1; // the key's frame, or the first key of a selected span
    int soundClipId = -1;
    int fxClipId = -1;
    int emitterId = -1;
    int effectKind = -1;
    int effectIndex = -1; // which clip of that effect kind in the row (0 = first)
    QString propertyName; // empty for the clip's own row

    friend bool operator==(const TimelineRowSelection&, const TimelineRowSelection&) = default;
};
