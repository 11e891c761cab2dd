/*
 * Checks how a polyfill keeps its paints, its plain colour fields and its swatch links in step as
 * setters run, and how ids are handed out over a list. The tests call setters and then read both
 * the stored fields and the effective values, which come from a linked swatch when the project
 * palette holds its id and from the polyfill's own paint otherwise. That palette is global state,
 * so the test that fills it does so through a scoped helper whose destructor empties it again.
 */
#include "model/Polyfill.h"

#include "core/ProjectPalette.h"
#include "model/ColorPalette.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);
const QColor green(0, 255, 0);
const QColor black(0, 0, 0);
const QColor baseBlue(0, 100, 200);

// Puts one swatch into the project palette for the length of a test.
class PaletteSwatch {
public:
    PaletteSwatch(const QString& id, const GradientData& paint) {
        ColorSwatch swatch;
        swatch.id = id;
        swatch.paint = paint;
        projectPalette().swatches.append(swatch);
    }
    // Empties the whole list, not just the swatch this object added, so helpers that are alive
    // together must also end together.
    ~PaletteSwatch() { projectPalette().swatches.clear(); }
};

// The first colour becomes the start stop and the second the end stop.
GradientData twoStops(const QColor& a, const QColor& b, int code = GradientData::LeftToRight) {
    return GradientData::fromColors(a, b, code);
}

} // namespace

TEST(PolyfillTest, Defaults) {
    const Polyfill p;
    // -1 stands for no id yet; renumberPolyfillIds replaces it with a positive one.
    EXPECT_EQ(p.id, -1);
    EXPECT_TRUE(p.segmentIds.empty());
    EXPECT_EQ(p.color, baseBlue);
    EXPECT_EQ(p.fillPaint, GradientData::fromColor(baseBlue));
    EXPECT_EQ(p.strokePaint, GradientData::fromColor(black));
    EXPECT_EQ(p.strokeColor, black);
    EXPECT_EQ(p.strokeWidth, 3);
    EXPECT_FALSE(p.strokePath);
    EXPECT_EQ(p.drawOrder, 0);
    // The end colour is kept even while the fill is solid, ready for when the gradient is switched
    // on.
    EXPECT_EQ(p.gradientEndColor, black);
    EXPECT_FALSE(p.fillLink.linked);
    EXPECT_FALSE(p.strokeLink.linked);
    EXPECT_FALSE(p.isGradient());
    EXPECT_EQ(p.effectiveColor(), baseBlue);
}

