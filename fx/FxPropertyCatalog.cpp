/*
 * Gives the settings of an effect string ids, so that clips can store and animate them without
 * knowing the fields. Two tables tie an effect kind and an id to a member of FigureFx or SceneFx,
 * and the read and write functions look up the row and go through its member pointer. applyFxClip
 * carries a clip's values at a frame into an effect; the sync and write methods of FxClip go the
 * other way. Both also carry the colour links, which belong to the whole clip and not to a frame.
 * Display titles are looked up by id alone.
 */
#include "fx/FxPropertyCatalog.h"

#include "color/LinkedColorScene.h"

#include "model/FigureFx.h"
#include "model/SceneFx.h"

#include <QCoreApplication>

namespace {

// Exactly one value field is set; a colour may carry the paint whose first
// stop follows it.
struct FigureRow {
    // Compared with the kind of the effect in hand, so an id is found only on an effect of its own
    // kind: glowColor does not exist for a Blur.
    int kind;
    // The key under which a clip holds the value. Clips pass it back through prop.id, so renaming
    // it cuts existing values off from their field.
    const char* id;
    // These are pointers to members, not to values: they name a field of any FigureFx and are
    // applied to one with fx.*row.number. Null means the property is of another type.
    double FigureFx::*number;
    int FigureFx::*integer;
    bool FigureFx::*flag;
    QColor FigureFx::*color;
    // Set only beside a colour. Null where the colour has no gradient, as for chromaKeyColor, so
    // it is tested before use.
    GradientData FigureFx::*paint;
    // Handled by the figure functions themselves, since readCommon and writeCommon work on
    // SceneRow too, which has no such member. auraTarget is the one row that sets it.
    QPointF FigureFx::*point;
};

// The same layout without a paint and a point. Field names shared with FigureRow have to stay
// equal, because readCommon and writeCommon are templates that use them by name.
struct SceneRow {
    int kind;
    const char* id;
    double SceneFx::*number;
    // Null in every scene row, yet the shared templates name it and would not compile without it.
    int SceneFx::*integer;
    bool SceneFx::*flag;
    QColor SceneFx::*color;
};

// Pairs an id with its title in the source language; translation happens when the title is asked
// for.
struct PropertyName {
    const char* id;
    const char* title;
};

// One row for each property a figure effect can store in a clip; a field without a row is neither
// written to a clip nor set from one. The order within a kind is the order in which
// figureFxPropertyIds lists the ids. The columns after the id follow FigureRow, and a member of
// the wrong type in a column fails to compile, since a pointer to a double member does not convert
// to one to an int. To add a property, put its row beside those of its kind and its title in
// propertyNames.
constexpr FigureRow figureRows[] = {
    {FigureFx::Blur, "blurRadius", &FigureFx::blurRadius, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {FigureFx::Blur, "blurAngle", &FigureFx::blurAngle, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {FigureFx::Blur, "blurCenterX", &FigureFx::blurCenterX, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {FigureFx::Blur, "blurCenterY", &FigureFx::blurCenterY, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {FigureFx::Blur, "blurDirectional", nullptr, nullptr, &FigureFx::blurDirectional, nullptr,
     nullptr, nullptr},
    {FigureFx::Blur, "blurZoom", nullptr, nullptr, &FigureFx::blurZoom, nullptr, nullptr, nullptr},
    {FigureFx::Blur, "blurSpin", nullptr, nullptr, &FigureFx::blurSpin, nullptr, nullptr, nullptr},
    {FigureFx::Glow, "glowColor", nullptr, nullptr, nullptr, &FigureFx::glowColor,
     &FigureFx::glowGradient, nullptr},
    {FigureFx::Glow, "glowBlurRadius", &FigureFx::glowBlurRadius, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::Glow, "glowStrength", &FigureFx::glowStrength, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {FigureFx::Bloom, "bloomColor", nullptr, nullptr, nullptr, &FigureFx::bloomColor,
     &FigureFx::bloomGradient, nullptr},
    {FigureFx::Bloom, "bloomRadius", &FigureFx::bloomRadius, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {FigureFx::Bloom, "bloomStrength", &FigureFx::bloomStrength, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {FigureFx::Bloom, "bloomThreshold", &FigureFx::bloomThreshold, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::Bloom, "bloomLimitOverflow", nullptr, nullptr, &FigureFx::bloomLimitOverflow,
     nullptr, nullptr, nullptr},
    {FigureFx::Energy, "auraMode", nullptr, &FigureFx::auraMode, nullptr, nullptr, nullptr,
     nullptr},
    {FigureFx::Energy, "auraSegmentId", nullptr, &FigureFx::auraSegmentId, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::Energy, "auraColor", nullptr, nullptr, nullptr, &FigureFx::auraColor,
     &FigureFx::auraGradient, nullptr},
    {FigureFx::Energy, "auraLightningColor", nullptr, nullptr, nullptr,
     &FigureFx::auraLightningColor, &FigureFx::auraLightningGradient, nullptr},
    {FigureFx::Energy, "auraChargeSprite", nullptr, &FigureFx::auraChargeSprite, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::Energy, "auraColorVariance", &FigureFx::auraColorVariance, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::Energy, "auraIntensity", &FigureFx::auraIntensity, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::Energy, "auraEnergy", &FigureFx::auraEnergy, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {FigureFx::Energy, "auraSpread", &FigureFx::auraSpread, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {FigureFx::Energy, "auraLength", &FigureFx::auraLength, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {FigureFx::Energy, "auraBranches", nullptr, &FigureFx::auraBranches, nullptr, nullptr, nullptr,
     nullptr},
    {FigureFx::Energy, "auraOrigin", &FigureFx::auraOrigin, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {FigureFx::Energy, "auraAngle", &FigureFx::auraAngle, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {FigureFx::Energy, "auraTarget", nullptr, nullptr, nullptr, nullptr, nullptr,
     &FigureFx::auraTarget},
    {FigureFx::Energy, "auraTargetSet", nullptr, nullptr, &FigureFx::auraTargetSet, nullptr,
     nullptr, nullptr},
    {FigureFx::Outline, "outlineColor", nullptr, nullptr, nullptr, &FigureFx::outlineColor,
     &FigureFx::outlineGradient, nullptr},
    {FigureFx::Outline, "outlineWidth", &FigureFx::outlineWidth, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {FigureFx::Outline, "outlinePosition", nullptr, &FigureFx::outlinePosition, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::DropShadow, "dropColor", nullptr, nullptr, nullptr, &FigureFx::dropColor,
     &FigureFx::dropGradient, nullptr},
    {FigureFx::DropShadow, "dropXOffset", &FigureFx::dropXOffset, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::DropShadow, "dropYOffset", &FigureFx::dropYOffset, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::DropShadow, "dropBlurRadius", &FigureFx::dropBlurRadius, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::DropShadow, "dropSpread", &FigureFx::dropSpread, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {FigureFx::DropShadow, "dropInner", nullptr, nullptr, &FigureFx::dropInner, nullptr, nullptr,
     nullptr},
    {FigureFx::Colorize, "colorizeColor", nullptr, nullptr, nullptr, &FigureFx::colorizeColor,
     &FigureFx::colorizeGradient, nullptr},
    {FigureFx::Colorize, "colorizeStrength", &FigureFx::colorizeStrength, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::ChromaKey, "chromaKeyColor", nullptr, nullptr, nullptr, &FigureFx::chromaKeyColor,
     nullptr, nullptr},
    {FigureFx::ChromaKey, "chromaKeyTolerance", &FigureFx::chromaKeyTolerance, nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {FigureFx::ChromaKey, "chromaKeySoftness", &FigureFx::chromaKeySoftness, nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {FigureFx::DirectionalBlur, "motionBlurLength", &FigureFx::motionBlurLength, nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {FigureFx::DirectionalBlur, "motionBlurAngle", &FigureFx::motionBlurAngle, nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {FigureFx::LightHighlight, "lightColor", nullptr, nullptr, nullptr, &FigureFx::lightColor,
     &FigureFx::lightGradient, nullptr},
    {FigureFx::LightHighlight, "lightPosX", &FigureFx::lightPosX, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::LightHighlight, "lightPosY", &FigureFx::lightPosY, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::LightHighlight, "lightHeight", &FigureFx::lightHeight, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::LightHighlight, "lightIntensity", &FigureFx::lightIntensity, nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {FigureFx::LightHighlight, "ambientStrength", &FigureFx::ambientStrength, nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {FigureFx::LightHighlight, "specularStrength", &FigureFx::specularStrength, nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {FigureFx::LightHighlight, "lightBevelRadius", &FigureFx::lightBevelRadius, nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {FigureFx::LightHighlight, "lightCoverage", &FigureFx::lightCoverage, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::LightHighlight, "lightColorInfluence", &FigureFx::lightColorInfluence, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {FigureFx::TurbulentDisplace, "turbAmount", &FigureFx::turbAmount, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::TurbulentDisplace, "turbSize", &FigureFx::turbSize, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::TurbulentDisplace, "turbOffsetX", &FigureFx::turbOffsetX, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::TurbulentDisplace, "turbOffsetY", &FigureFx::turbOffsetY, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::TurbulentDisplace, "turbSpeedX", &FigureFx::turbSpeedX, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::TurbulentDisplace, "turbSpeedY", &FigureFx::turbSpeedY, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::TurbulentDisplace, "turbComplexity", &FigureFx::turbComplexity, nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {FigureFx::TurbulentDisplace, "turbEvolution", &FigureFx::turbEvolution, nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {FigureFx::TurbulentDisplace, "turbEvolutionSpeed", &FigureFx::turbEvolutionSpeed, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {FigureFx::TurbulentDisplace, "turbPinEdges", nullptr, nullptr, &FigureFx::turbPinEdges,
     nullptr, nullptr, nullptr},
    {FigureFx::TurbulentDisplace, "turbSeed", nullptr, &FigureFx::turbSeed, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::TurbulentDisplace, "turbType", nullptr, &FigureFx::turbType, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::Wave, "waveHeight", &FigureFx::waveHeight, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {FigureFx::Wave, "waveWidth", &FigureFx::waveWidth, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {FigureFx::Wave, "wavePhase", &FigureFx::wavePhase, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {FigureFx::Wave, "waveSpeed", &FigureFx::waveSpeed, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {FigureFx::Wave, "waveAngle", &FigureFx::waveAngle, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {FigureFx::Pixelate, "pixelateSize", &FigureFx::pixelateSize, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {FigureFx::Pixelate, "pixelateHardAlpha", nullptr, nullptr, &FigureFx::pixelateHardAlpha,
     nullptr, nullptr, nullptr},
};

// Works like figureRows for scene effects. Go by the column, not the id, for the type: noiseColor
// is a number, while crtLineColor is a colour. pixelateHardAlpha also occurs among the figure
// rows, which does not clash because the two tables are searched separately.
constexpr SceneRow sceneRows[] = {
    {SceneFx::Grain, "grainStrength", &SceneFx::grainStrength, nullptr, nullptr, nullptr},
    {SceneFx::Noise, "noiseStrength", &SceneFx::noiseStrength, nullptr, nullptr, nullptr},
    {SceneFx::Noise, "noiseSize", &SceneFx::noiseSize, nullptr, nullptr, nullptr},
    {SceneFx::Noise, "noiseColor", &SceneFx::noiseColor, nullptr, nullptr, nullptr},
    {SceneFx::Noise, "noiseEvolution", &SceneFx::noiseEvolution, nullptr, nullptr, nullptr},
    {SceneFx::Noise, "noiseEvolutionSpeed", &SceneFx::noiseEvolutionSpeed, nullptr, nullptr,
     nullptr},
    {SceneFx::Pixelate, "pixelSize", &SceneFx::pixelSize, nullptr, nullptr, nullptr},
    {SceneFx::Pixelate, "pixelateHardAlpha", nullptr, nullptr, &SceneFx::pixelateHardAlpha,
     nullptr},
    {SceneFx::ChromaticAberration, "chromaAmount", &SceneFx::chromaAmount, nullptr, nullptr,
     nullptr},
    {SceneFx::Crt, "crtScanlines", &SceneFx::crtScanlines, nullptr, nullptr, nullptr},
    {SceneFx::Crt, "crtLineSpacing", &SceneFx::crtLineSpacing, nullptr, nullptr, nullptr},
    {SceneFx::Crt, "crtCurvature", &SceneFx::crtCurvature, nullptr, nullptr, nullptr},
    {SceneFx::Crt, "crtRgbFringe", &SceneFx::crtRgbFringe, nullptr, nullptr, nullptr},
    {SceneFx::Crt, "crtLineColor", nullptr, nullptr, nullptr, &SceneFx::crtLineColor},
    {SceneFx::Crt, "crtStrength", &SceneFx::crtStrength, nullptr, nullptr, nullptr},
    {SceneFx::Vhs, "vhsTracking", &SceneFx::vhsTracking, nullptr, nullptr, nullptr},
    {SceneFx::Vhs, "vhsBand", &SceneFx::vhsBand, nullptr, nullptr, nullptr},
    {SceneFx::Vhs, "vhsStagger", &SceneFx::vhsStagger, nullptr, nullptr, nullptr},
    {SceneFx::Vhs, "vhsChroma", &SceneFx::vhsChroma, nullptr, nullptr, nullptr},
    {SceneFx::Vhs, "vhsNoise", &SceneFx::vhsNoise, nullptr, nullptr, nullptr},
    {SceneFx::Vhs, "vhsDropouts", &SceneFx::vhsDropouts, nullptr, nullptr, nullptr},
    {SceneFx::Vhs, "vhsFade", &SceneFx::vhsFade, nullptr, nullptr, nullptr},
    {SceneFx::Vhs, "vhsSpeed", &SceneFx::vhsSpeed, nullptr, nullptr, nullptr},
    {SceneFx::Vhs, "vhsStrength", &SceneFx::vhsStrength, nullptr, nullptr, nullptr},
    {SceneFx::ColorAdjust, "colorExposure", &SceneFx::colorExposure, nullptr, nullptr, nullptr},
    {SceneFx::ColorAdjust, "colorBrightness", &SceneFx::colorBrightness, nullptr, nullptr, nullptr},
    {SceneFx::ColorAdjust, "colorContrast", &SceneFx::colorContrast, nullptr, nullptr, nullptr},
    {SceneFx::ColorAdjust, "colorGamma", &SceneFx::colorGamma, nullptr, nullptr, nullptr},
    {SceneFx::ColorAdjust, "colorShadows", &SceneFx::colorShadows, nullptr, nullptr, nullptr},
    {SceneFx::ColorAdjust, "colorHighlights", &SceneFx::colorHighlights, nullptr, nullptr, nullptr},
    {SceneFx::ColorAdjust, "colorTemperature", &SceneFx::colorTemperature, nullptr, nullptr,
     nullptr},
    {SceneFx::ColorAdjust, "colorTint", &SceneFx::colorTint, nullptr, nullptr, nullptr},
    {SceneFx::ColorAdjust, "colorHue", &SceneFx::colorHue, nullptr, nullptr, nullptr},
    {SceneFx::ColorAdjust, "colorSaturation", &SceneFx::colorSaturation, nullptr, nullptr, nullptr},
    {SceneFx::ColorAdjust, "colorVibrance", &SceneFx::colorVibrance, nullptr, nullptr, nullptr},
    {SceneFx::ColorAdjust, "colorFade", &SceneFx::colorFade, nullptr, nullptr, nullptr},
    {SceneFx::ColorAdjust, "colorSplit", &SceneFx::colorSplit, nullptr, nullptr, nullptr},
    {SceneFx::ColorAdjust, "colorStrength", &SceneFx::colorStrength, nullptr, nullptr, nullptr},
};

// Searched by id without the kind, so an id used in both tables, such as pixelateHardAlpha, has
// one title. A title need not echo its id: auraLength is shown as Speed. Titles repeat freely, as
// Strength does, because only the ids are compared. QT_TRANSLATE_NOOP leaves the string as it is
// and marks it for the translation tools; its context has to be the one passed to translate in
// fxPropertyDisplayName.
constexpr PropertyName propertyNames[] = {
    {"location", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Position")},
    {"size", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Size")},
    {"area", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Area")},
    {"blurRadius", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Radius")},
    {"blurAngle", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Angle")},
    {"blurCenterX", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Center X")},
    {"blurCenterY", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Center Y")},
    {"glowColor", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Color")},
    {"glowBlurRadius", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Blur")},
    {"glowStrength", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Strength")},
    {"bloomColor", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Color")},
    {"bloomRadius", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Radius")},
    {"bloomStrength", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Strength")},
    {"bloomThreshold", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Threshold")},
    {"bloomLimitOverflow", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Limit Overflow")},
    {"auraMode", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Style")},
    {"auraSegmentId", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Segment")},
    {"auraColor", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Charge Color")},
    {"auraLightningColor", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Lightning Color")},
    {"auraChargeSprite", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Particle")},
    {"auraColorVariance", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Color Var")},
    {"auraIntensity", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Intensity")},
    {"auraEnergy", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Energy")},
    {"auraSpread", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Spread")},
    {"auraLength", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Speed")},
    {"auraBranches", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Branches")},
    {"auraOrigin", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Origin")},
    {"auraAngle", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Angle")},
    {"auraTarget", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Target")},
    {"outlineColor", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Color")},
    {"outlineWidth", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Width")},
    {"dropColor", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Color")},
    {"dropXOffset", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Offset X")},
    {"dropYOffset", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Offset Y")},
    {"dropBlurRadius", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Blur")},
    {"dropSpread", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Spread")},
    {"colorizeColor", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Color")},
    {"colorizeStrength", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Strength")},
    {"chromaKeyColor", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Color")},
    {"chromaKeyTolerance", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Tolerance")},
    {"chromaKeySoftness", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Softness")},
    {"motionBlurLength", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Length")},
    {"motionBlurAngle", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Angle")},
    {"lightColor", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Color")},
    {"lightHeight", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Height")},
    {"lightIntensity", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Intensity")},
    {"lightBevelRadius", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Bevel")},
    {"lightCoverage", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Coverage")},
    {"lightColorInfluence", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Color Influence")},
    {"turbAmount", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Amount")},
    {"turbSize", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Size")},
    {"turbOffsetX", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Offset X")},
    {"turbOffsetY", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Offset Y")},
    {"turbSpeedX", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Speed X")},
    {"turbSpeedY", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Speed Y")},
    {"turbComplexity", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Complexity")},
    {"turbEvolution", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Evolution")},
    {"turbEvolutionSpeed", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Evolution Speed")},
    {"turbPinEdges", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Pin Edges")},
    {"turbSeed", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Seed")},
    {"waveHeight", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Height")},
    {"waveWidth", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Width")},
    {"wavePhase", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Phase")},
    {"waveSpeed", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Speed")},
    {"waveAngle", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Angle")},
    {"pixelateSize", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Size")},
    {"pixelateHardAlpha", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Hard Alpha")},
    {"grainStrength", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Strength")},
    {"noiseStrength", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Strength")},
    {"noiseSize", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Size")},
    {"noiseColor", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Color")},
    {"noiseEvolution", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Evolution")},
    {"noiseEvolutionSpeed", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Evolution Speed")},
    {"pixelSize", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Size")},
    {"chromaAmount", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Amount")},
    {"crtScanlines", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Scanlines")},
    {"crtLineSpacing", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Line Spacing")},
    {"crtCurvature", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Curvature")},
    {"crtRgbFringe", QT_TRANSLATE_NOOP("FxPropertyCatalog", "RGB Fringe")},
    {"crtLineColor", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Line Color")},
    {"crtStrength", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Strength")},
    {"vhsTracking", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Tracking")},
    {"vhsBand", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Band")},
    {"vhsStagger", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Stagger")},
    {"vhsChroma", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Chroma")},
    {"vhsNoise", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Noise")},
    {"vhsDropouts", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Dropouts")},
    {"vhsFade", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Fade")},
    {"vhsSpeed", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Speed")},
    {"vhsStrength", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Strength")},
    {"colorExposure", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Exposure")},
    {"colorBrightness", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Brightness")},
    {"colorContrast", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Contrast")},
    {"colorGamma", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Gamma")},
    {"colorShadows", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Shadows")},
    {"colorHighlights", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Highlights")},
    {"colorTemperature", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Temperature")},
    {"colorTint", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Tint")},
    {"colorHue", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Hue")},
    {"colorSaturation", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Saturation")},
    {"colorVibrance", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Vibrance")},
    {"colorFade", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Fade")},
    {"colorSplit", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Split Tone")},
    {"colorStrength", QT_TRANSLATE_NOOP("FxPropertyCatalog", "Strength")},
};

// Scans a table from the top and returns the first row that fits both kind and id, or null. Taking
// the array by reference lets the compiler deduce its length, so one template serves both tables
// and no count has to be kept. The pointer goes into a constant table and stays valid for the life
// of the program.
template <typename Row, std::size_t N>
const Row* findRow(const Row (&rows)[N], int kind, const QString& propertyId) {
    for (const Row& row : rows) {
        if (row.kind == kind && propertyId == QLatin1String(row.id))
            return &row;
    }
    return nullptr;
}

// Lists the ids of one kind in table order. For DirectionalBlur that is motionBlurLength, then
// motionBlurAngle; a kind without rows gives an empty list, and the callers' loops then do
// nothing.
template <typename Row, std::size_t N> QStringList idsOfKind(const Row (&rows)[N], int kind) {
    QStringList ids;
    for (const Row& row : rows) {
        if (row.kind == kind)
            ids.append(QLatin1String(row.id));
    }
    return ids;
}

// Reads and writes the fields both row types share.
template <typename Fx, typename Row> FxPropertyValue readCommon(const Fx& fx, const Row& row) {
    // The columns are tried in a fixed order and the first one set decides. A row with only a
    // point set would pass through all of them and come back as a default value, which is why
    // readFigureFxProperty deals with points before it calls this.
    FxPropertyValue value;
    if (row.number) {
        // Alone among the branches this one leaves value.kind as constructed, so it relies on a
        // new FxPropertyValue standing for a number. A different default there would mislabel
        // every number read here.
        value.number = fx.*row.number;
    } else if (row.integer) {
        value.kind = FxPropertyValue::Integer;
        value.integer = fx.*row.integer;
    } else if (row.flag) {
        value.kind = FxPropertyValue::Bool;
        value.flag = fx.*row.flag;
    } else if (row.color) {
        value.kind = FxPropertyValue::Color;
        value.color = fx.*row.color;
    }
    return value;
}

template <typename Fx, typename Row>
void writeCommon(Fx& fx, const Row& row, const FxPropertyValue& value) {
    // The row picks the field, and value.kind is not looked at. A value that carries only number
    // leaves an integer row with whatever its integer member holds, so the caller has to supply
    // the member that fits the row. Nothing is clamped to a range here.
    if (row.number)
        fx.*row.number = value.number;
    else if (row.integer)
        fx.*row.integer = value.integer;
    else if (row.flag)
        fx.*row.flag = value.flag;
    else if (row.color)
        fx.*row.color = value.color;
}

} // namespace

// The sync and write methods of FxClip walk this list, so it decides what a clip takes from an
// effect.
QStringList figureFxPropertyIds(int kind) {
    return idsOfKind(figureRows, kind);
}

QStringList sceneFxPropertyIds(int kind) {
    return idsOfKind(sceneRows, kind);
}

// Reads by the effect's own kind. An unknown id gives a default FxPropertyValue, which a caller
// cannot tell from a real reading; the callers in FxClip avoid this by taking their ids from
// figureFxPropertyIds for the same kind.
FxPropertyValue readFigureFxProperty(const FigureFx& fx, const QString& propertyId) {
    const FigureRow* row = findRow(figureRows, fx.kind, propertyId);
    if (!row)
        return {};
    if (row->point) {
        FxPropertyValue value;
        value.kind = FxPropertyValue::Point;
        // x travels in number and y in y, so an auraTarget of (30, 40) becomes number 30 and y 40.
        // The write function has to use the same pair.
        value.number = (fx.*row->point).x();
        value.y = (fx.*row->point).y();
        return value;
    }
    return readCommon(fx, *row);
}

FxPropertyValue readSceneFxProperty(const SceneFx& fx, const QString& propertyId) {
    const SceneRow* row = findRow(sceneRows, fx.kind, propertyId);
    return row ? readCommon(fx, *row) : FxPropertyValue();
}

// Finds the row as the read does. False means that this kind has no such property and that the
// effect is unchanged; true means the field was assigned, not that its value is different from
// before.
bool writeFigureFxProperty(FigureFx& fx, const QString& propertyId, const FxPropertyValue& value) {
    const FigureRow* row = findRow(figureRows, fx.kind, propertyId);
    if (!row)
        return false;
    if (row->point) {
        fx.*row->point = QPointF(value.number, value.y);
        return true;
    }
    writeCommon(fx, *row, value);
    // Keeps the gradient in step with the solid colour just written. Without it an effect set from
    // a clip would have the new colour in one field and the old one in its paint.
    if (row->color && row->paint)
        (fx.*row->paint).setColor(value.color);
    return true;
}

bool writeSceneFxProperty(SceneFx& fx, const QString& propertyId, const FxPropertyValue& value) {
    const SceneRow* row = findRow(sceneRows, fx.kind, propertyId);
    if (!row)
        return false;
    // Scene colours have no paint beside them, so writing the one field completes the change.
    writeCommon(fx, *row, value);
    return true;
}

// Translates on each call, so the result follows the translators installed at that moment.
QString fxPropertyDisplayName(const QString& propertyId) {
    for (const PropertyName& name : propertyNames) {
        if (propertyId == QLatin1String(name.id))
            return QCoreApplication::translate("FxPropertyCatalog", name.title);
    }
    // An id without a title is shown as it stands.
    return propertyId;
}

// Sets this effect to the state the clip has at a frame. The kind is not taken from the clip, so
// it has to be right beforehand: it selects the rows and the link slot. Fields for which the clip
// has no property keep their present values, so the result also depends on what the effect held
// before.
void FigureFx::applyFxClip(const FxClip& clip, double frame) {
    enabled = clip.enabled;
    clipId = clip.id;
    // frame is a double, so values between two whole frames can be asked for. The result of the
    // write is ignored: a property of another kind finds no row and is passed over.
    for (const FxProperty& prop : clip.props)
        writeFigureFxProperty(*this, prop.id, prop.valueAt(frame));
    // A figure effect has at most one linkable colour slot here, given by its kind. The null test
    // covers a kind whose slot has no link.
    const int slot = LinkedColorScene::figureFxKindSlot(kind);
    // Assigned even when the clip holds nothing for the slot: value then returns a default
    // SwatchLink, which replaces a link left from an earlier clip.
    if (SwatchLink* link = LinkedColorScene::figureFxSlotLink(*this, slot))
        *link = clip.colorLinks.value(slot);
}

void SceneFx::applyFxClip(const FxClip& clip, double frame) {
    enabled = clip.enabled;
    clipId = clip.id;
    for (const FxProperty& prop : clip.props)
        writeSceneFxProperty(*this, prop.id, prop.valueAt(frame));
    // Walks the slots by number, so the scene slots have to stay consecutive between these two
    // ends; a slot added outside them would be missed here and in takeColorLinks. Slots for which
    // no link is returned are skipped.
    for (int slot = LinkedColorScene::ParticleColorSlot; slot <= LinkedColorScene::LightGlowSlot;
         ++slot)
        if (SwatchLink* link = LinkedColorScene::sceneFxSlotLink(*this, slot))
            *link = clip.colorLinks.value(slot);
}

namespace {

// Makes the clip's links mirror those of the effect. Clearing first matters: a link removed on the
// effect is not in force, so it is not inserted, and without the clearing the old entry would stay
// and come back at the next applyFxClip.
void takeColorLinks(FxClip& clip, const FigureFx& fx) {
    clip.colorLinks.clear();
    const int slot = LinkedColorScene::figureFxKindSlot(fx.kind);
    const SwatchLink* link = LinkedColorScene::figureFxSlotLink(fx, slot);
    // Only links in force are stored; the absence of an entry stands for the rest, and applyFxClip
    // reads it as a default link.
    if (link && link->inForce())
        clip.colorLinks.insert(slot, *link);
}

void takeColorLinks(FxClip& clip, const SceneFx& fx) {
    clip.colorLinks.clear();
    for (int slot = LinkedColorScene::ParticleColorSlot; slot <= LinkedColorScene::LightGlowSlot;
         ++slot) {
        const SwatchLink* link = LinkedColorScene::sceneFxSlotLink(fx, slot);
        if (link && link->inForce())
            clip.colorLinks.insert(slot, *link);
    }
}

} // namespace

// Takes the current settings as static values, with no frame involved. Unlike writeFigureFxAt it
// leaves enabled alone. Properties the clip already holds under ids of another kind are not
// removed here.
void FxClip::syncStaticFromFigureFx(const FigureFx& fx) {
    for (const QString& id : figureFxPropertyIds(fx.kind))
        setStaticValue(id, readFigureFxProperty(fx, id));
    takeColorLinks(*this, fx);
}

void FxClip::syncStaticFromSceneFx(const SceneFx& fx) {
    for (const QString& id : sceneFxPropertyIds(fx.kind))
        setStaticValue(id, readSceneFxProperty(fx, id));
    takeColorLinks(*this, fx);
}

// Records the settings at one frame and also takes over enabled. The clip's id is not touched,
// though applyFxClip hands it to the effect: identity flows only from clip to effect.
void FxClip::writeFigureFxAt(const FigureFx& fx, int frame) {
    enabled = fx.enabled;
    for (const QString& id : figureFxPropertyIds(fx.kind))
        setValueAt(id, readFigureFxProperty(fx, id), frame);
    // Links have no frame. A link taken while writing frame 10 replaces the clip's links as a
    // whole and applies at every other frame too.
    takeColorLinks(*this, fx);
}

// Frames are whole numbers when written, whereas applyFxClip may read between them.
void FxClip::writeSceneFxAt(const SceneFx& fx, int frame) {
    enabled = fx.enabled;
    for (const QString& id : sceneFxPropertyIds(fx.kind))
        setValueAt(id, readSceneFxProperty(fx, id), frame);
    takeColorLinks(*this, fx);
}
