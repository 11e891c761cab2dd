/*
 * Saves and loads a stack of figure effects as XML, with one numbered child element per entry.
 * Writing picks the fields by the entry's kind and leaves out most values that equal a default.
 * Reading does not look at the kind: it finds each child by name in static tables of member
 * pointers and stores it in a freshly made FigureFx. A left-out child therefore leaves the field
 * as FigureFx constructs it, so the fallback numbers in the writer have to agree with those
 * initial values. Element names are spelled once in the writer and once in the reader, and the two
 * must match.
 */
#include "project/FigureFxXml.h"

#include "color/ColorXml.h"
#include "color/GradientXml.h"
#include "fx/FigureAura.h"
#include "io/XmlValues.h"
#include "io/XmlWriter.h"

#include <QHash>
#include "io/XmlReader.h"

#include <algorithm>

using namespace XmlValues;

namespace {

// Shared by both directions: the writer appends the entry's index, the reader tests only the
// prefix and ignores what follows it.
const QLatin1String kFxPrefix("Fx_");
// More branches than this only stall the energy effect.
constexpr int kMaxAuraBranches = 1000;

// Thin helpers that decide whether a child is written at all. It holds the writer by reference, so
// it must not outlive the writer it was made from.
struct Out {
    XmlWriter& writer;

