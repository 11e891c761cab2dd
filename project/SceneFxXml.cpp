/*
 * Writes one scene effect as a SceneFx_ element and reads it back, with tables that bind child
 * names to members of the effect. Writing walks the tables in order, so they fix the order of the
 * children, while reading looks each child up by name and takes them in nearly any order. Emitter
 * effects write a fixed base followed by extras that appear only when they differ from a fresh
 * effect; filters write the values of their kind. Paints, key lists and embedded sprites have
 * their own code beside the tables, and sprite bytes are adopted only after all children are read.
 */
#include "project/SceneFxXml.h"

#include "color/ColorXml.h"
#include "color/GradientXml.h"
#include "io/XmlValues.h"
#include "io/XmlWriter.h"
#include "particles/ParticleText.h"
#include "project/LayersXml.h"

#include <QHash>
#include <QStringList>
#include "io/XmlReader.h"

#include <algorithm>
#include <climits>

using namespace XmlValues;

namespace {

// References with one of these two prefixes are the ones whose sprite bytes are saved along with
// the effect.
const QLatin1String kUserPrefix("user:");
const QLatin1String kProjectPrefix("project:");
// Beyond these a text is no real project's: a key a frame over the longest
// timeline stays far below, and so does any sprite sheet.
constexpr qsizetype kMaxKeyListText = 4 * 1024 * 1024;
// Counted in base64 characters: 16 MiB of text decodes to about 12 MiB of sprite.
constexpr qsizetype kMaxSpriteBase64 = 16 * 1024 * 1024;
// Counts beyond these only stall the particle and light passes.
constexpr int kMaxParticles = 100000;
// Applied when reading: a stored detail of 40 becomes 16. Writing does not clamp.
constexpr int kMaxLightDetail = 16;
constexpr int kMaxLightBranches = 1000;

// One text child bound to a field of the effect.
struct Field {
    // Tells which one of the member pointers below is set; the others stay null, so code must
    // switch on the type before it follows one.
    enum Type { Real, Int, Flag, Curve, Text };
    const char* name;
    Type type;
    double SceneFx::*real = nullptr;
    int SceneFx::*integer = nullptr;
    bool SceneFx::*flag = nullptr;
    ParticleCurve SceneFx::*curve = nullptr;
    QString SceneFx::*text = nullptr;
    // Integers read are clamped into [0, max] when max is set.
    int max = 0;
};

// Fills the first three members by position, so `real` has to stay directly after `type` in the
// struct.
Field R(const char* name, double SceneFx::*m) {
    return {name, Field::Real, m};
}
// With `max` left at 0 a read value is taken as it is, negative ones included.
Field I(const char* name, int SceneFx::*m, int max = 0) {
    Field f{name, Field::Int};
    f.integer = m;
    f.max = max;
    return f;
}
// Read and written as text by the shared boolean helpers, not as a number.
Field B(const char* name, bool SceneFx::*m) {
    Field f{name, Field::Flag};
    f.flag = m;
    return f;
}
// Curves are written only when they hold something, whatever the fresh effect has.
Field C(const char* name, ParticleCurve SceneFx::*m) {
    Field f{name, Field::Curve};
    f.curve = m;
    return f;
}
// The text is stored unchanged in both directions.
Field T(const char* name, QString SceneFx::*m) {
    Field f{name, Field::Text};
    f.text = m;
    return f;
}

using Fields = std::vector<Field>;

// The filter kinds' values; those of `sometimes` are written only when they
// differ from a fresh effect's.
struct KindFields {
    // Written even when the value equals the default.
    Fields always;
    Fields sometimes;
};

// Kinds without an entry write no values of their own. The old-TV kind is missing here on purpose
// of its mixed order and is handled in `writeFilterValues`. A new filter value added here is both
// written and read, since the reader's name table is built from the same lists.
const std::map<int, KindFields>& filterFields() {
    static const std::map<int, KindFields> fields = {
        {SceneFx::Grain, {{R("GrainStrength", &SceneFx::grainStrength)}, {}}},
        {SceneFx::Noise,
         {{R("NoiseStrength", &SceneFx::noiseStrength), R("NoiseSize", &SceneFx::noiseSize),
           R("NoiseColor", &SceneFx::noiseColor)},
          {R("NoiseEvolution", &SceneFx::noiseEvolution),
           R("NoiseEvolutionSpeed", &SceneFx::noiseEvolutionSpeed)}}},
        {SceneFx::Pixelate,
         {{R("PixelSize", &SceneFx::pixelSize)},
          {B("PixelateHardAlpha", &SceneFx::pixelateHardAlpha)}}},
        {SceneFx::ChromaticAberration, {{R("ChromaAmount", &SceneFx::chromaAmount)}, {}}},
        {SceneFx::Vhs,
         {{R("VhsTracking", &SceneFx::vhsTracking), R("VhsBand", &SceneFx::vhsBand),
           R("VhsStagger", &SceneFx::vhsStagger), R("VhsChroma", &SceneFx::vhsChroma),
           R("VhsNoise", &SceneFx::vhsNoise), R("VhsDropouts", &SceneFx::vhsDropouts),
           R("VhsFade", &SceneFx::vhsFade), R("VhsSpeed", &SceneFx::vhsSpeed),
           R("VhsStrength", &SceneFx::vhsStrength)},
          {}}},
        {SceneFx::ColorAdjust,
         {{R("ColorExposure", &SceneFx::colorExposure),
           R("ColorBrightness", &SceneFx::colorBrightness),
           R("ColorContrast", &SceneFx::colorContrast), R("ColorGamma", &SceneFx::colorGamma),
           R("ColorShadows", &SceneFx::colorShadows),
           R("ColorHighlights", &SceneFx::colorHighlights),
           R("ColorTemperature", &SceneFx::colorTemperature), R("ColorTint", &SceneFx::colorTint),
           R("ColorHue", &SceneFx::colorHue), R("ColorSaturation", &SceneFx::colorSaturation),
           R("ColorVibrance", &SceneFx::colorVibrance), R("ColorFade", &SceneFx::colorFade),
           R("ColorSplit", &SceneFx::colorSplit), R("ColorStrength", &SceneFx::colorStrength)},
          {}}},
    };
    return fields;
}

// The old-TV kind: its line colour sits between its values.
const Fields& crtBefore() {
    // Written before the phase, the line colour and the strength, which the filter writer adds by
    // hand.
    static const Fields fields = {R("CrtScanlines", &SceneFx::crtScanlines),
                                  R("CrtLineSpacing", &SceneFx::crtLineSpacing),
                                  R("CrtCurvature", &SceneFx::crtCurvature),
                                  R("CrtRgbFringe", &SceneFx::crtRgbFringe)};
    return fields;
}

// The emitter values every particle and light effect writes, in two runs
// around the particle colours.
const Fields& emitterBefore() {
    // Written even at their defaults. Burst and maximum counts carry a cap; the ids and frame
    // numbers do not, so they may be negative.
    static const Fields fields = {
        I("ParticleEmitterId", &SceneFx::particleEmitterId),
        I("ParticleStartFrame", &SceneFx::particleStartFrame),
        I("ParticleEndFrame", &SceneFx::particleEndFrame),
        R("ParticleEmitRate", &SceneFx::particleEmitRate),
        I("ParticleBurstCount", &SceneFx::particleBurstCount, kMaxParticles),
        I("ParticleMaxCount", &SceneFx::particleMaxCount, kMaxParticles),
        R("ParticlePosX", &SceneFx::particlePosX),
        R("ParticlePosY", &SceneFx::particlePosY),
        R("ParticleAreaWidth", &SceneFx::particleAreaWidth),
        R("ParticleAreaHeight", &SceneFx::particleAreaHeight),
        R("ParticleSpeedMin", &SceneFx::particleSpeedMin),
        R("ParticleSpeedMax", &SceneFx::particleSpeedMax),
        R("ParticleDirectionDeg", &SceneFx::particleDirectionDeg),
        R("ParticleSpreadDeg", &SceneFx::particleSpreadDeg),
        R("ParticleLifeMin", &SceneFx::particleLifeMin),
        R("ParticleLifeMax", &SceneFx::particleLifeMax),
        R("ParticleGravityX", &SceneFx::particleGravityX),
        R("ParticleGravityY", &SceneFx::particleGravityY),
        R("ParticleWindX", &SceneFx::particleWindX),
        R("ParticleWindY", &SceneFx::particleWindY),
        R("ParticleTurbulence", &SceneFx::particleTurbulence),
        R("ParticleTurbulenceScale", &SceneFx::particleTurbulenceScale),
    };
    return fields;
}

const Fields& emitterAfter() {
    // The second run, written after the two particle colours and before the extras.
    static const Fields fields = {
        I("ParticleShape", &SceneFx::particleShape),
        I("ParticleRenderPlacement", &SceneFx::particleRenderPlacement),
        I("ParticleRenderLayer", &SceneFx::particleRenderLayer),
        R("ParticleStreakLength", &SceneFx::particleStreakLength),
        R("ParticleSizeStart", &SceneFx::particleSizeStart),
        R("ParticleSizeEnd", &SceneFx::particleSizeEnd),
        R("ParticleSizeVariance", &SceneFx::particleSizeVariance),
        R("ParticleColorVariance", &SceneFx::particleColorVariance),
        R("ParticleOpacityStart", &SceneFx::particleOpacityStart),
        R("ParticleOpacityEnd", &SceneFx::particleOpacityEnd),
        B("ParticleIsPerpetual", &SceneFx::particleIsPerpetual),
        I("ParticlePerpetualDurationFrames", &SceneFx::particlePerpetualDurationFrames),
        I("ParticlePreWarmFrames", &SceneFx::particlePreWarmFrames, kMaxParticles),
    };
    return fields;
}

// The extras, each written only when it differs from a fresh effect's.
const Fields& extraFields() {
    // A child missing from the file leaves the fresh value in place, which is what makes it
    // possible to omit values that equal it. The sprite reference here is only the name; its bytes
    // are written separately.
    static const Fields fields = {
        T("ParticleSpriteRef", &SceneFx::particleSpriteRef),
        I("ParticleFrameMode", &SceneFx::particleFrameMode),
        R("ParticleFlipbookFps", &SceneFx::particleFlipbookFps),
        I("ParticleFrame", &SceneFx::particleFrame),
        I("ParticleTintMode", &SceneFx::particleTintMode),
        I("ParticleBlendMode", &SceneFx::particleBlendMode),
        R("ParticleRotationDeg", &SceneFx::particleRotationDeg),
        R("ParticleRotationVariance", &SceneFx::particleRotationVariance),
        R("ParticleSpinMin", &SceneFx::particleSpinMin),
        R("ParticleSpinMax", &SceneFx::particleSpinMax),
        B("ParticleAlignToVelocity", &SceneFx::particleAlignToVelocity),
        R("ParticleStretchByVelocity", &SceneFx::particleStretchByVelocity),
        R("ParticleDrag", &SceneFx::particleDrag),
        R("ParticleSwayAmount", &SceneFx::particleSwayAmount),
        R("ParticleSwayFrequency", &SceneFx::particleSwayFrequency),
        R("ParticleDepthVariance", &SceneFx::particleDepthVariance),
        B("ParticleGroundEnabled", &SceneFx::particleGroundEnabled),
        R("ParticleGroundY", &SceneFx::particleGroundY),
        I("ParticleSplashCount", &SceneFx::particleSplashCount, kMaxParticles),
        R("ParticleSplashSize", &SceneFx::particleSplashSize),
        C("ParticleSizeCurve", &SceneFx::particleSizeCurve),
        C("ParticleOpacityCurve", &SceneFx::particleOpacityCurve),
        C("ParticleColorCurve", &SceneFx::particleColorCurve),
        R("ParticleStretchStart", &SceneFx::particleStretchStart),
        R("ParticleStretchEnd", &SceneFx::particleStretchEnd),
        C("ParticleStretchCurve", &SceneFx::particleStretchCurve),
        B("ParticleMergeEnabled", &SceneFx::particleMergeEnabled),
        R("ParticleMergeThreshold", &SceneFx::particleMergeThreshold),
        R("ParticleMergeSoftness", &SceneFx::particleMergeSoftness),
        R("ParticleOutlineWidth", &SceneFx::particleOutlineWidth),
        R("ParticleShadeAmount", &SceneFx::particleShadeAmount),
        R("ParticleShadeOffsetX", &SceneFx::particleShadeOffsetX),
        R("ParticleShadeOffsetY", &SceneFx::particleShadeOffsetY),
        I("LightMode", &SceneFx::lightMode),
        R("LightStartX", &SceneFx::lightStartX),
        R("LightStartY", &SceneFx::lightStartY),
        R("LightEndX", &SceneFx::lightEndX),
        R("LightEndY", &SceneFx::lightEndY),
        I("LightDetail", &SceneFx::lightDetail, kMaxLightDetail),
        R("LightJaggedness", &SceneFx::lightJaggedness),
        I("LightBranches", &SceneFx::lightBranches, kMaxLightBranches),
        R("LightBranchLength", &SceneFx::lightBranchLength),
        I("LightRegenFrames", &SceneFx::lightRegenFrames),
        I("LightStrikeFrames", &SceneFx::lightStrikeFrames),
        I("LightStrikeInterval", &SceneFx::lightStrikeInterval),
        R("LightFlicker", &SceneFx::lightFlicker),
        B("LightArcCircle", &SceneFx::lightArcCircle),
        R("LightArcRadius", &SceneFx::lightArcRadius),
        R("LightPulseRadius", &SceneFx::lightPulseRadius),
        R("LightRingWidth", &SceneFx::lightRingWidth),
        I("LightPulsePeriod", &SceneFx::lightPulsePeriod),
        R("LightOrbRadius", &SceneFx::lightOrbRadius),
        R("LightOrbPulse", &SceneFx::lightOrbPulse),
        R("LightCoreWidth", &SceneFx::lightCoreWidth),
        R("LightGlowWidth", &SceneFx::lightGlowWidth),
        R("LightIntensity", &SceneFx::lightIntensity),
        B("LightSparksEnabled", &SceneFx::lightSparksEnabled),
        I("LightSparkCount", &SceneFx::lightSparkCount, kMaxParticles),
        R("LightSparkSpeed", &SceneFx::lightSparkSpeed),
        R("LightSparkLife", &SceneFx::lightSparkLife),
        R("LightSparkSize", &SceneFx::lightSparkSize),
        B("LightFlashEnabled", &SceneFx::lightFlashEnabled),
        R("LightFlashStrength", &SceneFx::lightFlashStrength),
        I("LightFlashFrames", &SceneFx::lightFlashFrames),
    };
    return fields;
}

// A paint slot: its paint, its link and, for the particle colours, its colour.
struct PaintSlot {
    const char* colorName; // null: the slot has no colour child
    const char* paintName;
    GradientData SceneFx::*paint;
    SwatchLink SceneFx::*link;
    // Null exactly where `colorName` is null; readers and writers test it before following it.
    QColor SceneFx::*color;
};

// The start and end colours of the particles, each with a plain colour child beside its paint.
const std::vector<PaintSlot>& colourSlots() {
    static const std::vector<PaintSlot> paintSlots = {
        {"ParticleColor", "ParticleColorGradient", &SceneFx::particleColorGradient,
         &SceneFx::particleColorLink, &SceneFx::particleColor},
        {"ParticleColorEnd", "ParticleColorEndGradient", &SceneFx::particleColorEndGradient,
         &SceneFx::particleColorEndLink, &SceneFx::particleColorEnd},
    };
    return paintSlots;
}

// Slots that have a paint and a link but no plain colour, so they must not go through code that
// follows `color`.
const std::vector<PaintSlot>& extraPaints() {
    static const std::vector<PaintSlot> paintSlots = {
        {nullptr, "ParticleOutlineGradient", &SceneFx::particleOutlineGradient,
         &SceneFx::particleOutlineLink, nullptr},
        {nullptr, "LightCoreGradient", &SceneFx::lightCoreGradient, &SceneFx::lightCoreLink,
         nullptr},
        {nullptr, "LightGlowGradient", &SceneFx::lightGlowGradient, &SceneFx::lightGlowLink,
         nullptr},
    };
    return paintSlots;
}

// The yardstick for leaving values out. Changing a default in SceneFx therefore also changes what
// files mean in which that value was omitted.
const SceneFx& freshFx() {
    static const SceneFx fx;
    return fx;
}

// Counterpart of `readField`: a new field type needs a case in both, and one in
// `differsFromFresh`.
QString fieldText(const Field& field, const SceneFx& fx) {
    switch (field.type) {
    case Field::Real:
        return real(fx.*field.real).toString();
    case Field::Int:
        return QString::number(fx.*field.integer);
    case Field::Flag:
        return boolToText(fx.*field.flag);
    case Field::Curve:
        return curveToText(fx.*field.curve);
    case Field::Text:
        return fx.*field.text;
    }
    // Reached only by a type outside the enum; gives an empty text.
    return {};
}

// NaN never equals the default, so it is written.
bool differsFromFresh(const Field& field, const SceneFx& fx) {
    const SceneFx& d = freshFx();
    switch (field.type) {
    case Field::Real:
        return !(fx.*field.real == d.*field.real);
    case Field::Int:
        return fx.*field.integer != d.*field.integer;
    case Field::Flag:
        return fx.*field.flag != d.*field.flag;
    case Field::Curve:
        // Asks only whether the curve has content and does not compare it with the fresh one.
        return !(fx.*field.curve).empty();
    case Field::Text:
        return fx.*field.text != d.*field.text;
    }
    return false;
}

// With `always` false, fields equal to the fresh effect's are skipped; the order of the list is
// kept either way.
void writeFields(XmlWriter& writer, const Fields& fields, const SceneFx& fx, bool always) {
    for (const Field& field : fields)
        if (always || differsFromFresh(field, fx))
            writer.writeTextElement(QLatin1String(field.name), fieldText(field, fx));
}

// A linked paint is written even when it looks like the default, because the link itself would
// otherwise be lost.
void writePaint(XmlWriter& writer, const PaintSlot& slot, const SceneFx& fx) {
    const SwatchLink& link = fx.*slot.link;
    if (!(fx.*slot.paint == freshFx().*slot.paint) || link.linked)
        writePaintXml(writer, QLatin1String(slot.paintName), fx.*slot.paint, link);
}

void writeEmitterBase(XmlWriter& writer, const SceneFx& fx) {
    writeFields(writer, emitterBefore(), fx, true);
    for (const PaintSlot& slot : colourSlots()) {
        // The colour child is left out when linked, as the paint element then carries the link. It
        // must come before the paint: reading a colour resets the paint to that flat colour. With
        // a red colour and a red-to-blue gradient, the reader first sets flat red, then the
        // gradient replaces it; in the other order only red would remain.
        if (fx.*slot.color != freshFx().*slot.color && !(fx.*slot.link).linked)
            writer.writeTextElement(QLatin1String(slot.colorName), color(fx.*slot.color));
        writePaint(writer, slot, fx);
    }
    writeFields(writer, emitterAfter(), fx, true);
}

// The old-TV kind is written by hand and returns early; the others go through the table of their
// kind.
void writeFilterValues(XmlWriter& writer, const SceneFx& fx) {
    if (fx.kind == SceneFx::Crt) {
        writeFields(writer, crtBefore(), fx, true);
        // Phrased as a negated equality so that NaN is written too, like the real fields of the
        // tables.
        if (!(fx.crtPhase == 0.0))
            writer.writeTextElement(QStringLiteral("CrtPhase"), real(fx.crtPhase));
        // Black lines are not written. The name has the form #rrggbb, with no alpha part.
        if (fx.crtLineColor != QColor(0, 0, 0))
            writer.writeTextElement(QStringLiteral("CrtLineColor"),
                                    fx.crtLineColor.name(QColor::HexRgb));
        writer.writeTextElement(QStringLiteral("CrtStrength"), real(fx.crtStrength));
        return;
    }
    const auto found = filterFields().find(fx.kind);
    // A kind that is not in the table ends up with the common children alone, such as its type and
    // clip.
    if (found == filterFields().end())
        return;
    writeFields(writer, found->second.always, fx, true);
    writeFields(writer, found->second.sometimes, fx, false);
}

// Eight significant digits, not eight decimals: 123.456789012 becomes 123.45679, and 0.5 stays
// 0.5.
QString sprite8(double value) {
    return QString::number(value, 'g', 8);
}

// Every field-bound child by name, with the extras' flag rule and caps.
const QHash<QString, Field>& fieldsByName() {
    // Built once, on first use. The kind of the effect plays no part in the lookup, so a child
    // sets its field even when the effect is of another kind. Names must be unique across the
    // lists, since a later field with the same name replaces the earlier one.
    static const QHash<QString, Field> byName = [] {
        QHash<QString, Field> map;
        const auto add = [&map](const Fields& fields) {
            for (const Field& field : fields)
                map.insert(QLatin1String(field.name), field);
        };
        for (const auto& [kind, fields] : filterFields()) {
            add(fields.always);
            add(fields.sometimes);
        }
        add(crtBefore());
        // These two are written outside any list, so they have to be named here to be read; the
        // line colour is no field type and has its own branch in the reader.
        add({R("CrtPhase", &SceneFx::crtPhase), R("CrtStrength", &SceneFx::crtStrength)});
        add(emitterBefore());
        add(emitterAfter());
        add(extraFields());
        return map;
    }();
    return byName;
}

// Sets exactly the member that the field is bound to and leaves the rest of the effect alone.
void readField(const Field& field, const QString& value, SceneFx& fx) {
    switch (field.type) {
    case Field::Real:
        fx.*field.real = toReal(value);
        break;
    case Field::Int:
        // With a cap of 1000, -5 becomes 0 and 5000 becomes 1000; with no cap both are kept.
        fx.*field.integer = field.max > 0 ? std::clamp(toInt(value), 0, field.max) : toInt(value);
        break;
    case Field::Flag:
        fx.*field.flag = boolFromText(value);
        break;
    case Field::Curve:
        fx.*field.curve = curveFromText(value);
        break;
    case Field::Text:
        fx.*field.text = value;
        break;
    }
}

// One slot answers to two names. `colourChild` tells which of them matched and is set only when a
// slot is returned, so the caller has to give it a starting value.
const PaintSlot* paintSlotNamed(QStringView name, bool& colourChild) {
    for (const auto* paintSlots : {&colourSlots(), &extraPaints()}) {
        for (const PaintSlot& slot : *paintSlots) {
            if (name == QLatin1String(slot.paintName)) {
                colourChild = false;
                return &slot;
            }
            // The extra paints have no colour name, so the pointer is tested before it is
            // compared.
            if (slot.colorName && name == QLatin1String(slot.colorName)) {
                colourChild = true;
                return &slot;
            }
        }
    }
    return nullptr;
}

// Consumes the child in either form. The plain colour and the paint are kept in step, so drawing
// code can rely on either.
void readPaintSlot(XmlReader& reader, const PaintSlot& slot, bool colourChild,
                   SceneFx& fx) {
    if (colourChild) {
        // A colour child alone stands for a flat paint. The link is not touched here.
        fx.*slot.color = QColor(text(reader));
        fx.*slot.paint = GradientData::fromColor(fx.*slot.color);
        return;
    }
    // The attributes belong to the start tag, so they are fetched before the gradient reader moves
    // on.
    const SwatchLink link = readLinkedColorAttributes(reader.attributes());
    GradientData paint = readGradientElement(reader);
    // Normalised before it is stored, and before its first colour is taken below.
    paint.normalize();
    fx.*slot.paint = paint;
    // Without a link in the attributes, whatever link the effect already has stays.
    if (link.linked)
        (fx.*slot.link).link(link.swatchId);
    // The plain colour follows the first colour of the gradient, overriding any colour child read
    // before.
    if (slot.color)
        fx.*slot.color = paint.firstColor();
}

// Also resets the tween type to the kind's default, so a kind set after a TweenType child discards
// that child's value.
void setKind(SceneFx& fx, const QString& name) {
    fx.kind = SceneFx::kindFromTypeName(name);
    fx.tweenType = SceneFx::defaultTweenType(fx.kind);
}

// The fields of an entry of a key list text: empty when it has not exactly
// `count` fields that all parse, the first as an integer.
bool parseEntry(const QString& part, int count, int& frame, double* values) {
    // "12, 0.5, 1" with a count of 3 gives frame 12 and the values 0.5 and 1; blanks around a
    // field are trimmed. `values` needs room for `count` - 1 numbers.
    const QStringList fields = part.split(QLatin1Char(','));
    // Too many fields are refused just like too few.
    if (fields.size() != count)
        return false;
    bool ok = false;
    frame = fields[0].trimmed().toInt(&ok);
    if (!ok)
        return false;
    // On a bad number the earlier values are already written, so the caller must ignore them when
    // the result is false.
    for (int i = 1; i < count; ++i) {
        values[i - 1] = fields[i].trimmed().toDouble(&ok);
        if (!ok)
            return false;
    }
    // Frames out of range are moved to the nearest end and not refused: -3 becomes 0.
    frame = std::clamp(frame, 0, LayerLimits::maxFrameNumber);
    return true;
}

// `Count` is the number of fields in an entry with the frame included, and `make` builds a key
// from the frame and the remaining values. The map sorts the keys and keeps one per frame:
// "8,1,1;2,3,3;8,5,5" gives frame 2 with 3,3 and then frame 8 with 5,5.
template <class Key, int Count, class Make>
std::vector<Key> parseKeys(const QString& text, Make make) {
    std::map<int, Key> byFrame;
    // A text over the limit yields no keys at all, not the first part of them.
    if (text.size() > kMaxKeyListText)
        return {};
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        int frame = 0;
        double values[Count - 1];
        // A bad entry is dropped by itself and the rest still count. Because of the clamping,
        // entries for frames -3 and 0 both land on frame 0, where the later one wins.
        if (parseEntry(part, Count, frame, values))
            byFrame[frame] = make(frame, values);
    }
    std::vector<Key> keys;
    keys.reserve(byFrame.size());
    // Map order gives the list rising frame numbers, each occurring once.
    for (auto& [frame, key] : byFrame)
        keys.push_back(key);
    return keys;
}

