/*
 * Checks how a figure's stack of effects is written to XML and read back. Small builders make
 * entries of a given kind, and the tests compare the text with fixed forms, the entries with what
 * was written, and the reader's answers with rules for older or odd text. The later tests go
 * through the figure reader and writer, where the stack meets an older aura element and the order
 * of the two decides the result. Entries are looked up by their position in the shared list of
 * kinds, so that list's order matters.
 */
#include "XmlTestSupport.h"

#include "fx/FigureAura.h"
#include "model/Frame.h"
#include "project/FigureFxXml.h"
#include "project/FigureXml.h"

#include <gtest/gtest.h>

namespace {

QString stackXml(const std::vector<FigureFx>& stack) {
    return writtenXml([&](XmlWriter& w) { writeFigureFxStackXml(w, stack, "FxStack"); });
}

std::vector<FigureFx> readStack(const QString& xml) {
    XmlAt at(xml);
    return readFigureFxStackXml(at.reader);
}

// Takes a plain int so that a test can also build a kind that has no name, such as 13.
FigureFx ofKind(int kind) {
    FigureFx fx;
    fx.kind = kind;
    return fx;
}

// The angle of 45 differs from the 90 of an untouched gradient, so losing it on the way would
// show.
GradientData twoStops(QColor a, QColor b) {
    GradientData g;
    g.setStops({{0.0, a}, {1.0, b}});
    g.setAngle(45);
    return g;
}

// One entry of every kind with each written value off its default.
std::vector<FigureFx> everyKind() {
    std::vector<FigureFx> stack;
    FigureFx blur = ofKind(FigureFx::Blur);
    blur.blurRadius = 4.5;
    // The centre is written only while zoom or spin is on, so without this flag the blurCenterX
    // below would not survive the round trip.
    blur.blurZoom = true;
    blur.blurDirectional = true;
    blur.blurAngle = 30;
    blur.blurCenterX = 25;
    blur.clipId = 2;
    stack.push_back(blur);
    FigureFx glow = ofKind(FigureFx::Glow);
    glow.glowBlurRadius = 12;
    glow.glowColor = QColor(0, 0, 255);
    // The paint is made solid in the entry's own colour, because that is what the reader builds
    // from a lone GlowColor.
    glow.glowGradient = GradientData::fromColor(glow.glowColor);
    stack.push_back(glow);
    FigureFx outline = ofKind(FigureFx::Outline);
    outline.outlinePosition = 2;
    outline.outlineGradient = twoStops(Qt::red, Qt::blue);
    // This matches the gradient's first stop. The linked outline writes no OutlineColor element,
    // so a different colour here would have nothing of its own to be read back from.
    outline.outlineColor = QColor(Qt::red);
    outline.outlineLink.link("ink");
    stack.push_back(outline);
    FigureFx drop = ofKind(FigureFx::DropShadow);
    drop.dropInner = true;
    drop.dropSpread = 3;
    stack.push_back(drop);
    FigureFx colorize = ofKind(FigureFx::Colorize);
    colorize.colorizeStrength = 0.25;
    stack.push_back(colorize);
    FigureFx directional = ofKind(FigureFx::DirectionalBlur);
    directional.motionBlurAngle = 90;
    stack.push_back(directional);
    FigureFx light = ofKind(FigureFx::LightHighlight);
    light.ambientStrength = 0.5;
    light.lightColorInfluence = 1;
    stack.push_back(light);
    FigureFx chroma = ofKind(FigureFx::ChromaKey);
    chroma.chromaKeyColor = QColor(0, 0, 255);
    stack.push_back(chroma);
    FigureFx turb = ofKind(FigureFx::TurbulentDisplace);
    turb.turbPinEdges = false;
    turb.turbSeed = 9;
    turb.turbType = 3;
    stack.push_back(turb);
    FigureFx pixelate = ofKind(FigureFx::Pixelate);
    pixelate.pixelateHardAlpha = true;
    stack.push_back(pixelate);
    FigureFx bloom = ofKind(FigureFx::Bloom);
    bloom.bloomLimitOverflow = true;
    bloom.bloomThreshold = 0.5;
    bloom.enabled = false;
    stack.push_back(bloom);
    // This entry sits at index 11, and the round-trip test reads it by that number, as it does the
    // outline at index 2. New entries belong at the end unless those indexes change too.
    FigureFx energy = ofKind(FigureFx::Energy);
    energy.auraMode = 1;
    energy.auraSegmentId = 4;
    energy.auraChargeSprite = 7;
    energy.auraGradient = twoStops(QColor(140, 220, 255), Qt::white);
    // One coordinate is 0 and the other is not, so the pair also shows that a zero coordinate of a
    // set target comes back.
    energy.auraTarget = {0, 2.5};
    energy.auraTargetSet = true;
    energy.auraBranches = 5;
    stack.push_back(energy);
    FigureFx wave = ofKind(FigureFx::Wave);
    wave.waveSpeed = 1.5;
    stack.push_back(wave);
    return stack;
}

} // namespace

