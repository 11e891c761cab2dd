/*
 * Pins down how a segment keeps its stored fields in step: vector against angle and length, colour
 * against gradient and remembered end colour, and own paint against a linked swatch. Setters
 * change the stored values and the one link they own, while the effective readers look at the
 * swatch first and then at the stored values. Seldom used fields are read through const accessors
 * and written through edit or set methods, which decide when a record is made or split from a
 * copy. The setter matrix runs one test body over a table of cases.
 */
#include "model/Segment.h"

#include "ProjectPaletteGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

const QColor black(0, 0, 0);
const QColor red(255, 0, 0);
const QColor green(0, 255, 0);
const QColor blue(0, 0, 255);
const QColor yellow(255, 255, 0);

GradientData twoStops(const QColor& a, const QColor& b, int direction = 2) {
    return GradientData::fromColors(a, b, direction);
}

} // namespace

TEST(SegmentTest, Defaults) {
    const Segment s;
    EXPECT_EQ(s.id, -1);
    EXPECT_EQ(s.parent, -1);
    EXPECT_EQ(s.dx, 0.0);
    EXPECT_EQ(s.dy, 0.0);
    EXPECT_EQ(s.angle, 0.0);
    // The length stays at -1 until it is set or updateAngleAndLength() computes it, so a fresh
    // segment differs from one measured as zero long.
    EXPECT_EQ(s.length, -1.0);
    EXPECT_EQ(s.thickness, 1.0);
    EXPECT_EQ(s.ratio, 1.0);
    EXPECT_EQ(s.curve, 0.0);
    EXPECT_EQ(s.type, 0);
    EXPECT_EQ(s.curveGeometry, 0);
    EXPECT_EQ(s.bezierHandleMode, 0);
    EXPECT_EQ(s.taperStart(), 1.0);
    EXPECT_EQ(s.taperMiddle(), 1.0);
    EXPECT_EQ(s.taperEnd(), 1.0);
    EXPECT_EQ(s.rubberBend(), 3.0);
    EXPECT_EQ(s.dynamicsTuning().weight, 8.0);
    EXPECT_EQ(s.dynamicsTuning().tension, 4.0);
    EXPECT_EQ(s.dynamicsTuning().damping, 5.0);
    EXPECT_EQ(s.imageStart(), QPointF(0.5, 0.0));
    EXPECT_EQ(s.imageEnd(), QPointF(0.5, 1.0));
    EXPECT_EQ(s.meshEdge(), 24.0);
    EXPECT_EQ(s.color, black);
    EXPECT_EQ(s.color.alpha(), 255);
    EXPECT_EQ(s.fillColor(), black);
    EXPECT_EQ(s.gradient, GradientData::fromColor(black));
    EXPECT_EQ(s.gradientEndColor(), black);
    // The loop holds addresses, so the links are compared in place rather than copied into the
    // list.
    for (const SwatchLink* link : {&s.colorLink(), &s.fillLink(), &s.gradientLink()})
        EXPECT_EQ(*link, SwatchLink{});
    EXPECT_EQ(s.clipTargetId, -1);
    EXPECT_EQ(s.imageGroupId, -1);
    EXPECT_EQ(s.imageIndex, 0);
    EXPECT_EQ(s.segGroupId, -1);
    EXPECT_EQ(s.segGroupFrame, -1);
    EXPECT_EQ(s.capStyle, 0);
    EXPECT_FALSE(s.polyfillPlaceholder);
    EXPECT_EQ(s.polyfillId, -1);
    EXPECT_FALSE(s.hasPicture);
    EXPECT_TRUE(s.rigidity().empty());
    EXPECT_TRUE(s.morphWeights.isEmpty());
    EXPECT_TRUE(s.drawingStrokes.empty());
    EXPECT_TRUE(s.inkRestBounds().isNull());
    EXPECT_FALSE(s.inkLocalSpace);
    EXPECT_EQ(s.shape.get(), SegmentShape{});
}

