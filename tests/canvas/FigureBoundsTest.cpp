// Figure bounds for culling and offscreen buffers: text, limbs with their
// stroke widths and placed images.
#include "CanvasTestSupport.h"

#include "geometry/Utilities.h"
#include "model/Image.h"
#include "model/ImageGroup.h"

#include <QFont>

#include <gtest/gtest.h>

namespace {

// A limb from the figure's position straight down by `length`.
Figure limbFigure(double length, double thickness) {
    Segment segment;
    segment.id = 1;
    segment.dy = length;
    segment.updateAngleAndLength();
    segment.thickness = thickness;
    Figure figure;
    figure.id = 40;
    figure.location = QPointF(100, 100);
    figure.segments = {segment};
    // The path is stored on the figure's own copy of the segment, since the local one was copied
    // in the line above. The location is set before this because the path is laid out in scene
    // coordinates.
    figure.segments.front().shape = Utilities::instance().segmentPath(figure, segment);
    return figure;
}

// Holds one 100 x 50 picture with id 3 in group 7. The renderer reaches both lists through
// pointers, so they have to stay alive while bounds are asked for.
class FigureBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setUpLayers(*Director::instance(), {{{0, {}}}});
        Image image;
        image.id = 3;
        QPixmap pixmap(100, 50);
        pixmap.fill(Qt::red);
        image.pixmap = pixmap;
        images = {image};
        ImageGroup group;
        group.groupId = 7;
        group.imageIds = {3};
        groups = {group};
        // Calls that pass true look pictures up in these lists; calls that pass false use the
        // Director's.
        viewer.frameRenderer.offscreenImages = &images;
        viewer.frameRenderer.offscreenImageGroups = &groups;
    }

    Viewer viewer;
    std::vector<Image> images;
    std::vector<ImageGroup> groups;
};

} // namespace

TEST_F(FigureBoundsTest, emptyAndTextFigures) {
    Figure empty;
    empty.location = QPointF(-7, 12);
    // A figure with nothing to draw still yields a 1 x 1 box at its location, which the other
    // expectations unite with as well.
    EXPECT_EQ(viewer.frameRenderer.figureBounds(empty, true), QRectF(-7, 12, 1, 1));

    Figure text;
    text.location = QPointF(50, 60);
    text.setText(QStringLiteral("Hello"));
    text.scale = 0.5;
    text.setFontStyle(3);
    // The expected font is built by hand: 18 points at scale 0.5, with style 3 standing for bold
    // and italic together.
    QFont font(text.font(), 18);
    font.setWeight(QFont::Bold);
    font.setItalic(true);
    QPainterPath path;
    path.addText(QPointF(50, 60), font, text.text());
    const QRectF bounds = viewer.frameRenderer.figureBounds(text, true);
    EXPECT_EQ(bounds, path.boundingRect().united(QRectF(50, 60, 1, 1)));
}

TEST_F(FigureBoundsTest, limbsGrowByTheirStrokeUnlessTaperedAndFilled) {
    struct Case {
        const char* name;
        double taperEnd;
        bool bendy;
    };
    // A plain limb is its centre line stroked 10 wide; a tapered one, straight
    // or bent, is filled to its outline, which is all it covers.
    for (const Case& c : {Case{"plain", 1.0, false}, Case{"tapered", 0.2, false},
                          Case{"tapered bendy", 0.2, true}}) {
        SCOPED_TRACE(c.name);
        Figure figure = limbFigure(100, 1);
        Segment& limb = figure.segments.front();
        limb.setTaperEnd(c.taperEnd);
        limb.bendy = c.bendy;
        // limbFigure built the shape before the taper and bend were set, so it has to be made
        // again.
        limb.shape = Utilities::instance().segmentPath(figure, limb);
        const QRectF bounds = viewer.frameRenderer.figureBounds(figure, true);
        // Half of the 10 wide pen falls on each side: x = 100 gives 95 to 105, and the end at y =
        // 200 reaches 205.
        if (c.taperEnd == 1.0) {
            EXPECT_NEAR(bounds.left(), 95, 0.5);
            EXPECT_NEAR(bounds.right(), 105, 0.5);
            EXPECT_NEAR(bounds.bottom(), 205, 0.5);
            continue;
        }
        ASSERT_FALSE(limb.shape->centerLine.isEmpty()) << "an outlined limb";
        const QRectF outline = limb.shape->path.boundingRect().united(QRectF(100, 100, 1, 1));
        EXPECT_NEAR(bounds.left(), outline.left(), 0.01);
        EXPECT_NEAR(bounds.right(), outline.right(), 0.01);
        EXPECT_NEAR(bounds.top(), outline.top(), 0.01);
        EXPECT_NEAR(bounds.bottom(), outline.bottom(), 0.01);
        // The thin end reaches well short of the full pen's 5.
        EXPECT_LT(bounds.bottom(), 203);
    }
    // The text stroke widens every limb, tapered ones too.
    Figure stroked = limbFigure(100, 1);
    Segment& limb = stroked.segments.front();
    limb.setTaperEnd(0.2);
    limb.shape = Utilities::instance().segmentPath(stroked, limb);
    // The width has no part in the earlier cases, where text stroking was not switched on.
    stroked.setStrokeText(true);
    stroked.setTextStrokeWidth(6);
    // A stroke is centred on the outline, so half of its 6, that is 3, lands beyond the bottom
    // edge.
    EXPECT_NEAR(viewer.frameRenderer.figureBounds(stroked, true).bottom(),
                limb.shape->path.boundingRect().bottom() + 3, 0.5);
}

