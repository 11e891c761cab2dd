// Particle and light presets as JSON (".vxparticle"): every setting as text,
// the five paints as they show, and a non-built-in sprite embedded.
#include "particles/ParticlePresetFiles.h"

#include "model/SceneFx.h"
#include "particles/ParticleLimits.h"
#include "particles/ParticleSprites.h"
#include "particles/ParticleText.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <variant>

namespace {

const QLatin1String kFormat("vxparticle");
// A Base64 text beyond this holds no sprite any sheet limit allows.
constexpr qsizetype kMaxSpriteBase64 = 16 * 1024 * 1024;

using FieldMember = std::variant<int SceneFx::*, double SceneFx::*, bool SceneFx::*,
                                 ParticleCurve SceneFx::*, QString SceneFx::*>;
struct PresetField {
    const char* key;
    FieldMember member;
};

// The 68 particle and 31 light settings, in file order.
const std::vector<PresetField>& presetFields() {
    static const std::vector<PresetField> fields = {
        {"ParticleEmitterId", &SceneFx::particleEmitterId},
        {"ParticleStartFrame", &SceneFx::particleStartFrame},
        {"ParticleEndFrame", &SceneFx::particleEndFrame},
        {"ParticleEmitRate", &SceneFx::particleEmitRate},
        {"ParticleBurstCount", &SceneFx::particleBurstCount},
        {"ParticleMaxCount", &SceneFx::particleMaxCount},
        {"ParticlePosX", &SceneFx::particlePosX},
        {"ParticlePosY", &SceneFx::particlePosY},
        {"ParticleAreaWidth", &SceneFx::particleAreaWidth},
        {"ParticleAreaHeight", &SceneFx::particleAreaHeight},
        {"ParticleSpeedMin", &SceneFx::particleSpeedMin},
        {"ParticleSpeedMax", &SceneFx::particleSpeedMax},
        {"ParticleDirectionDeg", &SceneFx::particleDirectionDeg},
        {"ParticleSpreadDeg", &SceneFx::particleSpreadDeg},
        {"ParticleLifeMin", &SceneFx::particleLifeMin},
        {"ParticleLifeMax", &SceneFx::particleLifeMax},
        {"ParticleGravityX", &SceneFx::particleGravityX},
        {"ParticleGravityY", &SceneFx::particleGravityY},
        {"ParticleWindX", &SceneFx::particleWindX},
        {"ParticleWindY", &SceneFx::particleWindY},
        {"ParticleTurbulence", &SceneFx::particleTurbulence},
        {"ParticleTurbulenceScale", &SceneFx::particleTurbulenceScale},
        {"ParticleShape", &SceneFx::particleShape},
        {"ParticleRenderPlacement", &SceneFx::particleRenderPlacement},
        {"ParticleRenderLayer", &SceneFx::particleRenderLayer},
        {"ParticleStreakLength", &SceneFx::particleStreakLength},
        {"ParticleSizeStart", &SceneFx::particleSizeStart},
        {"ParticleSizeEnd", &SceneFx::particleSizeEnd},
        {"ParticleSizeVariance", &SceneFx::particleSizeVariance},
        {"ParticleColorVariance", &SceneFx::particleColorVariance},
        {"ParticleOpacityStart", &SceneFx::particleOpacityStart},
        {"ParticleOpacityEnd", &SceneFx::particleOpacityEnd},
        {"ParticleIsPerpetual", &SceneFx::particleIsPerpetual},
        {"ParticlePerpetualDurationFrames", &SceneFx::particlePerpetualDurationFrames},
        {"ParticlePreWarmFrames", &SceneFx::particlePreWarmFrames},
        {"ParticleSpriteRef", &SceneFx::particleSpriteRef},
        {"ParticleFrameMode", &SceneFx::particleFrameMode},
        {"ParticleFlipbookFps", &SceneFx::particleFlipbookFps},
        {"ParticleFrame", &SceneFx::particleFrame},
        {"ParticleTintMode", &SceneFx::particleTintMode},
        {"ParticleBlendMode", &SceneFx::particleBlendMode},
        {"ParticleRotationDeg", &SceneFx::particleRotationDeg},
        {"ParticleRotationVariance", &SceneFx::particleRotationVariance},
        {"ParticleSpinMin", &SceneFx::particleSpinMin},
        {"ParticleSpinMax", &SceneFx::particleSpinMax},
        {"ParticleAlignToVelocity", &SceneFx::particleAlignToVelocity},
        {"ParticleStretchByVelocity", &SceneFx::particleStretchByVelocity},
        {"ParticleDrag", &SceneFx::particleDrag},
        {"ParticleSwayAmount", &SceneFx::particleSwayAmount},
        {"ParticleSwayFrequency", &SceneFx::particleSwayFrequency},
        {"ParticleDepthVariance", &SceneFx::particleDepthVariance},
        {"ParticleGroundEnabled", &SceneFx::particleGroundEnabled},
        {"ParticleGroundY", &SceneFx::particleGroundY},
        {"ParticleSplashCount", &SceneFx::particleSplashCount},
        {"ParticleSplashSize", &SceneFx::particleSplashSize},
        {"ParticleSizeCurve", &SceneFx::particleSizeCurve},
        {"ParticleOpacityCurve", &SceneFx::particleOpacityCurve},
        {"ParticleColorCurve", &SceneFx::particleColorCurve},
        {"ParticleStretchStart", &SceneFx::particleStretchStart},
        {"ParticleStretchEnd", &SceneFx::particleStretchEnd},
        {"ParticleStretchCurve", &SceneFx::particleStretchCurve},
        {"ParticleMergeEnabled", &SceneFx::particleMergeEnabled},
        {"ParticleMergeThreshold", &SceneFx::particleMergeThreshold},
        {"ParticleMergeSoftness", &SceneFx::particleMergeSoftness},
        {"ParticleOutlineWidth", &SceneFx::particleOutlineWidth},
        {"ParticleShadeAmount", &SceneFx::particleShadeAmount},
        {"ParticleShadeOffsetX", &SceneFx::particleShadeOffsetX},
        {"ParticleShadeOffsetY", &SceneFx::particleShadeOffsetY},
        {"LightMode", &SceneFx::lightMode},
        {"LightStartX", &SceneFx::lightStartX},
        {"LightStartY", &SceneFx::lightStartY},
        {"LightEndX", &SceneFx::lightEndX},
        {"LightEndY", &SceneFx::lightEndY},
        {"LightDetail", &SceneFx::lightDetail},
        {"LightJaggedness", &SceneFx::lightJaggedness},
        {"LightBranches", &SceneFx::lightBranches},
        {"LightBranchLength", &SceneFx::lightBranchLength},
        {"LightRegenFrames", &SceneFx::lightRegenFrames},
        {"LightStrikeFrames", &SceneFx::lightStrikeFrames},
        {"LightStrikeInterval", &SceneFx::lightStrikeInterval},
        {"LightFlicker", &SceneFx::lightFlicker},
        {"LightArcCircle", &SceneFx::lightArcCircle},
        {"LightArcRadius", &SceneFx::lightArcRadius},
        {"LightPulseRadius", &SceneFx::lightPulseRadius},
        {"LightRingWidth", &SceneFx::lightRingWidth},
        {"LightPulsePeriod", &SceneFx::lightPulsePeriod},
        {"LightOrbRadius", &SceneFx::lightOrbRadius},
        {"LightOrbPulse", &SceneFx::lightOrbPulse},
        {"LightCoreWidth", &SceneFx::lightCoreWidth},
        {"LightGlowWidth", &SceneFx::lightGlowWidth},
        {"LightIntensity", &SceneFx::lightIntensity},
        {"LightSparksEnabled", &SceneFx::lightSparksEnabled},
        {"LightSparkCount", &SceneFx::lightSparkCount},
        {"LightSparkSpeed", &SceneFx::lightSparkSpeed},
        {"LightSparkLife", &SceneFx::lightSparkLife},
        {"LightSparkSize", &SceneFx::lightSparkSize},
        {"LightFlashEnabled", &SceneFx::lightFlashEnabled},
        {"LightFlashStrength", &SceneFx::lightFlashStrength},
        {"LightFlashFrames", &SceneFx::lightFlashFrames},
    };
    return fields;
}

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
    value = ok ? parsed : 0;
}