TEST(SegmentTest, CopiesEveryFieldRuntimeIncluded) {
    Segment s;
    s.id = 3;
    s.polyfillPlaceholder = true;
    s.shape.edit().start = QPointF(1, 2);
    s.shape.edit().bakedSamples = {{1, 2, 3}};
    s.morphWeights["smile"] = 0.5;
    s.editSkinBones().push_back({2, {0, 0}, {1, 1}, false, 0.3});
    s.editRigidity().assign(Segment::RigiditySize, 0);
    s.drawingStrokes.resize(2);
    const Segment copy = s;
    EXPECT_EQ(copy, s);
    // From here on the comparison uses copy, because s has given up its contents and no longer
    // serves as a reference.
    Segment moved = std::move(s);
    EXPECT_EQ(moved, copy);
    EXPECT_TRUE(s.drawingStrokes.empty()); // NOLINT(bugprone-use-after-move)
}

TEST(SegmentTest, VectorAndPolarForms) {
    Segment s;
    // setVector() writes dx and dy only. The polar pair keeps its old values until
    // updateAngleAndLength() derives it, here a length of 5 from 3 and 4, which is also the return
    // value.
    s.setVector(QPointF(3, 4));
    EXPECT_EQ(s.angle, 0.0);
    EXPECT_EQ(s.length, -1.0);
    EXPECT_DOUBLE_EQ(s.updateAngleAndLength(), 5.0);
    EXPECT_DOUBLE_EQ(s.angle, std::atan2(4.0, 3.0));

    s.dx = 0.0;
    s.dy = -2.0;
    // angleDegrees() refreshes the stored angle from dx and dy on the way, which the next line
    // relies on: atan2(-2, 0) is -pi/2. The factor is written with the same nine decimals the
    // result needs; the full 180/pi differs by more than the few last-place units EXPECT_DOUBLE_EQ
    // allows.
    EXPECT_DOUBLE_EQ(s.angleDegrees(), -M_PI / 2 * 57.295779513);
    EXPECT_DOUBLE_EQ(s.angle, -M_PI / 2);
    EXPECT_EQ(s.length, 5.0); // untouched by the angle readers

    s.angle = M_PI / 2;
    s.length = 2.0;
    // The opposite direction: dx and dy are rebuilt from angle and length, and the length is
    // returned.
    EXPECT_DOUBLE_EQ(s.updateVector(), 2.0);
    EXPECT_EQ(s.dx, std::cos(M_PI / 2) * 2.0);
    // In floating point cos(M_PI / 2) is about 6e-17, so dx ends up near 1.2e-16. Code that tests
    // dx against exactly zero must expect this residue.
    EXPECT_NE(s.dx, 0.0); // not rounded away
}

TEST(SegmentTest, PictureRotationAndClampedFields) {
    Segment s;
    s.editPicture().vector = QPointF(1, 0);
    // With hasPicture still false the turn does nothing, even though a picture record has been
    // written.
    s.rotatePicture(M_PI / 2);
    EXPECT_EQ(s.picture().vector, QPointF(1, 0)); // no picture

    s.hasPicture = true;
    s.editPicture().origin = QPointF(0, 2);
    // Both the vector and the origin turn about (0, 0): (1, 0) becomes (0, 1) and (0, 2) becomes
    // (-2, 0). The tolerance absorbs the residue of the cosine.
    s.rotatePicture(M_PI / 2);
    EXPECT_NEAR(s.picture().vector.x(), 0.0, 1e-12);
    EXPECT_NEAR(s.picture().vector.y(), 1.0, 1e-12);
    EXPECT_NEAR(s.picture().origin.x(), -2.0, 1e-12);
    EXPECT_NEAR(s.picture().origin.y(), 0.0, 1e-12);

    // Both setters clamp to 0..2 instead of rejecting: 7 is stored as 2, -3 as 0, and 1 stays as
    // it is.
    for (auto [value, stored] : {std::pair{7, 2}, {-3, 0}, {1, 1}}) {
        s.setCurveGeometry(value);
        s.setBezierHandleMode(value);
        EXPECT_EQ(s.curveGeometry, stored);
        EXPECT_EQ(s.bezierHandleMode, stored);
    }

    s.imageGroupId = 4;
    s.imageIndex = 2;
    s.flippedH = s.flippedV = true;
    // The group, the index and both flips are reset together, so no flip carries over to an image
    // set later.
    s.clearImage();
    EXPECT_EQ(s.imageGroupId, -1);
    EXPECT_EQ(s.imageIndex, 0);
    EXPECT_FALSE(s.flippedH || s.flippedV);
}

