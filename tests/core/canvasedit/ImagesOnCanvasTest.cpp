/*
 * Runs the hub's image commands on picture files written to a temporary folder and checks the
 * images, image groups, figures and undo steps that result. Lambdas take the place of the
 * questions, messages and file chooser, so a test decides the answers itself. The fixture empties
 * the image and group lists before a test, and the expected image ids count from 1 on that basis.
 * Commands that work on an existing picture read the selection, so the tests set the selected
 * figure, and where needed the segment, before calling them.
 */
#include "../../tools/ToolTestSupport.h"
#include "ExifJpeg.h"
#include "OtherPrograms.h"

#include "core/canvasedit/ImageCommandService.h"
#include "core/frames/KeyLookup.h"
#include "model/Figure.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A 1 x 1 GIF whose frames show the colour indexes given: 0 red, 1 blue.
void writeGif(const QString& path, const std::vector<int>& frames) {
    QByteArray bytes("GIF89a");
    // fromHex skips characters that are not hex digits, so the space does no harm.
    bytes += QByteArray::fromHex("010001008000 00");
    bytes += QByteArray::fromHex("ff00000000ff");
    // One block of bytes is added per entry, so the length of the list is the number of frames.
    for (const int colour : frames) {
        bytes += QByteArray::fromHex("21f904000a000000");
        bytes += QByteArray::fromHex("2c00000000010001000002");
        bytes += QByteArray::fromHex(colour == 0 ? "024401" : "024c01");
        // Added as a char because an empty string literal would append nothing.
        bytes += char(0);
    }
    bytes += char(0x3b);
    QFile file(path);
    // ASSERT can be used here because the function returns void. A failure ends this helper but
    // not the test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns the path so that a call can stand directly in a list of files. Because it returns a
// value, it has to check with EXPECT and not ASSERT.
QString writePng(const QString& path, QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

class ImagesOnCanvasTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        hub->images.clear();
        hub->imageGroups.clear();
        // The expected sizes and positions depend on this: with the scene centre at (0, 0), the
        // top edge is at y -540.
        hub->sceneWidth = 1920;
        hub->sceneHeight = 1080;
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override {
        // These lambdas may refer to a test's local variables, which are gone by now, so they must
        // not stay on the hub.
        hub->imageCommands().setQuestionRunner(nullptr);
        hub->imageCommands().setFileChooser(nullptr);
        hub->images.clear();
        hub->imageGroups.clear();
        ToolTest::TearDown();
    }
    // The three colours make the files differ, since equal files share one image. The capital
    // extension has to be accepted too.
    QStringList threePngs() {
        return {writePng(folder.filePath("a.png"), {10, 20}, Qt::red),
                writePng(folder.filePath("b.png"), {10, 20}, Qt::green),
                writePng(folder.filePath("c.PNG"), {10, 20}, Qt::blue)};
    }
    // Finds the group through the figure's first segment. If there is no match it records a
    // failure and returns the first group, so the group list must not be empty.
    const ImageGroup& groupOf(const Figure& figure) {
        for (const ImageGroup& group : hub->imageGroups)
            if (group.groupId == figure.segments.front().imageGroupId)
                return group;
        ADD_FAILURE() << "no group";
        return hub->imageGroups.front();
    }

    QTemporaryDir folder;
};

TEST_F(ImagesOnCanvasTest, DroppedPicturesMakeOneFigureOrOneEachWithCtrl) {
    hub->imageCommands().addImageFiles(threePngs(), {50, 60}, false);
    ASSERT_EQ(key().figures.size(), 1u);
    EXPECT_EQ(key().figures[0].location, QPointF(50, 60));
    EXPECT_EQ(groupOf(key().figures[0]).imageIds, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(undo->undoEntries().size(), 1u);

    // The same files again with Ctrl: three figures sharing the three images.
    hub->imageCommands().addImageFiles(threePngs(), {50, 60}, true);
    // One figure from the first drop and three from the second. The last one shows just c.PNG,
    // image 3.
    ASSERT_EQ(key().figures.size(), 4u);
    EXPECT_EQ(hub->images.size(), 3u);
    EXPECT_EQ(groupOf(key().figures[3]).imageIds, std::vector<int>{3});
    EXPECT_EQ(undo->undoEntries().size(), 2u);
    undo->undoIt();
    EXPECT_EQ(key().figures.size(), 1u);
    // The three groups made by the second drop go with their figures in the same undo step.
    EXPECT_EQ(hub->imageGroups.size(), 1u);
}

TEST_F(ImagesOnCanvasTest, GifsSharingABaseNameKeepTheirOwnFrames) {
    // writeGif creates no folders, so both must exist before it runs. The two files share the base
    // name walk and differ in folder, extension case and frames.
    QDir(folder.path()).mkdir("one");
    QDir(folder.path()).mkdir("two");
    writeGif(folder.filePath("one/walk.gif"), {0});
    writeGif(folder.filePath("two/walk.GIF"), {1, 0});
    // The percent signs have to be taken as plain characters of the name.
    writeGif(folder.filePath("a%s%n.gif"), {1});
    const QString still = writePng(folder.filePath("still.png"), {4, 4}, Qt::green);
    hub->imageCommands().addImageFiles({folder.filePath("one/walk.gif"),
                                        folder.filePath("two/walk.GIF"),
                                        folder.filePath("a%s%n.gif"), still},
                                       {0, 0}, false);
    ASSERT_EQ(key().figures.size(), 1u);
    // The still first, then the frames: red, blue (red again is shared).
    EXPECT_EQ(groupOf(key().figures[0]).imageIds, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(hub->images.size(), 3u);
    EXPECT_EQ(hub->images[1].pixmap.toImage().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(hub->images[2].pixmap.toImage().pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(ImagesOnCanvasTest, PicturesTooLargeAreRefusedWithAMessage) {
    QStringList messages;
    hub->imageCommands().setMessageRunner(
        [&messages](const QString& text, const QString&) { messages.append(text); });
    hub->imageCommands().addImageFiles({writePng(folder.filePath("wide.png"), {16385, 1}, Qt::red)},
                                       {0, 0}, false);
    // Taken out straight away, because the lambda refers to the local list and TearDown does not
    // reset the message runner.
    hub->imageCommands().setMessageRunner(nullptr);
    EXPECT_TRUE(key().figures.empty());
    EXPECT_TRUE(undo->undoEntries().empty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("wide.png: It is larger than")));
}

TEST_F(ImagesOnCanvasTest, ATallPictureHangsFromTheTopAtTheSceneHeight) {
    hub->imageCommands().addImageFiles({writePng(folder.filePath("tall.png"), {10, 2000}, Qt::red)},
                                       {300, 300}, false);
    ASSERT_EQ(key().figures.size(), 1u);
    // The picture is 2000 high in a scene of 1080, so the drop point (300, 300) is not used. The
    // figure goes to the middle of the top edge, -1080 / 2, and the picture is scaled down to a
    // length of 1080.
    EXPECT_EQ(key().figures[0].location, QPointF(0, -540));
    EXPECT_NEAR(key().figures[0].segments[0].length, 1080, 1e-9);
}

// Segments on two layers show images 0, 1 and 2 of one group.
TEST_F(ImagesOnCanvasTest, RemovingAnImageRenumbersEverySegmentInOneStep) {
    hub->imageCommands().addImageFiles(threePngs(), {0, 0}, false);
    const int groupId = key().figures[0].segments[0].imageGroupId;
    // A copy, since the loop below clears the figures it comes from.
    Figure shown = key().figures[0];
    hub->layers.push_back(hub->layers.front());
    for (Layer& layer : hub->layers) {
        Frame& frame = layer.frames.at(0);
        frame.figures.clear();
        for (const int index : {0, 1, 2}) {
            Figure figure = shown;
            figure.id = 10 + index;
            figure.segments[0].imageIndex = index;
            frame.figures.push_back(figure);
        }
    }
    hub->selection().selectedFigureIds = {10};
    hub->selection().selectedSegment = shown.segments[0].id;
    undo->clear();
    int asked = 0;
    // Says no to the first question and yes to the next, so the first removeImage must change
    // nothing.
    hub->imageCommands().setQuestionRunner([&](const QString&) { return ++asked > 1; });
    hub->imageCommands().removeImage();
    EXPECT_EQ(hub->imageGroups.front().imageIds.size(), 3u) << "declined";

    hub->imageCommands().removeImage();
    // Figure 10 is selected and shows index 0, so image 1 goes. Index 0 stays 0 and now shows
    // image 2, while 1 becomes 0 and 2 becomes 1, on both layers.
    EXPECT_EQ(hub->imageGroups.front().imageIds, (std::vector<int>{2, 3}));
    for (const Layer& layer : hub->layers) {
        const Frame& frame = layer.frames.at(0);
        EXPECT_EQ(frame.figures[0].segments[0].imageIndex, 0);
        EXPECT_EQ(frame.figures[1].segments[0].imageIndex, 0);
        EXPECT_EQ(frame.figures[2].segments[0].imageIndex, 1);
        EXPECT_EQ(frame.figures[2].segments[0].imageGroupId, groupId);
    }
    undo->undoIt();
    EXPECT_EQ(hub->imageGroups.front().imageIds.size(), 3u);
    for (const Layer& layer : hub->layers)
        EXPECT_EQ(layer.frames.at(0).figures[2].segments[0].imageIndex, 2);
    EXPECT_TRUE(undo->undoEntries().empty()) << "one step for both layers";
    // Takes away the layer added above, leaving the hub with as many layers as before.
    hub->layers.pop_back();
}

TEST_F(ImagesOnCanvasTest, RotatingTurnsACopyAndNextCycles) {
    hub->imageCommands().addImageFiles({writePng(folder.filePath("w.png"), {40, 10}, Qt::red)},
                                       {0, 0}, false);
    hub->selection().selectedFigureIds = {key().figures[0].id};
    hub->selection().selectedSegment = key().figures[0].segments[0].id;
    hub->imageCommands().setQuestionRunner([](const QString&) { return true; });
    hub->imageCommands().rotateImage(90);
    hub->imageCommands().rotateImage(-90);
    // Each turn adds a new image: 40 x 10 becomes 10 x 40 and then 40 x 10 again. The group keeps
    // just the latest, image 3, while the earlier ones stay in the hub's list.
    ASSERT_EQ(hub->images.size(), 3u);
    EXPECT_EQ(hub->images[1].pixmap.size(), QSize(10, 40));
    EXPECT_EQ(hub->images[2].pixmap.size(), QSize(40, 10));
    EXPECT_EQ(hub->imageGroups.front().imageIds, std::vector<int>{3});

    // Next steps through a group's images and past the last to "run on its own".
    hub->imageCommands().setFileChooser([&](const QString&, const QString& filter, const QString&) {
        EXPECT_EQ(filter, QStringLiteral("Image Files (*.png *.jpg *.jpeg *.webp *.gif)"));
        return threePngs().mid(0, 2);
    });
    hub->imageCommands().addImages();
    // The rotated image plus the two files chosen.
    ASSERT_EQ(hub->imageGroups.front().imageIds.size(), 3u);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        hub->imageCommands().nextImage();
        seen.push_back(key().figures[0].segments[0].imageIndex);
    }
    // Starting from index 0, the steps lead to 1 and 2, then to -1, which stands for running on
    // its own, and then back to 0.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, -1, 0}));
}

TEST_F(ImagesOnCanvasTest, AJpegStoredSidewaysComesInUprightOnEveryPath) {
    // ImageMagick stores 40 x 10 pixels and an EXIF orientation that turns
    // them a quarter clockwise, as a phone held upright does. It changes only
    // an EXIF block that is there, so the plain JPEG gets an upright one first.
    const QString plain = folder.filePath(QStringLiteral("plain.jpg"));
    const QString jpeg = folder.filePath(QStringLiteral("phone.jpg"));
    ASSERT_TRUE(runOtherProgram(QStringLiteral("convert"),
                                {QStringLiteral("-size"), QStringLiteral("40x10"),
                                 QStringLiteral("gradient:red-blue"), plain}));
    ASSERT_TRUE(addExifOrientation(plain, 1));
    ASSERT_TRUE(runOtherProgram(QStringLiteral("convert"), {plain, QStringLiteral("-orient"),
                                                            QStringLiteral("RightTop"), jpeg}));
    const QSize upright(10, 40);
    // The stored gradient goes from red at the top to blue at the bottom. A quarter turn clockwise
    // brings the bottom left corner to the top left, so that corner must be blue. The loose limits
    // allow for JPEG losses.
    const auto topLeftIsBlue = [](const QPixmap& pixmap) {
        const QColor corner = pixmap.toImage().pixelColor(0, 0);
        return corner.blue() > 150 && corner.red() < 100;
    };

    // Dropped on the canvas.
    hub->imageCommands().addImageFiles({jpeg}, {0, 0}, false);
    ASSERT_EQ(hub->images.size(), 1u);
    EXPECT_EQ(hub->images[0].pixmap.size(), upright);
    EXPECT_TRUE(topLeftIsBlue(hub->images[0].pixmap)) << "turned clockwise, not mirrored";

    // Read again from the bytes a project keeps, as on reopening.
    Image reopened;
    // Nothing but the bytes is handed over, so decoding has to apply the orientation again by
    // itself.
    reopened.encodedData = hub->images[0].encodedData;
    ASSERT_TRUE(reopened.decodePixmap());
    EXPECT_EQ(reopened.pixmap.size(), upright);

    // "Add Images" onto the selected segment; a byte past the picture's end
    // keeps it from sharing the dropped one.
    const QString other = folder.filePath(QStringLiteral("phone-copy.jpg"));
    ASSERT_TRUE(QFile::copy(jpeg, other));
    {
        // The inner block closes the file, which gets the byte written to disk before addImages
        // reads it.
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::Append));
        // The length is given because the text would otherwise end at the zero byte and nothing
        // would be written.
        file.write("\0", 1);
    }
    hub->selection().selectedFigureIds = {key().figures[0].id};
    hub->selection().selectedSegment = key().figures[0].segments[0].id;
    hub->imageCommands().setFileChooser(
        [&](const QString&, const QString&, const QString&) { return QStringList{other}; });
    hub->imageCommands().addImages();
    ASSERT_EQ(hub->images.size(), 2u);
    EXPECT_EQ(hub->images[1].pixmap.size(), upright);
}

TEST_F(ImagesOnCanvasTest, ScaleToBackgroundCoversTheScene) {
    hub->imageCommands().addImageFiles(
        {writePng(folder.filePath("wide.png"), {1000, 500}, Qt::red)}, {0, 0}, false);
    hub->selection().selectedFigureIds = {key().figures[0].id};
    hub->imageCommands().scaleImageToCanvas();
    // Covering 1920 x 1080 with 1000 x 500 takes the larger factor, 1080 / 500 = 2.16, which gives
    // 2160 x 1080. The smaller factor, 1.92, would leave the picture 960 high and the scene partly
    // bare.
    EXPECT_NEAR(key().figures[0].segments[0].length, 1080, 1e-6);
    EXPECT_EQ(key().figures[0].location, QPointF(0, -540));
}

} // namespace
