// Clip segments on the painted canvas: the clip's content placed on the
// segment, bent along a bendy one, faded as one picture, nested, and a clip
// that shows itself drawing nothing there.
#include "CanvasTestSupport.h"
#include "TestEnvironment.h"

#include "geometry/Utilities.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "model/Layer.h"
#include "model/Polyfill.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A limb from `from` down by 200 showing the clip: the clip doubles, the
// disc's centre 100 below `from`, radius 40.
Segment clipSegment(int id, int clipId, int clipFrame) {
    Segment segment;
    segment.id = id;
    segment.dy = 200;
    segment.updateAngleAndLength();
    segment.segGroupId = clipId;
    segment.segGroupFrame = clipFrame;
    return segment;
}

Figure clipFigure(int id, QPointF from, Segment segment, QColor colour = Qt::black) {
    Figure figure;
    figure.id = id;
    figure.location = from;
    figure.setColor(colour);
    figure.segments = {segment};
    figure.segments.front().shape = Utilities::instance().segmentPath(figure, segment);
    return figure;
}

class ClipSegmentTest : public PictureCanvasTest {
protected:
    void SetUp() override { showQuietCanvas(QSize(640, 360)); }
};

} // namespace

TEST_F(ClipSegmentTest, rigidClipsShowTheirFrameOnTheSegment) {
    ASSERT_TRUE(ready);
    clips = {discClip(5, {Qt::red, Qt::blue})};
    struct Case {
        int clipFrame;
        QColor colour;
    };
    for (const Case& c : {Case{0, Qt::red}, Case{1, Qt::blue}}) {
        SCOPED_TRACE(c.clipFrame);
        const QImage image =
            paint({clipFigure(1, QPointF(0, -100), clipSegment(1, 5, c.clipFrame))});
        EXPECT_TRUE(colourNear(at(image, QPointF(0, 0)), c.colour));
        EXPECT_TRUE(colourNear(at(image, QPointF(30, 0)), c.colour)); // radius 40
        EXPECT_FALSE(colourNear(at(image, QPointF(0, 50)), c.colour));
    }
}

TEST_F(ClipSegmentTest, translucentClipsFadeAndBentClipsFollowTheSpine) {
    ASSERT_TRUE(ready);
    clips = {discClip(5, {Qt::red})};
    const QImage faded =
        paint({clipFigure(1, QPointF(0, -100), clipSegment(1, 5, 0), QColor(0, 0, 0, 128))});
    const QRgb background = at(faded, QPointF(250, 0));
    EXPECT_NEAR(qRed(at(faded, QPointF(0, 0))), (255 + qRed(background)) / 2, 10);
    EXPECT_NEAR(qGreen(at(faded, QPointF(0, 0))), qGreen(background) / 2, 10);

    // A bendy limb bows sideways: the disc follows its spine's middle.
    Segment bent = clipSegment(1, 5, 0);
    bent.bendy = true;
    bent.curve = 60;
    Figure figure = clipFigure(1, QPointF(-150, -100), bent);
    const SpineCacheEntry* spine =
        Utilities::instance().segmentSpine(figure, figure.segments.front());
    ASSERT_NE(spine, nullptr);
    const QPointF middle = spine->samples.smoothPath.pointAtPercent(0.5);
    ASSERT_GT(std::abs(middle.x() + 150), 10) << "the spine bows";

    // A bent clip beside an image segment.
    QImage picture(40, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkGreen);
    QPainter(&picture).fillRect(0, 0, 40, 50, Qt::darkCyan);
    usePicture(QPixmap::fromImage(picture));
    Segment imageSegment = clipSegment(1, -1, -1);
    imageSegment.segGroupId = -1;
    imageSegment.imageGroupId = 7;
    imageSegment.imageIndex = 0;
    const QImage shot = paint({figure, clipFigure(2, QPointF(150, -100), imageSegment)});
    EXPECT_TRUE(colourNear(at(shot, middle), Qt::red));
    EXPECT_TRUE(colourNear(at(shot, QPointF(150, -50)), Qt::darkCyan));
}

