/*
 * Checks what building a figure gives for painting: the area its fill covers, and the outline or
 * dab samples baked on a limb for the figure's brush. built() stores one figure on key 0, runs the
 * hub's build and returns the stored figure, which the tests read or pass to the path functions.
 * An unbranched chain is filled along its joints, and other figures take the convex hull of them.
 * The fill is then widened by half the limb width, within limits.
 */
#include "../HubTestSupport.h"

#include "core/canvasedit/FigureUnionPath.h"
#include "geometry/SegmentOutline.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"

#include <cmath>

namespace {

// Builds a figure's limbs on key 0 and hands it back.
class FigureUnionPathTest : public HubTest {
protected:
    // The reference points into the key, and the next call replaces the key's figures, so finish
    // with one result before asking for another.
    const Figure& built(Figure figure) {
        Frame& key = hub->layers.front().frames[0];
        key.figures = {figure};
        hub->buildFigure(key, 0, figure.id);
        return key.figures.front();
    }
    // Segment 2 turns down at the end of segment 1: joints (10, 0), (10, 10).
    Figure bentChain() {
        // A segment from makeFigure runs 10 to the right of its parent's end, so just the second
        // one needs new offsets.
        Figure figure = makeFigure(1, {{1, -1}, {2, 1}});
        figure.segments[1].dx = 0;
        figure.segments[1].dy = 10;
        return figure;
    }
};

TEST_F(FigureUnionPathTest, HullDropsCollinearPointsAndClosesOnItsStart) {
    // (5, 0) lies on the edge from (0, 0) to (10, 0) and is dropped. The first point is repeated
    // at the end, except for a single point, which comes back alone.
    const std::vector<QPoint> hull = convexHull({{5, 0}, {0, 0}, {10, 0}, {5, 5}});
    EXPECT_EQ(hull, (std::vector<QPoint>{{0, 0}, {10, 0}, {5, 5}, {0, 0}}));
    EXPECT_EQ(convexHull({{3, 4}}), std::vector<QPoint>{QPoint(3, 4)});
}

TEST_F(FigureUnionPathTest, ASimpleChainIsTracedAndABranchedFigureTakesTheHull) {
    const Figure& chain = built(bentChain());
    const QPainterPath traced = figureChainPath(chain, Utilities::instance());
    // Origin, each joint, the tip and back: the triangle under the bend.
    EXPECT_TRUE(traced.contains(QPointF(8, 2)));
    // The traced triangle is (0, 0), (10, 0), (10, 10). (8, 2) is on the inner side of its
    // slanting edge and (2, 8) on the outer side.
    EXPECT_FALSE(traced.contains(QPointF(2, 8)));

    Figure branched = makeFigure(1, {{1, -1}, {2, 1}, {3, 1}});
    branched.segments[1].dx = 0;
    branched.segments[1].dy = 10;
    branched.segments[2].dx = 0;
    branched.segments[2].dy = -10;
    const Figure& fork = built(branched);
    // Makes sure that the figure really takes the hull. Its ends at (10, 10) and (10, -10) form a
    // triangle with the origin that holds both points tested below.
    ASSERT_FALSE(Utilities::isUnbranchedFigure(fork));
    const QPainterPath fill = figureFillPath(fork, Utilities::instance());
    // The hull of the origin and the three ends covers the far side too.
    EXPECT_TRUE(fill.contains(QPointF(9, -8)));
    EXPECT_TRUE(fill.contains(QPointF(9, 8)));
}

// Joints (0, 0), (10, 0), (5, 5), (10, 10): a chain keeps the notch at
// (9, 5) open, the hull closes it.
TEST_F(FigureUnionPathTest, TheFillIsTracedAlongAChainAndHulledOtherwise) {
    const auto zigzag = [] {
        Figure figure = makeFigure(1, {{1, -1}, {2, 1}, {3, 2}});
        // The limbs must be thin. (9, 5) is about 2.8 units from the nearest limb, and this
        // thickness widens the fill by 1.5, so the notch stays open on a chain.
        figure.thickness = 1;
        figure.filled = true;
        figure.segments[1].dx = -5;
        figure.segments[1].dy = 5;
        figure.segments[2].dx = 5;
        figure.segments[2].dy = 5;
        return figure;
    };
    struct Case {
        const char* name;
        std::function<void(Figure&)> change;
        bool notchFilled;
    };
    const std::vector<Case> cases{
        {"simple chain", [](Figure&) {}, false},
        {"three roots",
         [](Figure& f) {
             // Copied by value, because push_back may move the segments and leave a reference
             // dangling. The copies keep parent -1, so three limbs leave the origin, and they take
             // new ids.
             Segment root = f.segments[0];
             root.id = 4;
             root.dx = -10;
             Segment other = root;
             other.id = 5;
             other.dy = -10;
             other.dx = 0;
             f.segments.push_back(root);
             f.segments.push_back(other);
         },
         true},
        {"a branching limb",
         [](Figure& f) {
             // The copy keeps its parent, 1, so two limbs now start at the joint (10, 0).
             Segment branch = f.segments[1];
             branch.id = 4;
             branch.dx = 0;
             branch.dy = -10;
             f.segments.push_back(branch);
         },
         true},
    };
    for (const Case& c : cases) {
        Figure figure = zigzag();
        c.change(figure);
        // The local name hides the method, hence this->.
        const Figure& built = this->built(figure);
        // Reads the path that the build stored on the figure instead of working it out by a direct
        // call. The flag checked below must say that this stored path is up to date.
        const QPainterPath fill = built.fillUnionPath;
        ASSERT_FALSE(fill.isEmpty()) << c.name;
        EXPECT_TRUE(fill.contains(QPointF(1, 0.5))) << c.name;
        EXPECT_EQ(fill.contains(QPointF(9, 5)), c.notchFilled) << c.name;
        EXPECT_FALSE(built.fillUnionPathStale) << c.name;
    }
}

TEST_F(FigureUnionPathTest, TheFillGrowsByHalfTheLimbWidthWithinItsBounds) {
    struct Case {
        double figureThickness;
        double scale;
        double half;
    };
    // Half of 10 is 5. Half of 1000 is held at 280, and very thin limbs are held at 1.5. For 100
    // at scale 0.01 the result is 2.5, as if the scale were 0.05.
    for (const Case c : {Case{10, 1, 5}, Case{1000, 1, 280}, Case{0.01, 1, 1.5},
                         Case{10, 0.001, 1.5}, Case{100, 0.01, 2.5}}) {
        Figure figure = makeFigure(1, {{1, -1}});
        figure.thickness = c.figureThickness;
        figure.scale = c.scale;
        const Figure& limb = built(figure);
        // The limb is horizontal, so the height of the bounds is its full width, twice the
        // expected half.
        const QRectF bounds = figureFillPath(limb, Utilities::instance()).boundingRect();
        EXPECT_NEAR(bounds.height(), 2 * c.half, 0.05 * c.half)
            << c.figureThickness << " at scale " << c.scale;
    }
    // A figure of drawings alone has no limb to fill.
    Figure drawing = makeFigure(1, {{1, -1}});
    // One stroke on the segment, even an empty one, turns it from a limb into a drawing.
    drawing.segments[0].drawingStrokes.resize(1);
    EXPECT_TRUE(figureFillPath(built(drawing), Utilities::instance()).isEmpty());
}

// One row of inputs and the result expected. A group id of -1 means no group; type 0 is a straight
// limb and type 1 a circle. No row expects both an outline and samples.
struct BakeCase {
    const char* name;
    int brush;
    int imageGroupId;
    int segGroupId;
    int type;
    bool outline;
    bool samples;
};

class BakedOutline : public FigureUnionPathTest, public ::testing::WithParamInterface<BakeCase> {};

// The rebuild bakes the outline the figure brush paints a limb with, or for a
// stamp brush the samples its dabs follow; images, clips and segments of other
// types get neither.
TEST_P(BakedOutline, IsBakedOnlyForLimbsTheBrushPaints) {
    const BakeCase& c = GetParam();
    Figure figure = makeFigure(1, {{1, -1}});
    figure.thickness = 4.0;
    figure.brush.edit().brushIndex = c.brush;
    figure.segments[0].imageGroupId = c.imageGroupId;
    figure.segments[0].segGroupId = c.segGroupId;
    figure.segments[0].type = c.type;
    const Figure& baked = built(figure);
    const SegmentShape& shape = baked.segments[0].shape;
    EXPECT_EQ(shape.bakedOutlineValid, c.outline);
    // The flag and the path must agree: without a valid outline the path is empty.
    EXPECT_EQ(shape.bakedOutline.isEmpty(), !c.outline);
    EXPECT_EQ(shape.bakedSamplesValid, c.samples);
    EXPECT_EQ(shape.end, QPointF(10, 0)) << "the plain shape is there either way";
    if (c.samples) {
        // The dabs' samples carry the limb's full width, 4, and follow its
        // shape from the joint (0, 0): the line to (10, 0) in even steps, or
        // the circle whose diameter that line is.
        const std::vector<StrokeSample>& samples = shape.bakedSamples;
        // Guards the reads of the first sample and the division by size - 1 below.
        ASSERT_GT(samples.size(), 4u);
        EXPECT_NEAR(samples.front().x, 0.0, 1e-9);
        EXPECT_NEAR(samples.front().y, 0.0, 1e-9);
        double top = 0.0;
        double bottom = 0.0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const StrokeSample& sample = samples[i];
            EXPECT_NEAR(sample.width, 4.0, 1e-9) << i;
            if (c.type == 0) {
                EXPECT_NEAR(sample.y, 0.0, 1e-9) << i;
                // The samples are spread evenly with both ends included: the first is at 0 and the
                // last at 10.
                EXPECT_NEAR(sample.x, 10.0 * double(i) / double(samples.size() - 1), 1e-9) << i;
            } else {
                // Drawn as curves, the circle strays by a few thousandths.
                EXPECT_NEAR(std::hypot(sample.x - 5.0, sample.y), 5.0, 0.005) << i;
                top = std::min(top, sample.y);
                bottom = std::max(bottom, sample.y);
            }
        }
        // A half circle would also keep the distance of 5 from the centre (5, 0), so the samples
        // have to come close to y -5 and y 5 as well.
        if (c.type == 1) {
            EXPECT_LT(top, -4.9) << "round the whole circle";
            EXPECT_GT(bottom, 4.9);
        }
    }
    if (!c.outline)
        return;
    // Works out the outline again from the built figure and compares the bounds, not the single
    // points of the path.
    const QPainterPath expected = segmentOutlinePath(baked, baked.segments[0], baked.brush,
                                                     baked.drawingStrokeSmoothing, nullptr, 0.0);
    EXPECT_FALSE(shape.bakedOutline.isEmpty());
    EXPECT_EQ(shape.bakedOutline.boundingRect(), expected.boundingRect());
}

// The row names become part of the test names, so they have to be unique and made of letters,
// digits or underscores. Brush 100 with an image group shows that the image rules out the stamp
// samples.
INSTANTIATE_TEST_SUITE_P(
    Table, BakedOutline,
    ::testing::Values(BakeCase{"textureBrush", 1, -1, -1, 0, true, false},
                      BakeCase{"taperBrushEllipse", 60, -1, -1, 1, true, false},
                      BakeCase{"noFigureBrush", 0, -1, -1, 0, false, false},
                      BakeCase{"stampBrush", 100, -1, -1, 0, false, true},
                      BakeCase{"stampBrushEllipse", 100, -1, -1, 1, false, true},
                      BakeCase{"stampImage", 100, 3, -1, 0, false, false},
                      BakeCase{"image", 1, 3, -1, 0, false, false},
                      BakeCase{"clip", 1, -1, 3, 0, false, false},
                      BakeCase{"otherType", 1, -1, -1, 2, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
