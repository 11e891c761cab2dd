// Particle and light presets as JSON (".vxparticle"): every setting as text,
// the five paints as they show, and a non-built-in sprite embedded.
#include "particles/ParticlePresetFiles.h"

#include "model/SceneFx.h"
#include "particles/ParticleLimits.h"
#include "particles/ParticleSprites.h"
#include "particles/ParticleText.h"

#include <QJsonArray>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <variant>

namespace {

// Written into each document and compared exactly on reading; a document with another marker is
// refused.
const QLatin1String kFormat("vxparticle");
// A Base64 text beyond this holds no sprite any sheet limit allows.
constexpr qsizetype kMaxSpriteBase64 = 16 * 1024 * 1024;

using FieldMember = std::variant<int SceneFx::*, double SceneFx::*, bool SceneFx::*,
                                 ParticleCurve SceneFx::*, QString SceneFx::*>;
// A number's range is the one its control on the card offers; a file may
// hold anything.
struct PresetField {
    const char* key;
    // A pointer to the SceneFx member, so one table drives writing, reading and clamping. The
    // variant's alternative tells which text conversion applies.
    FieldMember member;
    // The infinite defaults leave a number unlimited. Only clampField() uses the bounds, and only
    // for int and double members; switches, curves and strings ignore them.
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
};

// The 68 particle and 31 light settings, in file order.
const std::vector<PresetField>& presetFields() {
    // Built on the first call and shared from then on. A setting without a row here is not saved
    // and comes back with its default after reading. Each low bound must not exceed its high
    // bound, since std::clamp requires that.
    static const std::vector<PresetField> fields = {
        {"ParticleEmitterId", &SceneFx::particleEmitterId},
        {"ParticleStartFrame", &SceneFx::particleStartFrame, 0, 20000},
        {"ParticleEndFrame", &SceneFx::particleEndFrame, -1, 20000},
        {"ParticleEmitRate", &SceneFx::particleEmitRate, 0, kMaxParticleEmitRate},
        {"ParticleBurstCount", &SceneFx::particleBurstCount, 0, kMaxParticleBurstCount},
        {"ParticleMaxCount", &SceneFx::particleMaxCount, 1, kMaxParticlesPerEmitter},
        {"ParticlePosX", &SceneFx::particlePosX},
        {"ParticlePosY", &SceneFx::particlePosY},
        {"ParticleAreaWidth", &SceneFx::particleAreaWidth, 0, 3},
        {"ParticleAreaHeight", &SceneFx::particleAreaHeight, 0, 3},
        {"ParticleSpeedMin", &SceneFx::particleSpeedMin, 0, 200},
        {"ParticleSpeedMax", &SceneFx::particleSpeedMax, 0, 200},
        {"ParticleDirectionDeg", &SceneFx::particleDirectionDeg, -180, 180},
        {"ParticleSpreadDeg", &SceneFx::particleSpreadDeg, 0, 360},
        {"ParticleLifeMin", &SceneFx::particleLifeMin, 1, 2000},
        {"ParticleLifeMax", &SceneFx::particleLifeMax, 1, 2000},
        {"ParticleGravityX", &SceneFx::particleGravityX, -50, 50},
        {"ParticleGravityY", &SceneFx::particleGravityY, -50, 50},
        {"ParticleWindX", &SceneFx::particleWindX, -50, 50},
        {"ParticleWindY", &SceneFx::particleWindY, -50, 50},
        {"ParticleTurbulence", &SceneFx::particleTurbulence, 0, 100},
        {"ParticleTurbulenceScale", &SceneFx::particleTurbulenceScale, 0.01, 10},
        {"ParticleShape", &SceneFx::particleShape},
        {"ParticleRenderPlacement", &SceneFx::particleRenderPlacement},
        {"ParticleRenderLayer", &SceneFx::particleRenderLayer},
        {"ParticleStreakLength", &SceneFx::particleStreakLength, 0.1, 30},
        {"ParticleSizeStart", &SceneFx::particleSizeStart, 0.1, 500},
        {"ParticleSizeEnd", &SceneFx::particleSizeEnd, 0, 500},
        {"ParticleSizeVariance", &SceneFx::particleSizeVariance, 0, 1},
        {"ParticleColorVariance", &SceneFx::particleColorVariance, 0, 1},
        {"ParticleOpacityStart", &SceneFx::particleOpacityStart, 0, 1},
        {"ParticleOpacityEnd", &SceneFx::particleOpacityEnd, 0, 1},
        {"ParticleIsPerpetual", &SceneFx::particleIsPerpetual},
        {"ParticlePerpetualDurationFrames", &SceneFx::particlePerpetualDurationFrames},
        {"ParticlePreWarmFrames", &SceneFx::particlePreWarmFrames, 0, 10000},
        {"ParticleSpriteRef", &SceneFx::particleSpriteRef},
        {"ParticleFrameMode", &SceneFx::particleFrameMode},
        {"ParticleFlipbookFps", &SceneFx::particleFlipbookFps, 0, 120},
        {"ParticleFrame", &SceneFx::particleFrame, 0, 255},
        {"ParticleTintMode", &SceneFx::particleTintMode},
        {"ParticleBlendMode", &SceneFx::particleBlendMode},
        {"ParticleRotationDeg", &SceneFx::particleRotationDeg, -180, 180},
        {"ParticleRotationVariance", &SceneFx::particleRotationVariance, 0, 180},
        {"ParticleSpinMin", &SceneFx::particleSpinMin, -60, 60},
        {"ParticleSpinMax", &SceneFx::particleSpinMax, -60, 60},
        {"ParticleAlignToVelocity", &SceneFx::particleAlignToVelocity},
        {"ParticleStretchByVelocity", &SceneFx::particleStretchByVelocity, 0, 5},
        {"ParticleDrag", &SceneFx::particleDrag, 0, 0.95},
        {"ParticleSwayAmount", &SceneFx::particleSwayAmount, 0, 200},
        {"ParticleSwayFrequency", &SceneFx::particleSwayFrequency, 0, 0.5},
        {"ParticleDepthVariance", &SceneFx::particleDepthVariance, 0, 1},
        {"ParticleGroundEnabled", &SceneFx::particleGroundEnabled},
        {"ParticleGroundY", &SceneFx::particleGroundY, -1.5, 1.5},
        {"ParticleSplashCount", &SceneFx::particleSplashCount, 0, 12},
        {"ParticleSplashSize", &SceneFx::particleSplashSize, 0.5, 30},
        {"ParticleSizeCurve", &SceneFx::particleSizeCurve},
        {"ParticleOpacityCurve", &SceneFx::particleOpacityCurve},
        {"ParticleColorCurve", &SceneFx::particleColorCurve},
        {"ParticleStretchStart", &SceneFx::particleStretchStart, 0.05, 10},
        {"ParticleStretchEnd", &SceneFx::particleStretchEnd, 0.05, 10},
        {"ParticleStretchCurve", &SceneFx::particleStretchCurve},
        {"ParticleMergeEnabled", &SceneFx::particleMergeEnabled},
        {"ParticleMergeThreshold", &SceneFx::particleMergeThreshold, 0.02, 0.98},
        {"ParticleMergeSoftness", &SceneFx::particleMergeSoftness, 0, 0.5},
        {"ParticleOutlineWidth", &SceneFx::particleOutlineWidth, 0, 20},
        {"ParticleShadeAmount", &SceneFx::particleShadeAmount, 0, 1},
        {"ParticleShadeOffsetX", &SceneFx::particleShadeOffsetX, -40, 40},
        {"ParticleShadeOffsetY", &SceneFx::particleShadeOffsetY, -40, 40},
        {"LightMode", &SceneFx::lightMode},
        {"LightStartX", &SceneFx::lightStartX},
        {"LightStartY", &SceneFx::lightStartY},
        {"LightEndX", &SceneFx::lightEndX},
        {"LightEndY", &SceneFx::lightEndY},
        {"LightDetail", &SceneFx::lightDetail, 2, 9},
        {"LightJaggedness", &SceneFx::lightJaggedness, 0, 1},
        {"LightBranches", &SceneFx::lightBranches, 0, 12},
        {"LightBranchLength", &SceneFx::lightBranchLength, 0.02, 1},
        {"LightRegenFrames", &SceneFx::lightRegenFrames, 1, 60},
        {"LightStrikeFrames", &SceneFx::lightStrikeFrames, 1, 120},
        {"LightStrikeInterval", &SceneFx::lightStrikeInterval, 0, 1000},
        {"LightFlicker", &SceneFx::lightFlicker, 0, 1},
        {"LightArcCircle", &SceneFx::lightArcCircle},
        {"LightArcRadius", &SceneFx::lightArcRadius, 0.01, 2},
        {"LightPulseRadius", &SceneFx::lightPulseRadius, 0.01, 3},
        {"LightRingWidth", &SceneFx::lightRingWidth, 1, 120},
        {"LightPulsePeriod", &SceneFx::lightPulsePeriod, 2, 600},
        {"LightOrbRadius", &SceneFx::lightOrbRadius, 1, 600},
        {"LightOrbPulse", &SceneFx::lightOrbPulse, 0, 1},
        {"LightCoreWidth", &SceneFx::lightCoreWidth, 0.5, 40},
        {"LightGlowWidth", &SceneFx::lightGlowWidth, 1, 200},
        {"LightIntensity", &SceneFx::lightIntensity, 0, 3},
        {"LightSparksEnabled", &SceneFx::lightSparksEnabled},
        {"LightSparkCount", &SceneFx::lightSparkCount, 1, 200},
        {"LightSparkSpeed", &SceneFx::lightSparkSpeed, 0.1, 60},
        {"LightSparkLife", &SceneFx::lightSparkLife, 1, 120},
        {"LightSparkSize", &SceneFx::lightSparkSize, 0.5, 30},
        {"LightFlashEnabled", &SceneFx::lightFlashEnabled},
        {"LightFlashStrength", &SceneFx::lightFlashStrength, 0, 1},
        {"LightFlashFrames", &SceneFx::lightFlashFrames, 1, 30},
    };
    return fields;
}

// Ties a paint to the swatch link that can stand in for it. The two must belong together: the
// writer resolves the link over the paint, and the reader sets the paint and cuts the link.
struct PaintKey {
    const char* key;
    GradientData SceneFx::*paint;
    SwatchLink SceneFx::*link;
};
const PaintKey kPaints[] = {
    {"ParticleColorGradient", &SceneFx::particleColorGradient, &SceneFx::particleColorLink},
    {"ParticleColorEndGradient", &SceneFx::particleColorEndGradient,
     &SceneFx::particleColorEndLink},
    {"ParticleOutlineGradient", &SceneFx::particleOutlineGradient, &SceneFx::particleOutlineLink},
    {"LightCoreGradient", &SceneFx::lightCoreGradient, &SceneFx::lightCoreLink},
    {"LightGlowGradient", &SceneFx::lightGlowGradient, &SceneFx::lightGlowLink},
};

QString fieldText(const SceneFx& fx, const FieldMember& member) {
    return std::visit(
        [&fx](auto m) -> QString {
            using T = std::decay_t<decltype(fx.*m)>;
            // The branch is picked at compile time for each member type. T is decayed because
            // fx.*m is a const reference here, and a plain comparison with int or double would
            // fail. What remains at the end is QString, returned unchanged.
            if constexpr (std::is_same_v<T, int>)
                return intToText(fx.*m);
            else if constexpr (std::is_same_v<T, double>)
                return numberToText(fx.*m);
            else if constexpr (std::is_same_v<T, bool>)
                return boolToText(fx.*m);
            else if constexpr (std::is_same_v<T, ParticleCurve>)
                return curveToText(fx.*m);
            else
                return fx.*m;
        },
        member);
}

// The counterpart of fieldText(), with the same type branches. It checks no range: unreadable
// numbers arrive as 0, and the reader runs clampField() afterwards to bring them into bounds.
void setFieldText(SceneFx& fx, const FieldMember& member, const QString& text) {
    std::visit(
        [&fx, &text](auto m) {
            using T = std::decay_t<decltype(fx.*m)>;
            if constexpr (std::is_same_v<T, int>)
                intFromText(text, fx.*m);
            else if constexpr (std::is_same_v<T, double>)
                numberFromText(text, fx.*m);
            else if constexpr (std::is_same_v<T, bool>)
                fx.*m = boolFromText(text);
            else if constexpr (std::is_same_v<T, ParticleCurve>)
                assignCurveFromText(text, fx.*m);
            else
                fx.*m = text;
        },
        member);
}

} // namespace

