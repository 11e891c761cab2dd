/*
 * Imports numbered stills through the hub and checks the layer, the linked images and their group,
 * the selection, the messages and what undo brings back. An imported frame is a segment that
 * points into an image group by index, and the group lists ids of images that hold a path instead
 * of the file's bytes. Because of that, the last tests turn to the stop motion service, which
 * loads and drops the pixmaps of these images around the playhead. The files are made in a
 * temporary folder that lasts as long as the fixture, and import messages are collected in a list
 * instead of being shown.
 */
#include "../HubTestSupport.h"
#include "ExifJpeg.h"
#include "ModalAnswer.h"
#include "OtherPrograms.h"

#include "core/ImportExportService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "stopmotion/StopMotionService.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <set>

namespace {

class ImageSequenceImportTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        hub->exports().setImportMessageRunner(
            [this](const QString& text, const QString&) { messages.append(text); });
    }
    // The runner holds a pointer to this fixture, so it is taken out while the hub can still be
    // reached and before the fixture goes.
    void TearDown() override {
        hub->exports().setImportMessageRunner(nullptr);
        HubTest::TearDown();
    }
    // Numbered PNGs, each of one grey level so its frame can be told apart.
    QStringList makeFrames(const QString& base, int count, QSize size = QSize(8, 6)) {
        QStringList paths;
        for (int i = 1; i <= count; ++i) {
            QImage image(size, QImage::Format_ARGB32);
            image.fill(qRgb(i, i, i));
            // The number is padded to four digits, so the third file of "walk" is walk_0003.png
            // and the order by name is also the order of the frames.
            const QString path =
                folder.filePath(base + QStringLiteral("_%1.png").arg(i, 4, 10, QLatin1Char('0')));
            image.save(path);
            paths.append(path);
        }
        return paths;
    }
    // Gives the number of frames brought in, 0 when the import is refused or cancelled. With no
    // name given, the layer is named after the first file.
    int import(const QStringList& files, const QString& name = QString()) {
        return hub->exports().importImageSequenceFiles(files, name);
    }
    // The reference points into hub->layers, so fetch it again after an import or an undo, which
    // can add or remove layers.
    const Layer& layer(int index) { return hub->layers[std::size_t(index)]; }
    // An imported picture is the first segment of the frame's first figure; key is the frame
    // number on the layer.
    const Segment& segmentAt(int layerIndex, int key) {
        return layer(layerIndex).frames.at(key).figures.at(0).segments.at(0);
    }

    QTemporaryDir folder;
    QStringList messages;
};

