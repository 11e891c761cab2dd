/*
 * Turns a position between two keys into eased progress and mixes colours, angles and gradients by
 * such a progress. easeInterpolation and tweenProgress prepare their input differently but share
 * the formulas of presetValue. Some presets leave the range 0 to 1, which numbers can follow but
 * colour channels cannot, so those are clamped. The angle functions differ in how often they fold
 * a difference and whether they wrap the result. The preset names, the settings default and the
 * combo box all use the same preset numbers.
 */
#include "core/frames/Interpolation.h"

#include "model/GradientData.h"
#include "settings/SceneDefaults.h"
#include "settings/SettingsStore.h"

#include <QComboBox>
#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <set>

namespace {

// The position of a name is its preset number, so the order must match the preset constants. The
// texts are only marked for translation here and are translated when the combo box is filled.
constexpr std::array<const char*, interpolationPresetCount> presetNames{
    QT_TRANSLATE_NOOP("QObject", "Hold"),
    QT_TRANSLATE_NOOP("QObject", "Linear"),
    QT_TRANSLATE_NOOP("QObject", "Ease In"),
    QT_TRANSLATE_NOOP("QObject", "Ease Out"),
    QT_TRANSLATE_NOOP("QObject", "Ease In and Out"),
    QT_TRANSLATE_NOOP("QObject", "Fast Ease In"),
    QT_TRANSLATE_NOOP("QObject", "Fast Ease Out"),
    QT_TRANSLATE_NOOP("QObject", "Fast Ease In and Out"),
    QT_TRANSLATE_NOOP("QObject", "Bounce Out"),
    QT_TRANSLATE_NOOP("QObject", "Back Out"),
    QT_TRANSLATE_NOOP("QObject", "Back In"),
    QT_TRANSLATE_NOOP("QObject", "Back In and Out"),
    QT_TRANSLATE_NOOP("QObject", "Elastic Out"),
    QT_TRANSLATE_NOOP("QObject", "Stepped"),
    QT_TRANSLATE_NOOP("QObject", "Telegraph"),
    QT_TRANSLATE_NOOP("QObject", "Shake"),
    QT_TRANSLATE_NOOP("QObject", "Wiggle"),
};

double bounceOut(double x) {
    constexpr double n = 7.5625;
    if (x < 0.36363636363636365)
        return n * x * x;
    // Each further piece is the same parabola shifted right and raised, and neighbouring pieces
    // meet at 1. At x = 0.5, u is about -0.0455 and the result 0.765625.
    if (x < 0.7272727272727273) {
        const double u = x - 0.5454545454545454;
        return n * u * u + 0.75;
    }
    if (x < 0.9090909090909091) {
        const double u = x - 0.8181818181818182;
        return n * u * u + 0.9375;
    }
    const double u = x - 0.9545454545454546;
    return n * u * u + 0.984375;
}

// The formula of a preset 0..15 at x; x is not clamped.
double presetValue(int type, double x) {
    switch (type) {
    case Hold:
        return 0.0;
    case EaseIn:
        return x * x;
    case EaseOut:
        return x * (2.0 - x);
    case EaseInOut:
        return x < 0.5 ? 2.0 * x * x : x * (4.0 - 2.0 * x) - 1.0;
    case FastEaseIn:
        return x * x * x;
    case FastEaseOut: {
        const double u = x - 1.0;
        return u * u * u + 1.0;
    }
    case FastEaseInOut: {
        if (x < 0.5)
            return 4.0 * x * x * x;
        const double v = 2.0 * x - 2.0;
        return (x - 1.0) * v * v + 1.0;
    }
    case BounceOut:
        return bounceOut(x);
    case BackOut: {
        const double u = x - 1.0;
        // Passes its goal before settling: x = 0.5 gives about 1.088, while x = 0 and x = 1 give 0
        // and 1. Back In mirrors this and dips to about -0.088 at 0.5.
        return 2.70158 * u * u * u + 1.0 + 1.70158 * u * u;
    }
    case BackIn:
        return 2.70158 * x * x * x - 1.70158 * x * x;
    case BackInOut: {
        if (x < 0.5)
            return (2.0 * x) * (2.0 * x) * (7.189819 * x - 2.5949095) * 0.5;
        const double v = 2.0 * x - 2.0;
        return (v * v * (3.5949095 * v + 2.5949095) + 2.0) * 0.5;
    }
    case ElasticOut:
        if (x == 0.0)
            return 0.0;
        // The decaying wave has not quite died out at x = 1, where the formula gives about 1.0005,
        // so the end is set exactly.
        if (x == 1.0)
            return 1.0;
        return std::pow(2.0, -10.0 * x) * std::sin((10.0 * x - 0.75) * 2.0943951023931953) + 1.0;
    case Stepped:
        // Progress moves in quarters, rounded down: 0.6 gives 0.5, and 1 is reached only at x = 1.
        return std::floor(4.0 * x) * 0.25;
    case Telegraph: {
        // The first 60 percent covers just 0.08 of the way, and the rest follows in a smooth S
        // curve; x = 0.8 gives 0.54.
        if (x < 0.6) {
            const double u = x / 0.6;
            return 0.08 * u * u;
        }
        const double d = (x - 0.6) / 0.4;
        return 0.08 + 0.92 * d * d * (3.0 - 2.0 * d);
    }
    case Shake: {
        // The shake fades with the square of the remaining way and is gone at x = 1. It is a sum
        // of sines, not random, so the same x gives the same value on each call.
        const double rest = (1.0 - x) * (1.0 - x);
        const double shake =
            0.18 * std::sin(57.3 * x) + 0.1 * std::sin(31.7 * x) + 0.07 * std::sin(83.1 * x);
        return std::clamp(x + rest * shake, 0.0, 1.0);
    }
    default:
        return x;
    }
}

// A difference folded into [-half, half] by whole turns of 2 * half.
double foldRepeated(double d, double half) {
    // fmod would turn an infinite difference into NaN, so values that are not finite pass through
    // unchanged.
    if (!std::isfinite(d))
        return d;
    // With half = 180, 800 becomes 80, and -340 stays -340 here and is brought to 20 below.
    // Exactly half a turn keeps its sign.
    d = std::fmod(d, 2.0 * half);
    if (d > half)
        return d - 2.0 * half;
    if (d < -half)
        return d + 2.0 * half;
    return d;
}

int lerpChannel(int a, int b, double t) {
    // The fraction is cut off, not rounded: halfway from 0 to 255 is 127. The clamp catches
    // progress outside 0 to 1, as from Back Out.
    const double value = std::trunc((b - a) * t + a);
    return int(std::clamp(value, 0.0, 255.0));
}

} // namespace

