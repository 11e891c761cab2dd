#pragma once

#include <QColor>

class GradientData;
class SettingsStore;
class QComboBox;

// The easing presets of every tweened value, stored as a plain int 0..16.
enum InterpolationType {
    Hold = 0,
    Linear = 1,
    EaseIn = 2,
    EaseOut = 3,
    EaseInOut = 4,
    FastEaseIn = 5,
    FastEaseOut = 6,
    FastEaseInOut = 7,
    BounceOut = 8,
    BackOut = 9,
    BackIn = 10,
    BackInOut = 11,
    ElasticOut = 12,
    Stepped = 13,
    Telegraph = 14,
    Shake = 15,
    Wiggle = 16,
};

inline constexpr int interpolationPresetCount = 17;

// A preset number from outside (settings, files, widgets) brought into 0..16.
int clampTweenType(int value);
// The user's default interpolation of new keys (0..16); the built-in preset
// without a settings store or a valid setting.
int readDefaultInterpolation(const SettingsStore* settings);
// The display name of a preset, untranslated; empty outside 0..16.
const char* interpolationName(int type);
// Clears the box and lists the presets; the item index is the preset number.
void fillInterpolationCombo(QComboBox* box);
// The preset applied to t clamped to [0, 1]; 16 and above give t, below 1 give 0.
double easeInterpolation(double t, int type);
// The eased progress of the frame `offset` after its key in a tween of `span`
// in-between frames, the offset held to every stepAmount-th frame. Not
// clamped: Back and Elastic overshoot.
double tweenProgress(int span, int offset, int type, int stepAmount);

// Inline: blends call it for every coordinate of every cubic.
inline double lerp(double from, double to, double t) {
    return (to - from) * t + from;
}
// Channel by channel, truncated toward zero and clamped to 0..255, so that an
// overshooting preset still gives a valid colour.
QColor lerpColor(const QColor& a, const QColor& b, double t);
// A difference of degrees folded once into [-180, 180].
double foldDegreesOnce(double d);
// Degrees the short way, wrapped into [0, 360).
double lerpAngle(double a, double b, double t);
// Degrees the short way, not wrapped.
double lerpAngleShortest(double from, double to, double t);
// Radians the short way, not wrapped.
double lerpAngleRadians(double a, double b, double t);
// Stops of both paints at their union of positions; type from the first paint.
GradientData lerpGradient(const GradientData& a, const GradientData& b, double t);
