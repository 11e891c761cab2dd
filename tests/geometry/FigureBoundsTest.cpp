/*
 * Checks that the bounding rectangle of a figure comes out the same whether or not its segments
 * hold a built shape. Each case is measured without shapes first, for the shape and for the larger
 * content rectangle, then a copy is given its paths and measured again.
 */
#include "FakeUtilitiesHost.h"
#include "geometry/FigureFixtures.h"

#include <gtest/gtest.h>

using fixtures::figureAt;
using fixtures::limb;

namespace {

void expectRect(const QRectF& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.left(), expected.left(), 1e-6);
    EXPECT_NEAR(actual.top(), expected.top(), 1e-6);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6);
}

// A figure read from a file or taken out of a clip carries no built shape;
// its bounds must still be those of the figure it draws.
TEST(FigureBounds, AFigureNotBuiltYetMeasuresAsWhenBuilt) {
    // Must stand before the first measurement, as its constructor installs it as the host.
    FakeUtilitiesHost host;
    Utilities& u = Utilities::instance();
    struct Case {
        const char* name;
        Figure figure;
        QRectF shape;
        QRectF content;
    };
    // The chain runs from (10, 20) to (10, 70) to (50, 70); half the thickness of 10 on every side
    // gives (5, 15) sized 50 by 60, and the content adds 1 more per side.
    const Case cases[] = {
        {"one limb", figureAt({0, 0}, {limb(1, -1, 100, 0)}), QRectF(-5, -5, 110, 10),
         QRectF(-6, -6, 112, 12)},
        {"a chain", figureAt({10, 20}, {limb(1, -1, 0, 50), limb(2, 1, 40, 0)}),
         QRectF(5, 15, 50, 60), QRectF(4, 14, 52, 62)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Figure unbuilt = c.figure;
        // The fixtures set only dx and dy, so the values derived from them are filled in here.
        for (Segment& segment : unbuilt.segments)
            segment.updateAngleAndLength();
        expectRect(u.figureBoundingRect(unbuilt, false).rectangle, c.shape);
        expectRect(u.figureBoundingRect(unbuilt, true).rectangle, c.content);
        Figure built = unbuilt;
        for (Segment& segment : built.segments)
            segment.shape = u.segmentPath(built, segment);
        expectRect(u.figureBoundingRect(built, false).rectangle, c.shape);
    }
}

} // namespace