TEST(FigureFxXml, StacksWriteTheirGoldenForm) {
    struct Case {
        const char* what;
        std::vector<FigureFx> stack;
        QString xml;
    };
    FigureFx disabledGlow = ofKind(FigureFx::Glow);
    disabledGlow.enabled = false;
    disabledGlow.clipId = 3;
    disabledGlow.glowStrength = 2;
    // The colour is set to blue but the gradient is left alone. The expected text holds the
    // gradient with its link and its red stop, and no GlowColor, so for a linked glow the gradient
    // is what gets saved.
    FigureFx linkedGlow = ofKind(FigureFx::Glow);
    linkedGlow.glowColor = QColor(0, 0, 255);
    linkedGlow.glowLink.link("sky");
    FigureFx energy = ofKind(FigureFx::Energy);
    energy.auraColor = QColor(10, 20, 30);
    // A solid paint in the entry's own colour adds nothing, so only AuraColor is written. The
    // lightning colour is still put out, because a reader that finds no lightning children would
    // copy the energy colour into it.
    energy.auraGradient = GradientData::fromColor(energy.auraColor);
    FigureFx blur = ofKind(FigureFx::Blur);
    blur.blurCenterX = 10; // zoom and spin off: the centre is not written
    // The expected strings also fix the order of children: type, clip id, enabled flag, then the
    // values of the kind. An untouched entry is a blur, and the unnamed kind 13 is saved as one.
    const Case cases[] = {
        {"empty stack", {}, ""},
        {"default blur", {FigureFx()}, "<FxStack><Fx_0><Type>Blur</Type></Fx_0></FxStack>"},
        {"disabled glow with clip",
         {disabledGlow},
         "<FxStack><Fx_0><Type>Glow</Type><ClipId>3</ClipId><Enabled>false</Enabled>"
         "<GlowStrength>2</GlowStrength></Fx_0></FxStack>"},
        {"linked glow",
         {linkedGlow},
         "<FxStack><Fx_0><Type>Glow</Type><GlowGradient linked=\"true\" swatchId=\"sky\" "
         "type=\"0\" angle=\"90.000\" direction=\"0\"><Stop position=\"0.000\" "
         "color=\"#ffff0000\"/></GlowGradient></Fx_0></FxStack>"},
        {"energy with a solid paint of its colour",
         {energy},
         "<FxStack><Fx_0><Type>Energy</Type><AuraColor>#ff0a141e</AuraColor>"
         "<AuraLightningColor>#fffff4d2</AuraLightningColor></Fx_0></FxStack>"},
        {"kind 13", {ofKind(13)}, "<FxStack><Fx_0><Type>Blur</Type></Fx_0></FxStack>"},
        {"blur centre without zoom", {blur}, "<FxStack><Fx_0><Type>Blur</Type></Fx_0></FxStack>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stackXml(c.stack), c.xml) << c.what;
}

TEST(FigureFxXml, EveryKindReadsBackEqual) {
    const std::vector<FigureFx> stack = everyKind();
    const QString xml = stackXml(stack);
    // The sprite and the outline position are stored as words rather than numbers: sprite 7 is
    // "builtin:line" and position 2 is "Center".
    EXPECT_TRUE(xml.contains("<AuraChargeSprite>builtin:line</AuraChargeSprite>"));
    EXPECT_TRUE(xml.contains("<OutlinePosition>Center</OutlinePosition>"));
    EXPECT_TRUE(xml.contains("<TurbPinEdges>false</TurbPinEdges>"));
    EXPECT_FALSE(xml.contains("OutlineColor")); // linked
    const std::vector<FigureFx> read = readStack(xml);
    // The sizes must agree before the loop and the fixed indexes below, which would otherwise run
    // past the end of a shorter result.
    ASSERT_EQ(read.size(), stack.size());
    for (size_t i = 0; i < stack.size(); ++i)
        EXPECT_EQ(read[i], stack[i]) << "entry " << i;
    EXPECT_EQ(read[0].clipId, 2);
    EXPECT_EQ(read[11].auraSegmentId, 4);
    EXPECT_EQ(read[11].auraTarget, QPointF(0, 2.5));
    EXPECT_EQ(read[2].outlineLink.swatchId, QStringLiteral("ink"));
    // Writing the entries again must give the same text, which also covers values that their
    // equality might leave out.
    EXPECT_EQ(stackXml(read), xml);
}

TEST(FigureFxXml, ReaderRulesForOlderAndOddTexts) {
    // Wraps the children in an entry numbered 9 beside an unrelated element, so each call also
    // shows that the number does not matter and that the sibling makes no entry. An empty result
    // gives a default entry, since front() on an empty vector is undefined.
    const auto one = [](const QString& children) {
        const std::vector<FigureFx> read =
            readStack("<FxStack><Fx_9>" + children + "</Fx_9><Other/></FxStack>");
        EXPECT_EQ(read.size(), 1u);
        return read.empty() ? FigureFx() : read.front();
    };
    // Only the exact word "false" turns an entry off, so FALSE leaves it on.
    EXPECT_TRUE(one("<Type>Glow</Type><Enabled>FALSE</Enabled>").enabled);
    EXPECT_FALSE(one("<Type>Glow</Type><Enabled>false</Enabled>").enabled);
    // Position words are matched by case: "inside" falls back to 0, while "Inside" gives 1.
    EXPECT_EQ(one("<Type>Outline</Type><OutlinePosition>inside</OutlinePosition>").outlinePosition,
              0);
    EXPECT_EQ(one("<Type>Outline</Type><OutlinePosition>Inside</OutlinePosition>").outlinePosition,
              1);
    // Two older type names are still read as Energy, while a known name in the wrong case falls
    // back to Blur.
    EXPECT_EQ(one("<Type>Aura</Type>").kind, FigureFx::Energy);
    EXPECT_EQ(one("<Type>SegmentAura</Type>").kind, FigureFx::Energy);
    EXPECT_EQ(one("<Type>glow</Type>").kind, FigureFx::Blur);
    // A sprite can be given by a display name or by its builtin id: Streak is 7, the same sprite
    // as "builtin:line". An unknown name gives 0.
    EXPECT_EQ(
        one("<Type>Energy</Type><AuraChargeSprite>Streak</AuraChargeSprite>").auraChargeSprite, 7);
    EXPECT_EQ(one("<Type>Energy</Type><AuraChargeSprite>builtin:cartoonpuff</AuraChargeSprite>")
                  .auraChargeSprite,
              12);
    EXPECT_EQ(
        one("<Type>Energy</Type><AuraChargeSprite>Sparkles</AuraChargeSprite>").auraChargeSprite,
        0);
    // One coordinate alone is enough to mark the target as set, and the missing one stays 0.
    const FigureFx targetY = one("<Type>Energy</Type><AuraTargetY>4</AuraTargetY>");
    EXPECT_TRUE(targetY.auraTargetSet);
    EXPECT_EQ(targetY.auraTarget, QPointF(0, 4));
    // A glow colour makes its paint solid; values of other kinds are kept.
    const FigureFx glow = one("<Type>Glow</Type><GlowColor>#ff00ff00</GlowColor>"
                              "<BlurRadius>3</BlurRadius><Unknown><A/></Unknown>");
    EXPECT_EQ(glow.glowGradient, GradientData::fromColor(Qt::green));
    EXPECT_EQ(glow.blurRadius, 3);
    // Without lightning children the lightning follows the energy colour.
    const FigureFx energy = one("<Type>Energy</Type><AuraColor>#ff102030</AuraColor>");
    // Hex 10, 20 and 30 are 16, 32 and 48.
    EXPECT_EQ(energy.auraLightningColor, QColor(16, 32, 48));
    EXPECT_EQ(energy.auraLightningGradient, GradientData::fromColor(QColor(16, 32, 48)));
    const FigureFx invalid = one("<Type>Energy</Type><AuraColor>nonsense</AuraColor>");
    // A colour that cannot be parsed leaves the energy colour at its default, and the lightning
    // follows that.
    EXPECT_EQ(invalid.auraLightningColor, QColor(140, 220, 255));
    // Two billion fits an int, so the number itself parses; it is the limit of 1000 that holds it
    // down.
    EXPECT_EQ(one("<Type>Energy</Type><AuraBranches>2000000000</AuraBranches>").auraBranches, 1000);
    // Children of the stack count as entries only under the Fx_ name.
    EXPECT_TRUE(readStack("<FxStack><Effect/></FxStack>").empty());
}

TEST(FigureFxXml, FigureElementsReadTheStackAndOlderAuras) {
    // The first aura has a colour without alpha and an energy that is no number; the second has
    // neither kind nor colour. The note between them must be passed over without ending the list.
    const QString aura = "<FigureAura><Aura><Kind>Lightning</Kind><Color>#00ff00</Color>"
                         "<Intensity>2</Intensity><Energy>x</Energy></Aura><Note/>"
                         "<Aura><Enabled>false</Enabled></Aura></FigureAura>";
    const QString stack = "<FxStack><Fx_0><Type>Glow</Type></Fx_0></FxStack>";
    // The null pointer means that no figure id counter is involved in this read.
    const auto read = [](const QString& children) {
        Frame frame;
        XmlAt at("<Figure0><Id>3</Id>" + children + "</Figure0>");
        readFigureXml(at.reader, frame, nullptr);
        return frame.figures.at(0).fxStack;
    };
    // After the stack the older auras are appended; before it they are replaced.
    const std::vector<FigureFx> after = read(stack + aura);
    // One entry from the stack and two from the auras, in that order.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].kind, FigureFx::Glow);
    EXPECT_EQ(after[1].kind, FigureFx::Energy);
    EXPECT_EQ(after[1].auraMode, 1);
    EXPECT_EQ(after[1].auraColor, QColor(0, 255, 0));
    EXPECT_EQ(after[1].auraLightningGradient, GradientData::fromColor(QColor(0, 255, 0)));
    EXPECT_EQ(after[1].auraIntensity, 2);
    // The text "x" reads as 0 rather than keeping a default or dropping the aura.
    EXPECT_EQ(after[1].auraEnergy, 0);
    EXPECT_FALSE(after[2].enabled);
    EXPECT_EQ(after[2].auraLightningColor, QColor(140, 220, 255));
    // With the auras first, the stack that follows takes their place, so only its glow is left.
    ASSERT_EQ(read(aura + stack).size(), 1u);

    Frame frame;
    Figure figure;
    figure.fxStack = {ofKind(FigureFx::Wave)};
    frame.figures = {figure};
    const QString xml = writtenXml([&](XmlWriter& w) { writeFigureXml(w, frame); });
    EXPECT_TRUE(xml.contains("<FxStack><Fx_0><Type>Wave</Type></Fx_0></FxStack>"));
}

TEST(FigureFxXml, ChargeSpritesByIdAndName) {
    // Indexes 13 and -1 both give the soft circle, so an index out of range still yields a usable
    // id.
    EXPECT_EQ(auraChargeSpriteId(7), QStringLiteral("builtin:line"));
    EXPECT_EQ(auraChargeSpriteId(13), QStringLiteral("builtin:softcircle"));
    EXPECT_EQ(auraChargeSpriteId(-1), QStringLiteral("builtin:softcircle"));
    EXPECT_EQ(auraChargeSpriteIndex("Puff"), 12);
    EXPECT_EQ(auraChargeSpriteIndex("builtin:snowdot"), 9);
    // Display names are matched by case: "Puff" is 12, but "puff" is unknown and gives 0.
    EXPECT_EQ(auraChargeSpriteIndex("puff"), 0);
}
