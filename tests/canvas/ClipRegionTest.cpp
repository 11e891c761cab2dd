// Clip regions and the draw-over order on the painted canvas: what a region
// clips, where a fill-only region's outline lands, window-only regions, deep
// nesting, and draw-over segments drawn once, after the rest.
#include "CanvasTestSupport.h"
#include "TestEnvironment.h"

#include "geometry/Utilities.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

const QColor green(0, 200, 0);
const QColor halfRed(255, 0, 0, 128);

// A filled circle drawn along the vector from where its parent ends (the
// figure's position for a root): its diameter is the vector.
Segment disc(int id, int parent, QPointF vector, QColor fill) {
    Segment segment;
    segment.id = id;
    segment.parent = parent;
    segment.type = Segment::Ellipse;
    segment.dx = vector.x();
    segment.dy = vector.y();
    segment.updateAngleAndLength();
    segment.filled = true;
    segment.thickness = 0;
    segment.setFillColor(fill);
    return segment;
}

// Segment 1 is a region at the origin of radius 100 with a black outline
// 20 wide; later segments hang from its lowest point (0, 100).
Segment region(int mode) {
    Segment segment = disc(1, -1, QPointF(0, 200), green);
    segment.clipsChildren = true;
    segment.clipMaskMode = mode;
    segment.thickness = 2;
    return segment;
}

Segment clipped(Segment segment) {
    segment.clipToParent = true;
    return segment;
}

Figure figureOf(std::vector<Segment> segments) {
    Figure figure;
    figure.id = 1;
    figure.location = QPointF(0, -100);
    figure.setColor(Qt::black);
    figure.segments = std::move(segments);
    Utilities& utilities = Utilities::instance();
    for (Segment& segment : figure.segments)
        segment.shape = utilities.segmentPath(figure, segment);
    return figure;
}

class ClipRegionTest : public QuietCanvasTest {
protected:
    void SetUp() override { showQuietCanvas(QSize(640, 400)); }

    void TearDown() override { hub->groups.clear(); }

    QImage paint(const Figure& figure, const std::vector<Group>& clips = {}) {
        setUpLayers(*hub, {{{0, {figure}}}});
        // A new scene drops the project's clips.
        hub->groups = clips;
        return paintSettled(viewer);
    }
    // Away from every test figure.
    QColor ground(const QImage& image) { return QColor(at(image, QPointF(0, -180))); }
};

// Points of the scene: inside the region and the clipped disc; on the
// region's outline where the disc covers it; inside the disc outside the
// region; on the outline on the other side.
const QPointF insideBoth(50, 50);
const QPointF outlineUnderDisc(70.7, 70.7);
const QPointF outsideRegion(88, 88);
const QPointF outlineOtherSide(-70.7, 70.7);

TEST_F(ClipRegionTest, RegionsClipTheirSegmentsAndFillOnlyOutlinesGoOnTop) {
    ASSERT_TRUE(ready);
    // A blue disc from (0, 100) to (100, 0) reaches over the region's edge.
    const Segment blue = clipped(disc(2, 1, QPointF(100, -100), Qt::blue));
    struct Case {
        const char* name;
        int mode;
        QColor onOutline;
    };
    const Case cases[] = {{"full: the clipped disc covers the outline", 0, Qt::blue},
                          {"fill only: the outline covers the clipped disc", 1, Qt::black}};
    for (const Case& c : cases) {
        const QImage image = paint(figureOf({region(c.mode), blue}));
        EXPECT_TRUE(colourNear(at(image, insideBoth), Qt::blue)) << c.name;
        EXPECT_TRUE(colourNear(at(image, outlineUnderDisc), c.onOutline)) << c.name;
        EXPECT_TRUE(colourNear(at(image, outsideRegion), ground(image))) << c.name;
        EXPECT_TRUE(colourNear(at(image, outlineOtherSide), Qt::black)) << c.name;
        EXPECT_TRUE(colourNear(at(image, QPointF(0, -50)), green)) << c.name;
    }
}