TEST_F(ImageSequenceImportTest, ABlankLayerTakesTheSequenceAsLinkedFrames) {
    // A name of its own for the blank layer, so that undo has something to put back after the
    // import renames it.
    hub->layers.front().name = QStringLiteral("Mine");
    const QStringList files = makeFrames(QStringLiteral("walk"), 3);
    QSignalSpy status(hub, &Director::transientStatusMessage);
    // The checks count from here, so they hold whatever images the hub starts out with.
    const std::size_t imagesBefore = hub->images.size();
    ASSERT_EQ(import(files), 3);
    ASSERT_EQ(hub->layers.size(), 1u) << "the lone blank layer is reused";
    EXPECT_EQ(layer(0).name, QStringLiteral("walk"));
    ASSERT_EQ(hub->imageGroups.size(), 1u);
    // Not to be used after the undo below, which empties imageGroups and leaves this reference
    // dangling.
    const ImageGroup& group = hub->imageGroups.back();
    ASSERT_EQ(group.imageIds.size(), 3u);
    ASSERT_EQ(hub->images.size(), imagesBefore + 3);
    for (int f = 0; f < 3; ++f) {
        const Image& image = hub->images[imagesBefore + std::size_t(f)];
        EXPECT_TRUE(image.linkedExternal);
        EXPECT_EQ(image.sourcePath, files[f]);
        EXPECT_TRUE(image.encodedData.isEmpty()) << "linked, not embedded";
        EXPECT_EQ(group.imageIds[std::size_t(f)], image.id);
        // Each frame's segment shares the one group and differs in its index. The length is the
        // picture's height once its width fills the scene: an 8 x 6 file in a scene 800 wide gives
        // 6 * 800 / 8 = 600.
        const Segment& segment = segmentAt(0, f);
        EXPECT_EQ(segment.imageGroupId, group.groupId);
        EXPECT_EQ(segment.imageIndex, f);
        // The image spans the scene's width, canvas or not.
        EXPECT_DOUBLE_EQ(segment.length, 6.0 * hub->sceneWidth / 8);
    }
    EXPECT_EQ(hub->images[imagesBefore + 1].id, hub->images[imagesBefore].id + 1)
        << "ids run in frame order";
    EXPECT_EQ(hub->selection().selectedFrames, (std::vector<int>{0, 1, 2}));
    ASSERT_GE(status.count(), 1);
    EXPECT_EQ(status.last().at(0).toString(),
              QStringLiteral("Imported 3 frames (walk_0001.png – walk_0003.png)"));

    // Images, group, figures and layer name have to come back together, since a group left without
    // its images would point at ids that no longer exist.
    undo->undoIt();
    EXPECT_EQ(hub->images.size(), imagesBefore) << "one undo takes the images away";
    EXPECT_TRUE(hub->imageGroups.empty());
    EXPECT_TRUE(layer(0).frames.at(0).figures.empty());
    EXPECT_EQ(layer(0).name, QStringLiteral("Mine")) << "the reused layer's name comes back";
    undo->redo();
    EXPECT_EQ(layer(0).name, QStringLiteral("walk"));
    EXPECT_EQ(hub->images.size(), imagesBefore + 3);
}

TEST_F(ImageSequenceImportTest, SidewaysJpegsAreSizedUpright) {
    // Stored 40 x 20 with a quarter turn, as a phone held upright writes:
    // shown 20 wide and 40 high, so the scene's width gives twice its height.
    QStringList files;
    for (int i = 1; i <= 2; ++i) {
        const QString path = folder.filePath(QStringLiteral("phone_%1.jpg").arg(i));
        ASSERT_TRUE(QImage(40, 20, QImage::Format_RGB32).save(path, "JPG"));
        // 6 is the EXIF orientation for a quarter turn; the stored pixels stay 40 x 20. Sizing by
        // the stored shape would give half the scene's width as the length instead of twice.
        ASSERT_TRUE(addExifOrientation(path, 6));
        files.append(path);
    }
    ASSERT_EQ(import(files), 2);
    for (int f = 0; f < 2; ++f)
        EXPECT_DOUBLE_EQ(segmentAt(0, f).length, 2.0 * hub->sceneWidth);
}

// A 16-bit CMYK TIFF has a header every reader reads and pixels none here
// decodes: picked as a sequence, it is refused by name rather than brought
// in as a frame that never shows; a TIFF that decodes comes in.
TEST_F(ImageSequenceImportTest, APictureNoReaderDecodesIsRefusedByName) {
    const QString cmyk = folder.filePath(QStringLiteral("print_0001.tif"));
    const QString rgb = folder.filePath(QStringLiteral("photo_0001.tif"));
    // The files come from ImageMagick's convert, which has to be installed; without it the test
    // stops here instead of blaming the import.
    ASSERT_TRUE(
        runOtherProgram(QStringLiteral("convert"),
                        {QStringLiteral("-size"), QStringLiteral("8x6"), QStringLiteral("xc:red"),
                         QStringLiteral("-colorspace"), QStringLiteral("CMYK"),
                         QStringLiteral("-depth"), QStringLiteral("16"), cmyk}));
    ASSERT_TRUE(
        runOtherProgram(QStringLiteral("convert"),
                        {QStringLiteral("-size"), QStringLiteral("8x6"), QStringLiteral("xc:red"),
                         QStringLiteral("-depth"), QStringLiteral("8"), rgb}));
    // Takes the way of the user's command, through the file dialog. The answer has to exist before
    // the import is called, because the call does not return until its modal dialog has been dealt
    // with.
    const auto pick = [this](const QString& path) {
        const ModalAnswer answer([&path](QWidget* modal) { ModalAnswer::typePath(modal, path); });
        hub->exports().importImageSequence();
    };
    const std::size_t images = hub->images.size();
    pick(cmyk);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("print_0001.tif: It cannot be decoded")))
        << messages[0].toStdString();
    EXPECT_EQ(hub->images.size(), images);
    pick(rgb);
    // The count is still 1 because the list keeps the refusal of the first file; the second import
    // added no message.
    EXPECT_EQ(messages.size(), 1);
    ASSERT_EQ(hub->images.size(), images + 1);
    // Loading the file proves that its pixels decode, which a header that can be read does not.
    EXPECT_TRUE(hub->images.back().loadLinkedFile());
}

