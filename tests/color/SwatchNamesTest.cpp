/*
 * Checks how colours and swatches get their names, and how an effect's colour slot moves between a
 * link to a swatch and a paint of its own. A slot is spread over three fields, the link, the
 * gradient and for some slots a plain colour, and the tests follow the slot functions as they
 * write these together. Resolving a link goes through a palette set for the whole program, so the
 * test that sets one also clears it.
 */
#include "color/SwatchNames.h"
#include "color/LinkedColorScene.h"
#include "model/FigureFx.h"
#include "model/SceneFx.h"

#include <gtest/gtest.h>

namespace {

TEST(SwatchNames, ColoursAreNamedAsAUserWouldSayThem) {
    // The pure reds differ only in brightness: 40 is dark, 200 plain and 255 light. An invalid
    // colour still gets a usable name, "Color".
    const struct {
        QColor color;
        const char* name;
    } cases[] = {
        {QColor(200, 0, 0), "Red"},           {QColor(255, 0, 0), "Light red"},
        {QColor(255, 128, 128), "Light red"}, {QColor(40, 0, 0), "Dark red"},
        {QColor(150, 120, 100), "Brown"},     {QColor(128, 128, 128), "Dark gray"},
        {QColor(250, 250, 250), "White"},     {QColor(0, 0, 0), "Black"},
        {QColor(0, 0, 200), "Blue"},          {QColor(), "Color"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(colorDisplayName(c.color), QString::fromLatin1(c.name)) << c.name;
}

TEST(SwatchNames, NamesAreMadeUniqueIgnoringCase) {
    const QList<ColorSwatch> swatches{{QStringLiteral("1"), QStringLiteral("Red"), {}, 0},
                                      {QStringLiteral("2"), QStringLiteral("red 2"), {}, 0},
                                      {QStringLiteral("3"), QStringLiteral("color"), {}, 0}};
    // "RED" meets "Red" and "RED 2" meets "red 2", so 3 is the first free number. The caller's own
    // capitals are kept.
    EXPECT_EQ(uniqueSwatchName(swatches, QStringLiteral("RED")), QStringLiteral("RED 3"));
    EXPECT_EQ(uniqueSwatchName(swatches, QStringLiteral(" Sky ")), QStringLiteral("Sky"));
    // A blank name becomes "Color" before the search, and "color" is already taken.
    EXPECT_EQ(uniqueSwatchName(swatches, QStringLiteral("  ")), QStringLiteral("Color 2"));
    EXPECT_EQ(autoSwatchName(GradientData::fromColor(QColor(200, 0, 0)), swatches),
              QStringLiteral("Red 3"));
    // A gradient is named after its first stop; the blue end plays no part.
    const GradientData twoStops = GradientData::fromColors(QColor(200, 0, 0), QColor(0, 0, 200), 0);
    EXPECT_EQ(autoSwatchName(twoStops, swatches), QStringLiteral("Red gradient"));
}

TEST(EffectColorSlots, LinkSetAndMaterialiseKeepThePlainColourInStep) {
    using namespace LinkedColorScene;
    FigureFx glow;
    glow.kind = FigureFx::Glow;
    // Linking with an empty paint (a default one holds a white stop) stores
    // the slot's default.
    GradientData empty;
    empty.stops.clear();
    linkFigureFxSlot(glow, GlowSlot, QStringLiteral("s"), empty);
    EXPECT_TRUE(glow.glowLink.inForce());
    EXPECT_EQ(glow.glowColor, QColor(255, 0, 0));
    const GradientData two = GradientData::fromColors(QColor(0, 200, 0), QColor(0, 0, 9), 0);
    // An id other than the linked one leaves the slot as it was, so removing one swatch cannot
    // unlink slots that follow another.
    materializeFigureFxSlot(glow, GlowSlot, QStringLiteral("other"), two);
    EXPECT_TRUE(glow.glowLink.inForce());
    // The matching id drops the link and writes both stops, with the first stop as the plain
    // colour.
    materializeFigureFxSlot(glow, GlowSlot, QStringLiteral("s"), two);
    EXPECT_FALSE(glow.glowLink.linked);
    EXPECT_TRUE(glow.glowLink.swatchId.isEmpty());
    EXPECT_EQ(glow.glowGradient.stops.size(), 2u);
    EXPECT_EQ(glow.glowColor, QColor(0, 200, 0));

    SceneFx particles;
    particles.kind = SceneFx::Particles;
    for (int slot = ParticleColorSlot; slot <= LightGlowSlot; ++slot)
        setSceneFxSlotPaint(particles, slot, GradientData::fromColor(QColor(1, 2, 3)));
    // Only the first two slots have plain colour fields.
    EXPECT_EQ(particles.particleColor, QColor(1, 2, 3));
    EXPECT_EQ(particles.particleColorEnd, QColor(1, 2, 3));
    EXPECT_EQ(resolvedSceneFxSlotPaint(particles, LightGlowSlot).firstColor(), QColor(1, 2, 3));
    // A scene effect's slot asked of a figure effect gives null, so callers must check the
    // pointer.
    EXPECT_EQ(figureFxSlotLink(glow, ParticleColorSlot), nullptr);
    EXPECT_EQ(defaultFxSlotPaint(99).firstColor(), QColor(255, 0, 0));
}

TEST(EffectColorSlots, ResolutionFallsBackToTheSlotDefault) {
    using namespace LinkedColorScene;
    ColorPalette project{QStringLiteral("project"), QStringLiteral("Project Colors"), {}, false};
    project.swatches.append({QStringLiteral("sky"), QStringLiteral("Sky"),
                             GradientData::fromColor(QColor(10, 120, 250)), ColorSwatch::Linked});
    setDefaultLinkPalette(&project);
    GradientData empty;
    empty.stops.clear();
    const GradientData own = GradientData::fromColor(QColor(9, 9, 9));
    // The order is the linked swatch, then the slot's own paint, then the slot's default, which is
    // black for an outline.
    const struct {
        const char* what;
        bool linked;
        const char* swatch;
        GradientData paint;
        QColor resolved;
    } cases[] = {
        {"unlinked, empty paint", false, "", empty, QColor(0, 0, 0)},
        {"unlinked, own paint", false, "", own, QColor(9, 9, 9)},
        {"linked to a deleted swatch, empty paint", true, "gone", empty, QColor(0, 0, 0)},
        {"linked to a deleted swatch, own paint", true, "gone", own, QColor(9, 9, 9)},
        {"linked to a swatch", true, "sky", own, QColor(10, 120, 250)},
    };
    for (const auto& c : cases) {
        FigureFx outline;
        outline.kind = FigureFx::Outline;
        // The fields are written directly because linking through the function would replace an
        // empty paint with the default.
        outline.outlineGradient = c.paint;
        outline.outlineLink.linked = c.linked;
        outline.outlineLink.swatchId = QString::fromLatin1(c.swatch);
        EXPECT_EQ(resolvedFigureFxSlotPaint(outline, OutlineSlot).firstColor(), c.resolved)
            << c.what;
    }
    // Unlinking keeps the look the link gave.
    FigureFx glow;
    linkFigureFxSlot(glow, GlowSlot, QStringLiteral("sky"), own);
    // The paint is resolved while the link still holds, and setting it then removes the link. The
    // result is the swatch's colour, not the 9, 9, 9 passed when linking.
    setFigureFxSlotPaint(glow, GlowSlot, resolvedFigureFxSlotPaint(glow, GlowSlot));
    EXPECT_FALSE(glow.glowLink.linked);
    EXPECT_EQ(glow.glowColor, QColor(10, 120, 250));
    // Indexed by slot value, so the order must follow the slot enumeration. The comparison through
    // rgb() ignores alpha.
    const QColor defaults[] = {QColor(255, 0, 0),     QColor(0, 0, 0),       QColor(128, 128, 128),
                               QColor(0, 0, 255),     QColor(255, 255, 255), QColor(255, 255, 255),
                               QColor(150, 210, 255), QColor(150, 210, 255), QColor(20, 20, 24),
                               QColor(255, 255, 255), QColor(120, 170, 255)};
    for (int slot = GlowSlot; slot <= LightGlowSlot; ++slot)
        EXPECT_EQ(defaultFxSlotPaint(slot).firstColor().rgb(), defaults[slot].rgb()) << slot;
    // The palette is a local of this test and was handed over by address, so it has to be
    // withdrawn before the test returns.
    setDefaultLinkPalette(nullptr);
}

} // namespace