TEST_F(ClipRegionTest, ASegmentIgnoringFillOnlyDrawsOverTheOutline) {
    ASSERT_TRUE(ready);
    // Listed first, it still waits for the outline that follows the blue disc.
    Segment red = clipped(disc(3, 1, QPointF(-100, -100), Qt::red));
    red.ignoreFillOnly = true;
    const Segment blue = clipped(disc(2, 1, QPointF(100, -100), Qt::blue));
    const QImage image = paint(figureOf({region(1), red, blue}));
    EXPECT_TRUE(colourNear(at(image, outlineOtherSide), Qt::red));
    EXPECT_TRUE(colourNear(at(image, outlineUnderDisc), Qt::black));
}

TEST_F(ClipRegionTest, ASegmentTargetingItselfIsClippedByTheRegionAboveIt) {
    ASSERT_TRUE(ready);
    // 1 region, 2 an unclipped small disc below it, 3 hangs from 2 and names
    // itself as its clip target.
    Segment self = clipped(disc(3, 2, QPointF(100, -100), Qt::blue));
    self.clipTargetId = 3;
    const Segment middle = disc(2, 1, QPointF(0, 0.5), Qt::blue);
    const QImage image = paint(figureOf({region(0), middle, self}));
    EXPECT_TRUE(colourNear(at(image, insideBoth), Qt::blue));
    EXPECT_TRUE(colourNear(at(image, outsideRegion), ground(image)));
}

TEST_F(ClipRegionTest, AWindowOnlyRegionClipsAndShowsNothingButItsHandles) {
    ASSERT_TRUE(ready);
    Segment window = region(0);
    window.clipMaskOnly = true;
    const Segment blue = clipped(disc(2, 1, QPointF(100, -100), Qt::blue));
    const QImage image = paint(figureOf({window, blue}));
    EXPECT_TRUE(colourNear(at(image, insideBoth), Qt::blue));
    EXPECT_TRUE(colourNear(at(image, outsideRegion), ground(image)));
    EXPECT_TRUE(colourNear(at(image, QPointF(0, -50)), ground(image))) << "no fill of its own";
    EXPECT_TRUE(colourNear(at(image, outlineOtherSide), ground(image))) << "no outline of its own";
    const std::vector<QPointF>& joints = viewer.frameRenderer.handleLists.jointHandles;
    EXPECT_NE(std::find(joints.begin(), joints.end(), QPointF(0, 100)), joints.end());
}

TEST_F(ClipRegionTest, RegionsMoreThanEightLevelsUpDoNotClip) {
    ASSERT_TRUE(ready);
    // Region 1 is a small disc at the top; regions 2 to 10 are one circle of
    // radius 100 about (0, 20), drawn down and up in turn; the blue disc 11
    // inside the innermost is the same circle. All regions are windows only.
    std::vector<Segment> segments = {disc(1, -1, QPointF(0, 20), green)};
    for (int id = 2; id <= 10; ++id)
        segments.push_back(disc(id, id - 1, QPointF(0, id % 2 == 0 ? 200 : -200), green));
    for (Segment& segment : segments) {
        segment.clipsChildren = true;
        segment.clipMaskOnly = true;
    }
    segments.push_back(clipped(disc(11, 10, QPointF(0, -200), Qt::blue)));
    const QImage image = paint(figureOf(segments));
    // Outside region 1, inside the eight regions nearest the disc.
    EXPECT_TRUE(colourNear(at(image, QPointF(0, 20)), Qt::blue));
    EXPECT_TRUE(colourNear(at(image, QPointF(80, 100)), ground(image))) << "outside the disc";
}