TEST_F(ImageSequenceImportTest, ANewLayerStartsAtThePlayhead) {
    // A figure on the first layer means it is no longer blank, so the import has to add a layer
    // instead of reusing this one.
    hub->layers.front().frames[0].figures.push_back(makeFigure(1, {{1, -1}}));
    hub->playback().playhead = 12;
    ASSERT_EQ(import(makeFrames(QStringLiteral("run"), 2)), 2);
    ASSERT_EQ(hub->layers.size(), 2u);
    EXPECT_EQ(layer(1).color, QColor(253, 115, 164)) << "the second layer's colour";
    EXPECT_EQ(layer(1).name, QStringLiteral("run"));
    EXPECT_TRUE(layer(1).frames.at(0).figures.empty());
    // The new layer has an empty key 0, and the pictures start at the playhead's frame 12, so
    // frames 1 to 11 are the 11 that key 0 holds before them.
    EXPECT_EQ(layer(1).tweenFrameCount(0), 11) << "key 0 reaches the first imported key";
    EXPECT_TRUE(layer(1).frames.contains(12));
    EXPECT_TRUE(layer(1).frames.contains(13));
    EXPECT_EQ(hub->currentLayer, 1);

    undo->undoIt();
    EXPECT_EQ(hub->layers.size(), 1u);
    EXPECT_TRUE(hub->imageGroups.empty());
}

TEST_F(ImageSequenceImportTest, LaterKeysMakeRoomAndCloseUpForFilesThatFail) {
    // Thirty files need frames 0 to 29, so the key at 20 is first moved by 10 to 30, and the
    // marker at 25 goes to 35. When five files turn out to be missing, both move back by 5, to 25
    // and 30.
    hub->layers.front().frames[20] = makeFrame();
    hub->markers[25] = Qt::red;
    QStringList files = makeFrames(QStringLiteral("pan"), 30);
    // Five files gone before they are linked.
    for (int i = 10; i < 15; ++i)
        QFile::remove(files[i]);
    ASSERT_EQ(import(files), 25);
    EXPECT_TRUE(layer(0).frames.contains(25)) << "moved by 10, then 5 back";
    EXPECT_FALSE(layer(0).frames.contains(30));
    EXPECT_EQ(hub->markers.count(30), 1u);
    // The index closes up along with the frames: the last file is number 30, but it is the 25th
    // that was linked, so it has frame 24 and index 24.
    EXPECT_EQ(segmentAt(0, 24).imageIndex, 24);
    ASSERT_EQ(messages.size(), 1) << "the files gone are named";
    // The list counts from 0 and the names from 1, so entries 10 to 14 are the files numbered 11
    // to 15.
    for (int i = 11; i <= 15; ++i)
        EXPECT_TRUE(
            messages[0].contains(QStringLiteral("pan_%1.png: It could not be found or opened.")
                                     .arg(i, 4, 10, QLatin1Char('0'))));

    undo->undoIt();
    EXPECT_TRUE(layer(0).frames.contains(20));
    EXPECT_EQ(hub->markers.count(25), 1u) << "the markers go back too";
}

