/*
 * Measures the boxes of whole figures and of single segments through the shared Utilities, for
 * limbs, guides, text, pictures and ink. Many tests start from rootFigure, which makes a figure of
 * one segment, and then change the part under test; PictureScene adds a host with an image to it.
 * The flag of figureBoundingRect selects content bounds, which reach 1 further on each side and
 * count a picture in place of its limb. Expected values are mostly worked out by hand from length
 * and thickness.
 */
#include "geometry/Utilities.h"

#include "geometry/DrawingAnchors.h"
#include "geometry/FakeUtilitiesHost.h"
#include "geometry/FigureFixtures.h"
#include "geometry/TextFigureFont.h"
#include "model/Figure.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using fixtures::figureAt;

namespace {

// The vector comes first, since the angle and length are derived from it, and the path is made
// last from the finished segment inside the figure. A test that changes the geometry afterwards
// has to make the shape again.
Figure rootFigure(const QPointF& offset) {
    Figure figure;
    figure.thickness = 10.0;
    Segment segment;
    segment.id = 1;
    segment.setVector(offset);
    segment.updateAngleAndLength();
    figure.segments.push_back(segment);
    Utilities& utilities = Utilities::instance();
    figure.segments.front().shape = utilities.segmentPath(figure, figure.segments.front());
    return figure;
}

TEST(FigureBounds, StrokedShapeBoundsWithTheirOffset) {
    // Half of the thickness 10 lies on each side of the limb, so x runs from -5 to 105 and y from
    // -5 to 5. The offset is the top-left corner negated. Content bounds add 1 all round, giving
    // 112 by 12.
    const Figure figure = rootFigure(QPointF(100, 0));
    const FigureBounds plain = Utilities::instance().figureBoundingRect(figure, false);
    EXPECT_EQ(plain.rectangle, QRectF(-5, -5, 110, 10));
    EXPECT_EQ(plain.offset, QPointF(5, 5));
    EXPECT_EQ(Utilities::instance().figureBoundingRect(figure, true).rectangle,
              QRectF(-6, -6, 112, 12));
}

TEST(FigureBounds, ZeroLengthSegmentKeepsTheOrigin) {
    Figure figure = rootFigure(QPointF(0, 0));
    figure.location = QPointF(30, 40);
    // The first shape was made before the location was set, so it is made again from the moved
    // figure.
    figure.segments.front().shape =
        Utilities::instance().segmentPath(figure, figure.segments.front());
    // A box of no size contains nothing in QRectF terms, so test its edges.
    const QRectF box = Utilities::instance().figureBoundingRect(figure, false).rectangle;
    EXPECT_LE(box.left(), 30.0);
    EXPECT_GE(box.right(), 30.0);
    EXPECT_LE(box.top(), 40.0);
    EXPECT_GE(box.bottom(), 40.0);
}

TEST(FigureBounds, LongGuidesCountOnlyAlone) {
    Figure guide = rootFigure(QPointF(3001, 0));
    // Without thickness the stroke adds nothing, so the width is exactly the length of 3001.
    guide.segments.front().thickness = 0.0;
    EXPECT_EQ(Utilities::instance().figureBoundingRect(guide, false).rectangle.width(), 3001.0);

    // Beside another segment the guide is left out: the box is the limb of 10 with 5 of stroke at
    // each end, 20 by 10.
    Figure figure = rootFigure(QPointF(10, 0));
    figure.segments.push_back(guide.segments.front());
    // The copied segment also had id 1, and ids must differ within a figure.
    figure.segments.back().id = 2;
    EXPECT_EQ(Utilities::instance().figureBoundingRect(figure, false).rectangle,
              QRectF(-5, -5, 20, 10));
}

TEST(FigureBounds, TextFollowsItsTurnedBox) {
    substituteMissingTextFonts();
    Figure text;
    text.setText(QStringLiteral("Vexlora"));
    text.location = QPointF(40.5, 60.5);
    // The expected box is measured at run time with the figure's own font, because text sizes
    // differ between machines.
    const QRectF flat =
        QRectF(QFontMetrics(textFigureFont(text)).boundingRect(text.text())).translated(40.5, 60.5);
    FigureBounds bounds = Utilities::instance().figureBoundingRect(text, true);
    // The rectangle's parts are cut to whole numbers one by one, while the offset below keeps its
    // fraction; the halves in the location bring out the difference.
    EXPECT_EQ(bounds.rectangle,
              QRectF(int(flat.left()), int(flat.top()), int(flat.width()), int(flat.height())));
    EXPECT_EQ(bounds.offset, -flat.topLeft());

    // Turned a quarter about its bottom-left corner: tall where it was wide.
    text.rotation = 90;
    // Width and height swap, and the box now hangs down from the pivot, so its top is the flat
    // box's bottom. The tolerance of 1 allows for the cut to whole numbers.
    bounds = Utilities::instance().figureBoundingRect(text, false);
    EXPECT_NEAR(bounds.rectangle.width(), int(flat.height()), 1.0);
    EXPECT_NEAR(bounds.rectangle.height(), int(flat.width()), 1.0);
    EXPECT_NEAR(bounds.rectangle.top(), int(flat.bottom()), 1.0);
}

void expectRect(const QRectF& actual, const QRectF& expected, double tolerance = 1e-6) {
    EXPECT_NEAR(actual.left(), expected.left(), tolerance);
    EXPECT_NEAR(actual.top(), expected.top(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

// A host holding picture 3 (40 x 20) as the only image of group 8, and a
// root segment from the origin down to (0, 100) showing that group.
struct PictureScene {
    PictureScene() {
        Image image;
        image.id = 3;
        image.pixmap = QPixmap(40, 20);
        host.images = {image};
        ImageGroup group;
        group.groupId = 8;
        group.imageIds = {3};
        host.imageGroups = {group};
        // The shape is made before the picture group is set, so it stays that of the plain limb.
        figure = rootFigure(QPointF(0, 100));
        figure.segments.front().imageGroupId = 8;
    }
    // Refers into the figure itself, so changes made through it are seen by the calls that take
    // the figure.
    Segment& segment() { return figure.segments.front(); }

    FakeUtilitiesHost host;
    Figure figure;
};

TEST(ImageSegmentBounds, ThePictureLaidOnItsJoints) {
    // Scaled by five, the picture's width of 40 spans 200, centred on the limb from -100 to 100.
    // Thickness 0.5 halves that to 100 and leaves the length alone.
    PictureScene scene;
    Utilities& u = Utilities::instance();
    struct Case {
        const char* what;
        int groupId, index;
        double thickness;
        QRectF expected;
    };
    // The picture's axis (20 long, down its middle) becomes the 100 long
    // segment: five times the picture, the thickness squeezing it across.
    for (const Case& c :
         {Case{"whole picture", 8, 0, 1.0, QRectF(-100, 0, 200, 100)},
          Case{"half as thick", 8, 0, 0.5, QRectF(-50, 0, 100, 100)},
          Case{"negative index is the first", 8, -1, 1.0, QRectF(-100, 0, 200, 100)},
          Case{"index beyond the group", 8, 1, 1.0, QRectF()},
          Case{"no such group", 9, 0, 1.0, QRectF()}}) {
        scene.segment().imageGroupId = c.groupId;
        scene.segment().imageIndex = c.index;
        scene.segment().thickness = c.thickness;
        const QRectF bounds = u.imageSegmentBounds(scene.figure, scene.segment());
        // A miss must give a truly null rectangle; the tolerance of expectRect would let a tiny
        // one pass.
        if (c.expected.isNull())
            EXPECT_TRUE(bounds.isNull()) << c.what;
        else
            expectRect(bounds, c.expected);
        // Both calls must agree on misses too, so a picture that cannot be found does not fall
        // back to the limb's box.
        EXPECT_EQ(u.segmentBoundingRect(scene.figure, scene.segment()), bounds) << c.what;
    }
    // The last case left a missing group behind. Valid values are put back so that only the empty
    // pixmap can cause the null result.
    scene.segment().imageGroupId = 8;
    scene.segment().imageIndex = 0;
    scene.segment().thickness = 1.0;
    scene.host.images.front().pixmap = QPixmap();
    EXPECT_TRUE(u.imageSegmentBounds(scene.figure, scene.segment()).isNull()) << "no pixels";
}

TEST(FigureBounds, ContentCountsThePictureInsteadOfTheLimb) {
    PictureScene scene;
    Utilities& u = Utilities::instance();
    // The picture's box of 200 by 100 grows by 1 on each side. Without content the limb counts
    // instead: 100 long and 10 thick, with 5 beyond each end.
    expectRect(u.figureBoundingRect(scene.figure, true).rectangle, QRectF(-101, -1, 202, 102));
    expectRect(u.figureBoundingRect(scene.figure, false).rectangle, QRectF(-5, -5, 10, 110));
}

TEST(SegmentBounds, CircleDrawingAndNothing) {
    Utilities& u = Utilities::instance();
    Figure circle = rootFigure(QPointF(100, 0));
    circle.segments.front().type = Segment::Ellipse;
    circle.segments.front().ratio = 0.5;
    // The ratio 0.5 makes the ellipse 50 high on a length of 100, centred on the limb, with no
    // stroke added.
    expectRect(u.segmentBoundingRect(circle, circle.segments.front()), QRectF(0, -25, 100, 50));
    const Figure plain = rootFigure(QPointF(100, 0));
    EXPECT_TRUE(u.segmentBoundingRect(plain, plain.segments.front()).isNull())
        << "a bare limb covers nothing of its own";
    Figure drawn = plain;
    drawn.segments.front().drawingStrokes = {fixtures::strokeThrough({{10, 40}, {60, 40}}, 4)};
    const QRectF ink = u.segmentBoundingRect(drawn, drawn.segments.front());
    EXPECT_EQ(ink, drawingSegmentWorldBounds(drawn, drawn.segments.front()));
    EXPECT_TRUE(ink.contains(QPointF(10, 40)) && ink.contains(QPointF(60, 40)));
}

TEST(FigureBounds, DrawingsCountWhereTheyAreDrawn) {
    Utilities& u = Utilities::instance();
    // A free drawing well below its limb: the bounds reach it and its ink.
    Figure drawn = rootFigure(QPointF(100, 0));
    // Ink 10 wide along y = 300 reaches about 305, and content bounds add 1. The ranges below
    // cover both, and the check on the top shows that the limb at y = 0 is left out.
    drawn.segments.front().drawingStrokes = {fixtures::strokeThrough({{0, 300}, {100, 300}}, 10)};
    for (bool content : {false, true}) {
        const QRectF box = u.figureBoundingRect(drawn, content).rectangle;
        EXPECT_LE(box.bottom(), 310.0) << content;
        EXPECT_GE(box.bottom(), 304.0) << content;
        EXPECT_LE(box.left(), -4.0) << content;
        EXPECT_GE(box.right(), 104.0) << content;
        EXPECT_GE(box.top(), 290.0) << "the bare limb is no ink" << content;
    }

    // Ink of no width laid along a bent limb: each sample still covers a
    // unit square, and content bounds grow by 1 on every side.
    Figure placed = figureAt(
        {0, 0}, {fixtures::drawingLimb(1, 0, 100, {40, 100},
                                       {fixtures::strokeThrough({{20, 0}, {20, 100}}, 0)})});
    placed.id = 9301;
    placed.segments.front().bendy = true;
    placed.segments.front().curve = 40;
    // The expected values below hold only if the ink is laid along the spine, and the spine is
    // dereferenced, so both conditions stop the test when they fail.
    ASSERT_TRUE(u.hasInkPlacement(placed, placed.segments.front()));
    const SpineCacheEntry* spine = u.segmentSpine(placed, placed.segments.front());
    ASSERT_NE(spine, nullptr);
    // The drawing runs from the spine's start (the origin) down to its end.
    const QRectF box = u.figureBoundingRect(placed, true).rectangle;
    // Half of the unit square (0.5) and the content margin (1) together reach 1.5 beyond the first
    // and last spine points.
    EXPECT_NEAR(box.top(), -1.5, 1e-6);
    EXPECT_NEAR(box.bottom(), spine->samples.points.back().y() + 1.5, 1e-6);
}

} // namespace