QString intToText(int value) {
    return QString::number(value);
}

void intFromText(const QString& text, int& value) {
    bool ok = false;
    const int parsed = text.toInt(&ok, 10);
    // Text that is not a whole decimal number in int range, such as "", "12.5" or "99999999999",
    // gives 0. The earlier value is not kept.
    value = ok ? parsed : 0;
}

QString numberToText(double value) {
    // Six significant digits are kept: 0.123456789 becomes "0.123457", and 1234567 becomes
    // "1.23457e+06", which numberFromText() reads back as 1234570.
    return QString::number(value, 'g', 6);
}

void numberFromText(const QString& text, double& value) {
    bool ok = false;
    const double parsed = text.toDouble(&ok);
    // Unreadable text gives 0, but "nan" and "inf" count as numbers and get through. Callers that
    // need a finite value must limit it themselves, as clampField() does for members with finite
    // bounds.
    value = ok ? parsed : 0.0;
}

void assignCurveFromText(const QString& text, ParticleCurve& curve) {
    curve = curveFromText(text);
}

QString sceneFxKindName(int kind) {
    const QString name = SceneFx::typeName(kind);
    // A kind without a name is written under the name of Invert, so the stored type is not left
    // blank.
    return name.isEmpty() ? SceneFx::typeName(SceneFx::Invert) : name;
}