TEST_F(ImageSequenceImportTest, NothingLinkedChangesNothing) {
    hub->layers.front().frames[3] = makeFrame();
    hub->layers.front().name = QStringLiteral("Mine");
    // Taken after the key and the name are set, so the comparison covers these as well as any
    // layer, key or marker the import may have touched before it gave up.
    const std::string before = describeScene(*hub);
    EXPECT_EQ(import({folder.filePath(QStringLiteral("gone_1.png")),
                      folder.filePath(QStringLiteral("gone_2.png"))}),
              0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(
        messages[0].contains(QStringLiteral("gone_1.png: It could not be found or opened.")));
    EXPECT_TRUE(
        messages[0].contains(QStringLiteral("gone_2.png: It could not be found or opened.")));
    EXPECT_EQ(describeScene(*hub), before);
    EXPECT_EQ(layer(0).name, QStringLiteral("Mine"));
    EXPECT_TRUE(undo->undoEntries().empty());

    // The file exists this time, so the playing state alone makes the import return 0.
    hub->playback().playing = true;
    EXPECT_EQ(import(makeFrames(QStringLiteral("p"), 1)), 0) << "never while playing";
    hub->playback().playing = false;
}

// Cancelling the progress while files are linked, and while the frames'
// thumbnails render, leaves the scene as it was, with nothing to undo.
TEST_F(ImageSequenceImportTest, CancellingPutsEverythingBack) {
    const QStringList files = makeFrames(QStringLiteral("pan"), 30);
    const std::size_t imagesBefore = hub->images.size();
    // Two points at which to cancel: when 10 of the 30 images have been added, so the work is half
    // done, and when all 30 frames are selected, so linking is over and the scene already looks
    // imported.
    const std::function<bool()> moments[] = {
        [&] { return hub->images.size() >= imagesBefore + 10; },
        [&] { return hub->selection().selectedFrames.size() == 30; },
    };
    // Each pass sets up the key, name, marker and selection again and takes its own description,
    // so the second does not lean on what the first left behind.
    for (const std::function<bool()>& moment : moments) {
        hub->layers.front().frames[20] = makeFrame();
        hub->layers.front().name = QStringLiteral("Mine");
        hub->markers[25] = Qt::red;
        hub->selection().selectedFrames = {0};
        const std::string before = describeScene(*hub);
        bool cancelled = false;
        QTimer poll;
        // The import runs on this thread, so the timer can fire just when the import lets events
        // through, which is also when a click on Cancel would arrive. The flag keeps it from
        // cancelling twice, and the check after the import proves that the moment was reached.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (cancelled || !moment())
                return;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(widget))
                    progress->cancel();
            cancelled = true;
        });
        // An interval of 0 fires on each pass of event handling, so a short-lived moment is not
        // missed.
        poll.start(0);
        EXPECT_EQ(import(files), 0);
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(describeScene(*hub), before);
        EXPECT_EQ(hub->images.size(), imagesBefore);
        EXPECT_TRUE(hub->imageGroups.empty());
        EXPECT_EQ(hub->selection().selectedFrames, std::vector<int>{0});
        EXPECT_TRUE(undo->undoEntries().empty());
        EXPECT_TRUE(messages.isEmpty()) << "a cancel says nothing";
    }
}

TEST_F(ImageSequenceImportTest, TheSequenceNameDropsTheFrameNumber) {
    struct Case {
        const char* file;
        const char* name;
    };
    // A number goes together with the space, brackets or underscore around it. A name that is
    // nothing but a number would leave an empty layer name, so a default is used.
    for (const Case& c : {Case{"walk (3).png", "walk"}, Case{"walk_012.png", "walk"},
                          Case{"0001.png", "Image Sequence"}}) {
        const QString path = folder.filePath(QString::fromUtf8(c.file));
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        image.save(path);
        ASSERT_EQ(import({path}), 1);
        // The newest layer is the last one, whether the import reused the blank layer or added
        // another.
        EXPECT_EQ(hub->layers.back().name, QString::fromUtf8(c.name)) << c.file;
    }
}

