/*
 * Translates effect kinds and charge sprites between numbers and strings, and decides when two
 * effects count as equal. Both lookups rest on tables whose row number is the value passed in, so
 * a row's place is part of its meaning. Going from number to string, a value out of range gives an
 * empty string; going back, an unknown string falls to a default instead of reporting failure.
 * Equality reads the kind first and then just the fields that kind uses, and the comparison of
 * whole figures relies on it through their effect stack.
 */
#include "model/FigureFx.h"

#include "model/GlobalConstants.h"

#include <QCoreApplication>

namespace {

struct KindName {
    const char* typeName;
};

// Rows must stand in the order of the kind values. The array is sized by KindCount, so a surplus
// row fails to compile, but a forgotten one leaves a null name without any error.
constexpr KindName kindNames[FigureFx::KindCount] = {
    {"Blur"},           {"Glow"},      {"Outline"},
    {"DropShadow"},     {"Colorize"},  {"DirectionalBlur"},
    {"LightHighlight"}, {"ChromaKey"}, {"TurbulentDisplace"},
    {"Pixelate"},       {"Bloom"},     {"Energy"},
    {"Wave"},
};

struct ChargeSprite {
    const char* title;
    // Points at the shared id instead of copying it, so the string is read at lookup and filling
    // the table does not need it to be constructed yet.
    const QString* spriteId;
};

// QT_TRANSLATE_NOOP only marks a title for the translation tools and leaves the plain literal
// here; the lookup does the translating. Reordering rows changes what an already stored index
// stands for.
const ChargeSprite chargeSprites[FigureFx::ChargeSpriteCount] = {
    {QT_TRANSLATE_NOOP("FigureFx", "Soft"), &BuiltinSpriteId::SoftCircle},
    {QT_TRANSLATE_NOOP("FigureFx", "Glow"), &BuiltinSpriteId::Glow},
    {QT_TRANSLATE_NOOP("FigureFx", "Spark"), &BuiltinSpriteId::Spark},
    {QT_TRANSLATE_NOOP("FigureFx", "Star"), &BuiltinSpriteId::Star},
    {QT_TRANSLATE_NOOP("FigureFx", "Circle"), &BuiltinSpriteId::Circle},
    {QT_TRANSLATE_NOOP("FigureFx", "Square"), &BuiltinSpriteId::Square},
    {QT_TRANSLATE_NOOP("FigureFx", "Diamond"), &BuiltinSpriteId::Diamond},
    {QT_TRANSLATE_NOOP("FigureFx", "Streak"), &BuiltinSpriteId::Line},
    {QT_TRANSLATE_NOOP("FigureFx", "Rain"), &BuiltinSpriteId::RainStreak},
    {QT_TRANSLATE_NOOP("FigureFx", "Dot"), &BuiltinSpriteId::SnowDot},
    {QT_TRANSLATE_NOOP("FigureFx", "Snowflake"), &BuiltinSpriteId::Snowflake},
    {QT_TRANSLATE_NOOP("FigureFx", "Smoke"), &BuiltinSpriteId::SmokePuff},
    {QT_TRANSLATE_NOOP("FigureFx", "Puff"), &BuiltinSpriteId::CartoonPuff},
};

bool validKind(int kind) {
    return kind >= 0 && kind < FigureFx::KindCount;
}

bool validChargeSprite(int index) {
    return index >= 0 && index < FigureFx::ChargeSpriteCount;
}

// Colour slots take part as colour, paint and link together.
bool sameSlot(const QColor& ca, const GradientData& ga, const SwatchLink& la, const QColor& cb,
              const GradientData& gb, const SwatchLink& lb) {
    // As the link counts too, two slots showing the same paint differ when they are tied to
    // different swatches.
    return ca == cb && ga == gb && la == lb;
}

} // namespace

QString FigureFx::typeName(int kind) {
    return validKind(kind) ? QString::fromLatin1(kindNames[kind].typeName) : QString();
}

int FigureFx::kindFromTypeName(const QString& name) {
    for (int k = 0; k < KindCount; ++k) {
        if (name == QLatin1String(kindNames[k].typeName))
            return k;
    }
    // Two further names are accepted for Energy. Neither is in the table, so typeName never gives
    // them back.
    if (name == QLatin1String("Aura") || name == QLatin1String("SegmentAura"))
        return Energy;
    // A caller can't tell an unknown name from a real "Blur" by the result.
    return Blur;
}

QString FigureFx::chargeSpriteId(int index) {
    return validChargeSprite(index) ? *chargeSprites[index].spriteId : QString();
}

QString FigureFx::chargeSpriteTitle(int index) {
    // Translated on each call, so the title follows the translators installed at that moment. The
    // context string must stay the same as in the table's markers, or the translation is not
    // found.
    return validChargeSprite(index)
               ? QCoreApplication::translate("FigureFx", chargeSprites[index].title)
               : QString();
}

// Gives the title as written in the table, the same in every interface language, unlike
// chargeSpriteTitle.
QString FigureFx::chargeSpriteName(int index) {
    return validChargeSprite(index) ? QString::fromLatin1(chargeSprites[index].title) : QString();
}

int FigureFx::chargeSpriteIndex(const QString& spriteId) {
    for (int i = 0; i < ChargeSpriteCount; ++i) {
        if (spriteId == *chargeSprites[i].spriteId)
            return i;
    }
    // An id not in the table gets the first row, Soft, so 0 does not prove a match.
    return 0;
}

