/*
 * Checks which segment a click on a figure picks, with a joint going before a limb.
 */
#include "motion/MotionSegmentPick.h"

#include "geometry/Utilities.h"
#include "model/Figure.h"

#include <gtest/gtest.h>

namespace {

Segment limb(int id, int parent, double dx, double dy) {
    Segment segment;
    segment.id = id;
    segment.parent = parent;
    segment.setVector(QPointF(dx, dy));
    segment.updateAngleAndLength();
    return segment;
}

// A long limb along y = 0, and a shorter one along y = 5.3 hung on a short
// post from the origin.
Figure twoLimbs() {
    Figure figure;
    figure.id = 1;
    figure.segments = {limb(1, -1, 100, 0), limb(2, -1, 0, 5.3), limb(3, 2, 60, 0)};
    return figure;
}

TEST(MotionSegmentPick, JointsFirstThenTheNearerLimbOrTheShorterOfTwoAlike) {
    const Utilities& utilities = Utilities::instance();
    const Figure figure = twoLimbs();
    const struct {
        QPointF click;
        int expected;
        const char* why;
    } cases[] = {
        {{50, 2.5}, 3, "0.3 apart: the shorter limb"},
        {{50, 2.3}, 1, "0.7 apart: the nearer limb"},
        {{59.5, 5.0}, 3, "a joint within its radius"},
        {{50, 40}, -1, "nothing within the limb radius"},
    };
    // At y = 2.5 the long limb is 2.5 away and the short one 2.8, a gap of 0.3; at y = 2.3 they
    // are 2.3 and 3.0 away. The limit for counting as alike therefore lies between 0.3 and 0.7.
    for (const auto& c : cases)
        EXPECT_EQ(motionSegmentAt(figure, c.click, 1.0, 10.0, utilities), c.expected) << c.why;

    Figure placeholder = figure;
    // The click is the first case's, which picked segment 3 above; with that one passed over, the
    // long limb is next.
    placeholder.segments[2].polyfillPlaceholder = true;
    EXPECT_EQ(motionSegmentAt(placeholder, {50, 2.5}, 1.0, 10.0, utilities), 1)
        << "placeholders are never picked";
}

} // namespace
