/*
 * Covers the link from a stored colour or paint to a palette swatch. A link counts only with its
 * flag on and an id that the palette knows; otherwise the caller's fallback is used. The raw
 * paint, the normalised paint and the single colour are resolved by separate calls, which treat
 * stop order differently. The project palette is shared state, so tests that fill it do so through
 * a guard object.
 */
#include "model/SwatchLink.h"

#include "ProjectPaletteGuard.h"

#include <gtest/gtest.h>

TEST(SwatchLinkTest, ProjectPaletteStartsEmpty) {
    const ColorPalette& palette = projectPalette();
    EXPECT_EQ(palette.id, "project");
    EXPECT_EQ(palette.name, "Project Colors");
    EXPECT_FALSE(palette.builtIn);
    EXPECT_TRUE(palette.swatches.isEmpty());
}

TEST(SwatchLinkTest, ResolvesOnlyALinkInForceToAnExistingSwatch) {
    ProjectPaletteGuard guard;
    const GradientData swatchPaint =
        GradientData::fromColors(QColor(10, 20, 30), QColor(1, 2, 3), 0);
    guard.addSwatch("s1", swatchPaint);
    const GradientData fallback = GradientData::fromColor(QColor(255, 0, 0));

    struct Case {
        bool linked;
        QString id;
        bool resolves;
    };
    const Case cases[] = {
        {true, "s1", true},  {false, "s1", false}, // the flag is off
        {true, "", false},                         // in force only with an id
        {true, "S1", false},                       // ids compare case-sensitively
        {true, "s2", false},                       // no such swatch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        const SwatchLink link{c.linked, c.id};
        const GradientData& resolved = link.resolve(fallback);
        // resolve() returns a reference, and without a match it is the fallback object itself, so
        // the address tells the two outcomes apart. The fallback must therefore outlive the
        // result.
        EXPECT_EQ(&resolved == &fallback, !c.resolves);
        EXPECT_EQ(resolveLinkedColor(link, Qt::red),
                  c.resolves ? QColor(10, 20, 30) : QColor(Qt::red));
        EXPECT_EQ(resolveLinkedPaint(link, fallback), c.resolves ? swatchPaint : fallback);
    }

    // Removing the swatch falls back; the link itself stays.
    const SwatchLink link{true, "s1"};
    guard.removeSwatch("s1");
    EXPECT_EQ(&link.resolve(fallback), &fallback);
    EXPECT_TRUE(link.linked);
}

TEST(SwatchLinkTest, FirstSwatchWinsAndPaintsResolveAsStated) {
    ProjectPaletteGuard guard;
    GradientData unsorted;
    // The stops are listed out of order on purpose. Normalising sorts them, which puts green at
    // 0.1 first.
    unsorted.stops = {{0.9, QColor(0, 0, 255)}, {0.1, QColor(0, 255, 0)}};
    guard.addSwatch("dup", unsorted);
    guard.addSwatch("dup", GradientData::fromColor(QColor(1, 1, 1)));
    GradientData empty;
    empty.stops.clear();
    guard.addSwatch("empty", empty);

    const SwatchLink dup{true, "dup"};
    // resolve hands out the swatch's own paint, resolveLinkedPaint a normalised copy.
    EXPECT_EQ(dup.resolve(GradientData()).stops[0].position, 0.9);
    EXPECT_EQ(resolveLinkedPaint(dup, GradientData()).firstColor(), QColor(0, 255, 0));
    // The colour comes from the first stop as listed, blue at 0.9, not from the lowest position.
    // It can thus differ from the first colour of the normalised paint.
    EXPECT_EQ(resolveLinkedColor(dup, Qt::red), QColor(0, 0, 255));
    // The swatch exists, so the link resolves and the red fallback is not used; a paint without
    // stops gives white.
    EXPECT_EQ(resolveLinkedColor(SwatchLink{true, "empty"}, Qt::red), QColor(255, 255, 255));

    // An unlinked paint comes back as given, not normalised.
    EXPECT_EQ(resolveLinkedPaint(SwatchLink{}, unsorted).stops[0].position, 0.9);

    // An explicit palette takes the place of the project palette.
    ColorPalette other;
    other.swatches.append({"dup", "x", GradientData::fromColor(QColor(7, 7, 7)), 0});
    EXPECT_EQ(resolveLinkedColor(dup, Qt::red, &other), QColor(7, 7, 7));
    // An empty id finds nothing, so a link without an id cannot pick up a swatch by chance.
    EXPECT_EQ(findSwatch("", other), nullptr);
}

TEST(SwatchLinkTest, LinkAndUnlink) {
    SwatchLink link;
    EXPECT_FALSE(link.linked);
    EXPECT_TRUE(link.swatchId.isEmpty());
    link.link("abc");
    EXPECT_TRUE(link.inForce());
    // Both the flag and the id are cleared, so an unlinked link equals a fresh one.
    link.unlink();
    EXPECT_EQ(link, SwatchLink{});
}
