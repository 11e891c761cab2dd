// Rebuilding the stop-motion layer from a folder of stills: the order, the
// refusals, the question, the copy of foreign stills and the one undo step.
#include "CaptureSupport.h"
#include "ExifJpeg.h"

#include "core/Director.h"
#include "project/ProjectFileService.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

// Replaces the three prompts of the rebuild with functions that record what they were given and
// answer from "chosen" and "answer". With "chosen" left empty, the folder dialog counts as
// cancelled.
class FolderRebuild : public CaptureTest {
protected:
    void SetUp() override {
        CaptureTest::SetUp();
        StopMotionService& service = hub->stopMotion();
        // The replacements below hold a pointer to this fixture, so the original prompts are kept
        // here and put back in TearDown before the fixture goes.
        kept = service.rebuildPrompts;
        service.rebuildPrompts.chooseFolder = [this](const QString&, const QString& start) {
            starts.append(start);
            return chosen;
        };
        service.rebuildPrompts.confirm = [this](const QString&, const QString& text) {
            questions.append(text);
            return answer;
        };
        service.rebuildPrompts.inform = [this](const QString& text, const QString&) {
            messages.append(text);
        };
    }
    void TearDown() override {
        hub->stopMotion().rebuildPrompts = kept;
        CaptureTest::TearDown();
    }

    QString still(const QString& folderName, const QString& name, QSize size, QRgb tint) {
        const QString dir = folder.filePath(folderName);
        QDir().mkpath(dir);
        const QString path = dir + QLatin1Char('/') + name;
        // The format argument decides, not the suffix: "only.png" further down holds JPEG data
        // under a PNG name and must still be readable.
        EXPECT_TRUE(testFrame(size, tint).save(path, "JPG"));
        return path;
    }
    // Needs a capture layer whose keys each have a figure with a segment; it does not check for
    // either. The names come in the order of the keys.
    QStringList keyFileNames() const {
        QStringList names;
        const int layer = captureLayer();
        const ImageGroup& group =
            hub->imageGroups[std::size_t(hub->stopMotion().stopMotionImageGroupIndex())];
        for (const auto& [key, frame] : hub->layers[std::size_t(layer)].frames) {
            // The index counts within the image group, not within the hub's images. It first gives
            // an id, and the image with that id gives the file name.
            const int index = frame.figures.front().segments.front().imageIndex;
            for (const Image& image : hub->images)
                if (image.id == group.imageIds[std::size_t(index)])
                    names.append(image.captureFileName);
        }
        return names;
    }

    StopMotionService::RebuildPrompts kept;
    QString chosen;
    bool answer = false;
    QStringList starts, questions, messages;
};