// Keys at frame 0 with 1.5 and 2 and at frame 10 with 3 and 4 give "0,1.5,2;10,3,4". They are
// written in the order of the list, without sorting; an empty list gives an empty text.
template <class Key> QString pairKeysText(const std::vector<Key>& keys, double Key::*a,
                                          double Key::*b) {
    QStringList entries;
    for (const Key& key : keys)
        entries.append(QString::number(key.frame) + QLatin1Char(',') + sprite8(key.*a) +
                       QLatin1Char(',') + sprite8(key.*b));
    return entries.join(QLatin1Char(';'));
}

// Writes at most one child. The reference itself has already gone out with the extras, so
// returning early loses only the bytes.
void writeEmbeddedSprite(XmlWriter& writer, const SceneFx& fx, AssetMap* assets,
                         const ParticleSpriteBlobs* sprites) {
    const QString& ref = fx.particleSpriteRef;
    // Without a sprite store, or with a reference that has neither prefix, there are no bytes to
    // embed.
    if (!sprites || !(ref.startsWith(kUserPrefix) || ref.startsWith(kProjectPrefix)))
        return;
    const auto found = sprites->find(ref);
    // An unknown or empty sprite is passed over silently, and the save goes on.
    if (found == sprites->end() || found->second.isEmpty())
        return;
    // Container saves put the bytes into the asset map and write the key they get; other saves
    // carry the bytes in the XML as base64.
    if (assets)
        writer.writeTextElement(QStringLiteral("ParticleSpriteAsset"),
                                addProjectAsset(*assets, found->second));
    else
        writer.writeTextElement(QStringLiteral("ParticleSpriteData"),
                                QString::fromLatin1(found->second.toBase64()));
}

} // namespace