int sceneFxKindFromName(const QString& name) {
    return SceneFx::kindFromTypeName(name);
}

// The tween type depends on the kind, so it is set along with it. Everything else keeps the
// SceneFx defaults, which are also what a setting missing from a preset file ends up with.
SceneFx makeSceneFx(int kind) {
    SceneFx fx;
    fx.kind = kind;
    fx.tweenType = SceneFx::defaultTweenType(kind);
    return fx;
}

// Each stop becomes a pair of position and colour, such as [0.5, "#80ff0000"]. HexArgb keeps the
// alpha, which the plain name() would drop. The direction is not stored in the paint's own terms
// but derived from type and angle.
QJsonObject gradientToJson(const GradientData& paint) {
    QJsonArray stops;
    for (const GradientStop& stop : paint.stops)
        stops.append(QJsonArray{stop.position, stop.color.name(QColor::HexArgb)});
    return {{QStringLiteral("type"), paint.type},
            {QStringLiteral("angle"), paint.angle},
            {QStringLiteral("direction"), GradientData::directionOf(paint.type, paint.angle)},
            {QStringLiteral("stops"), stops}};
}

GradientData gradientFromJson(const QJsonObject& object) {
    GradientData paint;
    paint.setType(object.value(QStringLiteral("type")).toInt(0));
    paint.setAngle(object.value(QStringLiteral("angle")).toDouble(0));
    // Values outside 0 to 5 go to the nearer end, so 9 becomes 5 and -1 becomes 0. A missing
    // value, text or a fraction such as 2.5 counts as 0.
    paint.setDirection(std::clamp(object.value(QStringLiteral("direction")).toInt(0), 0, 5));
    std::vector<GradientStop> stops;
    for (const QJsonValue& element : object.value(QStringLiteral("stops")).toArray()) {
        const QJsonArray pair = element.toArray();
        // A malformed stop is skipped by itself: with [0, "#ff000000"] and [0.5] in the list, the
        // first is kept and the second dropped.
        if (!element.isArray() || pair.size() != 2)
            continue;
        stops.push_back({pair.at(0).toDouble(0), QColor(pair.at(1).toString())});
    }
    // Without a usable stop the paint keeps the stops a new GradientData has, instead of being
    // given an empty list.
    if (!stops.empty())
        paint.setStops(std::move(stops));
    paint.normalize();
    return paint;
}