TEST_F(ClipSegmentTest, translucentClipsCompositeTheirFiguresAsOnePicture) {
    ASSERT_TRUE(ready);
    // A red disc under a blue one, overlapping about the clip's centre: on
    // screen red about (-30, 0), blue about (30, 0), radius 60 each.
    Group clip = discClip(5, {Qt::red});
    clip.clipLayers[0].frames[0].figures = {discFigure(1, QPointF(-15, 0), 30, Qt::red),
                                            discFigure(2, QPointF(15, 0), 30, Qt::blue)};
    clips = {clip};
    struct Case {
        const char* name;
        QColor figureColour;
        QColor segmentColour;
        double strength;
    };
    const Case cases[] = {
        {"opaque, drawn straight", Qt::black, Qt::black, 1.0},
        {"the figure's alpha, through the figure's pass", QColor(0, 0, 0, 128), Qt::black, 0.5},
        {"the segment's alpha, through the clip's composite", Qt::black, QColor(0, 0, 0, 128), 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Segment segment = clipSegment(1, 5, 0);
        segment.setColor(c.segmentColour);
        const QImage image = paint({clipFigure(1, QPointF(0, -100), segment, c.figureColour)});
        if (c.strength < 1.0)
            image.save(
                QDir(pictureFolder()).filePath(QStringLiteral("canvas-clip-translucent.png")));
        const QRgb background = at(image, QPointF(250, 0));
        const auto over = [&](int channel, int backgroundChannel) {
            return int(std::lround(channel * c.strength + backgroundChannel * (1 - c.strength)));
        };
        // Faded one by one, the red would show through the blue.
        const QRgb overlap = at(image, QPointF(0, 0));
        EXPECT_NEAR(qRed(overlap), over(0, qRed(background)), 12);
        EXPECT_NEAR(qGreen(overlap), over(0, qGreen(background)), 12);
        EXPECT_NEAR(qBlue(overlap), over(255, qBlue(background)), 12);
        const QRgb redOnly = at(image, QPointF(-70, 0));
        EXPECT_NEAR(qRed(redOnly), over(255, qRed(background)), 12);
        EXPECT_NEAR(qGreen(redOnly), over(0, qGreen(background)), 12);
    }
}

TEST_F(ClipSegmentTest, nestedClipsKeepTheirOwnFrameAndSelfContainingClipsStop) {
    ASSERT_TRUE(ready);
    // Clip 6 shows clip 5 at frame 1 on a limb inside it; clip 7 shows itself.
    Group inner = discClip(5, {Qt::red, Qt::blue});
    Group outer;
    outer.id = 6;
    outer.width = outer.length = 100;
    Layer layer;
    Frame key;
    key.figures = {clipFigure(1, QPointF(0, -25), clipSegment(1, 5, 1))};
    layer.frames[0] = key;
    outer.clipLayers = {layer};
    Group self = discClip(7, {Qt::green});
    self.clipLayers[0].frames[0].figures.push_back(
        clipFigure(2, QPointF(0, -25), clipSegment(1, 7, 0)));
    clips = {inner, outer, self};

    // The outer limb doubles clip 6 about the screen origin; its own limb
    // (0, -25) to (0, 175) doubles clip 5 again: the disc at clip-6 (0, 75),
    // on screen (0, 150), radius 80.
    const QImage image = paint({clipFigure(1, QPointF(0, -100), clipSegment(1, 6, 0)),
                                clipFigure(2, QPointF(-200, -100), clipSegment(1, 7, 0))});
    EXPECT_TRUE(colourNear(at(image, QPointF(0, 150)), Qt::blue));
    EXPECT_TRUE(colourNear(at(image, QPointF(-200, 0)), Qt::green));
}

TEST_F(ClipSegmentTest, clipLayersFadeAndTakeTheirEffectsAsSceneLayersDo) {
    ASSERT_TRUE(ready);
    hub->display().showSceneFx = true;
    viewer.frameView.fxPreviewShown = true;
    // A red disc on the clip's first layer, a blue one on its second; the
    // limb doubles the clip, so on screen they lie at (-40, 0) and (40, 0)
    // with radius 30: the same figures the reference scene holds directly.
    Group clip = discClip(5, {Qt::red});
    clip.clipLayers[0].frames[0].figures = {discFigure(1, QPointF(-20, 0), 15, Qt::red)};
    Layer second;
    second.frames[0].figures = {discFigure(2, QPointF(20, 0), 15, Qt::blue)};
    clip.clipLayers.push_back(second);
    const std::vector<std::map<int, std::vector<Figure>>> sceneLayers = {
        {{0, {discFigure(1, QPointF(-40, 0), 30, Qt::red)}}},
        {{0, {discFigure(2, QPointF(40, 0), 30, Qt::blue)}}}};

    LayerFxKey faded;
    faded.stackOpacity = 128 / 255.0;
    LayerFxKey blurred;
    FigureFx blur;
    blur.kind = FigureFx::Blur;
    blur.blurRadius = 12;
    blurred.stack = {blur};
    struct Case {
        const char* name;
        LayerFxKey key;
        bool oneLayer;
    };
    // A clip of one layer fades and takes effects as well.
    const Case cases[] = {{"opacity 128", faded, false},
                          {"blur", blurred, false},
                          {"one layer, opacity 128", faded, true},
                          {"one layer, blur", blurred, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Group shownClip = clip;
        shownClip.clipLayers[0].fxKeys[0] = c.key;
        if (c.oneLayer)
            shownClip.clipLayers.resize(1);
        clips = {shownClip};
        const QImage shown = paint({clipFigure(9, QPointF(0, -100), clipSegment(1, 5, 0))});
        setUpLayers(*hub, c.oneLayer ? std::vector{sceneLayers.front()} : sceneLayers);
        hub->layers[0].fxKeys[0] = c.key;
        const QImage reference = paintSettled(viewer);
        shown.save(QDir(pictureFolder()).filePath(QStringLiteral("canvas-clip-layers.png")));
        // Inside the red disc, on its blurred rim, and the plain blue disc
        // (or the ground where the one-layer clip has none).
        for (const QPointF point : {QPointF(-40, 0), QPointF(-12, 0), QPointF(40, 0)}) {
            const QRgb a = at(shown, point);
            const QRgb b = at(reference, point);
            EXPECT_LE(std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b))}),
                      14)
                << point.x() << "," << point.y() << " " << QColor(a).name().toStdString()
                << " against " << QColor(b).name().toStdString();
        }
        // The effect really shows: the faded disc lets the ground through,
        // the blurred one spreads past its edge.
        EXPECT_FALSE(colourNear(at(shown, QPointF(-40, c.key.stack.empty() ? 0 : 33)),
                                QColor(at(shown, QPointF(250, 0))), 10));
    }
    viewer.frameView.fxPreviewShown = false;
}

