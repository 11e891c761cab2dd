/*
 * Checks how a figure's paints, their swatch links and the readers that resolve them work
 * together. A plain setter stores a paint and clears the link that belongs to it, a linked setter
 * stores a paint and sets that link, and the other links stay untouched in both cases. Readers
 * prefer the linked swatch and fall back to the stored paint when the swatch is gone. Through all
 * of the setters in the table, the line colour stays equal to the first colour of the line
 * gradient.
 */
#include "model/Figure.h"

#include "ProjectPaletteGuard.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QColor red(255, 0, 0);
const QColor green(0, 255, 0);
const QColor blue(0, 0, 255);
const QColor yellow(255, 255, 0);
// What the text stroke falls back to, both in a new figure and when it is given a paint without
// stops.
const QColor textStrokeDefault(1, 200, 200, 255);

// The tests replace the first colour and expect the second to survive, which shows that a colour
// setter edits the gradient and does not rebuild it.
GradientData twoStops(const QColor& a, const QColor& b) {
    return GradientData::fromColors(a, b, 2);
}

// Clearing the stops makes the paint empty whatever a new GradientData starts with.
GradientData noStops() {
    GradientData paint;
    paint.stops.clear();
    return paint;
}

// The first stop in the list is red, but the one with the lowest position is blue. Reading red
// therefore means the paint was stored as given, and blue means it was normalised first. The angle
// works the same way, with -90 against 270.
GradientData unsortedPaint() {
    GradientData paint;
    paint.stops = {{0.8, red}, {0.2, blue}};
    paint.angle = -90.0;
    return paint;
}

// Every paint a two-stop gradient, every link in force.
Figure linkedFigure() {
    Figure f;
    f.gradient = twoStops(green, yellow);
    // Must match the first stop of the gradient, since the setter test checks that the two agree
    // even after setters that touch neither.
    f.color = green;
    f.fillGradient = twoStops(green, yellow);
    f.textStrokePaint = twoStops(green, yellow);
    // All four links start as "old", so a setter that clears or changes the wrong one is caught.
    for (LazyRecord<SwatchLink>* link : {&f.colorLink, &f.gradientLink, &f.fillLink, &f.textStrokeLink})
        link->edit().link("old");
    return f;
}

using LinkField = LazyRecord<SwatchLink> FigureFields::*;

// One row of the setter table: the call to make, the one link it may change, and what the paint
// must look like afterwards.
struct SetterCase {
    const char* name;
    std::function<void(Figure&)> apply;
    // A pointer to member, so that one test body can check this link and loop over the other
    // three.
    LinkField link;
    bool linkedAfter; // linked to "new" rather than unlinked
    std::function<void(const Figure&)> check;
};

// Lets the test framework print a failing parameter by name; without it the output would be the
// raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const SetterCase& c) {
    return os << c.name;
}

class FigureColorSetterTest : public ::testing::TestWithParam<SetterCase> {};

TEST_P(FigureColorSetterTest, TouchesOnlyItsOwnLink) {
    const SetterCase& c = GetParam();
    Figure f = linkedFigure();
    c.apply(f);
    // Unlinking must give back a default SwatchLink, so the old swatch id has to go along with the
    // flag.
    const SwatchLink expected = c.linkedAfter ? SwatchLink{true, "new"} : SwatchLink{};
    EXPECT_EQ(f.*c.link, expected);
    for (LinkField other : {&FigureFields::colorLink, &FigureFields::gradientLink,
                            &FigureFields::fillLink, &FigureFields::textStrokeLink}) {
        if (other != c.link) {
            EXPECT_EQ(f.*other, (SwatchLink{true, "old"}));
        }
    }
    // Runs on the changed figure, before the check that colour and gradient still agree.
    c.check(f);
    // `color` follows the first colour of `gradient` after every setter.
    EXPECT_EQ(f.color, f.gradient.firstColor());
}