TEST_F(FigureBoundsTest, imageSegmentsPlaceTheirPictureAndDegenerateOnesAddNothing) {
    // Anchors at the picture's top and bottom middle: the 100 x 50 picture
    // stands on a limb of 100, twice its height.
    Figure figure = limbFigure(100, 1);
    Segment& segment = figure.segments.front();
    segment.imageGroupId = 7;
    segment.imageIndex = 0;
    // The scale is 100 / 50 = 2, so the picture becomes 200 x 100 and is centred on x = 100,
    // covering 0 to 200 across and 100 to 200 down.
    const QRectF placed = viewer.frameRenderer.imageSegmentBounds(figure, segment, true);
    EXPECT_NEAR(placed.left(), 0, 1e-6);
    EXPECT_NEAR(placed.right(), 200, 1e-6);
    EXPECT_NEAR(placed.top(), 100, 1e-6);
    EXPECT_NEAR(placed.bottom(), 200, 1e-6);
    // The limb's own pen adds nothing once a picture stands on it, or the bottom would be 205
    // instead of 200.
    EXPECT_EQ(viewer.frameRenderer.figureBounds(figure, true),
              placed.united(QRectF(100, 100, 1, 1)));

    // Top level: the image index comes from the key showing the figure.
    setUpLayers(*Director::instance(), {{{0, {figure}}}});
    // Filled so that the lookup with false finds the same picture as the offscreen one and must
    // give the same rectangle.
    Director::instance()->imageGroups = groups;
    Director::instance()->images = images;
    EXPECT_EQ(viewer.frameRenderer.imageSegmentBounds(figure, segment, false), placed);

    struct Case {
        const char* name;
        void (*change)(Segment&);
    };
    // Coincident anchors or a limb without length leave nothing to scale or turn by. The group
    // holds a single picture, so index 1 is the first one past its end.
    for (const Case& c : {
             Case{"coincident anchors", [](Segment& s) { s.setImageEnd(s.imageStart()); }},
             Case{"zero length", [](Segment& s) { s.shape.edit().end = s.shape->start; }},
             Case{"index past the group", [](Segment& s) { s.imageIndex = 1; }},
             Case{"unknown group", [](Segment& s) { s.imageGroupId = 8; }},
         }) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case, so that each breaks exactly one thing.
        Figure changed = figure;
        c.change(changed.segments.front());
        EXPECT_TRUE(viewer.frameRenderer.imageSegmentBounds(changed, changed.segments.front(), true)
                        .isNull());
        // Just the location's box remains: a segment whose picture cannot be placed does not fall
        // back to its stroked limb.
        EXPECT_EQ(viewer.frameRenderer.figureBounds(changed, true), QRectF(100, 100, 1, 1));
    }
    // The Director is shared and this fixture has no teardown, so the pictures are removed here.
    Director::instance()->imageGroups.clear();
    Director::instance()->images.clear();
}