TEST_F(ClipSegmentTest, aLatePassClipInsideAClipDrawsAtItsInstance) {
    ASSERT_TRUE(ready);
    // Clip 6 holds a figure whose draw-over limb shows clip 5: that figure
    // waits for the late pass. The outer clip limb has a child, so its content
    // is laid out as a group whose late figures are drawn after it.
    Group inner = discClip(5, {Qt::green});
    Group outer;
    outer.id = 6;
    outer.width = outer.length = 100;
    Segment drawOver = clipSegment(1, 5, 0);
    drawOver.drawOver = true;
    Layer layer;
    layer.frames[0].figures = {clipFigure(3, QPointF(0, -25), drawOver)};
    outer.clipLayers = {layer};
    clips = {inner, outer};

    Figure host = clipFigure(1, QPointF(0, -100), clipSegment(1, 6, 0));
    Segment child;
    child.id = 2;
    child.parent = 1;
    child.dx = 50;
    child.updateAngleAndLength();
    child.thickness = 0;
    host.segments.push_back(child);
    host.segments.back().shape = Utilities::instance().segmentPath(host, child);
    // As in the nested case: the disc at (0, 150) on screen, radius 80.
    const QImage image = paint({host});
    EXPECT_TRUE(colourNear(at(image, QPointF(0, 150)), Qt::green));
    EXPECT_TRUE(colourNear(at(image, QPointF(60, 150)), Qt::green));
}