// The rare records sit behind one shared record: clearing or rewriting what
// is held makes nothing, and editing one record keeps the others shared.
TEST(SegmentTest, RareRecordsStayUnmadeOrSharedUntilEdited) {
    Segment s;
    s.setColor(red);
    s.setSkinBones({});
    s.setRigidity({});
    s.setPicture({});
    // Comparing addresses rather than values shows that no record was made: a reader with nothing
    // stored returns the one default object of its type. An equal but separately allocated record
    // would fail here.
    EXPECT_EQ(&s.colorLink(), &lazyRecordDefault<SwatchLink>());
    EXPECT_EQ(&s.skinBones(), &lazyRecordDefault<std::vector<SegmentSkinBone>>());
    EXPECT_EQ(&s.rigidity(), &lazyRecordDefault<std::vector<std::uint8_t>>());
    EXPECT_EQ(&s.picture(), &lazyRecordDefault<SegmentPicture>());

    s.editPicture().vector = QPointF(1, 2);
    Segment copy = s;
    // The write gives the copy its own taper, but the picture record inside is still the same
    // object for both segments, as the address check shows.
    copy.setTaperEnd(2.0);
    EXPECT_EQ(&copy.picture(), &s.picture());
    EXPECT_EQ(s.taperEnd(), 1.0);
    // QPointF compares fuzzily, so (1, 2) and (1, 2 + 1e-13) count as equal under its ==. A setter
    // that used it to skip needless writes would lose this one, and for the same reason the next
    // check reads y() as a plain double.
    copy.setPicture({QPointF(1, 2 + 1e-13), QPointF()});
    EXPECT_NE(copy.picture().vector.y(), 2.0) << "a write is compared bit for bit";
    EXPECT_EQ(s.picture().vector, QPointF(1, 2));
}

// Two conditions must hold at once: exactly RigiditySize entries, and at least one that is not
// zero. The steps fail on no entries, then on all zeros, pass with a 9 at index 100, and fail
// again when one extra entry makes the size wrong.
TEST(SegmentTest, RigidityCountsOnlyAtFullSizeWithPaint) {
    Segment s;
    EXPECT_FALSE(s.hasRigidity());
    s.editRigidity().assign(Segment::RigiditySize, 0);
    EXPECT_FALSE(s.hasRigidity());
    s.editRigidity()[100] = 9;
    EXPECT_TRUE(s.hasRigidity());
    s.editRigidity().push_back(1);
    EXPECT_FALSE(s.hasRigidity());
}

using SegmentLink = const SwatchLink& (Segment::*)() const;

// One row of the setter matrix: the call to make, the link that call owns, whether this link is in
// force afterwards, and further checks on the stored colours.
struct SegmentSetterCase {
    const char* name;
    std::function<void(Segment&)> apply;
    SegmentLink link;
    bool linkedAfter;
    std::function<void(const Segment&)> check;
};

class SegmentColorSetterTest : public ::testing::TestWithParam<SegmentSetterCase> {};

TEST_P(SegmentColorSetterTest, TouchesOnlyItsOwnLink) {
    const SegmentSetterCase& c = GetParam();
    Segment s;
    // Fields are written directly here, so no setter under test shapes the starting state: green
    // to yellow as the gradient, green as the colour.
    s.gradient = twoStops(green, yellow);
    s.color = green;
    for (SwatchLink& (Segment::*edit)() :
         {&Segment::editColorLink, &Segment::editFillLink, &Segment::editGradientLink})
        (s.*edit)().link("old");
    // All three links hold "old" by now, and the linking rows use "new". A setter that leaves its
    // link alone, or touches a neighbour's, therefore shows up by its id.
    c.apply(s);
    // A plain setter must leave its link equal to a default one, with both flag and id cleared; a
    // linking setter must replace the id.
    EXPECT_EQ((s.*c.link)(), c.linkedAfter ? (SwatchLink{true, "new"}) : SwatchLink{});
    for (SegmentLink other : {&Segment::colorLink, &Segment::fillLink, &Segment::gradientLink}) {
        if (other != c.link) {
            EXPECT_EQ((s.*other)(), (SwatchLink{true, "old"}));
        }
    }
    c.check(s);
}