double foldDegreesOnce(double d) {
    // Only one turn is taken off, which is enough for differences up to 540 either way; 800
    // becomes 440.
    if (d > 180.0)
        return d - 360.0;
    if (d < -180.0)
        return d + 360.0;
    return d;
}

int clampTweenType(int value) {
    return std::clamp(value, 0, interpolationPresetCount - 1);
}

int readDefaultInterpolation(const SettingsStore* settings) {
    // Without settings or a stored value the built-in preset applies; a stored number out of range
    // is moved to the nearest preset.
    if (!settings || !settings->hasSetting(defaultInterpolationKey()))
        return defaultInterpolationPreset();
    return clampTweenType(settings->getSettingInt(defaultInterpolationKey()));
}

const char* interpolationName(int type) {
    return type >= 0 && type < interpolationPresetCount ? presetNames[std::size_t(type)] : "";
}

void fillInterpolationCombo(QComboBox* box) {
    if (!box)
        return;
    // Clearing first keeps each row index equal to its preset number, even when the box is filled
    // again.
    box->clear();
    for (const char* name : presetNames)
        box->addItem(QObject::tr(name));
}

double easeInterpolation(double t, int type) {
    t = std::min(t, 1.0);
    t = t >= 0.0 ? t : 0.0; // NaN too
    if (type >= Wiggle)
        return t;
    // Hold stays at 0 even at t = 1, so the later value is never reached through it. Negative
    // types behave the same here, whereas tweenProgress treats them as linear.
    if (type <= Hold)
        return 0.0;
    return presetValue(type, t);
}

double tweenProgress(int span, int offset, int type, int stepAmount) {
    const int step = std::max(stepAmount, 1);
    // Offsets are rounded down to whole steps, so several frames share one pose: with a step of 3,
    // offset 7 counts as 6.
    if (step > 1 && offset > 0)
        offset -= offset % step;
    // The divisor is span + 1: with a span of 4, offset 2 gives 0.4 and offset 5 gives 1. A span
    // below 1 gives the middle, whatever the offset.
    const double x = span >= 1 ? double(offset) / (double(span) + 1.0) : 0.5;
    return type >= 0 && type < Wiggle ? presetValue(type, x) : x;
}

QColor lerpColor(const QColor& a, const QColor& b, double t) {
    return QColor(lerpChannel(a.red(), b.red(), t), lerpChannel(a.green(), b.green(), t),
                  lerpChannel(a.blue(), b.blue(), t), lerpChannel(a.alpha(), b.alpha(), t));
}

double lerpAngle(double a, double b, double t) {
    // From 10 to 350 the fold gives -20, so t = 0.9 yields -8, which is lifted to 352.
    double r = std::fmod(a + foldDegreesOnce(b - a) * t, 360.0);
    if (r < 0.0)
        r += 360.0;
    return r;
}

double lerpAngleShortest(double from, double to, double t) {
    // The result is not wrapped: from 350 to 10 it runs up to 370, so it moves without a jump.
    return from + t * foldRepeated(to - from, 180.0);
}

double lerpAngleRadians(double a, double b, double t) {
    return a + foldRepeated(b - a, std::numbers::pi) * t;
}

GradientData lerpGradient(const GradientData& a, const GradientData& b, double t) {
    std::set<long long> positions;
    for (const GradientData* paint : {&a, &b}) {
        for (const GradientStop& stop : paint->stops)
            positions.insert(std::llround(stop.position * 1000.0));
    }
    if (positions.empty())
        return GradientData::fromColor(lerpColor(a.firstColor(), b.firstColor(), t));

    std::vector<GradientStop> stops;
    for (const long long k : positions) {
        // Both gradients are sampled at each gathered position, so they need not have the same
        // number of stops: 0, 1 and 0, 0.5, 1 give three.
        const double p = double(k) / 1000.0;
        stops.push_back({p, lerpColor(a.colorAt(p), b.colorAt(p), t)});
    }
    GradientData result;
    result.setType(a.type);
    // The type is a's throughout the blend, and as soon as either side is radial the angle stays
    // a's too.
    const bool radial = a.type == 1 || b.type == 1;
    result.setAngle(radial ? a.angle : a.angle + t * foldDegreesOnce(b.angle - a.angle));
    result.setStops(std::move(stops));
    return result;
}