// Polyfills.

// A thin limb of a polyfill figure.
static Segment thinLimb(int id, int parent, QPointF offset) {
    Segment limb;
    limb.id = id;
    limb.parent = parent;
    limb.setVector(offset);
    limb.updateAngleAndLength();
    limb.thickness = 0.2;
    return limb;
}

// The figure with its shapes built and a polyfill through the members.
static Figure withPolyfill(Figure figure, const std::vector<int>& members) {
    for (Segment& limb : figure.segments)
        limb.shape = Utilities::instance().segmentPath(figure, limb);
    Polyfill polyfill;
    polyfill.id = 1;
    polyfill.segmentIds = members;
    polyfill.setColor(QColor(200, 0, 200));
    figure.polyfills = {polyfill};
    figure.rebuildPolyfillPlaceholders();
    return figure;
}

// A figure at (0, -100) with limbs to (-100, 100) and (100, 100) and a
// polyfill through its origin and both limb ends, in the given members.
static Figure polyfillFigure(const std::vector<int>& members, QColor figureColour) {
    Figure figure;
    figure.id = 60;
    figure.location = QPointF(0, -100);
    figure.setColor(figureColour);
    figure.segments = {thinLimb(1, -1, {-100, 200}), thinLimb(2, -1, {100, 200})};
    return withPolyfill(figure, members);
}

TEST_F(ClipSegmentTest, polyfillsFillThroughTheirMembersWithTheFigureAlpha) {
    ASSERT_TRUE(ready);
    struct Case {
        const char* name;
        std::vector<int> members;
        QColor figureColour;
        bool filled;
        bool faded; // half over the background
    };
    for (const Case& c :
         {Case{"triangle", {-1, 1, 2}, Qt::black, true, false},
          Case{"one member", {1}, Qt::black, false, false},
          Case{"translucent figure", {-1, 1, 2}, QColor(0, 0, 0, 128), true, true}}) {
        SCOPED_TRACE(c.name);
        const QImage image = paint({polyfillFigure(c.members, c.figureColour)});
        const QRgb inside = at(image, QPointF(0, 40));
        const QRgb background = at(image, QPointF(250, 0));
        if (!c.filled) {
            EXPECT_EQ(inside, background);
            continue;
        }
        EXPECT_NEAR(qRed(inside), c.faded ? (200 + qRed(background)) / 2 : 200, 10);
        EXPECT_NEAR(qGreen(inside), c.faded ? qGreen(background) / 2 : 0, 10);
    }
}

// A fill spanned across a rubber hose hugs the hose's curve, where straight
// edges between its joints would leave a gap.
TEST_F(ClipSegmentTest, polyfillsOnARubberLimbFollowItsCurve) {
    ASSERT_TRUE(ready);
    Figure hose;
    hose.id = 61;
    hose.location = QPointF(-100, -200);
    hose.segments = {thinLimb(1, -1, {0, 200}), thinLimb(2, 1, {200, 0}), thinLimb(3, 2, {0, 200})};
    hose.segments[0].rubber = hose.segments[1].rubber = true;
    hose = withPolyfill(hose, {-1, 1, 2, 3});
    const QImage image = paint({hose});
    image.save(QDir::temp().filePath(QStringLiteral("vexlora-rubber-limb-fill.png")));
    // Below the straight edge from (0, 200) to (200, 200) of the hose, where
    // the spline swings down: filled; well below it: background.
    EXPECT_TRUE(colourNear(at(image, hose.location + QPointF(44, 207)), QColor(200, 0, 200)));
    EXPECT_FALSE(colourNear(at(image, hose.location + QPointF(44, 235)), QColor(200, 0, 200)));
    EXPECT_TRUE(colourNear(at(image, hose.location + QPointF(20, 150)), QColor(200, 0, 200)));
}