namespace {

// std::get_if gives a pointer to the stored member pointer, or null for another type, hence the
// double star below. Members that are neither double nor int pass through untouched.
void clampField(SceneFx& fx, const PresetField& field) {
    if (const auto* number = std::get_if<double SceneFx::*>(&field.member)) {
        double& value = fx.**number;
        // NaN is handled first, because its comparisons are all false and std::clamp would hand it
        // back. It becomes 0, or the low bound where that is above 0: a range of 0.5 to 40 gives
        // 0.5, and one of -50 to 50 gives 0.
        value =
            std::isnan(value) ? std::max(field.low, 0.0) : std::clamp(value, field.low, field.high);
    } else if (const auto* whole = std::get_if<int SceneFx::*>(&field.member)) {
        int& value = fx.**whole;
        // Worked out in double so that infinite bounds can take part; narrowing them to the int
        // limits keeps the conversion back in range. An unlimited field keeps its value, while 50
        // in a range of 0 to 12 becomes 12.
        value = int(std::clamp(double(value), std::max(field.low, double(INT_MIN)),
                               std::min(field.high, double(INT_MAX))));
    }
}

} // namespace

QJsonObject writeParticlePresetJson(const QString& name, const SceneFx& fx) {
    QJsonObject fields;
    for (const PresetField& field : presetFields())
        fields.insert(QLatin1String(field.key), fieldText(fx, field.member));
    QJsonObject colours;
    // The link is resolved first, so the file holds the colours themselves and does not depend on
    // a swatch. The parentheses are needed because a member call binds tighter than the .*
    // operator.
    for (const PaintKey& paint : kPaints)
        colours.insert(QLatin1String(paint.key),
                       gradientToJson((fx.*paint.link).resolve(fx.*paint.paint)));
    QJsonObject document{
        {QStringLiteral("format"), kFormat}, {QStringLiteral("version"), 1},
        {QStringLiteral("name"), name},      {QStringLiteral("type"), sceneFxKindName(fx.kind)},
        {QStringLiteral("fields"), fields},  {QStringLiteral("colors"), colours}};
    const QString& ref = fx.particleSpriteRef;
    // A built-in sprite is stored by its reference alone. Another one is embedded, so the preset
    // can be used where that sprite is not installed. If the sprite is not found, the document has
    // no "sprite" entry, but the reference stays among the fields.
    if (!ref.isEmpty() && !ref.startsWith(QLatin1String("builtin:")))
        if (const ParticleSprite* sprite = findParticleSprite(ref))
            document.insert(QStringLiteral("sprite"),
                            QString::fromLatin1(particleSpriteFileBytes(*sprite).toBase64()));
    return document;
}

