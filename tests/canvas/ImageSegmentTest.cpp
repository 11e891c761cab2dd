// Image segments on the painted canvas: the picture stretched from joint to
// joint, its flips and the figure's opacity.
#include "CanvasTestSupport.h"

#include "TestEnvironment.h"
#include "core/figures/SelectionService.h"
#include "geometry/LimbPath.h"
#include "geometry/Utilities.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "model/Layer.h"
#include "render/ClearedPictureJobs.h"
#include "render/SegmentImageMesh.h"
#include "render/StandaloneRender.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// 40 x 100, quartered: red top left, green top right, blue bottom left,
// yellow bottom right.
QPixmap quarteredPicture() {
    QImage image(40, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.fillRect(0, 0, 20, 50, Qt::red);
    painter.fillRect(20, 0, 20, 50, Qt::green);
    painter.fillRect(0, 50, 20, 50, Qt::blue);
    painter.fillRect(20, 50, 20, 50, Qt::yellow);
    painter.end();
    return QPixmap::fromImage(image);
}

// A limb from (0, -100) straight down by 200 showing the picture: twice its
// size, its top at y -100 and its bottom at 100.
Figure imageFigure(QColor colour) {
    Segment segment;
    segment.id = 1;
    segment.dy = 200;
    segment.updateAngleAndLength();
    segment.imageGroupId = 7;
    segment.imageIndex = 0;
    Figure figure;
    figure.id = 50;
    figure.location = QPointF(0, -100);
    figure.setColor(colour);
    figure.segments = {segment};
    figure.segments.front().shape = Utilities::instance().segmentPath(figure, segment);
    return figure;
}

class ImageSegmentTest : public PictureCanvasTest {
protected:
    void SetUp() override {
        showQuietCanvas(QSize(480, 300));
        usePicture(quarteredPicture());
    }
};

} // namespace

TEST_F(ImageSegmentTest, picturesLandOnTheJointsAndFlipAboutTheAnchorLine) {
    ASSERT_TRUE(ready);
    struct Case {
        const char* name;
        bool flippedH;
        bool flippedV;
        QColor topLeft, topRight, bottomLeft;
    };
    // Scene probes at the middle of each quarter (the picture is 80 x 200).
    const QPointF topLeft(-20, -50), topRight(20, -50), bottomLeft(-20, 50);
    for (const Case& c : {Case{"plain", false, false, Qt::red, Qt::green, Qt::blue},
                          Case{"flipped across", true, false, Qt::green, Qt::red, Qt::yellow},
                          Case{"flipped along", false, true, Qt::blue, Qt::yellow, Qt::red}}) {
        SCOPED_TRACE(c.name);
        Figure figure = imageFigure(Qt::black);
        figure.segments.front().flippedH = c.flippedH;
        figure.segments.front().flippedV = c.flippedV;
        const QImage image = paint({figure});
        EXPECT_TRUE(colourNear(at(image, topLeft), c.topLeft));
        EXPECT_TRUE(colourNear(at(image, topRight), c.topRight));
        EXPECT_TRUE(colourNear(at(image, bottomLeft), c.bottomLeft));
        // Nothing beyond the picture's sides.
        EXPECT_FALSE(colourNear(at(image, QPointF(70, 0)), Qt::red));
    }
}

TEST_F(ImageSegmentTest, theFigureAlphaFadesThePicture) {
    ASSERT_TRUE(ready);
    const QImage image = paint({imageFigure(QColor(0, 0, 0, 128))});
    const QRgb background = at(image, QPointF(150, 0));
    const QRgb faded = at(image, QPointF(-20, -50));
    EXPECT_NEAR(qRed(faded), (255 + qRed(background)) / 2, 8);
    EXPECT_NEAR(qGreen(faded), qGreen(background) / 2, 8);
}

TEST_F(ImageSegmentTest, coincidentAnchorsOrJointsDrawNothing) {
    ASSERT_TRUE(ready);
    Figure figure = imageFigure(Qt::black);
    figure.segments.front().setImageEnd(figure.segments.front().imageStart());
    const QImage image = paint({figure});
    EXPECT_FALSE(colourNear(at(image, QPointF(-20, -50)), Qt::red));
}