// Paints without stops are replaced by a one-colour paint, and each kind has its own source for
// it: the line keeps its current colour (green here), the fill turns black, and the text stroke
// takes its default. The linked setters normalise the paint they store, as the Normalized ones do.
INSTANTIATE_TEST_SUITE_P(
    Matrix, FigureColorSetterTest,
    ::testing::Values(
        SetterCase{"setColor", [](Figure& f) { f.setColor(blue); }, &FigureFields::colorLink, false,
                   [](const Figure& f) {
                       EXPECT_EQ(f.color, blue);
                       // Only the first stop takes the new colour; yellow stays as the second.
                       EXPECT_EQ(f.gradient, twoStops(blue, yellow));
                   }},
        SetterCase{"setFillColor", [](Figure& f) { f.setFillColor(blue); }, &FigureFields::fillLink,
                   false,
                   [](const Figure& f) { EXPECT_EQ(f.fillGradient, twoStops(blue, yellow)); }},
        SetterCase{"setTextStrokeColor", [](Figure& f) { f.setTextStrokeColor(blue); },
                   &FigureFields::textStrokeLink, false,
                   [](const Figure& f) { EXPECT_EQ(f.textStrokePaint, twoStops(blue, yellow)); }},
        SetterCase{"setGradient", [](Figure& f) { f.setGradient(unsortedPaint()); },
                   &FigureFields::gradientLink, false,
                   [](const Figure& f) {
                       // Stored as given: not sorted, angle not wrapped.
                       EXPECT_EQ(f.gradient.stops[0].position, 0.8);
                       EXPECT_EQ(f.gradient.angle, -90.0);
                       // The colour comes from the first stop in the list, red at 0.8, and not
                       // from the lowest position.
                       EXPECT_EQ(f.color, red);
                   }},
        SetterCase{"setGradientEmpty", [](Figure& f) { f.setGradient(noStops()); },
                   &FigureFields::gradientLink, false,
                   [](const Figure& f) { EXPECT_EQ(f.gradient, GradientData::fromColor(green)); }},
        SetterCase{"setFillGradient", [](Figure& f) { f.setFillGradient(unsortedPaint()); },
                   &FigureFields::fillLink, false,
                   [](const Figure& f) { EXPECT_EQ(f.fillGradient->stops[0].position, 0.8); }},
        SetterCase{"setFillGradientEmpty", [](Figure& f) { f.setFillGradient(noStops()); },
                   &FigureFields::fillLink, false,
                   [](const Figure& f) {
                       // The green the fill had before is not kept, unlike the line paint in the
                       // case above.
                       EXPECT_EQ(f.fillGradient, GradientData::fromColor(QColor(0, 0, 0)));
                   }},
        SetterCase{"setTextStrokeGradientEmpty",
                   [](Figure& f) { f.setTextStrokeGradient(noStops()); },
                   &FigureFields::textStrokeLink, false,
                   [](const Figure& f) {
                       EXPECT_EQ(f.textStrokePaint, GradientData::fromColor(textStrokeDefault));
                   }},
        SetterCase{"setColorFromPaint", [](Figure& f) { f.setColorFromPaint(unsortedPaint()); },
                   &FigureFields::colorLink, false,
                   [](const Figure& f) {
                       // The normalised paint's first colour; the other stop stays.
                       EXPECT_EQ(f.color, blue);
                       EXPECT_EQ(f.gradient, twoStops(blue, yellow));
                   }},
        SetterCase{"setGradientNormalized",
                   [](Figure& f) { f.setGradientNormalized(unsortedPaint()); },
                   &FigureFields::gradientLink, false,
                   [](const Figure& f) {
                       // Sorting brings the blue stop at 0.2 to the front, and this is why the
                       // colour below turns blue.
                       EXPECT_EQ(f.gradient.stops[0].position, 0.2);
                       // -90 + 360 = 270.
                       EXPECT_EQ(f.gradient.angle, 270.0);
                       EXPECT_EQ(f.gradient.direction, 1);
                       EXPECT_EQ(f.color, blue);
                   }},
        SetterCase{"setFillGradientNormalized",
                   [](Figure& f) { f.setFillGradientNormalized(unsortedPaint()); },
                   &FigureFields::fillLink, false,
                   [](const Figure& f) { EXPECT_EQ(f.fillGradient->firstColor(), blue); }},
        SetterCase{"setTextStrokeGradientNormalized",
                   [](Figure& f) { f.setTextStrokeGradientNormalized(unsortedPaint()); },
                   &FigureFields::textStrokeLink, false,
                   [](const Figure& f) { EXPECT_EQ(f.textStrokePaint->firstColor(), blue); }},
        SetterCase{"setLinkedColor",
                   [](Figure& f) { f.setLinkedColor("new", GradientData::fromColor(red)); },
                   &FigureFields::colorLink, true,
                   [](const Figure& f) {
                       EXPECT_EQ(f.color, red);
                       // Only the first colour of the given paint is used, so the yellow stop
                       // survives here as it does with setColor.
                       EXPECT_EQ(f.gradient, twoStops(red, yellow));
                   }},
        SetterCase{"setLinkedGradient",
                   [](Figure& f) { f.setLinkedGradient("new", unsortedPaint()); },
                   &FigureFields::gradientLink, true,
                   [](const Figure& f) {
                       EXPECT_EQ(f.gradient.stops[0].position, 0.2);
                       EXPECT_EQ(f.color, blue);
                   }},
        SetterCase{"setLinkedGradientEmpty",
                   [](Figure& f) { f.setLinkedGradient("new", noStops()); },
                   &FigureFields::gradientLink, true,
                   [](const Figure& f) { EXPECT_EQ(f.gradient, GradientData::fromColor(green)); }},
        SetterCase{"setLinkedFillGradient",
                   [](Figure& f) { f.setLinkedFillGradient("new", noStops()); },
                   &FigureFields::fillLink, true,
                   [](const Figure& f) {
                       // The link is made even though the paint has no stops; only the stored
                       // fallback turns black.
                       EXPECT_EQ(f.fillGradient, GradientData::fromColor(QColor(0, 0, 0)));
                   }},
        SetterCase{"setLinkedTextStrokeGradient",
                   [](Figure& f) { f.setLinkedTextStrokeGradient("new", unsortedPaint()); },
                   &FigureFields::textStrokeLink, true,
                   [](const Figure& f) { EXPECT_EQ(f.textStrokePaint->firstColor(), blue); }}),
    [](const ::testing::TestParamInfo<SetterCase>& info) { return std::string(info.param.name); });

} // namespace