// Plain setters drop their link and linking setters install "new". The rows also cover empty
// paints and the fields that a setter changes alongside its own.
INSTANTIATE_TEST_SUITE_P(
    Matrix, SegmentColorSetterTest,
    ::testing::Values(
        SegmentSetterCase{"setColor", [](Segment& s) { s.setColor(blue); }, &Segment::colorLink,
                          false,
                          [](const Segment& s) {
                              EXPECT_EQ(s.color, blue);
                              // The gradient's first stop follows the colour while the last one
                              // stays, so green to yellow turns into blue to yellow.
                              EXPECT_EQ(s.gradient, twoStops(blue, yellow));
                          }},
        SegmentSetterCase{"setColorFromPaint",
                          [](Segment& s) { s.setColorFromPaint(twoStops(red, blue)); },
                          &Segment::colorLink, false,
                          [](const Segment& s) {
                              EXPECT_EQ(s.color, red);
                              // Only the first colour of the given paint counts: red replaces the
                              // first stop, and the paint's blue goes nowhere.
                              EXPECT_EQ(s.gradient, twoStops(red, yellow));
                          }},
        SegmentSetterCase{"setLinkedColor",
                          [](Segment& s) { s.setLinkedColor("new", GradientData::fromColor(red)); },
                          &Segment::colorLink, true,
                          [](const Segment& s) { EXPECT_EQ(s.color, red); }},
        SegmentSetterCase{"setFillColor", [](Segment& s) { s.setFillColor(blue); },
                          &Segment::fillLink, false,
                          [](const Segment& s) { EXPECT_EQ(s.fillColor(), blue); }},
        SegmentSetterCase{
            "setFillColorFromPaintEmpty",
            [](Segment& s) {
                GradientData empty;
                // The stops are cleared explicitly to get a paint with no colour at all. Such a
                // paint reads as white, not as the previous fill.
                empty.stops.clear();
                s.setFillColorFromPaint(empty);
            },
            &Segment::fillLink, false,
            [](const Segment& s) { EXPECT_EQ(s.fillColor(), QColor(255, 255, 255)); }},
        SegmentSetterCase{"setLinkedFillColor",
                          [](Segment& s) { s.setLinkedFillColor("new", twoStops(red, blue)); },
                          &Segment::fillLink, true,
                          [](const Segment& s) { EXPECT_EQ(s.fillColor(), red); }},
        SegmentSetterCase{"setGradient", [](Segment& s) { s.setGradient(twoStops(red, blue)); },
                          &Segment::gradientLink, false,
                          [](const Segment& s) {
                              // Setting a gradient also writes the colour from its first stop and
                              // the remembered end colour from its last, so the three agree.
                              EXPECT_EQ(s.color, red);
                              EXPECT_TRUE(s.useSegmentColor);
                              EXPECT_EQ(s.gradientEndColor(), blue);
                          }},
        SegmentSetterCase{"setGradientEmpty",
                          [](Segment& s) {
                              GradientData empty;
                              empty.stops.clear();
                              s.setGradient(empty);
                          },
                          &Segment::gradientLink, false,
                          [](const Segment& s) {
                              // An empty gradient is stored as a default one rather than with zero
                              // stops, and the colour follows it to white.
                              EXPECT_EQ(s.gradient, GradientData());
                              EXPECT_EQ(s.color, QColor(255, 255, 255));
                              EXPECT_EQ(s.gradientEndColor(), black); // solid: kept
                          }},
        SegmentSetterCase{"setLinkedGradientEmpty",
                          [](Segment& s) {
                              GradientData empty;
                              empty.stops.clear();
                              s.setLinkedGradient("new", empty);
                          },
                          &Segment::gradientLink, true,
                          [](const Segment& s) {
                              // Unlike setGradient(), the linking setter answers an empty paint
                              // with a solid one in the segment's own colour, here green, and the
                              // link is still made.
                              EXPECT_EQ(s.gradient, GradientData::fromColor(green));
                              EXPECT_TRUE(s.useSegmentColor);
                          }},
        SegmentSetterCase{"setGradientEndColor", [](Segment& s) { s.setGradientEndColor(red); },
                          &Segment::gradientLink, false,
                          [](const Segment& s) {
                              // On a real gradient the new colour goes into the last stop and the
                              // remembered end colour is left at black. On a solid paint it is the
                              // other way round.
                              EXPECT_EQ(s.gradient, twoStops(green, red));
                              EXPECT_EQ(s.gradientEndColor(), black);
                          }}),
    [](const ::testing::TestParamInfo<SegmentSetterCase>& info) {
        // The row's name becomes part of the test name, so it must be unique in the table and hold
        // only letters, digits and underscores.
        return std::string(info.param.name);
    });

