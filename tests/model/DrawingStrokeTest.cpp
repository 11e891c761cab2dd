/*
 * Checks that DrawingStroke behaves as a plain value: what a new one holds, and that copying,
 * assigning, moving and comparing cover its nested holes and its brush, fill and link records. The
 * records are read through -> and written through edit(), and the tests watch that a write through
 * one stroke never shows in another.
 */
#include "model/DrawingStroke.h"

#include <gtest/gtest.h>

TEST(DrawingStrokeTest, Defaults) {
    const DrawingStroke s;
    EXPECT_TRUE(s.cubics.empty());
    EXPECT_FALSE(s.color.isValid());
    EXPECT_FALSE(s.hasColor);
    EXPECT_EQ(s.colorLink, SwatchLink{});
    EXPECT_EQ(s.brush, StrokeBrushSettings{});
    EXPECT_FALSE(s.hasBrush);
    // The value and its flag are apart, so a thickness never set differs from one set to 0.0.
    EXPECT_EQ(s.thickness, 0.0);
    EXPECT_FALSE(s.hasThickness);
    EXPECT_TRUE(s.strokeId.isEmpty());
    EXPECT_FALSE(s.filled);
    EXPECT_FALSE(s.closed);
    EXPECT_EQ(s.joinStyle, StrokeJoinRound);
    EXPECT_EQ(s.fillGradient, GradientData::fromColor(QColor(0, 0, 0)));
    EXPECT_EQ(s.fillLink, SwatchLink{});
    EXPECT_FALSE(s.hasFill);
    EXPECT_EQ(s.fillTexture, FillTextureSettings{});
    EXPECT_FALSE(s.hasFillTexture);
    EXPECT_EQ(s.fillPaintMode, 0);
    EXPECT_FALSE(s.hasFillPaintMode);
    EXPECT_TRUE(s.holes.empty());

    const ThickCubic c;
    EXPECT_EQ(c.p0, QPointF());
    EXPECT_EQ(c.p3, QPointF());
    // Cubics built from four points alone, like the holes in the tests below, therefore carry a
    // pressure of 1.0 throughout.
    EXPECT_EQ(c.pressure0, 1.0);
    EXPECT_EQ(c.pressureCp1, 1.0);
    EXPECT_EQ(c.pressureCp2, 1.0);
    EXPECT_EQ(c.pressure1, 1.0);
    EXPECT_FALSE(c.cornerP0 || c.cornerP3);
}

TEST(DrawingStrokeTest, CopyAndMove) {
    DrawingStroke s;
    s.cubics = {ThickCubic{{0, 0}, {1, 0}, {2, 0}, {3, 0}, 0.2, 0.4, 0.6, 0.8, true, false}};
    s.holes = {{ThickCubic{{1, 1}, {2, 1}, {2, 2}, {1, 1}}}};
    s.strokeId = "0b3c";
    s.color = Qt::red;
    s.hasColor = true;
    s.brush.edit().brushIndex = 100;
    s.brush.edit().hasSpacing = true;
    s.brush.edit().spacing = 0.3;
    s.hasBrush = true;
    s.joinStyle = StrokeJoinBevel;
    s.fillLink.edit().link("f");

    DrawingStroke copy = s;
    EXPECT_EQ(copy, s);
    // Only one pressure deep inside a hole changes, from 1.0 to 0.5. Were the holes shared between
    // the two, s would change as well and they would still compare equal.
    copy.holes[0][0].pressure1 = 0.5;
    EXPECT_NE(copy, s); // holes take part in the comparison

    // Comes last, since it empties s. A move that merely copied would leave the cubics and holes
    // behind and fail below.
    const DrawingStroke moved = std::move(s);
    EXPECT_EQ(moved.cubics.size(), 1u);
    EXPECT_EQ(moved.holes.size(), 1u);
    EXPECT_TRUE(s.cubics.empty()); // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(s.holes.empty());
}

// Copying over a stroke writes every field, whatever the target held: an id
// it already shares, another literal id of the same length or the start of
// the same characters.
TEST(DrawingStrokeTest, CopyAssignmentWritesEveryField) {
    // Every field is set away from its default, so an assignment that skips one leaves the default
    // in the target and the comparison fails.
    DrawingStroke s;
    s.cubics = {ThickCubic{{0, 0}, {1, 0}, {2, 0}, {3, 0}, 0.2, 0.4, 0.6, 0.8, true, true}};
    s.holes = {{ThickCubic{{1, 1}, {2, 1}, {2, 2}, {1, 1}}}};
    s.strokeId = QStringLiteral("0b3c");
    s.color = Qt::red;
    s.thickness = 3.5;
    s.colorLink.edit().link("c");
    s.brush.edit().brushIndex = 4;
    s.fillGradient.edit().setColor(Qt::blue);
    s.fillLink.edit().link("f");
    s.fillTexture.edit().textureId = 7;
    s.joinStyle = StrokeJoinBevel;
    s.fillPaintMode = 2;
    s.hasColor = s.hasBrush = s.hasThickness = s.filled = s.closed = s.hasFill =
        s.hasFillTexture = s.hasFillPaintMode = true;

    // The last id points at the very characters of s.strokeId but holds only "0b", so an
    // assignment that took equal pointers for equal ids would leave it short.
    for (const QString& id : {QString(), s.strokeId, QStringLiteral("9f2a"),
                              QString::fromRawData(s.strokeId.constData(), 2)}) {
        DrawingStroke target;
        target.strokeId = id;
        target = s;
        EXPECT_EQ(target, s);
        // Checked against the literal too, so the id does not rest on the stroke's own comparison.
        EXPECT_EQ(target.strokeId, "0b3c");
    }
}

// The brush, fill and link records are made only on their first edit: one
// never made equals one edited back to its default, a copy owns its records,
// and no edit reaches the default the untouched ones share.
TEST(DrawingStrokeTest, RareRecordsCompareByValueAndCopyApart) {
    const DrawingStroke plain;
    DrawingStroke touched;
    // Makes the record without changing it; the edits after it write values equal to the defaults.
    touched.brush.edit();
    touched.fillGradient.edit() = GradientData::fromColor(QColor(0, 0, 0));
    touched.fillTexture.edit().scale = 128.0;
    touched.colorLink.edit().unlink();
    EXPECT_EQ(touched, plain);

    DrawingStroke copy = touched;
    // The records already exist when the copy is made, so sharing them would show up in touched as
    // 64.0 and 3.
    copy.fillTexture.edit().scale = 64.0;
    copy.brush.edit().brushIndex = 3;
    EXPECT_EQ(touched.fillTexture->scale, 128.0);
    EXPECT_EQ(touched.brush->brushIndex, 0);
    EXPECT_NE(copy, touched);

    // The copy's records are in use by now, and assigning an untouched stroke must bring them back
    // to the defaults.
    copy = plain;
    EXPECT_EQ(copy, plain);
    copy.fillTexture.edit().textureId = 2;
    copy.fillGradient.edit().setColor(Qt::red);
    EXPECT_EQ(plain.fillTexture->textureId, 0);
    // A new stroke would start out red here had the edit above reached the shared default.
    EXPECT_EQ(DrawingStroke().fillGradient->firstColor(), QColor(0, 0, 0));
}