TEST_F(ClipRegionTest, DrawOverSegmentsAreDrawnOnceAfterTheRest) {
    ASSERT_TRUE(ready);
    // A half-transparent red disc listed first: over the blue disc after it,
    // and drawn once, so what lies below shows at half strength (white in the
    // open, the region's green inside it).
    Segment over = disc(1, -1, QPointF(0, 200), halfRed);
    over.drawOver = true;
    const Segment blue = disc(2, 1, QPointF(0, -100), Qt::blue);
    // The same pair inside a region: the region's clip group draws it.
    Segment clippedOver = clipped(disc(3, 1, QPointF(-100, -100), halfRed));
    clippedOver.drawOver = true;
    struct Case {
        const char* name;
        Figure figure;
        QPointF overBlue;
        QPointF overGround;
        int greenOnce;
    };
    const Case cases[] = {
        {"no region", figureOf({over, blue}), QPointF(0, 50), QPointF(0, -50), 127},
        {"in a region's clip group", figureOf({region(0), clippedOver, clipped(blue)}),
         QPointF(-20, 40), QPointF(-70, 30), 100},
    };
    for (const Case& c : cases) {
        const QImage image = paint(c.figure);
        const QRgb overBlue = at(image, c.overBlue);
        EXPECT_GT(qRed(overBlue), 100) << c.name;
        EXPECT_GT(qBlue(overBlue), 100) << c.name;
        // Twice would leave a quarter of the green below.
        EXPECT_NEAR(qGreen(at(image, c.overGround)), c.greenOnce, 15) << c.name << ": drawn once";
    }
}

TEST_F(ClipRegionTest, ADrawOverSegmentCoversAClipListedAfterIt) {
    ASSERT_TRUE(ready);
    // The half-red disc of radius 100 draws over the clip's green disc of
    // radius 40 at the middle, placed on segment 2 running back up.
    Segment over = disc(1, -1, QPointF(0, 200), halfRed);
    over.drawOver = true;
    Segment clipSegment;
    clipSegment.id = 2;
    clipSegment.parent = 1;
    clipSegment.dy = -200;
    clipSegment.updateAngleAndLength();
    clipSegment.segGroupId = 5;
    clipSegment.segGroupFrame = 0;
    const QImage image = paint(figureOf({over, clipSegment}), {discClip(5, {Qt::green})});
    // A picture for a person to look at, next to the test run.
    image.save(QDir(pictureFolder()).filePath(QStringLiteral("canvas-clip-draw-over.png")));
    const QRgb middle = at(image, QPointF(0, 0));
    EXPECT_GT(qRed(middle), 100) << "red over the clip";
    EXPECT_GT(qGreen(middle), 60) << "the clip under it";
    EXPECT_LT(qBlue(middle), 60);
}

// A clip segment from (0, 100) up to (0, -100), hanging from the region:
// the clip doubles about the origin.
Segment clipOnRegion(int clipId, QColor colour) {
    Segment segment;
    segment.id = 2;
    segment.parent = 1;
    segment.dy = -200;
    segment.updateAngleAndLength();
    segment.segGroupId = clipId;
    segment.segGroupFrame = 0;
    segment.setColor(colour);
    return segment;
}

// A clip segment that is itself the root region, from the origin down to
// (0, 200), clipping the segments after it.
Segment clipAsRegion(int clipId, QColor colour) {
    Segment segment = clipOnRegion(clipId, colour);
    segment.id = 1;
    segment.parent = -1;
    segment.dy = 200;
    segment.updateAngleAndLength();
    segment.clipsChildren = true;
    return segment;
}

TEST_F(ClipRegionTest, AClippedClipIsMaskedByItsRegionWhateverItsAlpha) {
    ASSERT_TRUE(ready);
    // The clip's red disc, radius 160 on screen, reaches past the region's 100.
    Group clip = discClip(5, {Qt::red});
    clip.clipLayers[0].frames[0].figures = {discFigure(1, QPointF(0, 0), 80, Qt::red)};
    for (const QColor& colour : {QColor(Qt::black), QColor(0, 0, 0, 128)}) {
        SCOPED_TRACE(colour.alpha());
        const QImage image = paint(figureOf({region(0), clipped(clipOnRegion(5, colour))}), {clip});
        const QRgb middle = at(image, QPointF(0, -40));
        EXPECT_NEAR(qRed(middle), colour.alpha() == 255 ? 255 : 128, 15);
        EXPECT_NEAR(qGreen(middle), colour.alpha() == 255 ? 0 : 100, 15) << "the region's fill";
        EXPECT_TRUE(colourNear(at(image, QPointF(0, -130)), ground(image))) << "outside the region";
        EXPECT_TRUE(colourNear(at(image, QPointF(130, 0)), ground(image))) << "outside the region";
    }
}