// An entry has five fields in the order frame, x, y, x2, y2. The parser goes by position, so both
// have to change together.
QString emitterMotionKeysText(const std::vector<EmitterMotionKey>& keys) {
    QStringList entries;
    for (const EmitterMotionKey& key : keys)
        entries.append(QString::number(key.frame) + QLatin1Char(',') + sprite8(key.x) +
                       QLatin1Char(',') + sprite8(key.y) + QLatin1Char(',') + sprite8(key.x2) +
                       QLatin1Char(',') + sprite8(key.y2));
    return entries.join(QLatin1Char(';'));
}

// Three fields per entry: the frame, then `a`, then `b`.
QString frameSizeKeysText(const std::vector<EmitterSizeKey>& keys) {
    return pairKeysText(keys, &EmitterSizeKey::a, &EmitterSizeKey::b);
}

// The same layout with the width before the height.
QString frameSizeKeysText(const std::vector<EmitterAreaKey>& keys) {
    return pairKeysText(keys, &EmitterAreaKey::width, &EmitterAreaKey::height);
}

// Five fields per entry, so an entry with only frame, x and y is dropped.
std::vector<EmitterMotionKey> parseEmitterMotionKeys(const QString& text) {
    return parseKeys<EmitterMotionKey, 5>(text, [](int frame, const double* v) {
        return EmitterMotionKey{frame, v[0], v[1], v[2], v[3]};
    });
}