QString numberToText(double value) {
    return QString::number(value, 'g', 6);
}

void numberFromText(const QString& text, double& value) {
    bool ok = false;
    const double parsed = text.toDouble(&ok);
    value = ok ? parsed : 0.0;
}

void assignCurveFromText(const QString& text, ParticleCurve& curve) {
    curve = curveFromText(text);
}

QString sceneFxKindName(int kind) {
    const QString name = SceneFx::typeName(kind);
    return name.isEmpty() ? SceneFx::typeName(SceneFx::Invert) : name;
}

int sceneFxKindFromName(const QString& name) {
    return SceneFx::kindFromTypeName(name);
}

SceneFx makeSceneFx(int kind) {
    SceneFx fx;
    fx.kind = kind;
    fx.tweenType = SceneFx::defaultTweenType(kind);
    return fx;
}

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
    paint.setDirection(std::clamp(object.value(QStringLiteral("direction")).toInt(0), 0, 5));
    std::vector<GradientStop> stops;
    for (const QJsonValue& element : object.value(QStringLiteral("stops")).toArray()) {
        const QJsonArray pair = element.toArray();
        if (!element.isArray() || pair.size() != 2)
            continue;
        stops.push_back({pair.at(0).toDouble(0), QColor(pair.at(1).toString())});
    }
    if (!stops.empty())
        paint.setStops(std::move(stops));
    paint.normalize();
    return paint;
}