    // Both overloads write unconditionally; the helpers below add the test against a default and
    // then come through here.
    void text(const char* name, const QString& value) {
        writer.writeTextElement(QLatin1String(name), value);
    }
    void text(const char* name, const XmlNumber& value) {
        writer.writeTextElement(QLatin1String(name), value);
    }
    // NaN never equals the default, so it is written.
    void realIf(const char* name, double value, double fallback) {
        if (!spelledAs(value, fallback))
            text(name, real(value));
    }
    void integerIf(const char* name, int value, int fallback) {
        if (value != fallback)
            text(name, XmlNumber(value));
    }
    // A false flag leaves no trace in the XML, so this fits only flags that start out false in a
    // new FigureFx.
    void trueIf(const char* name, bool on) {
        if (on)
            text(name, QStringLiteral("true"));
    }
    // A linked slot writes its paint with the link and never its colour.
    void slot(const char* colorName, const char* paintName, const QColor& color,
              const GradientData& paint, const SwatchLink& link, const QColor& fallback) {
        // The colour has to come before the paint. On reading, a colour child resets the paint to
        // a flat one, while a paint child sets both; in the reverse order a real gradient would be
        // replaced by a flat colour.
        if (color != fallback && !link.linked)
            text(colorName, XmlValues::color(color));
        // The paint is compared with the fallback colour, not with the slot's own colour. A glow
        // of plain green thus writes both GlowColor and GlowGradient, because its paint differs
        // from flat red. A linked slot writes its paint even when it equals the fallback, since
        // the link travels on that element.
        if (!(paint == GradientData::fromColor(fallback)) || link.linked)
            writePaintXml(writer, QLatin1String(paintName), paint, link);
    }
    // The energy paints: no link, and only when they are not plain colours.
    void plainPaint(const char* paintName, const GradientData& paint, const QColor& color) {
        // Unlike slot(), this compares with the entry's own colour: a flat paint of that colour
        // adds nothing, as the reader builds the same paint from the colour child.
        if (!(paint == GradientData::fromColor(color)))
            writeUnlinkedGradientXml(writer, QLatin1String(paintName), paint);
    }
};

// Writes only the fields that belong to the entry's current kind. Values still held in the fields
// of another kind are not saved, so they are gone after a round trip. A new field needs its line
// here and a matching entry in the reader's tables, or its child is read and dropped.
void writeKindValues(Out& out, const FigureFx& fx) {
    switch (fx.kind) {
    case FigureFx::Blur:
        out.realIf("BlurRadius", fx.blurRadius, 10.0);
        out.trueIf("BlurZoom", fx.blurZoom);
        out.trueIf("BlurSpin", fx.blurSpin);
        out.trueIf("BlurDirectional", fx.blurDirectional);
        // The angle is saved only while the directional flag is on; an angle set with the flag off
        // comes back as the initial value.
        if (fx.blurDirectional)
            out.realIf("BlurAngle", fx.blurAngle, 0.0);
        // The centre is shared by the zoom and spin forms, so either flag is enough to save it.
        if (fx.blurZoom || fx.blurSpin) {
            out.realIf("BlurCenterX", fx.blurCenterX, 50.0);
            out.realIf("BlurCenterY", fx.blurCenterY, 50.0);
        }
        break;
    case FigureFx::Glow:
        out.realIf("GlowBlurRadius", fx.glowBlurRadius, 70.0);
        out.realIf("GlowStrength", fx.glowStrength, 1.0);
        out.slot("GlowColor", "GlowGradient", fx.glowColor, fx.glowGradient, fx.glowLink,
                 QColor(255, 0, 0));
        break;
    case FigureFx::Outline:
        out.realIf("OutlineWidth", fx.outlineWidth, 12.0);
        out.slot("OutlineColor", "OutlineGradient", fx.outlineColor, fx.outlineGradient,
                 fx.outlineLink, QColor(0, 0, 0));
        // Position 0 has no element. Any value other than 1 or 2 is likewise left out, and the
        // reader gives 0 for any text it does not know.
        if (fx.outlinePosition == 1)
            out.text("OutlinePosition", QStringLiteral("Inside"));
        else if (fx.outlinePosition == 2)
            out.text("OutlinePosition", QStringLiteral("Center"));
        break;
    case FigureFx::DropShadow:
        out.realIf("DropXOffset", fx.dropXOffset, 10.0);
        out.realIf("DropYOffset", fx.dropYOffset, 10.0);
        out.slot("DropColor", "DropGradient", fx.dropColor, fx.dropGradient, fx.dropLink,
                 QColor(128, 128, 128));
        out.realIf("DropBlurRadius", fx.dropBlurRadius, 0.0);
        out.realIf("DropSpread", fx.dropSpread, 0.0);
        out.trueIf("DropInner", fx.dropInner);
        break;
    case FigureFx::Colorize:
        out.slot("ColorizeColor", "ColorizeGradient", fx.colorizeColor, fx.colorizeGradient,
                 fx.colorizeLink, QColor(0, 0, 255));
        out.realIf("ColorizeStrength", fx.colorizeStrength, 0.5);
        break;
    case FigureFx::DirectionalBlur:
        out.realIf("MotionBlurLength", fx.motionBlurLength, 30.0);
        out.realIf("MotionBlurAngle", fx.motionBlurAngle, 180.0);
        break;
    case FigureFx::LightHighlight:
        out.slot("LightColor", "LightGradient", fx.lightColor, fx.lightGradient, fx.lightLink,
                 QColor(255, 255, 255));
        out.realIf("LightPosX", fx.lightPosX, -0.6);
        out.realIf("LightPosY", fx.lightPosY, -0.5);
        out.realIf("LightHeight", fx.lightHeight, 0.85);
        out.realIf("LightIntensity", fx.lightIntensity, 3.0);
        // The element names of this line and the next differ from their fields, ambientStrength
        // and specularStrength. realFields() holds the same pairing, so renaming a field must
        // leave the element name alone.
        out.realIf("LightAmbient", fx.ambientStrength, 0.08);
        out.realIf("LightSpecular", fx.specularStrength, 0.55);
        out.realIf("LightBevelRadius", fx.lightBevelRadius, 3.0);
        out.realIf("LightCoverage", fx.lightCoverage, 0.1);
        out.realIf("LightColorInfluence", fx.lightColorInfluence, 0.0);
        break;
    case FigureFx::ChromaKey:
        if (fx.chromaKeyColor != QColor(0, 180, 0))
            out.text("ChromaKeyColor", color(fx.chromaKeyColor));
        out.realIf("ChromaKeyTolerance", fx.chromaKeyTolerance, 0.25);
        out.realIf("ChromaKeySoftness", fx.chromaKeySoftness, 0.08);
        break;
    case FigureFx::TurbulentDisplace:
        out.realIf("TurbAmount", fx.turbAmount, 50.0);
        out.realIf("TurbSize", fx.turbSize, 80.0);
        out.realIf("TurbOffsetX", fx.turbOffsetX, 0.0);
        out.realIf("TurbOffsetY", fx.turbOffsetY, 0.0);
        out.realIf("TurbSpeedX", fx.turbSpeedX, 0.0);
        out.realIf("TurbSpeedY", fx.turbSpeedY, 0.0);
        out.realIf("TurbComplexity", fx.turbComplexity, 3.0);
        out.realIf("TurbEvolution", fx.turbEvolution, 0.0);
        out.realIf("TurbEvolutionSpeed", fx.turbEvolutionSpeed, 0.0);
        out.integerIf("TurbType", fx.turbType, 0);
        // This flag is the opposite of the trueIf() ones: on is the default, so only off is
        // written, and the reader turns it off only for a text that isNotFalse() rejects.
        if (!fx.turbPinEdges)
            out.text("TurbPinEdges", QStringLiteral("false"));
        out.integerIf("TurbSeed", fx.turbSeed, 0);
        break;
    case FigureFx::Pixelate:
        out.realIf("PixelateSize", fx.pixelateSize, 6.0);
        out.trueIf("PixelateHardAlpha", fx.pixelateHardAlpha);
        break;
    case FigureFx::Bloom:
        out.realIf("BloomRadius", fx.bloomRadius, 32.0);
        out.realIf("BloomStrength", fx.bloomStrength, 1.0);
        out.realIf("BloomThreshold", fx.bloomThreshold, 0.0);
        out.slot("BloomColor", "BloomGradient", fx.bloomColor, fx.bloomGradient, fx.bloomLink,
                 QColor(255, 255, 255));
        out.trueIf("BloomLimitOverflow", fx.bloomLimitOverflow);
        break;
    case FigureFx::Energy:
        out.integerIf("AuraMode", fx.auraMode, 0);
        // Zero is a valid id and is written; a negative one stands for no id and is left out.
        if (fx.auraSegmentId >= 0)
            out.text("AuraTargetId", QString::number(fx.auraSegmentId));
        if (fx.auraColor != QColor(140, 220, 255))
            out.text("AuraColor", color(fx.auraColor));
        out.plainPaint("AuraGradient", fx.auraGradient, fx.auraColor);
        // Written even when it equals a default, because the reader takes a missing lightning
        // child to mean that the lightning follows the aura colour. With a red aura and lightning
        // at (140, 220, 255), leaving this out would bring the lightning back red.
        out.text("AuraLightningColor", color(fx.auraLightningColor));
        out.plainPaint("AuraLightningGradient", fx.auraLightningGradient, fx.auraLightningColor);
        // The sprite is stored by its id text rather than its index; auraChargeSpriteIndex() turns
        // it back when read.
        if (fx.auraChargeSprite != 0)
            out.text("AuraChargeSprite", auraChargeSpriteId(fx.auraChargeSprite));
        out.realIf("AuraColorVariance", fx.auraColorVariance, 0.0);
        out.realIf("AuraIntensity", fx.auraIntensity, 1.0);
        out.realIf("AuraEnergy", fx.auraEnergy, 1.0);
        out.realIf("AuraSpread", fx.auraSpread, 1.0);
        out.realIf("AuraLength", fx.auraLength, 90.0);
        // The count is written as it is, but the reader clamps it to 0 to kMaxAuraBranches: 1500
        // is written as 1500 and read back as 1000.
        out.integerIf("AuraBranches", fx.auraBranches, 2);
        out.realIf("AuraOrigin", fx.auraOrigin, 1.0);
        out.realIf("AuraAngle", fx.auraAngle, 0.0);
        // No default is tested here: the presence of these children is what tells the reader that
        // a target is set, so a target at (0, 0) must be written too.
        if (fx.auraTargetSet) {
            out.text("AuraTargetX", real(fx.auraTarget.x()));
            out.text("AuraTargetY", real(fx.auraTarget.y()));
        }
        break;
    case FigureFx::Wave:
        out.realIf("WaveHeight", fx.waveHeight, 30.0);
        out.realIf("WaveWidth", fx.waveWidth, 90.0);
        out.realIf("WavePhase", fx.wavePhase, 0.0);
        out.realIf("WaveSpeed", fx.waveSpeed, 0.0);
        out.realIf("WaveAngle", fx.waveAngle, 0.0);
        break;
    // A kind without a case gets just the common children that writeFigureFxStackXml() writes.
    default:
        break;
    }
}

// A linkable colour slot of an entry: colour, paint and link.
struct Slot {
    // Pointers to members instead of references, so one static table serves every entry:
    // fx.*slot.color picks the field of the entry being read.
    QColor FigureFx::*color;
    GradientData FigureFx::*paint;
    SwatchLink FigureFx::*link; // null for the energy paints
};

// Maps an element name to the field its number goes into. The names of all kinds share this one
// table, so each must be unique across kinds. It is built on the first call and only read
// afterwards, and the language makes that first construction thread-safe.
const QHash<QString, double FigureFx::*>& realFields() {
    static const QHash<QString, double FigureFx::*> fields = {
        {QStringLiteral("BlurRadius"), &FigureFx::blurRadius},
        {QStringLiteral("BlurAngle"), &FigureFx::blurAngle},
        {QStringLiteral("BlurCenterX"), &FigureFx::blurCenterX},
        {QStringLiteral("BlurCenterY"), &FigureFx::blurCenterY},
        {QStringLiteral("GlowBlurRadius"), &FigureFx::glowBlurRadius},
        {QStringLiteral("GlowStrength"), &FigureFx::glowStrength},
        {QStringLiteral("OutlineWidth"), &FigureFx::outlineWidth},
        {QStringLiteral("DropXOffset"), &FigureFx::dropXOffset},
        {QStringLiteral("DropYOffset"), &FigureFx::dropYOffset},
        {QStringLiteral("DropBlurRadius"), &FigureFx::dropBlurRadius},
        {QStringLiteral("DropSpread"), &FigureFx::dropSpread},
        {QStringLiteral("ColorizeStrength"), &FigureFx::colorizeStrength},
        {QStringLiteral("MotionBlurLength"), &FigureFx::motionBlurLength},
        {QStringLiteral("MotionBlurAngle"), &FigureFx::motionBlurAngle},
        {QStringLiteral("LightPosX"), &FigureFx::lightPosX},
        {QStringLiteral("LightPosY"), &FigureFx::lightPosY},
        {QStringLiteral("LightHeight"), &FigureFx::lightHeight},
        {QStringLiteral("LightIntensity"), &FigureFx::lightIntensity},
        {QStringLiteral("LightAmbient"), &FigureFx::ambientStrength},
        {QStringLiteral("LightSpecular"), &FigureFx::specularStrength},
        {QStringLiteral("LightBevelRadius"), &FigureFx::lightBevelRadius},
        {QStringLiteral("LightCoverage"), &FigureFx::lightCoverage},
        {QStringLiteral("LightColorInfluence"), &FigureFx::lightColorInfluence},
        {QStringLiteral("ChromaKeyTolerance"), &FigureFx::chromaKeyTolerance},
        {QStringLiteral("ChromaKeySoftness"), &FigureFx::chromaKeySoftness},
        {QStringLiteral("TurbAmount"), &FigureFx::turbAmount},
        {QStringLiteral("TurbSize"), &FigureFx::turbSize},
        {QStringLiteral("TurbOffsetX"), &FigureFx::turbOffsetX},
        {QStringLiteral("TurbOffsetY"), &FigureFx::turbOffsetY},
        {QStringLiteral("TurbSpeedX"), &FigureFx::turbSpeedX},
        {QStringLiteral("TurbSpeedY"), &FigureFx::turbSpeedY},
        {QStringLiteral("TurbComplexity"), &FigureFx::turbComplexity},
        {QStringLiteral("TurbEvolution"), &FigureFx::turbEvolution},
        {QStringLiteral("TurbEvolutionSpeed"), &FigureFx::turbEvolutionSpeed},
        {QStringLiteral("PixelateSize"), &FigureFx::pixelateSize},
        {QStringLiteral("BloomRadius"), &FigureFx::bloomRadius},
        {QStringLiteral("BloomStrength"), &FigureFx::bloomStrength},
        {QStringLiteral("BloomThreshold"), &FigureFx::bloomThreshold},
        {QStringLiteral("AuraColorVariance"), &FigureFx::auraColorVariance},
        {QStringLiteral("AuraIntensity"), &FigureFx::auraIntensity},
        {QStringLiteral("AuraEnergy"), &FigureFx::auraEnergy},
        {QStringLiteral("AuraSpread"), &FigureFx::auraSpread},
        {QStringLiteral("AuraLength"), &FigureFx::auraLength},
        {QStringLiteral("AuraOrigin"), &FigureFx::auraOrigin},
        {QStringLiteral("AuraAngle"), &FigureFx::auraAngle},
        {QStringLiteral("WaveHeight"), &FigureFx::waveHeight},
        {QStringLiteral("WaveWidth"), &FigureFx::waveWidth},
        {QStringLiteral("WavePhase"), &FigureFx::wavePhase},
        {QStringLiteral("WaveSpeed"), &FigureFx::waveSpeed},
        {QStringLiteral("WaveAngle"), &FigureFx::waveAngle},
    };
    return fields;
}

// Integers that are stored just as read. AuraBranches is absent because it has to be clamped, so
// readFigureFx() handles it by itself.
const QHash<QString, int FigureFx::*>& integerFields() {
    static const QHash<QString, int FigureFx::*> fields = {
        {QStringLiteral("ClipId"), &FigureFx::clipId},
        {QStringLiteral("TurbType"), &FigureFx::turbType},
        {QStringLiteral("TurbSeed"), &FigureFx::turbSeed},
        {QStringLiteral("AuraMode"), &FigureFx::auraMode},
        {QStringLiteral("AuraTargetId"), &FigureFx::auraSegmentId},
    };
    return fields;
}

// Flags written only as "true": set exactly by "true".
const QHash<QString, bool FigureFx::*>& trueFlags() {
    // Enabled and TurbPinEdges do not belong here: they are on by default and are read with
    // isNotFalse() instead of isTrue().
    static const QHash<QString, bool FigureFx::*> fields = {
        {QStringLiteral("BlurZoom"), &FigureFx::blurZoom},
        {QStringLiteral("BlurSpin"), &FigureFx::blurSpin},
        {QStringLiteral("BlurDirectional"), &FigureFx::blurDirectional},
        {QStringLiteral("DropInner"), &FigureFx::dropInner},
        {QStringLiteral("PixelateHardAlpha"), &FigureFx::pixelateHardAlpha},
        {QStringLiteral("BloomLimitOverflow"), &FigureFx::bloomLimitOverflow},
    };
    return fields;
}

// Colour and paint children by name; the bool says whether it is the paint.
const QHash<QString, std::pair<Slot, bool>>& slotChildren() {
    // A lambda called on the spot fills the map once, during the static's initialisation.
    static const QHash<QString, std::pair<Slot, bool>> children = [] {
        QHash<QString, std::pair<Slot, bool>> map;
        // Enters one slot under both of its names, so that either child leads to the same three
        // fields.
        const auto add = [&map](const char* colorName, const char* paintName, Slot slot) {
            map.insert(QLatin1String(colorName), {slot, false});
            map.insert(QLatin1String(paintName), {slot, true});
        };
        add("GlowColor", "GlowGradient",
            {&FigureFx::glowColor, &FigureFx::glowGradient, &FigureFx::glowLink});
        add("OutlineColor", "OutlineGradient",
            {&FigureFx::outlineColor, &FigureFx::outlineGradient, &FigureFx::outlineLink});
        add("DropColor", "DropGradient",
            {&FigureFx::dropColor, &FigureFx::dropGradient, &FigureFx::dropLink});
        add("ColorizeColor", "ColorizeGradient",
            {&FigureFx::colorizeColor, &FigureFx::colorizeGradient, &FigureFx::colorizeLink});
        add("LightColor", "LightGradient",
            {&FigureFx::lightColor, &FigureFx::lightGradient, &FigureFx::lightLink});
        add("BloomColor", "BloomGradient",
            {&FigureFx::bloomColor, &FigureFx::bloomGradient, &FigureFx::bloomLink});
        // The link is null here because the writer saves the energy paints unlinked;
        // readSlotChild() tests for null before it uses the pointer.
        add("AuraColor", "AuraGradient", {&FigureFx::auraColor, &FigureFx::auraGradient, nullptr});
        add("AuraLightningColor", "AuraLightningGradient",
            {&FigureFx::auraLightningColor, &FigureFx::auraLightningGradient, nullptr});
        return map;
    }();
    return children;
}

// Either child sets both the colour and the paint, so the two stay in step and the later child
// wins. A linked slot is written without its colour child and gets its colour from the paint
// alone.
void readSlotChild(XmlReader& reader, FigureFx& fx, const Slot& slot, bool paint) {
    if (!paint) {
        // Text that names no colour gives an invalid QColor, which is stored as it is; the
        // lightning fallback in readFigureFx() tests the aura colour for this.
        fx.*slot.color = QColor(text(reader));
        fx.*slot.paint = GradientData::fromColor(fx.*slot.color);
        return;
    }
    // The attributes must be taken while the reader still stands on the start tag; reading the
    // gradient moves it on.
    const SwatchLink link = readLinkedColorAttributes(reader.attributes());
    GradientData gradient = readGradientElement(reader);
    // Normalized before it is stored and before firstColor() is asked, so the colour is taken from
    // the same gradient the entry keeps.
    gradient.normalize();
    fx.*slot.paint = gradient;
    if (slot.link && link.linked)
        (fx.*slot.link).link(link.swatchId);
    fx.*slot.color = gradient.firstColor();
}

// Reads the entry element the reader stands on up to its end tag. Children may come in any order,
// Type included, because values are stored by name and not by kind. Names found in no table are
// ignored.
FigureFx readFigureFx(XmlReader& reader) {
    FigureFx fx;
    // Remembers whether the entry had a lightning child of its own, which its fields alone could
    // not tell after the loop.
    bool lightningRead = false;
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        // Slots are looked up before the text is read, since a paint child needs its attributes
        // and its gradient content still unread.
        if (const auto it = slotChildren().constFind(name); it != slotChildren().cend()) {
            readSlotChild(reader, fx, it->first, it->second);
            // The prefix covers both AuraLightningColor and AuraLightningGradient, so either one
            // stops the fallback after the loop.
            lightningRead |= name.startsWith(QLatin1String("AuraLightning"));
            continue;
        }
        // From here on the reader is past this child; the tests below work on the copied name and
        // value only.
        const QString value = text(reader);
        if (name == QLatin1String("Type"))
            fx.kind = figureFxKindFromName(value);
        else if (name == QLatin1String("Enabled"))
            fx.enabled = isNotFalse(value);
        else if (name == QLatin1String("TurbPinEdges"))
            fx.turbPinEdges = isNotFalse(value);
        else if (const auto r = realFields().constFind(name); r != realFields().cend())
            fx.*(*r) = toReal(value);
        else if (const auto i = integerFields().constFind(name); i != integerFields().cend())
            fx.*(*i) = toInt(value);
        else if (const auto f = trueFlags().constFind(name); f != trueFlags().cend())
            fx.*(*f) = isTrue(value);
        else if (name == QLatin1String("OutlinePosition"))
            fx.outlinePosition = value == QLatin1String("Inside")   ? 1
                                 : value == QLatin1String("Center") ? 2
                                                                    : 0;
        else if (name == QLatin1String("ChromaKeyColor"))
            fx.chromaKeyColor = QColor(value);
        else if (name == QLatin1String("AuraChargeSprite"))
            fx.auraChargeSprite = auraChargeSpriteIndex(value);
        else if (name == QLatin1String("AuraBranches"))
            fx.auraBranches = std::clamp(toInt(value), 0, kMaxAuraBranches);
        else if (name == QLatin1String("AuraTargetX") || name == QLatin1String("AuraTargetY")) {
            // The last letter tells the two names apart; the enclosing test has already let only
            // these two through.
            if (name.endsWith(QLatin1Char('X')))
                fx.auraTarget.setX(toReal(value));
            else
                fx.auraTarget.setY(toReal(value));
            // One coordinate is enough to set the target; the other then keeps its initial value.
            fx.auraTargetSet = true;
        }
        // Reading the text has consumed any other child whole.
    }
    // This waits until the loop has ended, as both the kind and the aura colours may come after
    // any other child. An energy entry with a red AuraColor and no lightning child gets red
    // lightning. If the aura colour is invalid, (140, 220, 255) is used, while the paint is copied
    // from the aura in either case.
    if (fx.kind == FigureFx::Energy && !lightningRead) {
        fx.auraLightningColor = fx.auraColor.isValid() ? fx.auraColor : QColor(140, 220, 255);
        fx.auraLightningGradient = fx.auraGradient;
    }
    return fx;
}

} // namespace