TEST_F(ImageSegmentTest, theSelectedSegmentCountsItsImages) {
    ASSERT_TRUE(ready);
    struct Case {
        const char* name;
        int images;
        int imageIndex;
        const char* label; // null: no label
    };
    const Case cases[] = {{"shown image of three", 3, 1, "2/3"},
                          {"advancing by itself", 3, -1, "Next"},
                          {"a single image", 1, 0, nullptr}};
    for (const Case& c : cases) {
        imageGroups.front().imageIds.assign(std::size_t(c.images), 3);
        Figure figure = imageFigure(Qt::black);
        figure.segments.front().imageIndex = c.imageIndex;
        setUpLayers(*hub, {{{0, {figure}}}});
        hub->images = images;
        hub->imageGroups = imageGroups;
        hub->selection().selectedFigureIds = {figure.id};
        hub->selection().selectedSegment = 1;
        paintSettled(viewer);
        const std::vector<FrameCounterLabel>& labels =
            viewer.frameRenderer.handleLists.frameCounterLabels;
        if (!c.label) {
            EXPECT_TRUE(labels.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(labels.size(), 1u) << c.name;
        EXPECT_EQ(labels.front().text, QString::fromLatin1(c.label)) << c.name;
        EXPECT_EQ(labels.front().point, QPointF(0, 100)) << c.name;
    }
    hub->selection().selectedFigureIds.clear();
    hub->selection().selectedSegment = -1;
}

TEST_F(ImageSegmentTest, insideAClipAnAdvancingImageCountsOnFromItsLastSetIndex) {
    ASSERT_TRUE(ready);
    // Clip frame 0 sets index 2 of four images; later frames advance by
    // themselves; frame 6 lacks the figure, which ends the walk back.
    Figure shown = imageFigure(Qt::black);
    Group clip;
    clip.id = 9;
    Layer layer;
    for (int frame : {0, 1, 2, 3, 4, 5, 6, 7}) {
        Figure keyed = shown;
        keyed.segments.front().imageIndex = frame == 0 ? 2 : -1;
        layer.frames[frame].figures = frame == 6 ? std::vector<Figure>{} : std::vector{keyed};
    }
    clip.clipLayers = {layer};
    std::vector<Image> four;
    for (int id : {10, 11, 12, 13}) {
        Image image = images.front();
        image.id = id;
        four.push_back(image);
    }
    hub->images = four;
    hub->imageGroups = imageGroups;
    hub->imageGroups.front().imageIds = {10, 11, 12, 13};
    viewer.clipDrawing().insideClip = true;
    viewer.clipDrawing().clip = &clip;
    viewer.frameView.drawnFrame = 9;
    struct Case {
        int clipFrame;
        int imageId;
    };
    // 2 + 1; 2 + 3 wrapped; 2 + 4 wrapped; after the gap the drawn frame 9
    // modulo 4; frame 0 its own index.
    for (const Case& c : {Case{1, 13}, Case{3, 11}, Case{4, 12}, Case{7, 11}, Case{0, 12}}) {
        SCOPED_TRACE(c.clipFrame);
        viewer.clipDrawing().clipFrame = c.clipFrame;
        const Figure& keyed = clip.clipLayers.front().frames.at(c.clipFrame).figures.front();
        const Image* image =
            viewer.frameRenderer.imageSegmentImage(keyed, keyed.segments.front(), false);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->id, c.imageId);
    }
    viewer.clipDrawing().insideClip = false;
    viewer.clipDrawing().clip = nullptr;
    viewer.clipDrawing().clipFrame = 0;
    viewer.frameView.drawnFrame = 0;
}

TEST_F(ImageSegmentTest, theCanvasBendsPicturesOnCurvedLimbsAndIsSavedForALook) {
    ASSERT_TRUE(ready);
    // Straight, turned, flipped and bowed limbs side by side.
    std::vector<Figure> figures;
    const struct {
        QPointF location;
        double dx, dy, curve;
        bool flippedH;
    } limbs[] = {{{-650, -200}, 0, 400, 0, false},
                 {{-380, -200}, 160, 280, 0, false},
                 {{150, -200}, 0, 400, 160, false},
                 {{600, -200}, 0, 400, -160, true}};
    int id = 50;
    for (const auto& limb : limbs) {
        Figure figure = imageFigure(Qt::black);
        figure.id = id++;
        figure.location = limb.location;
        Segment& segment = figure.segments.front();
        segment.dx = limb.dx;
        segment.dy = limb.dy;
        segment.updateAngleAndLength();
        segment.curve = limb.curve;
        segment.flippedH = limb.flippedH;
        segment.shape = Utilities::instance().segmentPath(figure, segment);
        figures.push_back(figure);
    }
    setUpLayers(*hub, {{{0, figures}}});
    hub->images = images;
    hub->imageGroups = imageGroups;
    viewer.invalidateOnionSkins();
    const int builds = bentImageMeshCache().builds;
    for (int i = 0; i < 3; ++i) {
        paintCanvas(viewer);
        QCoreApplication::processEvents();
    }
    const QImage image = readCanvas(viewer);
    EXPECT_GT(bentImageMeshCache().builds, builds) << "drawn as bent meshes on the GPU";
    EXPECT_TRUE(image.save(pictureFolder() + "/segment-images-canvas.png"));
    // The bowed limb's picture follows its spine: the quarters' seam lies
    // on the spine's middle, 80 units off the chord.
    const QPointF middle =
        segmentLimbPath(figures[2], figures[2].segments.front()).pointAtPercent(0.5);
    ASSERT_GT(std::abs(middle.x() - 150), 60);
    EXPECT_TRUE(colourNear(at(image, middle + QPointF(-40, -40)), Qt::red));
    EXPECT_TRUE(colourNear(at(image, middle + QPointF(40, 40)), Qt::yellow));
}

// A picture too large to clear between two paints is cleared on a worker: the
// canvas paints on without it and shows it, background cleared, once it comes.
TEST_F(ImageSegmentTest, aLargePictureClearsOnAWorkerAndShowsWhenItArrives) {
    ASSERT_TRUE(ready);
    QImage picture(1000, 1250, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::yellow);
    QPainter(&picture).fillRect(300, 400, 400, 450, Qt::red);
    ASSERT_GT(qint64(picture.width()) * picture.height(), ClearedPictureJobs::kInlinePixels);
    usePicture(QPixmap::fromImage(picture));
    images.front().clearImage = true;
    // The limb is 200 long: the picture shows 160 by 200 about the origin.
    const QPointF centre(0, 0), corner(-70, -90);

    setUpLayers(*hub, {{{0, {imageFigure(Qt::black)}}}});
    hub->images = images;
    hub->imageGroups = imageGroups;
    viewer.invalidateOnionSkins();
    paintCanvas(viewer); // no events between: the clear cannot have arrived
    const QImage first = readCanvas(viewer);
    const qint64 key = hub->images.front().pixmap.cacheKey();
    EXPECT_TRUE(hub->images.front().clearedPixmap.isNull());
    EXPECT_FALSE(colourNear(at(first, centre), Qt::red)) << "painted without waiting";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ClearedPictureJobs::shared().running(key); }, 20000));
    ASSERT_FALSE(hub->images.front().clearedPixmap.isNull());

    const QImage cleared = paintSettled(viewer);
    EXPECT_TRUE(colourNear(at(cleared, centre), Qt::red));
    EXPECT_FALSE(colourNear(at(cleared, corner), Qt::yellow)) << "background cleared";
    // The same pixels as a clear made on the spot.
    Image direct;
    direct.pixmap = QPixmap::fromImage(picture);
    ASSERT_TRUE(direct.ensureClearPixmap());
    EXPECT_EQ(hub->images.front().clearedPixmap.toImage(), direct.clearedPixmap.toImage());
}

// A render between paints (an export, a thumbnail) is no interactive view:
// a pointer or pen held on the canvas meanwhile leaves its pictures at full
// detail, where the canvas's own paint takes quicker, coarser meshes.
TEST_F(ImageSegmentTest, anExportWhileThePointerIsHeldBendsPicturesAtFullDetail) {
    ASSERT_TRUE(ready);
    Figure figure = imageFigure(Qt::black);
    Segment& segment = figure.segments.front();
    segment.dy = 400;
    segment.updateAngleAndLength();
    segment.curve = 160;
    segment.shape = Utilities::instance().segmentPath(figure, segment);
    setUpLayers(*hub, {{{0, {figure}}}});
    hub->images = images;
    hub->imageGroups = imageGroups;
    StandaloneRender render(hub);
    const QImage still = render.renderExportFrame(0, true, false, false).copy();
    ASSERT_FALSE(still.isNull()) << render.lastExportError().toStdString();
    viewer.pointerDown = viewer.penStrokeActive = true;
    const QImage held = render.renderExportFrame(0, true, false, false);
    viewer.pointerDown = viewer.penStrokeActive = false;
    EXPECT_EQ(held, still);
}
