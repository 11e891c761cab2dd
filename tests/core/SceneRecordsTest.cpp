/*
 * Checks value semantics of small scene and tool records: how explosions compare, what a new tool
 * slot holds, how a picked colour merges into a fill, and what a selection reset retains. Each
 * test builds its own records, so none depends on another's order.
 */
#include "core/TimelineRowSelection.h"
#include "core/ToolColorSlot.h"
#include "model/PhysicsExplosion.h"

#include <gtest/gtest.h>

struct ExplosionCase {
    double a;
    double b;
    bool equal;
};

class ExplosionEquality : public ::testing::TestWithParam<ExplosionCase> {};

TEST_P(ExplosionEquality, ComparesCoordinatesWithARelativeTolerance) {
    PhysicsExplosion first;
    // Set before the copy, so x is the only field that can differ between the two.
    first.id = 2;
    first.x = GetParam().a;
    PhysicsExplosion second = first;
    second.x = GetParam().b;
    EXPECT_EQ(first == second, GetParam().equal);
}

// The tolerance must fall between 1e-13 and 1e-9 for values near 1.0. It scales with magnitude, so
// zero matches only zero: even 1e-20 is a total relative difference.
INSTANTIATE_TEST_SUITE_P(Table, ExplosionEquality,
                         ::testing::Values(ExplosionCase{1.0, 1.0 + 1e-13, true},
                                           ExplosionCase{1.0, 1.0 + 1e-9, false},
                                           ExplosionCase{0.0, 1e-20, false},
                                           ExplosionCase{0.0, 0.0, true},
                                           ExplosionCase{-3.5, -3.5, true}));

TEST(ExplosionEquality, IdsFramesAndFlagsCompareExactly) {
    PhysicsExplosion base;
    // Unary plus turns each captureless lambda into a plain function pointer; without it the
    // lambdas have distinct types and the braced list cannot be deduced.
    for (auto change :
         {+[](PhysicsExplosion& e) { e.id = 7; }, +[](PhysicsExplosion& e) { e.frame = 3; },
          +[](PhysicsExplosion& e) { e.frameSet = true; },
          +[](PhysicsExplosion& e) { e.radius = 4.0; }}) {
        // A fresh copy per pass means one changed field alone must break equality.
        PhysicsExplosion other = base;
        change(other);
        EXPECT_FALSE(base == other);
    }
}

TEST(ToolColorSlot, FreshSlotHasTheStoredDefaults) {
    const ToolColorSlot slot;
    EXPECT_EQ(slot.thickness, 10.0);
    EXPECT_EQ(slot.precision, 40.0);
    EXPECT_EQ(slot.stabilization, 20);
    EXPECT_TRUE(slot.isStatic);
    EXPECT_TRUE(slot.pressure);
    EXPECT_FALSE(slot.behind);
    EXPECT_TRUE(slot.autocurve);
    EXPECT_EQ(slot.autocurveStrength, 50.0);
    EXPECT_EQ(slot.option, 1);
    EXPECT_FALSE(slot.filled);
    EXPECT_EQ(slot.color, QColor(Qt::black));
    EXPECT_EQ(slot.fill.paint.firstColor(), QColor(Qt::black));
    EXPECT_EQ(slot.fill.paintMode, 0);
    EXPECT_EQ(slot.fill.texture.scale, 128.0);
    EXPECT_EQ(slot.brush, StrokeBrushSettings());
}

TEST(PickedColor, KeepsTheFillsTransparency) {
    FillPaintData fill;
    fill.paint = GradientData::fromColor(QColor(0, 0, 255, 128));
    fill.texture.textureId = 5;
    // The picked red is opaque (alpha 255), yet the result must carry the fill's alpha of 128.
    const FillPaintData picked = applyPickedColorToPaint(QColor(255, 0, 0), fill);
    EXPECT_EQ(picked.paint.firstColor(), QColor(255, 0, 0, 128));
    EXPECT_EQ(picked.texture.textureId, 5) << "the rest of the fill stays";
}

TEST(TimelineRowSelection, ResetKeepsTheSceneRow) {
    TimelineRowSelection cell;
    cell.sceneRow = TimelineRowSelection::BackgroundRow;
    cell.kind = TimelineRowSelection::FxClipKey;
    cell.fxClipId = 8;
    cell.propertyName = QStringLiteral("Opacity");
    TimelineRowSelection copy = cell;
    EXPECT_EQ(copy, cell);
    copy.reset();
    // Default-built apart from sceneRow, so the comparison fails if reset leaves kind, clip id or
    // property name behind.
    TimelineRowSelection expected;
    expected.sceneRow = TimelineRowSelection::BackgroundRow;
    EXPECT_EQ(copy, expected);
}
