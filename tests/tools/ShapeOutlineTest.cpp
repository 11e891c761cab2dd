#include "tools/ShapeOutline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A star's tips and inner corners alternate; its inner corners sit at the
// radius the indent leaves. Counts and indents outside their ranges clamp.
TEST(ShapeOutline, StarsTakeTheirTipCountAndIndent) {
    struct Case {
        int tips;
        double indent;
        std::size_t pieces;
        double innerRadius;
    };
    for (const Case& c : {Case{5, 62, 10, 19}, Case{12, 0, 24, 50}, Case{2, 95, 6, 5},
                          Case{20, -5, 24, 50}}) {
        SCOPED_TRACE(c.tips);
        const auto outline = shapeToolOutline(3, QRectF(-50, -50, 100, 100), c.tips, c.indent);
        ASSERT_EQ(outline.size(), c.pieces);
        EXPECT_NEAR(outline.front().start.y(), -50, 1e-9);
        EXPECT_NEAR(std::hypot(outline.front().end.x(), outline.front().end.y()), c.innerRadius,
                    1e-9);
        EXPECT_EQ(outline.back().end, outline.front().start) << "closed";
    }
}

} // namespace