TEST(SegmentColorTest, GradientEndColorOnASolidPaintIsRemembered) {
    Segment s;
    // A solid paint has no second stop to recolour, so red is kept for a later switch to a
    // gradient. The effective reader returns it too, as nothing else supplies an end colour.
    s.setGradientEndColor(red);
    EXPECT_EQ(s.gradient, GradientData::fromColor(black));
    EXPECT_EQ(s.gradientEndColor(), red);
    EXPECT_EQ(s.effectiveGradientEndColor(), red);
}

TEST(SegmentColorTest, SwitchingTheGradientKeepsTypeAngleAndLinks) {
    Segment s;
    s.color = red;
    s.storeGradientEndColor(blue);
    s.gradient = GradientData::fromColor(red);
    s.gradient.setAngle(180.0);
    s.editGradientLink().link("g");
    // The new stops come from the segment's colour and the remembered end colour, red and blue,
    // while the angle set above and the link survive.
    s.setGradientEnabled(true);
    EXPECT_EQ(s.gradient.stops.size(), 2u);
    EXPECT_EQ(s.gradient.firstColor(), red);
    EXPECT_EQ(s.gradient.lastColor(), blue);
    EXPECT_EQ(s.gradient.angle, 180.0);
    EXPECT_EQ(s.gradient.direction, 3);
    EXPECT_EQ(s.gradientLink(), (SwatchLink{true, "g"}));

    // Already a gradient: nothing changes.
    s.gradient = twoStops(green, yellow, 4);
    s.gradient.setAngle(33.0);
    const GradientData before = s.gradient;
    // The first stop stays green although the segment's colour is red: switching on what is
    // already on does not rebuild the stops.
    s.setGradientEnabled(true);
    EXPECT_EQ(s.gradient, before);

    // Switching off saves the last stop, yellow, as the end colour before the paint collapses to
    // one stop. That stop takes the segment's red, not the gradient's green; type and angle stay
    // behind for the next switch.
    s.setGradientEnabled(false);
    EXPECT_EQ(s.gradientEndColor(), yellow);
    EXPECT_EQ(s.gradient.stops.size(), 1u);
    EXPECT_EQ(s.gradient.firstColor(), red);
    EXPECT_EQ(s.gradient.type, 1);
    EXPECT_EQ(s.gradient.angle, 33.0);
    EXPECT_EQ(s.gradientLink(), (SwatchLink{true, "g"}));

    // A radial gradient switched back on stays radial at its angle.
    s.setGradientEnabled(true);
    EXPECT_EQ(s.gradient.type, 1);
    EXPECT_EQ(s.gradient.angle, 33.0);
    EXPECT_EQ(s.gradient.lastColor(), yellow);
}

TEST(SegmentColorTest, ReadersFollowTheSwatchThenFallBack) {
    ProjectPaletteGuard guard;
    // One swatch serves three links. The colour readers take its first stop, green, the gradient
    // reader the whole paint, and the end colour reader its last stop. The stored red and blue
    // appear in none of these, so a reader that missed the swatch would be noticed.
    guard.addSwatch("sw", twoStops(green, yellow));
    Segment s;
    s.setLinkedColor("sw", GradientData::fromColor(red));
    s.setLinkedFillColor("sw", GradientData::fromColor(red));
    s.setLinkedGradient("sw", GradientData::fromColor(red));
    s.storeGradientEndColor(blue);
    EXPECT_EQ(s.effectiveColor(), green);
    EXPECT_EQ(s.effectiveFillColor(), green);
    EXPECT_EQ(s.effectiveGradient(), twoStops(green, yellow));
    EXPECT_EQ(s.effectiveGradientEndColor(), yellow);

    // The links still name "sw", but nothing is found under that id, so the stored values count
    // again.
    guard.removeSwatch("sw");
    EXPECT_EQ(s.effectiveColor(), red);
    EXPECT_EQ(s.effectiveFillColor(), red);
    // The fallback is a reference to the segment's own gradient, not a copy, so it lives only as
    // long as the segment and changes with it.
    EXPECT_EQ(&s.effectiveGradient(), &s.gradient);
    EXPECT_EQ(s.effectiveGradientEndColor(), blue);
}
