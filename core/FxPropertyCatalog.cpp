/*
 * Reads, writes, lists and names effect settings by string id, so that a caller can handle any
 * catalogued setting without knowing its field. Two constant tables tie an effect kind and an id
 * to a pointer to member, one table for FigureFx and one for SceneFx. A read or write looks up the
 * row by the effect's own kind and the id, then the column that is set in that row decides which
 * field is touched and as what type. Display names sit in a third table searched by id alone, so a
 * setting can work without having a name there. The tables are never changed at run time; the
 * effect passed in is the only state that a write alters.
 */
#include "core/FxPropertyCatalog.h"

#include "model/FigureFx.h"
#include "model/SceneFx.h"

#include <QCoreApplication>

namespace {

// Exactly one value field is set; a colour may carry the paint whose first
// stop follows it.
struct FigureRow {
    // Compared with the effect's kind before the id, so an id counts only for the kind it is
    // listed under.
    int kind;
    // Points at a string literal, so the row owns nothing and the text lives as long as the
    // program. It is compared as Latin-1.
    const char* id;
    // These are pointers to members, not addresses: they name a field of the struct and need an
    // effect object, as in fx.*row.number, to reach a value. A null one means that the row is not
    // of this type.
    double FigureFx::*number;
    int FigureFx::*integer;
    bool FigureFx::*flag;
    QColor FigureFx::*color;
    // Set only together with color. Reading ignores it; writeFigureFxProperty uses it to pass a
    // new colour on to the gradient.
    GradientData FigureFx::*paint;
    // A point column exists only for figures, so the shared readCommon and writeCommon know
    // nothing of it and the figure functions handle it before calling them.
    QPointF FigureFx::*point;
};

// The scene counterpart of FigureRow, without paint and point. The columns that both have must
// keep the same names, because the templates below use either row type through those names.
struct SceneRow {
    int kind;
    const char* id;
    double SceneFx::*number;
    int SceneFx::*integer;
    bool SceneFx::*flag;
    QColor SceneFx::*color;
};

// One row a field: the overload the field's type picks fills its column.
constexpr FigureRow row(int kind, const char* id, double FigureFx::*number) {
    // The braces fill the columns by position, so the order here must match the order of the
    // members in FigureRow. A new column means going through each of these overloads.
    return {kind, id, number, nullptr, nullptr, nullptr, nullptr, nullptr};
}
// An int field lands here and not in the double overload, since a pointer to an int member does
// not convert to a pointer to a double member. A field whose type has no overload fails to compile
// instead of ending up in a wrong column.
constexpr FigureRow row(int kind, const char* id, int FigureFx::*integer) {
    return {kind, id, nullptr, integer, nullptr, nullptr, nullptr, nullptr};
}
constexpr FigureRow row(int kind, const char* id, bool FigureFx::*flag) {
    return {kind, id, nullptr, nullptr, flag, nullptr, nullptr, nullptr};
}
// The paint is optional: glowColor passes glowGradient along with it, while chromaKeyColor passes
// none and leaves the column null, so writing that colour touches no gradient.
constexpr FigureRow row(int kind, const char* id, QColor FigureFx::*color,
                        GradientData FigureFx::*paint = nullptr) {
    return {kind, id, nullptr, nullptr, nullptr, color, paint, nullptr};
}
// Makes the one sort of row that the shared read and write helpers cannot serve.
constexpr FigureRow row(int kind, const char* id, QPointF FigureFx::*point) {
    return {kind, id, nullptr, nullptr, nullptr, nullptr, nullptr, point};
}
// The scene overloads share the name row with the figure ones. The class inside the pointer to
// member tells them apart, so a FigureFx field cannot slip into the scene table: the row would
// have the wrong type for the array.
constexpr SceneRow row(int kind, const char* id, double SceneFx::*number) {
    return {kind, id, number, nullptr, nullptr, nullptr};
}
constexpr SceneRow row(int kind, const char* id, int SceneFx::*integer) {
    return {kind, id, nullptr, integer, nullptr, nullptr};
}
constexpr SceneRow row(int kind, const char* id, bool SceneFx::*flag) {
    return {kind, id, nullptr, nullptr, flag, nullptr};
}
constexpr SceneRow row(int kind, const char* id, QColor SceneFx::*color) {
    return {kind, id, nullptr, nullptr, nullptr, color};
}

// Pairs an id with its untranslated English title. It has no kind, so an id that stands in both
// row tables gets one title for both.
struct PropertyName {
    const char* id;
    const char* title;
};

// The order of rows within a kind is the order in which figureFxPropertyIds returns them, so
// moving a row changes what callers list. The id is matched exactly, so renaming one cuts off
// whatever still asks for the old text. To add a setting, add a row under its kind, plus a title
// in propertyNames if it should not show as its raw id.
constexpr FigureRow figureRows[] = {
    row(FigureFx::Blur, "blurRadius", &FigureFx::blurRadius),
    row(FigureFx::Blur, "blurAngle", &FigureFx::blurAngle),
    row(FigureFx::Blur, "blurCenterX", &FigureFx::blurCenterX),
    row(FigureFx::Blur, "blurCenterY", &FigureFx::blurCenterY),
    row(FigureFx::Blur, "blurDirectional", &FigureFx::blurDirectional),
    row(FigureFx::Blur, "blurZoom", &FigureFx::blurZoom),
    row(FigureFx::Blur, "blurSpin", &FigureFx::blurSpin),
    row(FigureFx::Glow, "glowColor", &FigureFx::glowColor, &FigureFx::glowGradient),
    row(FigureFx::Glow, "glowBlurRadius", &FigureFx::glowBlurRadius),
    row(FigureFx::Glow, "glowStrength", &FigureFx::glowStrength),
    row(FigureFx::Bloom, "bloomColor", &FigureFx::bloomColor, &FigureFx::bloomGradient),
    row(FigureFx::Bloom, "bloomRadius", &FigureFx::bloomRadius),
    row(FigureFx::Bloom, "bloomStrength", &FigureFx::bloomStrength),
    row(FigureFx::Bloom, "bloomThreshold", &FigureFx::bloomThreshold),
    row(FigureFx::Bloom, "bloomLimitOverflow", &FigureFx::bloomLimitOverflow),
    row(FigureFx::Energy, "auraMode", &FigureFx::auraMode),
    row(FigureFx::Energy, "auraSegmentId", &FigureFx::auraSegmentId),
    row(FigureFx::Energy, "auraColor", &FigureFx::auraColor, &FigureFx::auraGradient),
    row(FigureFx::Energy, "auraLightningColor", &FigureFx::auraLightningColor,
        &FigureFx::auraLightningGradient),
    row(FigureFx::Energy, "auraChargeSprite", &FigureFx::auraChargeSprite),
    row(FigureFx::Energy, "auraColorVariance", &FigureFx::auraColorVariance),
    row(FigureFx::Energy, "auraIntensity", &FigureFx::auraIntensity),
    row(FigureFx::Energy, "auraEnergy", &FigureFx::auraEnergy),
    row(FigureFx::Energy, "auraSpread", &FigureFx::auraSpread),
    row(FigureFx::Energy, "auraLength", &FigureFx::auraLength),
    row(FigureFx::Energy, "auraBranches", &FigureFx::auraBranches),
    row(FigureFx::Energy, "auraOrigin", &FigureFx::auraOrigin),
    row(FigureFx::Energy, "auraAngle", &FigureFx::auraAngle),
    row(FigureFx::Energy, "auraTarget", &FigureFx::auraTarget),
    row(FigureFx::Energy, "auraTargetSet", &FigureFx::auraTargetSet),
    row(FigureFx::Outline, "outlineColor", &FigureFx::outlineColor, &FigureFx::outlineGradient),
    row(FigureFx::Outline, "outlineWidth", &FigureFx::outlineWidth),
    row(FigureFx::Outline, "outlinePosition", &FigureFx::outlinePosition),
    row(FigureFx::DropShadow, "dropColor", &FigureFx::dropColor, &FigureFx::dropGradient),
    row(FigureFx::DropShadow, "dropXOffset", &FigureFx::dropXOffset),
    row(FigureFx::DropShadow, "dropYOffset", &FigureFx::dropYOffset),
    row(FigureFx::DropShadow, "dropBlurRadius", &FigureFx::dropBlurRadius),
    row(FigureFx::DropShadow, "dropSpread", &FigureFx::dropSpread),
    row(FigureFx::DropShadow, "dropInner", &FigureFx::dropInner),
    row(FigureFx::Colorize, "colorizeColor", &FigureFx::colorizeColor, &FigureFx::colorizeGradient),
    row(FigureFx::Colorize, "colorizeStrength", &FigureFx::colorizeStrength),
    row(FigureFx::ChromaKey, "chromaKeyColor", &FigureFx::chromaKeyColor),
    row(FigureFx::ChromaKey, "chromaKeyTolerance", &FigureFx::chromaKeyTolerance),
    row(FigureFx::ChromaKey, "chromaKeySoftness", &FigureFx::chromaKeySoftness),
    row(FigureFx::DirectionalBlur, "motionBlurLength", &FigureFx::motionBlurLength),
    row(FigureFx::DirectionalBlur, "motionBlurAngle", &FigureFx::motionBlurAngle),
    row(FigureFx::LightHighlight, "lightColor", &FigureFx::lightColor, &FigureFx::lightGradient),
    row(FigureFx::LightHighlight, "lightPosX", &FigureFx::lightPosX),
    row(FigureFx::LightHighlight, "lightPosY", &FigureFx::lightPosY),
    row(FigureFx::LightHighlight, "lightHeight", &FigureFx::lightHeight),
    row(FigureFx::LightHighlight, "lightIntensity", &FigureFx::lightIntensity),
    row(FigureFx::LightHighlight, "ambientStrength", &FigureFx::ambientStrength),
    row(FigureFx::LightHighlight, "specularStrength", &FigureFx::specularStrength),
    row(FigureFx::LightHighlight, "lightBevelRadius", &FigureFx::lightBevelRadius),
    row(FigureFx::LightHighlight, "lightCoverage", &FigureFx::lightCoverage),
    row(FigureFx::LightHighlight, "lightColorInfluence", &FigureFx::lightColorInfluence),
    row(FigureFx::TurbulentDisplace, "turbAmount", &FigureFx::turbAmount),
    row(FigureFx::TurbulentDisplace, "turbSize", &FigureFx::turbSize),
    row(FigureFx::TurbulentDisplace, "turbOffsetX", &FigureFx::turbOffsetX),
    row(FigureFx::TurbulentDisplace, "turbOffsetY", &FigureFx::turbOffsetY),
    row(FigureFx::TurbulentDisplace, "turbSpeedX", &FigureFx::turbSpeedX),
    row(FigureFx::TurbulentDisplace, "turbSpeedY", &FigureFx::turbSpeedY),
    row(FigureFx::TurbulentDisplace, "turbComplexity", &FigureFx::turbComplexity),
    row(FigureFx::TurbulentDisplace, "turbEvolution", &FigureFx::turbEvolution),
    row(FigureFx::TurbulentDisplace, "turbEvolutionSpeed", &FigureFx::turbEvolutionSpeed),
    row(FigureFx::TurbulentDisplace, "turbPinEdges", &FigureFx::turbPinEdges),
    row(FigureFx::TurbulentDisplace, "turbSeed", &FigureFx::turbSeed),
    row(FigureFx::TurbulentDisplace, "turbType", &FigureFx::turbType),
    row(FigureFx::Wave, "waveHeight", &FigureFx::waveHeight),
    row(FigureFx::Wave, "waveWidth", &FigureFx::waveWidth),
    row(FigureFx::Wave, "wavePhase", &FigureFx::wavePhase),
    row(FigureFx::Wave, "waveSpeed", &FigureFx::waveSpeed),
    row(FigureFx::Wave, "waveAngle", &FigureFx::waveAngle),
    row(FigureFx::Pixelate, "pixelateSize", &FigureFx::pixelateSize),
    row(FigureFx::Pixelate, "pixelateHardAlpha", &FigureFx::pixelateHardAlpha),
};

// Kept apart from the figure table because the two effect structs have kinds and fields of their
// own. The id pixelateHardAlpha appears in both, each time bound to the field of its own struct,
// and the function called decides which table is searched.
constexpr SceneRow sceneRows[] = {
    row(SceneFx::Grain, "grainStrength", &SceneFx::grainStrength),
    row(SceneFx::Noise, "noiseStrength", &SceneFx::noiseStrength),
    row(SceneFx::Noise, "noiseSize", &SceneFx::noiseSize),
    row(SceneFx::Noise, "noiseColor", &SceneFx::noiseColor),
    row(SceneFx::Noise, "noiseEvolution", &SceneFx::noiseEvolution),
    row(SceneFx::Noise, "noiseEvolutionSpeed", &SceneFx::noiseEvolutionSpeed),
    row(SceneFx::Pixelate, "pixelSize", &SceneFx::pixelSize),
    row(SceneFx::Pixelate, "pixelateHardAlpha", &SceneFx::pixelateHardAlpha),
    row(SceneFx::ChromaticAberration, "chromaAmount", &SceneFx::chromaAmount),
    row(SceneFx::Crt, "crtScanlines", &SceneFx::crtScanlines),
    row(SceneFx::Crt, "crtLineSpacing", &SceneFx::crtLineSpacing),
    row(SceneFx::Crt, "crtCurvature", &SceneFx::crtCurvature),
    row(SceneFx::Crt, "crtRgbFringe", &SceneFx::crtRgbFringe),
    row(SceneFx::Crt, "crtLineColor", &SceneFx::crtLineColor),
    row(SceneFx::Crt, "crtStrength", &SceneFx::crtStrength),
    row(SceneFx::Vhs, "vhsTracking", &SceneFx::vhsTracking),
    row(SceneFx::Vhs, "vhsBand", &SceneFx::vhsBand),
    row(SceneFx::Vhs, "vhsStagger", &SceneFx::vhsStagger),
    row(SceneFx::Vhs, "vhsChroma", &SceneFx::vhsChroma),
    row(SceneFx::Vhs, "vhsNoise", &SceneFx::vhsNoise),
    row(SceneFx::Vhs, "vhsDropouts", &SceneFx::vhsDropouts),
    row(SceneFx::Vhs, "vhsFade", &SceneFx::vhsFade),
    row(SceneFx::Vhs, "vhsSpeed", &SceneFx::vhsSpeed),
    row(SceneFx::Vhs, "vhsStrength", &SceneFx::vhsStrength),
    row(SceneFx::ColorAdjust, "colorExposure", &SceneFx::colorExposure),
    row(SceneFx::ColorAdjust, "colorBrightness", &SceneFx::colorBrightness),
    row(SceneFx::ColorAdjust, "colorContrast", &SceneFx::colorContrast),
    row(SceneFx::ColorAdjust, "colorGamma", &SceneFx::colorGamma),
    row(SceneFx::ColorAdjust, "colorShadows", &SceneFx::colorShadows),
    row(SceneFx::ColorAdjust, "colorHighlights", &SceneFx::colorHighlights),
    row(SceneFx::ColorAdjust, "colorTemperature", &SceneFx::colorTemperature),
    row(SceneFx::ColorAdjust, "colorTint", &SceneFx::colorTint),
    row(SceneFx::ColorAdjust, "colorHue", &SceneFx::colorHue),
    row(SceneFx::ColorAdjust, "colorSaturation", &SceneFx::colorSaturation),
    row(SceneFx::ColorAdjust, "colorVibrance", &SceneFx::colorVibrance),
    row(SceneFx::ColorAdjust, "colorFade", &SceneFx::colorFade),
    row(SceneFx::ColorAdjust, "colorSplit", &SceneFx::colorSplit),
    row(SceneFx::ColorAdjust, "colorStrength", &SceneFx::colorStrength),
};

// QT_TRANSLATE_NOOP only marks a title for the translation tools and leaves the plain literal in
// the table; the translation itself happens in fxPropertyDisplayName. The context must be the same
// text in both places, or the lookup finds no translation. A title need not echo its id:
// auraLength shows as "Speed". Ids with a row but no entry here, such as outlinePosition, show as
// the id. The entries location, size and area have a title but no row in either table.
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

// Takes the table by reference to an array, so the compiler supplies its length N and the same
// search serves both row types. The pointer returned leads into the constant table and stays
// valid; callers must not delete it.
template <typename Row, std::size_t N>
const Row* findRow(const Row (&rows)[N], int kind, const QString& propertyId) {
    // A plain scan from the top, so the first match would win if a kind listed the same id twice.
    for (const Row& row : rows) {
        // Both must match: asking a Glow effect for blurRadius finds nothing, although the id
        // stands in the table under Blur. QLatin1String wraps the literal without building a
        // QString for each row.
        if (row.kind == kind && propertyId == QLatin1String(row.id))
            return &row;
    }
    // Null covers both an unknown id and an id of another kind; callers can't tell the two apart.
    return nullptr;
}

// Collects ids in table order. For FigureFx::Wave it gives waveHeight, waveWidth, wavePhase,
// waveSpeed and waveAngle; a kind without rows gives an empty list, not an error.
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
    FxPropertyValue value;
    // Tests whether the column is set, not whether the setting is zero. A pointer to the first
    // member of a struct is still non-null, so that field is found like the others.
    if (row.number) {
        // The kind is left alone here, because a fresh FxPropertyValue already stands for a
        // number; the other branches have to set it. The member access row.number binds tighter
        // than .*, so no brackets are needed.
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
    // A row with none of these columns set, such as a point row, would come out as the default
    // value, which is why points are dealt with earlier.
    return value;
}

// The row chooses which member of the value is used, and value.kind is not looked at. For an
// integer row only value.integer counts: a value with number 5 and integer 0 stores 0. Callers
// should therefore fill the member that matches the kind a read of the same id returns.
template <typename Fx, typename Row>
void writeCommon(Fx& fx, const Row& row, const FxPropertyValue& value) {
    // The tests run in the same order as in readCommon, so a value read from a setting and written
    // back goes through the same column.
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

QStringList figureFxPropertyIds(int kind) {
    return idsOfKind(figureRows, kind);
}

QStringList sceneFxPropertyIds(int kind) {
    return idsOfKind(sceneRows, kind);
}

// The effect's own kind narrows the search, so the caller passes only the id. A result of Number 0
// can mean a missing setting as well as a real zero; figureFxPropertyIds tells which ids exist.
FxPropertyValue readFigureFxProperty(const FigureFx& fx, const QString& propertyId) {
    const FigureRow* row = findRow(figureRows, fx.kind, propertyId);
    if (!row)
        return {};
    // Has to come before readCommon, which has no branch for points.
    if (row->point) {
        FxPropertyValue value;
        value.kind = FxPropertyValue::Point;
        // A point travels in two members: number holds x and y holds y, so (3, 4) becomes number 3
        // and y 4. The write below unpacks them the same way. The brackets are needed because a
        // plain .x() would bind before .*.
        value.number = (fx.*row->point).x();
        value.y = (fx.*row->point).y();
        return value;
    }
    return readCommon(fx, *row);
}

// Needs no point branch, since SceneRow has no such column; readCommon covers each column that a
// scene row can fill.
FxPropertyValue readSceneFxProperty(const SceneFx& fx, const QString& propertyId) {
    const SceneRow* row = findRow(sceneRows, fx.kind, propertyId);
    return row ? readCommon(fx, *row) : FxPropertyValue();
}

// True means that the kind has this setting and the value was stored, not that the value differs
// from before. On false the effect is left untouched.
bool writeFigureFxProperty(FigureFx& fx, const QString& propertyId, const FxPropertyValue& value) {
    const FigureRow* row = findRow(figureRows, fx.kind, propertyId);
    if (!row)
        return false;
    // Returns here because writeCommon would find no column set and store nothing.
    if (row->point) {
        fx.*row->point = QPointF(value.number, value.y);
        return true;
    }
    // Stores the plain colour field first; the gradient is then brought in line below.
    writeCommon(fx, *row, value);
    // A colour with a gradient is held in two places. Updating only the QColor field would leave
    // the gradient with its old colour, so the two would disagree. Colours without a paint, such
    // as chromaKeyColor, skip this step.
    if (row->color && row->paint)
        (fx.*row->paint).setColor(value.color);
    return true;
}

// Works like the figure version, without points and without a gradient to keep in step, so the
// shared helper does the whole write.
bool writeSceneFxProperty(SceneFx& fx, const QString& propertyId, const FxPropertyValue& value) {
    const SceneRow* row = findRow(sceneRows, fx.kind, propertyId);
    if (!row)
        return false;
    writeCommon(fx, *row, value);
    return true;
}

// Goes by id only, so the caller needs no effect object and the answer says nothing about whether
// some kind has the setting.
QString fxPropertyDisplayName(const QString& propertyId) {
    for (const PropertyName& name : propertyNames) {
        // The translation is looked up at each call, so the name follows the translators installed
        // at that moment. When none of them has the title, Qt returns the English source text.
        if (propertyId == QLatin1String(name.id))
            return QCoreApplication::translate("FxPropertyCatalog", name.title);
    }
    // Falling back to the id keeps a label from being blank, but the text is then untranslated, as
    // with blurZoom.
    return propertyId;
}