// Takes the text that `frameSizeKeysText` makes from size keys; the result is sorted by frame.
std::vector<EmitterSizeKey> parseEmitterSizeKeys(const QString& text) {
    return parseKeys<EmitterSizeKey, 3>(
        text, [](int frame, const double* v) { return EmitterSizeKey{frame, v[0], v[1]}; });
}

// Area keys look just like size keys in the text; only the name of the child tells them apart.
std::vector<EmitterAreaKey> parseEmitterAreaKeys(const QString& text) {
    return parseKeys<EmitterAreaKey, 3>(
        text, [](int frame, const double* v) { return EmitterAreaKey{frame, v[0], v[1]}; });
}

// Follows the emitter base in a whole effect, but writes no enclosing element of its own, so the
// caller must have one open.
void writeSceneFxExtrasXml(XmlWriter& writer, const SceneFx& fx, AssetMap* assets,
                           const ParticleSpriteBlobs* sprites) {
    writeFields(writer, extraFields(), fx, false);
    for (const PaintSlot& slot : extraPaints())
        writePaint(writer, slot, fx);
    // Empty lists write no child, and the reader then leaves the fresh effect's list as it is.
    if (!fx.emitterMotion.empty())
        writer.writeTextElement(QStringLiteral("EmitterMotion"),
                                emitterMotionKeysText(fx.emitterMotion));
    if (!fx.emitterSize.empty())
        writer.writeTextElement(QStringLiteral("EmitterSize"), frameSizeKeysText(fx.emitterSize));
    if (!fx.emitterArea.empty())
        writer.writeTextElement(QStringLiteral("EmitterArea"), frameSizeKeysText(fx.emitterArea));
    writeEmbeddedSprite(writer, fx, assets, sprites);
}