QJsonObject writeParticlePresetJson(const QString& name, const SceneFx& fx) {
    QJsonObject fields;
    for (const PresetField& field : presetFields())
        fields.insert(QLatin1String(field.key), fieldText(fx, field.member));
    QJsonObject colours;
    for (const PaintKey& paint : kPaints)
        colours.insert(QLatin1String(paint.key),
                       gradientToJson((fx.*paint.link).resolve(fx.*paint.paint)));
    QJsonObject document{
        {QStringLiteral("format"), kFormat}, {QStringLiteral("version"), 1},
        {QStringLiteral("name"), name},      {QStringLiteral("type"), sceneFxKindName(fx.kind)},
        {QStringLiteral("fields"), fields},  {QStringLiteral("colors"), colours}};
    const QString& ref = fx.particleSpriteRef;
    if (!ref.isEmpty() && !ref.startsWith(QLatin1String("builtin:")))
        if (const ParticleSprite* sprite = findParticleSprite(ref))
            document.insert(QStringLiteral("sprite"),
                            QString::fromLatin1(particleSpriteFileBytes(*sprite).toBase64()));
    return document;
}

bool readParticlePresetJson(const QJsonObject& document, SceneFx& fx, QString* name,
                            SpriteAdoption adoption) {
    if (document.value(QStringLiteral("format")).toString() != kFormat)
        return false;
    const int kind = sceneFxKindFromName(document.value(QStringLiteral("type")).toString());
    if (kind != SceneFx::Particles && kind != SceneFx::Light)
        return false;
    SceneFx read = makeSceneFx(kind);
    const QJsonObject fields = document.value(QStringLiteral("fields")).toObject();
    for (const PresetField& field : presetFields()) {
        const auto value = fields.constFind(QLatin1String(field.key));
        if (value != fields.constEnd())
            setFieldText(read, field.member, value->toString());
    }
    // A preset from elsewhere may ask for any amount: the card's ranges hold.
    read.particleEmitRate = std::isnan(read.particleEmitRate)
                                ? 0.0
                                : std::clamp(read.particleEmitRate, 0.0, kMaxParticleEmitRate);
    read.particleBurstCount = std::clamp(read.particleBurstCount, 0, kMaxParticleBurstCount);
    read.particleMaxCount = std::clamp(read.particleMaxCount, 1, kMaxParticlesPerEmitter);
    const QJsonObject colours = document.value(QStringLiteral("colors")).toObject();
    for (const PaintKey& paint : kPaints) {
        const auto value = colours.constFind(QLatin1String(paint.key));
        if (value == colours.constEnd())
            continue;
        read.*paint.paint = gradientFromJson(value->toObject());
        (read.*paint.link).unlink();
    }
    read.particleColor = read.particleColorGradient.firstColor();
    read.particleColorEnd = read.particleColorEndGradient.firstColor();
    const QString sprite = document.value(QStringLiteral("sprite")).toString();
    if (!sprite.isEmpty() && sprite.size() <= kMaxSpriteBase64) {
        QString ref = adoptEmbeddedParticleSprite(read.particleSpriteRef,
                                                  QByteArray::fromBase64(sprite.toLatin1()));
        if (adoption == SpriteAdoption::PromoteToUser && ref.startsWith(QLatin1String("project:")))
            ref = promoteProjectParticleSprite(ref);
        read.particleSpriteRef = ref;
    }
    fx = std::move(read);
    if (name)
        *name = document.value(QStringLiteral("name")).toString();
    return true;
}