TEST_F(FolderRebuild, ForeignStillsAreCopiedInNaturalOrderAsOneUndoStep) {
    // The files are made out of order, and 10 is among them: plain text order would put shot_10
    // before shot_2. The upper-case suffix of shot_1 must be accepted too.
    still(QStringLiteral("elsewhere"), QStringLiteral("shot_2.jpg"), {64, 48}, qRgb(0, 200, 0));
    still(QStringLiteral("elsewhere"), QStringLiteral("shot_10.jpg"), {64, 48}, qRgb(0, 0, 200));
    still(QStringLiteral("elsewhere"), QStringLiteral("shot_1.JPG"), {64, 48}, qRgb(200, 0, 0));
    // A file that is no image lies among the stills and must be passed over without a message.
    QFile notes(folder.filePath(QStringLiteral("elsewhere/notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a still");
    notes.close();
    chosen = folder.filePath(QStringLiteral("elsewhere"));
    QSignalSpy status(hub, &Director::transientStatusMessage);

    hub->stopMotion().rebuildStopMotionFromFolder();
    EXPECT_TRUE(questions.isEmpty()) << "nothing to replace, nothing to ask";
    EXPECT_EQ(captureKeys(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(keyFileNames(), (QStringList{"shot_1.JPG", "shot_2.jpg", "shot_10.jpg"}));
    const QString own = folder.filePath(QStringLiteral("shoot_StopMotion"));
    EXPECT_EQ(session->captureFolder(), own);
    for (const char* name : {"shot_1.JPG", "shot_2.jpg", "shot_10.jpg"})
        EXPECT_TRUE(QFile::exists(own + QStringLiteral("/Images/") + QLatin1String(name)));
    EXPECT_TRUE(QFile::exists(chosen + QStringLiteral("/shot_2.jpg"))) << "the originals stay";
    // Three stills fill the frames 0 to 2, so the camera stands at 3, the next free one.
    EXPECT_EQ(session->cameraAt(), 3);
    ASSERT_GE(status.count(), 1);
    EXPECT_EQ(status.last().at(0).toString(),
              QStringLiteral("Rebuilt Stop Motion with 3 frames (shot_1.JPG – shot_10.jpg)"));

    // The keys survive a save and an open: their stills are the project's own.
    ASSERT_TRUE(hub->projectFiles().save());
    // The scene is emptied first, so the names checked after the open can only come from the saved
    // file.
    hub->resetScene(1920, 1080);
    ASSERT_TRUE(hub->projectFiles().openProject(folder.filePath(QStringLiteral("shoot.vxproj"))));
    EXPECT_EQ(keyFileNames(), (QStringList{"shot_1.JPG", "shot_2.jpg", "shot_10.jpg"}));

    // Rebuilding over captures asks first; Cancel changes nothing.
    answer = false;
    // "chosen" still names the first folder. The layer has captures now, so the question comes,
    // and the refusal leaves the keys alone.
    hub->stopMotion().rebuildStopMotionFromFolder();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(captureKeys(), (std::vector<int>{0, 1, 2}));

    answer = true;
    chosen = folder.filePath(QStringLiteral("single"));
    still(QStringLiteral("single"), QStringLiteral("only.png"), {40, 30}, qRgb(9, 9, 9));
    // Counted after the refused rebuild and just before the accepted one: replacing three keys by
    // one, with the camera's move, must add a single entry.
    const std::size_t entries = undo->undoEntries().size();
    hub->stopMotion().rebuildStopMotionFromFolder();
    EXPECT_EQ(undo->undoEntries().size(), entries + 1);
    EXPECT_EQ(keyFileNames(), QStringList{"only.png"});
    EXPECT_EQ(session->cameraAt(), 1);
    // With one still the message uses the singular and gives one name instead of a range.
    EXPECT_EQ(status.last().at(0).toString(),
              QStringLiteral("Rebuilt Stop Motion with 1 frame (only.png)"));
    undo->undoIt();
    EXPECT_EQ(keyFileNames(), (QStringList{"shot_1.JPG", "shot_2.jpg", "shot_10.jpg"}));
    EXPECT_EQ(session->cameraAt(), 3) << "one undo step puts the camera back too";
}

// Each still is let go once its thumbnail is made; the playhead's window is
// what stays in memory, as after opening the project.
TEST_F(FolderRebuild, OnlyThePlayheadsWindowOfStillsStaysInMemory) {
    // In natural order the file s_n becomes capture n - 1, so capture 12 is s_13.jpg.
    for (int n = 1; n <= 40; ++n)
        still(QStringLiteral("many"), QStringLiteral("s_%1.jpg").arg(n), {32, 24},
              qRgb(n * 6, 100, 0));
    chosen = folder.filePath(QStringLiteral("many"));
    StopMotionService& service = hub->stopMotion();
    service.rebuildStopMotionFromFolder();
    ASSERT_EQ(captureKeys().size(), 40u);
    // A capture without an image gives a negative row and counts as not loaded.
    const auto loaded = [&](int capture) {
        const int row = service.captureImageRow(capture);
        return row >= 0 && !hub->images[std::size_t(row)].pixmap.isNull();
    };
    // Checked before any waiting, since the still under the playhead must not depend on a loader
    // thread.
    EXPECT_TRUE(loaded(0)) << "the still at the playhead shows at once";
    // The loaders have to finish first: until then a missing pixmap could simply be late, and the
    // checks for absent ones would prove nothing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !service.captureImageLoadersRunning(); }, 10000));
    // With the playhead at 0, captures near the start are loaded and so are 30 and 39 towards the
    // end; 12, 20 and 29 in between are not.
    for (const int capture : {1, 5, 9, 30, 39})
        EXPECT_TRUE(loaded(capture)) << capture;
    for (const int capture : {12, 20, 29})
        EXPECT_FALSE(loaded(capture)) << capture << " is outside every window";
}

TEST_F(FolderRebuild, ASidewaysStillIsSizedUpright) {
    // Stored 40 x 20 with a quarter turn: shown twice as high as wide.
    const QString path =
        still(QStringLiteral("phone"), QStringLiteral("shot_1.jpg"), {40, 20}, qRgb(0, 90, 0));
    ASSERT_TRUE(addExifOrientation(path, 6));
    chosen = folder.filePath(QStringLiteral("phone"));
    hub->stopMotion().rebuildStopMotionFromFolder();
    ASSERT_EQ(captureKeys(), (std::vector<int>{0}));
    const Frame& key = hub->layers[std::size_t(captureLayer())].frames.at(0);
    // The segment's length is the height for a picture as wide as the scene. Upright the still is
    // 20 x 40, which gives 40 / 20 = 2 times the scene's width; unturned it would be 20 / 40 =
    // 0.5.
    EXPECT_DOUBLE_EQ(key.figures.at(0).segments.at(0).length, 2.0 * hub->sceneWidth);
}

TEST_F(FolderRebuild, ACaptureRootItsImagesAndItsLiveViewAllBindTheRoot) {
    const QString own = folder.filePath(QStringLiteral("shoot_StopMotion"));
    goLive(testFrame({64, 48}, qRgb(0, 120, 0)));
    shoot(2);
    // The two shots are already on the layer, so each rebuild asks and needs a yes.
    answer = true;
    for (const QString& pick :
         {own, own + QStringLiteral("/Images"), own + QStringLiteral("/LiveView")}) {
        chosen = pick;
        // The root and both of its subfolders must lead to the same root and the same stills, not
        // to a root nested inside it.
        hub->stopMotion().rebuildStopMotionFromFolder();
        EXPECT_EQ(session->captureFolder(), own) << pick.toStdString();
        EXPECT_EQ(keyFileNames(), (QStringList{"stopmo_0001.jpg", "stopmo_0002.jpg"}));
    }
    // Three rebuilds later there are still two files, so no pass has copied a still beside itself
    // under another name.
    EXPECT_EQ(QDir(own + QStringLiteral("/Images")).entryList(QDir::Files).size(), 2)
        << "its own stills are never copied";
}

TEST_F(FolderRebuild, FoldersWithoutStillsSaySoAndChangeNothing) {
    QDir().mkpath(folder.filePath(QStringLiteral("empty")));
    QFile broken(folder.filePath(QStringLiteral("broken/frame.png")));
    QDir().mkpath(folder.filePath(QStringLiteral("broken")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The suffix makes this file a candidate and its content cannot be decoded, which leads to a
    // different message from a folder with no image files. The text file beside it is no
    // candidate.
    broken.write("not a png at all");
    broken.close();
    QFile text(folder.filePath(QStringLiteral("broken/readme.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();

    const std::size_t entries = undo->undoEntries().size();
    // "chosen" is still empty here, so this first call is the cancelled dialog.
    hub->stopMotion().rebuildStopMotionFromFolder();
    EXPECT_TRUE(messages.isEmpty()) << "cancelled: nothing";
    chosen = folder.filePath(QStringLiteral("empty"));
    hub->stopMotion().rebuildStopMotionFromFolder();
    chosen = folder.filePath(QStringLiteral("broken"));
    hub->stopMotion().rebuildStopMotionFromFolder();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], QStringLiteral("No image files were found in:\n") +
                               folder.filePath(QStringLiteral("empty")));
    EXPECT_EQ(messages[1],
              QStringLiteral("None of the files in that folder could be read as images."));
    // Both a missing layer and a layer without captures pass; what matters is that no key appeared
    // and, below, that no undo entry was added.
    EXPECT_EQ(captureLayer() < 0 ? std::vector<int>() : captureKeys(), std::vector<int>());
    EXPECT_EQ(undo->undoEntries().size(), entries);
}

} // namespace