// Writes a complete element. Children equal to what the reader would assume anyway are left out,
// apart from the type and the values that are written in any case.
void writeSceneFxXml(XmlWriter& writer, const SceneFx& fx, int index, AssetMap* assets,
                     const ParticleSpriteBlobs* sprites) {
    writer.writeStartElement(QStringLiteral("SceneFx_") + QString::number(index));
    const QString name = SceneFx::typeName(fx.kind);
    // The type goes first because reading it resets the tween type that may follow. A kind without
    // a name is written as Invert, and so comes back as that kind.
    writer.writeTextElement(QStringLiteral("Type"),
                            name.isEmpty() ? SceneFx::typeName(SceneFx::Invert) : name);
    // A negative id means that there is no clip to name, so nothing is written.
    if (fx.clipId >= 0)
        writer.writeTextElement(QStringLiteral("ClipId"), XmlNumber(fx.clipId));
    // Only a disabled effect says so.
    if (!fx.enabled)
        writer.writeTextElement(QStringLiteral("Enabled"), QStringLiteral("false"));
    // Compared with the default of the effect's own kind, the same value the reader sets along
    // with the type.
    if (fx.tweenType != SceneFx::defaultTweenType(fx.kind))
        writer.writeTextElement(QStringLiteral("TweenType"), XmlNumber(fx.tweenType));
    // Emitters and filters use separate sets of children; an effect writes one or the other.
    if (isEmitterFx(fx)) {
        writeEmitterBase(writer, fx);
        writeSceneFxExtrasXml(writer, fx, assets, sprites);
    } else {
        writeFilterValues(writer, fx);
    }
    writer.writeEndElement();
}