TEST_F(ImageSequenceImportTest, TheCacheHoldsThePlayheadsNeighbourhood) {
    ASSERT_EQ(import(makeFrames(QStringLiteral("long"), 100, QSize(4, 4))), 100);
    const ImageGroup& group = hub->imageGroups.back();
    // Looks at the pixmaps themselves and turns image ids into positions in the group, so it can
    // disagree with the cache's own list of loaded ids.
    const auto loadedPositions = [&] {
        std::set<int> positions;
        for (std::size_t p = 0; p < group.imageIds.size(); ++p)
            for (const Image& image : hub->images)
                if (image.id == group.imageIds[p] && !image.pixmap.isNull())
                    positions.insert(int(p));
        return positions;
    };
    StopMotionService& cache = hub->stopMotion();
    hub->playback().playhead = 40;
    cache.refreshLinkedImageCache();
    // At rest the cache holds the first ten, the last ten and five on either side of the playhead:
    // 0 to 9, 90 to 99 and 35 to 45, which is 10 + 10 + 11 = 31.
    std::set<int> expected;
    for (int p = 0; p < 10; ++p) {
        expected.insert(p);
        expected.insert(90 + p);
    }
    for (int p = 35; p <= 45; ++p)
        expected.insert(p);
    EXPECT_EQ(loadedPositions(), expected);
    EXPECT_EQ(cache.loadedLinkedImageIds.size(), 31u);

    // While playing, the window runs forward: the playhead's frame and the five after it, with
    // both ends and the frames behind dropped. The flag matters during the refresh alone, so it is
    // reset right after.
    hub->playback().playing = true;
    cache.refreshLinkedImageCache();
    hub->playback().playing = false;
    EXPECT_EQ(loadedPositions(), (std::set<int>{40, 41, 42, 43, 44, 45}));

    // Walks through all the frames as scrubbing would. Each requested frame has to be loaded at
    // once, yet the total may not pass 31, so older pixmaps have to leave on the way.
    for (int f = 0; f < 100; ++f) {
        cache.ensureLinkedImagesForFrame(f);
        ASSERT_LE(cache.loadedLinkedImageIds.size(), 31u) << f;
        ASSERT_TRUE(loadedPositions().contains(f)) << f;
    }
    EXPECT_FALSE(loadedPositions().contains(0)) << "the farthest leave first";

    // No group refers to linked images any more: every pixmap goes.
    hub->imageGroups.clear();
    cache.refreshLinkedImageCache();
    EXPECT_TRUE(cache.loadedLinkedImageIds.empty());
    for (const Image& image : hub->images)
        EXPECT_TRUE(image.pixmap.isNull());
    // The refresh clears the mark that asks for another one, even when it ends with nothing
    // loaded.
    EXPECT_FALSE(cache.linkedImageCacheDirty);
}

TEST_F(ImageSequenceImportTest, AMissingFileKeepsItsPixmapAndIsTriedAgain) {
    const QStringList files = makeFrames(QStringLiteral("m"), 2);
    ASSERT_EQ(import(files), 2);
    StopMotionService& cache = hub->stopMotion();
    const int first = hub->imageGroups.back().imageIds[0];
    const int second = hub->imageGroups.back().imageIds[1];
    ASSERT_TRUE(cache.loadedLinkedImageIds.contains(first));
    // The pixmap in memory is now the last copy of this picture, so dropping it would lose what no
    // reload could bring back.
    QFile::remove(files[0]);
    EXPECT_FALSE(cache.releaseLinkedImagePixmap(first)) << "a vanished file keeps its pixmap";
    EXPECT_TRUE(cache.releaseLinkedImagePixmap(second));
    EXPECT_FALSE(cache.releaseLinkedImagePixmap(second)) << "nothing left to drop";
    // An id that belongs to no image is answered with false, the same as an image with nothing to
    // drop.
    EXPECT_FALSE(cache.releaseLinkedImagePixmap(-5));
}

} // namespace