TEST(FigureColorTest, DefaultFigureReadsBlack) {
    const Figure f;
    EXPECT_EQ(f.effectiveColor(), QColor(0, 0, 0));
    EXPECT_EQ(f.effectiveGradient().firstColor(), QColor(0, 0, 0));
    EXPECT_EQ(f.effectiveFillColor(), QColor(0, 0, 0));
    // The text stroke is the exception: a new figure reads its own default here and not black.
    EXPECT_EQ(f.effectiveTextStrokeGradient().firstColor(), textStrokeDefault);
    const FillPaintData fill = f.fillPaint();
    EXPECT_EQ(fill, FillPaintData{});
}

TEST(FigureColorTest, InvalidColourIgnoredWhereTheSetterSaysSo) {
    const Figure before = linkedFigure();
    Figure f = before;
    // An invalid colour must leave both the paint and the link alone. If only the paint were kept,
    // the call would still cut the figure off from its swatch.
    f.setFillColor(QColor());
    f.setTextStrokeColor(QColor());
    EXPECT_EQ(f.fillGradient, before.fillGradient);
    EXPECT_EQ(f.fillLink, before.fillLink);
    EXPECT_EQ(f.textStrokePaint, before.textStrokePaint);
    EXPECT_EQ(f.textStrokeLink, before.textStrokeLink);

    // The line colour stores whatever it is given.
    f.setColor(QColor());
    // Unlike the two setters above, setColor does not filter, so a caller that may hold an invalid
    // colour has to check it first.
    EXPECT_FALSE(f.color.isValid());
    EXPECT_EQ(f.colorLink, SwatchLink{});
}

