#include "lipsync/GeneratedMouthStyles.h"

#include "core/DefaultMouthLook.h"
#include "model/DrawingStroke.h"
#include "model/StrokeJoinStyle.h"
#include "model/ThickCubic.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Strokes are built in a 60-unit frame; the checks read them in mouth space.
constexpr double frame = 60.0;
constexpr double perUnit = 0.46 * frame / 36.0;

CartoonMouth shape(const char* key) {
    CartoonMouth values;
    EXPECT_TRUE(shapePose(QString::fromLatin1(key), &values)) << key;
    return values;
}

std::vector<DrawingStroke> build(int style, const CartoonMouth& values) {
    return buildGeneratedMouthStrokes(style, values, defaultMouthLook(style), frame);
}

std::vector<QPointF> points(const DrawingStroke& stroke) {
    std::vector<QPointF> out;
    for (const ThickCubic& piece : stroke.cubics)
        out.push_back((piece.p0 - QPointF(frame / 2, frame / 2)) / perUnit);
    if (!stroke.closed && !stroke.cubics.empty())
        out.push_back((stroke.cubics.back().p3 - QPointF(frame / 2, frame / 2)) / perUnit);
    return out;
}

QRectF bounds(const std::vector<QPointF>& pts) {
    double left = pts.front().x(), right = left, top = pts.front().y(), bottom = top;
    for (const QPointF& p : pts) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// The mouth's own line: the last stroke drawn in the line colour with the
// look's thickness (the opening's outline, or the shut line).
DrawingStroke mainLine(const std::vector<DrawingStroke>& strokes, const MouthLook& look) {
    for (auto it = strokes.rbegin(); it != strokes.rend(); ++it)
        if (it->color == look.lineColor && it->thickness >= look.thickness - 1e-9)
            return *it;
    ADD_FAILURE() << "no line";
    return strokes.front();
}

CartoonMouth withOpen(double open, double smile = 0.0) {
    CartoonMouth values;
    values.open = open;
    values.smile = smile;
    return values;
}

const int cartoonStyles[] = {LineMouth,     BeanMouth, ToothyMouth,  MonsterMouth,
                             TriangleMouth, BigMouth,  StitchedMouth};

// Every cartoon style: a shut sound is one open line, an open one a closed
// outline whose opening grows with the open value; a smile lifts the corners.
TEST(GeneratedMouthStyles, CartoonOpeningAndSmile) {
    for (const int style : cartoonStyles) {
        const MouthLook look = defaultMouthLook(style);
        for (const char* key : {"rest", "mbp"}) {
            const DrawingStroke line = mainLine(build(style, shape(key)), look);
            EXPECT_FALSE(line.closed) << style << key;
            EXPECT_EQ(line.cubics.size(), 8u) << style << key;
        }
        double lastHeight = 0.0;
        for (const double open : {0.2, 0.5, 0.9}) {
            const DrawingStroke outline = mainLine(build(style, withOpen(open)), look);
            EXPECT_TRUE(outline.closed) << style;
            const double height = bounds(points(outline)).height();
            EXPECT_GT(height, lastHeight + 1.0) << style << " open " << open;
            lastHeight = height;
        }
        for (const double open : {0.0, 0.6}) {
            const auto cornerLift = [&](double smile) {
                const std::vector<QPointF> pts =
                    points(mainLine(build(style, withOpen(open, smile)), look));
                const auto corner = std::max_element(pts.begin(), pts.end(),
                                                     [](auto a, auto b) { return a.x() < b.x(); });
                return corner->y();
            };
            EXPECT_LT(cornerLift(0.8), cornerLift(0.0) - 1.0) << style << " open " << open;
            EXPECT_GT(cornerLift(-0.8), cornerLift(0.0) + 1.0) << style << " open " << open;
        }
    }
}

// "ai" in "Line": the opening runs from 3.6 above the middle to 19.8 below,
// and its slight smile lifts the corners to -1.6.
TEST(GeneratedMouthStyles, GeometryOfAnOpenLine) {
    const MouthGeometry g =
        mouthGeometry(applyMouthLook(shape("ai"), 1.0, defaultMouthLook(LineMouth)), 0.0,
                      mouthStyleParams(LineMouth));
    EXPECT_NEAR(g.halfWidth, 34.0, 1e-9);
    EXPECT_NEAR(upperEdge(g, 0), -3.6, 1e-9);
    EXPECT_NEAR(lowerEdge(g, 0), 19.8, 1e-9);
    EXPECT_NEAR(upperEdge(g, 1), -1.6, 1e-9);
    EXPECT_NEAR(lowerEdge(g, -1), -1.6, 1e-9);
    // Lifting the upper lip moves the top, not the jaw.
    const MouthGeometry lifted = mouthGeometry(g.values, 1.0, mouthStyleParams(LineMouth));
    EXPECT_LT(upperEdge(lifted, 0), -15.0);
    EXPECT_NEAR(lowerEdge(lifted, 0), 19.8, 1e-9);
    // The triangle's jaw is a V: halfway out, the drop is half the middle's.
    const MouthGeometry vee = mouthGeometry(withOpen(0.8), 0.0, mouthStyleParams(TriangleMouth));
    EXPECT_NEAR(lowerEdge(vee, 0.5), 0.5 * lowerEdge(vee, 0), 1e-9);
}

int countColoured(const std::vector<DrawingStroke>& strokes, const QColor& color) {
    return int(std::count_if(strokes.begin(), strokes.end(),
                             [&](const DrawingStroke& s) { return s.color == color && s.filled; }));
}

// Pressed lips thicken the line; the monster's shut fangs hang below it; a
// barely open monster shows fewer teeth; a nearly shut bite shows the teeth.
TEST(GeneratedMouthStyles, CartoonDetails) {
    const MouthLook look = defaultMouthLook(MonsterMouth);
    const auto pressed = build(MonsterMouth, shape("mbp"));
    ASSERT_EQ(pressed.size(), 3u) << "two fangs, then the line";
    EXPECT_NEAR(pressed[2].thickness, 1.35 * look.thickness, 1e-9);
    const double lineY = points(pressed[2])[4].y();
    EXPECT_NEAR(bounds(points(pressed[0])).bottom() - lineY, 7.0 * 1.05, 0.5);

    EXPECT_LT(countColoured(build(MonsterMouth, withOpen(0.08)), look.teethColor),
              countColoured(build(MonsterMouth, withOpen(0.9)), look.teethColor));

    CartoonMouth bite;
    bite.open = 0.07;
    bite.bite = 0.3;
    const MouthLook line = defaultMouthLook(LineMouth);
    const auto bitten = build(LineMouth, bite);
    EXPECT_TRUE(mainLine(bitten, line).closed) << "a bite opens the mouth";
    EXPECT_EQ(countColoured(bitten, line.teethColor), 1);
    EXPECT_EQ(countColoured(build(LineMouth, withOpen(0.9)), line.teethColor), 0);
    EXPECT_FALSE(std::any_of(bitten.begin(), bitten.end(),
                             [&](const DrawingStroke& s) { return s.color == line.tongueColor; }));

    // Without teeth or tongue the outline itself carries the look's fill.
    EXPECT_FALSE(mainLine(build(LineMouth, withOpen(0.9)), line).filled) << "clear preset fill";
    EXPECT_TRUE(mainLine(build(BeanMouth, withOpen(0.9)), defaultMouthLook(BeanMouth)).filled);

    const MouthLook triangle = defaultMouthLook(TriangleMouth);
    EXPECT_EQ(countColoured(build(TriangleMouth, withOpen(0.15)), triangle.teethColor), 0);
    EXPECT_EQ(countColoured(build(TriangleMouth, withOpen(0.8)), triangle.teethColor), 1);

    // Stitches: seven across a shut line, seven on each lip when open.
    const auto ticks = [&](const CartoonMouth& values) {
        const auto strokes = build(StitchedMouth, values);
        return std::count_if(strokes.begin(), strokes.end(), [&](const DrawingStroke& s) {
            return s.cubics.size() == 1 && !s.closed;
        });
    };
    EXPECT_EQ(ticks(shape("rest")), 7);
    EXPECT_EQ(ticks(shape("ai")), 14);
}

// A tapered outline is thin at the corners and full in the middle.
TEST(GeneratedMouthStyles, TaperThinsTheCorners) {
    MouthLook look = defaultMouthLook(LineMouth);
    look.taper = 1.0;
    const auto strokes = buildGeneratedMouthStrokes(LineMouth, shape("ai"), look, frame);
    const DrawingStroke outline = mainLine(strokes, look);
    EXPECT_NEAR(outline.cubics.front().pressure0, 0.15, 1e-9) << "starts at the right corner";
    double widest = 0.0;
    for (const ThickCubic& piece : outline.cubics)
        widest = std::max(widest, piece.pressure0);
    EXPECT_GT(widest, 0.95) << "no outline point lies exactly on the middle";
}

bool onGrid(double value, double offset) {
    const double steps = (value - offset) / 6.0;
    return std::abs(steps - std::round(steps)) < 1e-6;
}

// Pixel mouths stay on their 6-unit grid, shut or open, with mitred corners.
TEST(GeneratedMouthStyles, PixelSnapsToItsGrid) {
    for (const char* key : {"rest", "mbp", "e", "ai", "o", "u", "fv", "l"}) {
        const CartoonMouth values = shape(key);
        const bool shut = values.open < 0.08 && values.bite < 0.3;
        const auto strokes = build(PixelMouth, values);
        ASSERT_FALSE(strokes.empty()) << key;
        for (const DrawingStroke& stroke : strokes) {
            EXPECT_EQ(stroke.joinStyle, StrokeJoinMiter) << key;
            EXPECT_TRUE(stroke.closed) << key;
            const std::vector<QPointF> pts = points(stroke);
            const double x0 = bounds(pts).left();
            for (const QPointF& p : pts) {
                EXPECT_TRUE(onGrid(p.x(), x0)) << key << " x " << p.x();
                EXPECT_TRUE(onGrid(p.y(), shut ? 3.0 : 0.0)) << key << " y " << p.y();
            }
        }
    }
    const auto rest = build(PixelMouth, shape("rest"));
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_TRUE(rest[0].filled);
    EXPECT_EQ(bounds(points(rest[0])), QRectF(QPointF(-33, -3), QPointF(33, 3)));

    // "ai": the middle column runs from -6 to 24, the ends from -6 to 12.
    const auto open = build(PixelMouth, shape("ai"));
    const std::vector<QPointF> ring = points(open.back());
    EXPECT_EQ(bounds(ring), QRectF(QPointF(-33, -6), QPointF(33, 24)));
    EXPECT_TRUE(std::count(ring.begin(), ring.end(), QPointF(-33, 12)) == 1);
    EXPECT_FALSE(open.back().filled);
    EXPECT_NEAR(open.back().thickness, defaultMouthLook(PixelMouth).thickness, 1e-9);

    const QColor teeth = defaultMouthLook(PixelMouth).teethColor;
    EXPECT_EQ(countColoured(open, teeth), 0) << "opening alone shows no teeth";
    EXPECT_EQ(countColoured(build(PixelMouth, shape("fv")), teeth), 1);
}

// The shallowest open column still gets one whole cell.
TEST(GeneratedMouthStyles, PixelColumnsKeepOneCell) {
    const auto strokes = build(PixelMouth, withOpen(0.09));
    EXPECT_GE(bounds(points(strokes.back())).height(), 6.0);
}

// LED: nine bars, one cell each when shut; the bars grow with the opening.
TEST(GeneratedMouthStyles, LedBars) {
    const MouthLook look = defaultMouthLook(LedMouth);
    const double cell = 0.8 * 0.62 * 2.0 * 34.0 / 9.0;
    const auto rest = build(LedMouth, shape("rest"));
    ASSERT_EQ(rest.size(), 9u);
    for (const DrawingStroke& bar : rest) {
        EXPECT_EQ(bar.joinStyle, StrokeJoinMiter);
        EXPECT_TRUE(bar.filled);
        EXPECT_NEAR(bounds(points(bar)).height(), cell, 1e-6);
        EXPECT_NEAR(bounds(points(bar)).center().y(), 0.0, 1e-6);
    }
    const auto ai = build(LedMouth, shape("ai"));
    ASSERT_EQ(ai.size(), 9u);
    EXPECT_NEAR(bounds(points(ai[4])).height(), 6 * cell, 1e-6);
    EXPECT_NEAR(bounds(points(ai[4])).center().y(), 8.1, 1e-6);
    EXPECT_NEAR(bounds(points(ai[0])).height(), 3 * cell, 1e-6);
    EXPECT_NEAR(bounds(points(ai[8])).height(), 3 * cell, 1e-6);
    EXPECT_LT(bounds(points(ai[0])).left(), bounds(points(ai[1])).left()) << "left to right";

    for (const double open : {0.08, 0.3, 0.6}) {
        const auto lower = build(LedMouth, withOpen(open));
        const auto higher = build(LedMouth, withOpen(open + 0.3));
        EXPECT_GE(bounds(points(lower[4])).height(), cell - 1e-6);
        EXPECT_GT(bounds(points(higher[4])).height(), bounds(points(lower[4])).height());
    }

    MouthLook clear = look;
    clear.lineColor = QColor(0, 0, 0, 0);
    const auto unlined = buildGeneratedMouthStrokes(LedMouth, shape("ai"), clear, frame);
    EXPECT_EQ(unlined[0].color, unlined[0].fillGradient->firstColor());
    EXPECT_NEAR(unlined[0].thickness, 0.5, 1e-9);
}

// Every style paints something into its preview, shut and open.
TEST(GeneratedMouthStyles, PreviewsPaintEveryStyle) {
    for (int style = LipsMouth; style <= LedMouth; ++style) {
        for (const char* key : {"rest", "ai"}) {
            const QImage image =
                generatedMouthImage(style, shape(key), defaultMouthLook(style), 64);
            int inked = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    inked += qAlpha(image.pixel(x, y)) > 0;
            EXPECT_GT(inked, 20) << style << key;
        }
    }
}

} // namespace