// Fields of other kinds are ignored: two Glow effects with blurRadius 3 and 8 are equal if their
// glow fields agree. Equal effects are therefore not always identical, and skipping a copy because
// they compare equal can leave the other kinds' fields behind. A new field must join the case of
// its kind, or a change to it alone goes unnoticed when figures are compared.
bool FigureFx::operator==(const FigureFx& o) const {
    if (kind != o.kind || enabled != o.enabled)
        return false;
    switch (kind) {
    case Blur:
        // The angle and the centre count whichever of the directional, zoom and spin settings are
        // in use.
        return blurRadius == o.blurRadius && blurDirectional == o.blurDirectional &&
               blurZoom == o.blurZoom && blurSpin == o.blurSpin && blurAngle == o.blurAngle &&
               blurCenterX == o.blurCenterX && blurCenterY == o.blurCenterY;
    case Glow:
        return glowBlurRadius == o.glowBlurRadius && glowStrength == o.glowStrength &&
               sameSlot(glowColor, glowGradient, glowLink, o.glowColor, o.glowGradient, o.glowLink);
    case Outline:
        return outlineWidth == o.outlineWidth &&
               sameSlot(outlineColor, outlineGradient, outlineLink, o.outlineColor,
                        o.outlineGradient, o.outlineLink) &&
               outlinePosition == o.outlinePosition;
    case DropShadow:
        return dropXOffset == o.dropXOffset && dropYOffset == o.dropYOffset &&
               sameSlot(dropColor, dropGradient, dropLink, o.dropColor, o.dropGradient,
                        o.dropLink) &&
               dropBlurRadius == o.dropBlurRadius && dropSpread == o.dropSpread &&
               dropInner == o.dropInner;
    case Colorize:
        return sameSlot(colorizeColor, colorizeGradient, colorizeLink, o.colorizeColor,
                        o.colorizeGradient, o.colorizeLink) &&
               colorizeStrength == o.colorizeStrength;
    case DirectionalBlur:
        return motionBlurLength == o.motionBlurLength && motionBlurAngle == o.motionBlurAngle;
    case LightHighlight:
        return lightPosX == o.lightPosX && lightPosY == o.lightPosY &&
               lightHeight == o.lightHeight &&
               sameSlot(lightColor, lightGradient, lightLink, o.lightColor, o.lightGradient,
                        o.lightLink) &&
               lightIntensity == o.lightIntensity && ambientStrength == o.ambientStrength &&
               specularStrength == o.specularStrength && lightBevelRadius == o.lightBevelRadius &&
               lightCoverage == o.lightCoverage && lightColorInfluence == o.lightColorInfluence;
    case ChromaKey:
        // The key is compared as a plain colour, with no paint or link beside it, so sameSlot does
        // not apply.
        return chromaKeyColor == o.chromaKeyColor && chromaKeyTolerance == o.chromaKeyTolerance &&
               chromaKeySoftness == o.chromaKeySoftness;
    case TurbulentDisplace:
        return turbAmount == o.turbAmount && turbSize == o.turbSize &&
               turbOffsetX == o.turbOffsetX && turbOffsetY == o.turbOffsetY &&
               turbSpeedX == o.turbSpeedX && turbSpeedY == o.turbSpeedY &&
               turbComplexity == o.turbComplexity && turbEvolution == o.turbEvolution &&
               turbEvolutionSpeed == o.turbEvolutionSpeed && turbType == o.turbType &&
               turbPinEdges == o.turbPinEdges && turbSeed == o.turbSeed;
    case Pixelate:
        return pixelateSize == o.pixelateSize && pixelateHardAlpha == o.pixelateHardAlpha;
    case Bloom:
        return bloomRadius == o.bloomRadius && bloomStrength == o.bloomStrength &&
               bloomThreshold == o.bloomThreshold &&
               sameSlot(bloomColor, bloomGradient, bloomLink, o.bloomColor, o.bloomGradient,
                        o.bloomLink) &&
               bloomLimitOverflow == o.bloomLimitOverflow;
    case Energy:
        // The target point compares exactly, not with QPointF's fuzzy equality.
        return auraMode == o.auraMode && auraSegmentId == o.auraSegmentId &&
               auraColor == o.auraColor && auraGradient == o.auraGradient &&
               auraLightningColor == o.auraLightningColor &&
               auraLightningGradient == o.auraLightningGradient &&
               auraChargeSprite == o.auraChargeSprite && auraColorVariance == o.auraColorVariance &&
               auraIntensity == o.auraIntensity && auraEnergy == o.auraEnergy &&
               auraSpread == o.auraSpread && auraLength == o.auraLength &&
               auraBranches == o.auraBranches && auraOrigin == o.auraOrigin &&
               auraAngle == o.auraAngle && auraTarget.x() == o.auraTarget.x() &&
               auraTarget.y() == o.auraTarget.y() && auraTargetSet == o.auraTargetSet;
    case Wave:
        return waveHeight == o.waveHeight && waveWidth == o.waveWidth && wavePhase == o.wavePhase &&
               waveSpeed == o.waveSpeed && waveAngle == o.waveAngle;
    // A kind without a case has no fields to compare, so matching kind and enabled are enough.
    default:
        return true;
    }
}