TEST(PolyfillTest, CopyKeepsEveryField) {
    Polyfill p;
    // These values differ from the defaults, so a field that a copy missed would show up with its
    // default value.
    p.id = 4;
    p.segmentIds = {1, 2, 3};
    p.points = {{1, 1}, {2, 2}};
    p.handlePoint = {5, 6};
    p.outline.addRect(0, 0, 3, 3);
    p.strokePath = true;
    p.setLinkedFillGradient("s", twoStops(red, blue));
    p.strokeWidth = 9;
    p.drawOrder = 3;

    Polyfill copy(p);
    Polyfill assigned;
    assigned = p;
    // Copy construction and assignment are separate paths, so both results go through the same
    // checks.
    for (const Polyfill* c : {&copy, &assigned}) {
        EXPECT_EQ(c->id, 4);
        EXPECT_EQ(c->segmentIdList(), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(c->points, p.points);
        EXPECT_EQ(c->handlePoint, p.handlePoint);
        EXPECT_EQ(c->outline, p.outline);
        EXPECT_TRUE(c->strokePath);
        EXPECT_EQ(c->fillPaint, p.fillPaint);
        EXPECT_EQ(c->fillLink, p.fillLink);
        EXPECT_EQ(c->strokeWidth, 9);
        EXPECT_EQ(c->drawOrder, 3);
        EXPECT_EQ(c->parent(), nullptr);
    }
}

TEST(PolyfillTest, SetColorLeavesAGradientFill) {
    Polyfill p;
    p.setGradient(twoStops(red, blue));
    // Sets the link alone and leaves the paint as it is, which gives setColor a link to clear.
    p.fillLink.link("s");
    // On a gradient fill this drops the link and stores the plain colour, but the stops stay red
    // to blue.
    p.setColor(green);
    EXPECT_FALSE(p.fillLink.linked);
    EXPECT_TRUE(p.fillLink.swatchId.isEmpty());
    EXPECT_EQ(p.color, green);
    EXPECT_EQ(p.effectiveGradient(), twoStops(red, blue));

    // The solid paint is built from the stored colour, so green set earlier shows up only now. The
    // old end stop is remembered in gradientEndColor.
    p.setGradientEnabled(false);
    EXPECT_EQ(p.fillPaint.stops.size(), 1u);
    EXPECT_EQ(p.effectiveColor(), green);
    EXPECT_EQ(p.gradientEndColor, blue);
}

TEST(PolyfillTest, SetGradientNormalisesAndMirrorsColours) {
    Polyfill p;
    GradientData paint;
    // The stops are out of order and one lies below the range. Sorting puts red first, and its
    // position of -1.0 is raised to 0.0, so red becomes the main colour and blue the end colour.
    paint.stops = {{0.9, blue}, {-1.0, red}};
    p.setGradient(paint);
    ASSERT_EQ(p.fillPaint.stops.size(), 2u);
    EXPECT_EQ(p.fillPaint.stops[0].position, 0.0);
    EXPECT_EQ(p.color, red);
    EXPECT_EQ(p.gradientEndColor, blue);

    // A solid paint keeps the remembered end colour.
    p.setGradient(GradientData::fromColor(green));
    EXPECT_EQ(p.color, green);
    EXPECT_EQ(p.gradientEndColor, blue);
}

TEST(PolyfillTest, GradientSwitchKeepsTypeAndAngle) {
    Polyfill p;
    // Type and angle belong to the paint and can be set while it is solid; switching the gradient
    // on must not reset them.
    p.fillPaint.setType(1);
    p.gradientEndColor = red;
    // The new stops run from the stored colour, still the default blue, to the remembered end
    // colour.
    p.setGradientEnabled(true);
    ASSERT_EQ(p.fillPaint.stops.size(), 2u);
    EXPECT_EQ(p.fillPaint.stops[0].color, baseBlue);
    EXPECT_EQ(p.fillPaint.stops[1].color, red);
    EXPECT_EQ(p.fillPaint.type, 1);
    EXPECT_EQ(p.gradientDirection(), GradientData::Radial);

    Polyfill linear;
    linear.setGradient(twoStops(red, blue, GradientData::RightToLeft));
    // Set after the direction, so finding 200 again after switching off and on shows that the
    // angle was kept and not rebuilt from the direction.
    linear.fillPaint.setAngle(200.0);
    linear.setGradientEnabled(false);
    linear.setGradientEnabled(true);
    EXPECT_EQ(linear.fillPaint.angle, 200.0);
    EXPECT_EQ(linear.fillPaint.stops[1].color, blue);

    // Switching on an existing gradient only clears the link.
    Polyfill linked;
    linked.setLinkedFillGradient("s", twoStops(red, blue));
    const GradientData before = linked.fillPaint;
    linked.setGradientEnabled(true);
    EXPECT_FALSE(linked.fillLink.linked);
    EXPECT_EQ(linked.fillPaint, before);
}

TEST(PolyfillTest, EndColourAndDirection) {
    Polyfill solid;
    // A solid fill has no end stop to change, so only the remembered colour moves.
    solid.setGradientEndColor(green);
    EXPECT_EQ(solid.gradientEndColor, green);
    EXPECT_EQ(solid.fillPaint, GradientData::fromColor(baseBlue));
    EXPECT_EQ(solid.effectiveGradientEndColor(), green);

    Polyfill gradient;
    gradient.setGradient(twoStops(red, blue));
    // With a gradient it is the other way round: the last stop turns green and the remembered
    // colour stays blue. The effective end colour follows the stop.
    gradient.setGradientEndColor(green);
    EXPECT_EQ(gradient.fillPaint.lastColor(), green);
    EXPECT_EQ(gradient.gradientEndColor, blue);
    EXPECT_EQ(gradient.effectiveGradientEndColor(), green);

    gradient.fillLink.link("s");
    // Changing the direction edits the paint, so the link goes. The direction is stored as an
    // angle, here 270 degrees, and read back from it.
    gradient.setGradientDirection(GradientData::BottomToTop);
    EXPECT_FALSE(gradient.fillLink.linked);
    EXPECT_EQ(gradient.fillPaint.angle, 270.0);
    EXPECT_EQ(gradient.gradientDirection(), GradientData::BottomToTop);
}

TEST(PolyfillTest, LinkedPaintsResolveThroughTheProjectPalette) {
    Polyfill p;
    // Linking also copies the first stop into the plain colour field, which is what the two checks
    // below rely on.
    p.setLinkedFillGradient("sky", twoStops(red, blue));
    p.setLinkedStrokeGradient("ink", GradientData::fromColor(green));
    EXPECT_EQ(p.color, red);
    EXPECT_EQ(p.strokeColor, green);

    // Without the swatches the polyfill draws with its own paints.
    EXPECT_EQ(p.effectiveGradient(), twoStops(red, blue));
    EXPECT_EQ(p.effectiveStrokeGradient(), GradientData::fromColor(green));

    {
        // The swatch paints differ from the polyfill's own, so each result shows which of the two
        // was used.
        PaletteSwatch sky("sky", twoStops(black, green));
        PaletteSwatch ink("ink", GradientData::fromColor(blue));
        EXPECT_EQ(p.effectiveGradient(), twoStops(black, green));
        EXPECT_EQ(p.effectiveColor(), black);
        EXPECT_EQ(p.effectiveGradientEndColor(), green);
        EXPECT_EQ(p.effectiveStrokeGradient(), GradientData::fromColor(blue));
        // Ids compare case-sensitively.
        Polyfill other;
        // "SKY" does not match the swatch "sky", so this polyfill falls back to its own red.
        other.setLinkedFillGradient("SKY", GradientData::fromColor(red));
        EXPECT_EQ(other.effectiveColor(), red);
    }
    // The swatches went with the scope. Resolving through them never overwrote the polyfill's own
    // paint, so red is back.
    EXPECT_EQ(p.effectiveColor(), red);
}

TEST(PolyfillTest, LinkingAnEmptyPaintKeepsTheOwnColour) {
    GradientData empty;
    empty.stops.clear();
    Polyfill p;
    // The link is taken, but a paint without stops is replaced by a solid one in the current
    // colour, so the fill is never left empty.
    p.setLinkedFillGradient("s", empty);
    EXPECT_TRUE(p.fillLink.linked);
    EXPECT_EQ(p.fillLink.swatchId, "s");
    EXPECT_EQ(p.fillPaint, GradientData::fromColor(baseBlue));

    p.setLinkedStrokeGradient("t", empty);
    EXPECT_EQ(p.strokePaint, GradientData::fromColor(black));

    // Takes the given paint as the polyfill's own: the link is cleared and the plain colour
    // follows the first stop.
    p.materializeStroke(GradientData::fromColor(red));
    EXPECT_FALSE(p.strokeLink.linked);
    EXPECT_EQ(p.strokeColor, red);
    p.materializeFill(twoStops(green, blue));
    EXPECT_FALSE(p.fillLink.linked);
    EXPECT_EQ(p.color, green);
}

TEST(PolyfillTest, IdsStartAtOneAndRenumberingFixesBadOnes) {
    std::vector<Polyfill> none;
    EXPECT_EQ(nextPolyfillId(none), 1);

    std::vector<Polyfill> polyfills(5);
    // -1 and 0 are not valid ids, the second 3 is a duplicate, and the maximum is valid but leaves
    // no room for max + 1.
    const int ids[] = {-1, 3, 0, 3, std::numeric_limits<int>::max()};
    for (int i = 0; i < 5; ++i)
        polyfills[i].id = ids[i];
    // The largest id cannot grow: the lowest free id is used.
    EXPECT_EQ(nextPolyfillId(polyfills), 1);

    // The first 3 and the maximum keep their ids. The others take the lowest free ones in list
    // order: -1 becomes 1, 0 becomes 2 and the second 3 becomes 4.
    EXPECT_TRUE(renumberPolyfillIds(polyfills));
    std::vector<int> after;
    for (const Polyfill& p : polyfills)
        after.push_back(p.id);
    EXPECT_EQ(after, (std::vector<int>{1, 3, 2, 4, std::numeric_limits<int>::max()}));
    // A list that is already valid is left alone, and the result reports that nothing changed.
    EXPECT_FALSE(renumberPolyfillIds(polyfills));

    std::vector<Polyfill> two(2);
    two[0].id = 1;
    two[1].id = 5;
    // One above the largest id; the gap from 2 to 4 is not filled.
    EXPECT_EQ(nextPolyfillId(two), 6);
}