// Everything is gathered in a local effect, so a false return leaves fx and name as they were.
// Only a wrong format marker or a type that is not an emitter kind fails; other bad values turn
// into 0, a range limit or a default. The order matters: fields before clamping, and the sprite
// last, since it replaces the reference read from the fields.
bool readParticlePresetJson(const QJsonObject& document, SceneFx& fx, QString* name,
                            SpriteAdoption adoption) {
    if (document.value(QStringLiteral("format")).toString() != kFormat)
        return false;
    const int kind = sceneFxKindFromName(document.value(QStringLiteral("type")).toString());
    if (!SceneFx::isEmitterKind(kind))
        return false;
    SceneFx read = makeSceneFx(kind);
    const QJsonObject fields = document.value(QStringLiteral("fields")).toObject();
    for (const PresetField& field : presetFields()) {
        const auto value = fields.constFind(QLatin1String(field.key));
        // A missing key keeps its default, but a key whose value is not a string reads as empty
        // text. A JSON number 5 therefore becomes 0 in a numeric field, and then the low bound if
        // that is higher.
        if (value != fields.constEnd())
            setFieldText(read, field.member, value->toString());
    }
    // A preset from elsewhere may ask for any amount: the card's ranges hold,
    // so what is read is also what a save writes again.
    for (const PresetField& field : presetFields())
        clampField(read, field);
    const QJsonObject colours = document.value(QStringLiteral("colors")).toObject();
    for (const PaintKey& paint : kPaints) {
        const auto value = colours.constFind(QLatin1String(paint.key));
        if (value == colours.constEnd())
            continue;
        // A paint in the file also loses its link, or the swatch would be shown in place of the
        // colours just read. A paint missing from the file keeps both its default colours and its
        // link.
        read.*paint.paint = gradientFromJson(value->toObject());
        (read.*paint.link).unlink();
    }
    // The single colours follow the first stop of their gradients, so this has to come after the
    // loop that replaces those gradients.
    read.particleColor = read.particleColorGradient.firstColor();
    read.particleColorEnd = read.particleColorEndGradient.firstColor();
    const QString sprite = document.value(QStringLiteral("sprite")).toString();
    // The length is tested before decoding, so an oversized text costs no decoding. The limit of
    // 16 Mi characters stands for about 12 MiB of sprite data. Beyond it the embedded sprite is
    // ignored and the reference from the fields stays.
    if (!sprite.isEmpty() && sprite.size() <= kMaxSpriteBase64) {
        QString ref = adoptEmbeddedParticleSprite(read.particleSpriteRef,
                                                  QByteArray::fromBase64(sprite.toLatin1()));
        // Only a caller asking for PromoteToUser has a "project:" reference exchanged; otherwise
        // the adopted reference is stored as it is.
        if (adoption == SpriteAdoption::PromoteToUser && ref.startsWith(QLatin1String("project:")))
            ref = promoteProjectParticleSprite(ref);
        read.particleSpriteRef = ref;
    }
    // The caller's effect is replaced here in one step, after the last check that can fail. The
    // name may be null if it is not wanted.
    fx = std::move(read);
    if (name)
        *name = document.value(QStringLiteral("name")).toString();
    return true;
}