TEST(FigureColorTest, PlainSettersOnPaintsWithoutStops) {
    Figure f;
    // There is no first stop to replace here, so each setter has to build a one-colour paint
    // instead.
    f.gradient = noStops();
    f.fillGradient = noStops();
    f.textStrokePaint = noStops();
    f.setColor(blue);
    f.setFillColor(red);
    f.setTextStrokeColor(green);
    EXPECT_EQ(f.gradient, GradientData::fromColor(blue));
    EXPECT_EQ(f.fillGradient, GradientData::fromColor(red));
    EXPECT_EQ(f.textStrokePaint, GradientData::fromColor(green));

    f.gradient = noStops();
    f.setColorFromPaint(unsortedPaint());
    // With no stops to edit, the line takes over the whole normalised paint, red stop included,
    // and not just its first colour.
    EXPECT_EQ(f.gradient.stops.size(), 2u);
    EXPECT_EQ(f.gradient.firstColor(), blue);
}

// Pairs a linked setter with a reader of the same paint. The fill appears twice, because
// effectiveFillColor and fillPaint must both resolve the link.
struct LinkedReaderCase {
    const char* name;
    // The paint passed in is the figure's stored copy, which is read once the swatch is missing.
    std::function<void(Figure&, const GradientData&)> link;
    std::function<QColor(const Figure&)> read;
};

class FigureLinkedReaderTest : public ::testing::TestWithParam<LinkedReaderCase> {};

TEST_P(FigureLinkedReaderTest, ReadsTheSwatchThenFallsBack) {
    const LinkedReaderCase& c = GetParam();
    ProjectPaletteGuard guard;
    guard.addSwatch("sw", twoStops(green, yellow));
    Figure f;
    // The swatch starts with green and the stored copy is red, so the colour read back tells which
    // of the two was used.
    c.link(f, GradientData::fromColor(red));
    EXPECT_EQ(c.read(f), green);
    // The figure itself is not touched between the two reads, so the reader has to look the swatch
    // up on each call and cope with a link whose swatch no longer exists.
    guard.removeSwatch("sw");
    EXPECT_EQ(c.read(f), red);
}

INSTANTIATE_TEST_SUITE_P(
    Readers, FigureLinkedReaderTest,
    ::testing::Values(
        LinkedReaderCase{"color",
                         [](Figure& f, const GradientData& p) { f.setLinkedColor("sw", p); },
                         [](const Figure& f) { return f.effectiveColor(); }},
        LinkedReaderCase{"gradient",
                         [](Figure& f, const GradientData& p) { f.setLinkedGradient("sw", p); },
                         [](const Figure& f) { return f.effectiveGradient().firstColor(); }},
        LinkedReaderCase{"fill",
                         [](Figure& f, const GradientData& p) { f.setLinkedFillGradient("sw", p); },
                         [](const Figure& f) { return f.effectiveFillColor(); }},
        LinkedReaderCase{"fillPaint",
                         [](Figure& f, const GradientData& p) { f.setLinkedFillGradient("sw", p); },
                         [](const Figure& f) { return f.fillPaint().paint.firstColor(); }},
        LinkedReaderCase{
            "textStroke",
            [](Figure& f, const GradientData& p) { f.setLinkedTextStrokeGradient("sw", p); },
            [](const Figure& f) { return f.effectiveTextStrokeGradient().firstColor(); }}),
    [](const ::testing::TestParamInfo<LinkedReaderCase>& info) {
        return std::string(info.param.name);
    });

TEST(FigureColorTest, FillPaintSettlesItsMode) {
    ProjectPaletteGuard guard;
    guard.addSwatch("sw", twoStops(green, yellow));
    Figure f;
    f.fillPaintMode = 2;
    f.fillTexture.edit().textureId = 4;
    // The stored mode 2 is not passed on as it is: the fill of this figure reads as mode 0, and as
    // mode 1 once it is linked to a two-stop swatch.
    EXPECT_EQ(f.fillPaint().paintMode, 0);
    f.setLinkedFillGradient("sw", GradientData::fromColor(red));
    const FillPaintData fill = f.fillPaint();
    EXPECT_EQ(fill.paintMode, 1);
    EXPECT_EQ(fill.paint, twoStops(green, yellow));
    // The texture record is passed along even when the settled mode is not the stored one.
    EXPECT_EQ(fill.texture.textureId, 4);
    EXPECT_EQ(f.fillPaintMode, 2); // the field itself is left alone
}