// Where FigureFx has no name for the kind, the name of Blur is given, so the Type element is not
// left empty.
QString figureFxKindName(int kind) {
    const QString name = FigureFx::typeName(kind);
    return name.isEmpty() ? FigureFx::typeName(FigureFx::Blur) : name;
}

int figureFxKindFromName(const QString& name) {
    return FigureFx::kindFromTypeName(name);
}

// Writes the whole stack under the element name the caller chooses; the reader below does not
// check that name.
void writeFigureFxStackXml(XmlWriter& writer, const std::vector<FigureFx>& stack,
                           const QString& elementName) {
    // An empty stack leaves no element at all, not an empty one.
    if (stack.empty())
        return;
    writer.writeStartElement(elementName);
    Out out{writer};
    for (size_t i = 0; i < stack.size(); ++i) {
        const FigureFx& fx = stack[i];
        // The number is the entry's place in the stack, from Fx_0 upwards.
        writer.writeStartElement(kFxPrefix + QString::number(i));
        // The type is written for every entry, Blur included; the children that follow depend on
        // it, though the reader does not need it first.
        out.text("Type", figureFxKindName(fx.kind));
        // The clip id and the enabled state are common to all kinds, so they are written here and
        // not in writeKindValues().
        if (fx.clipId >= 0)
            out.text("ClipId", QString::number(fx.clipId));
        if (!fx.enabled)
            out.text("Enabled", QStringLiteral("false"));
        writeKindValues(out, fx);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

// Expects the reader to stand on the stack's element and reads to its end. An element without
// entries gives an empty stack.
std::vector<FigureFx> readFigureFxStackXml(XmlReader& reader) {
    std::vector<FigureFx> stack;
    while (reader.readNextStartElement()) {
        // Order in the XML decides the order in the stack, not the numbers: Fx_5 followed by Fx_2
        // become entries 0 and 1. Other children are skipped whole, as the loop would otherwise
        // step into their content.
        if (reader.name().startsWith(kFxPrefix))
            stack.push_back(readFigureFx(reader));
        else
            reader.skipCurrentElement();
    }
    return stack;
}