// Expects the reader on the effect's start tag and returns with the element consumed. Children
// that are missing keep the values of a fresh effect.
SceneFx readSceneFxXml(XmlReader& reader, const SceneFxReadContext& context) {
    SceneFx fx;
    const XmlAttributes attributes = reader.attributes();
    // The kind may also stand in an attribute; a Type child read later overrides it.
    if (attributes.hasAttribute(QLatin1String("type")))
        setKind(fx, attributes.value(QLatin1String("type")).toString());
    // Held back until the loop ends, since the sprite bytes and the reference they belong to may
    // come in either order.
    QByteArray spriteBytes;
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        bool colourChild = false;
        // Checked before the text is taken: a paint child may have elements inside, which its own
        // reader needs to see.
        if (const PaintSlot* slot = paintSlotNamed(name, colourChild)) {
            readPaintSlot(reader, *slot, colourChild, fx);
            continue;
        }
        // Read for every remaining child, known or not, so that each is consumed before the next
        // step of the loop.
        const QString value = text(reader);
        if (const auto field = fieldsByName().constFind(name); field != fieldsByName().cend())
            readField(*field, value, fx);
        else if (name == QLatin1String("Type"))
            setKind(fx, value);
        else if (name == QLatin1String("ClipId"))
            fx.clipId = toInt(value);
        else if (name == QLatin1String("Enabled"))
            fx.enabled = isNotFalse(value);
        else if (name == QLatin1String("TweenType"))
            fx.tweenType = toInt(value);
        else if (name == QLatin1String("CrtLineColor"))
            fx.crtLineColor = QColor(value);
        else if (name == QLatin1String("EmitterMotion"))
            fx.emitterMotion = parseEmitterMotionKeys(value);
        else if (name == QLatin1String("EmitterSize"))
            fx.emitterSize = parseEmitterSizeKeys(value);
        else if (name == QLatin1String("EmitterArea"))
            fx.emitterArea = parseEmitterAreaKeys(value);
        else if (name == QLatin1String("ParticleSpriteAsset")) {
            // Only a real asset key names an asset; anything else is ignored.
            if (context.assets && isAssetKey(value)) {
                // A well-formed key without an asset is reported as a missing sprite, if the
                // caller asked for that, and the effect still loads.
                if (const auto asset = context.assets->find(value); asset != context.assets->end())
                    spriteBytes = asset->second;
                else if (context.missing)
                    context.missing->sprites.insert(value);
            }
        } else if (name == QLatin1String("ParticleSpriteData")) {
            // Longer data is ignored and leaves any sprite bytes found earlier in place.
            if (value.size() <= kMaxSpriteBase64)
                spriteBytes = QByteArray::fromBase64(value.toLatin1());
        }
        // "EmitterAttach" and unknown children: their text is read and dropped.
    }
    // Hands over the reference as read together with the bytes, and takes back the one to use from
    // now on. Without bytes or a sprite store the reference stays as it stood in the file.
    if (!spriteBytes.isEmpty() && context.sprites)
        fx.particleSpriteRef =
            adoptEmbeddedParticleSprite(fx.particleSpriteRef, spriteBytes, *context.sprites);
    return fx;
}
