#pragma once

#include "model/SwatchLink.h"

#include <QColor>
#include <QMap>
#include <QString>

#include <vector>

// Whose effect a clip drives.
enum FxClipScope {
    FigureScope = 0,
    LayerScope = 1,
    SceneScope = 2,
};

// A tagged value of one animatable effect setting; only the field of its kind
// means anything.
struct FxPropertyValue {
    enum Kind {
        Number = 0,
        Integer = 1,
        Bool = 2,
        Color = 3,
        Point = 4,
    };

    bool operator==(const FxPropertyValue& other) const;

    int kind = Number;
    double number = 0.0; // also the x of a Point
    double y = 0.0;
    int integer = 0;
    bool flag = false;
    QColor color = QColor(0, 0, 0);
};

struct FxPropertyKey {
    int frame = 0;
    FxPropertyValue value;
    int tween = 0; // easing of the span from this key to the next

    friend bool operator==(const FxPropertyKey&, const FxPropertyKey&) = default;
};

// Between two values at t in [0, 1]: numbers and points linearly, colours per
// RGBA channel (rounded), integers, flags and values of two kinds switch at 0.5.
FxPropertyValue interpolateFxValue(const FxPropertyValue& from, const FxPropertyValue& to,
                                   double t);

// One track of a clip: a static value, or keys ascending by frame.
struct FxProperty {
    // -1 when no key sits on the frame.
    int keyIndexAt(int frame) const;
    // Animates the track; replaces the key on that frame or adds one.
    void setKey(int frame, const FxPropertyValue& value, int tween);
    // Removing the last key makes the track static again. False when no key was there.
    bool removeKeyAt(int frame);

    QString id;
    FxPropertyValue staticValue;
    bool animated = false;
    std::vector<FxPropertyKey> keys;

    friend bool operator==(const FxProperty&, const FxProperty&) = default;
};

// A timed effect clip: drives one entry of an effect stack between two frames
// with one property track per animated setting.
struct FxClip {
    const FxProperty* findProp(const QString& propertyId) const;
    FxProperty* findProp(const QString& propertyId);
    // Adds a static track, or sets the static value of a track not animated.
    FxProperty& setStaticValue(const QString& propertyId, const FxPropertyValue& value);
    // Keys the value at the frame on an animated track (new keys take the
    // first key's easing); sets the static value otherwise.
    void setValueAt(const QString& propertyId, const FxPropertyValue& value, int frame);

    // Moves the range and the keys at or after `at` by `delta` frames, never
    // below frame 0; keys that land on one frame merge, the later one winning.
    void shiftFrames(int at, int delta);

    friend bool operator==(const FxClip&, const FxClip&) = default;

    int id = -1;
    int scope = SceneScope;
    int type = 0;
    bool enabled = true;
    int layer = -1;
    int figure = -1;
    int in = 0;
    int out = -1; // below `in`: open at the end
    int stack = 0;
    std::vector<FxProperty> props;
    // The effect's colours that follow a project swatch, by colour slot; the
    // colour tracks keep the fallback.
    QMap<int, SwatchLink> colorLinks;
};

// Whether the clip covers the frame (floored): its range only, not `enabled`.
bool fxClipActiveAt(const FxClip& clip, double frame);