TEST_F(ClipRegionTest, AClipRegionGroupDrawsItsContentsDrawOverSegmentsOverItsClippedSegments) {
    ASSERT_TRUE(ready);
    // The clip: a green disc (radius 80 on screen about the origin) with a
    // draw-over red dot (radius 20 about (0, 60)) hanging from its bottom.
    Figure content = discFigure(1, QPointF(0, 0), 40, Qt::green);
    Segment dot = content.segments.front();
    dot.id = 2;
    dot.parent = 1;
    dot.dy = -20;
    dot.updateAngleAndLength();
    dot.setFillColor(Qt::red);
    dot.drawOver = true;
    content.segments.push_back(dot);
    for (Segment& segment : content.segments)
        segment.shape = Utilities::instance().segmentPath(content, segment);
    Group clip = discClip(6, {Qt::green});
    clip.clipLayers[0].frames[0].figures = {content};

    // The clip segment is a region; a blue disc covering it is clipped to it.
    for (const QColor& colour : {QColor(Qt::black), QColor(0, 0, 0, 128)}) {
        SCOPED_TRACE(colour.alpha());
        const Segment clipRegion = clipAsRegion(6, colour);
        const Segment blue = clipped(disc(2, 1, QPointF(0, -200), Qt::blue));
        const QImage image = paint(figureOf({clipRegion, blue}), {clip});
        if (colour.alpha() < 255)
            image.save(
                QDir(pictureFolder()).filePath(QStringLiteral("canvas-clip-region-group.png")));
        // The dot over the blue disc, faded with the clip; the blue over the
        // clip's green; nothing of the blue outside the clip.
        const QRgb dotPixel = at(image, QPointF(0, 60));
        EXPECT_NEAR(qRed(dotPixel), colour.alpha() == 255 ? 255 : 128, 15);
        EXPECT_NEAR(qBlue(dotPixel), colour.alpha() == 255 ? 0 : 127, 15);
        EXPECT_TRUE(colourNear(at(image, QPointF(0, -40)), Qt::blue));
        EXPECT_TRUE(colourNear(at(image, QPointF(95, 0)), ground(image))) << "outside the clip";
    }
}

TEST_F(ClipRegionTest, AClipRegionGroupOfAClipShowingItselfRendersAndReturns) {
    ASSERT_TRUE(ready);
    // Clip 7's figure: a region, a draw-over segment it clips, and a clip
    // segment showing clip 7 again, drawn after the draw-over segment in the
    // group's late pass.
    Segment over = clipped(disc(2, 1, QPointF(0, -100), Qt::red));
    over.drawOver = true;
    Segment self = clipOnRegion(7, Qt::black);
    self.id = 3;
    Group clip = discClip(7, {Qt::green});
    clip.clipLayers[0].frames[0].figures = {figureOf({region(0), over, self})};

    const Segment clipRegion = clipAsRegion(7, Qt::black);
    const Segment blue = clipped(disc(2, 1, QPointF(0, -200), Qt::blue));
    const QImage image = paint(figureOf({clipRegion, blue}), {clip});
    // The clip's region reaches 200 from the origin, past the usual ground probe.
    const QColor far(at(image, QPointF(800, 400)));
    EXPECT_FALSE(colourNear(at(image, QPointF(0, 0)), far)) << "the clip shows";
    // Drawn inside itself it would double again: its region out to 400.
    EXPECT_TRUE(colourNear(at(image, QPointF(0, -300)), far)) << "no copy in itself";
    EXPECT_TRUE(viewer.renderer.groupPasses.deferredGroupFigures.empty())
        << "nothing is left waiting";
}

} // namespace
