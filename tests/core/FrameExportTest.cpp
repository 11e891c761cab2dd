// The single-frame exports: the current frame as a file, the current frame
// as a background, and the stop-motion captures as a numbered sequence.
#include "ColourRender.h"
#include "HubTestSupport.h"
#include "ExternalTools.h"
#include "ModalAnswer.h"

#include "core/ImportExportService.h"
#include "core/ToolSettingsService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "io/ExportScalePopup.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "project/ProjectFileService.h"
#include "stopmotion/CaptureFiles.h"
#include "stopmotion/StopMotionService.h"
#include "widgets/NumericLineEdit.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers a file dialog with a typed path and every message box with OK.
void typePath(QWidget* modal, const QString& path) {
    // A modal that takes no path, such as the closing message box, makes typePath return false and
    // gets its button pressed instead.
    if (!ModalAnswer::typePath(modal, path))
        ModalAnswer::press(modal);
}

// The installed render paints a frame in a colour that depends on its number, so one pixel of an
// exported file tells which frame was drawn.
class FrameExportTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        hub->exports().installRender(&render);
        setKeys(hub->layers.front(), {0, 4});
        render.setExportScale(1.0);
    }
    void TearDown() override {
        // The render is a member of the fixture and dies after TearDown, so the hub must let go of
        // it first.
        hub->exports().installRender(nullptr);
        // StopMotionSequenceTest points the project into the temporary folder, which is deleted
        // with the fixture.
        hub->projectFiles().projectPath = QStringLiteral("Untitled");
        HubTest::TearDown();
    }

    QTemporaryDir folder;
    ColourRender render;
};

TEST_F(FrameExportTest, TheCurrentFrameIsSavedAtTheChosenScale) {
    hub->toolSettings().lastExportFolder = folder.path();
    const QString path = folder.filePath(QStringLiteral("still.png"));
    // The export opens several modals in a row. The handler tells them apart by type: the scale
    // popup gets 25 percent, the others go to typePath.
    ModalAnswer answer([&path](QWidget* modal) {
        if (auto* popup = qobject_cast<ExportScalePopup*>(modal)) {
            popup->scaleField->setText(QStringLiteral("25"));
            return QTest::mouseClick(popup->okButton, Qt::LeftButton);
        }
        typePath(modal, path);
    });
    hub->playback().currentKey = 4;
    hub->exports().exportCurrentFrame();
    EXPECT_EQ(answer.messages,
              QStringList{QStringLiteral("Export Current Frame: Export completed successfully.")});
    const QImage saved(path);
    // 25 percent of 1920 x 1080.
    EXPECT_EQ(saved.size(), QSize(480, 270));
    EXPECT_EQ(saved.pixelColor(5, 5), ColourRender::colourOf(4));
    // The chosen scale holds for this one export; the render is back at the value from SetUp.
    EXPECT_DOUBLE_EQ(render.exportScale(), 1.0);
    EXPECT_EQ(hub->toolSettings().lastExportFolder, folder.path());
}

TEST_F(FrameExportTest, EachFrameToBackgroundAddsTheNextNumberedBackground) {
    const QString backgrounds =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
        QStringLiteral("/Vexlora/Backgrounds/");
    // Numbers continue from the files in the folder, so it is emptied to make the first one
    // background1.png.
    QDir(backgrounds).removeRecursively();
    hub->exports().frameToBackground();
    hub->playback().currentKey = 4;
    hub->exports().frameToBackground();
    EXPECT_TRUE(QFileInfo::exists(backgrounds + QStringLiteral("background1.png")));
    ASSERT_TRUE(QFileInfo::exists(backgrounds + QStringLiteral("background2.png")));
    // The background entry names its image by id, not by position in hub->images, hence the
    // search.
    const int id = hub->propKeyframes.backgroundKeys.at(0).backgroundId;
    const auto image = std::find_if(hub->images.begin(), hub->images.end(),
                                    [id](const Image& each) { return each.id == id; });
    ASSERT_NE(image, hub->images.end());
    EXPECT_EQ(image->sourcePath, backgrounds + QStringLiteral("background2.png"));
    // The colour of frame 4 shows that the second background was drawn from the key current at
    // that call.
    EXPECT_EQ(image->pixmap.toImage().pixelColor(3, 3), ColourRender::colourOf(4));

    undo->undoIt();
    // One undo takes back the second background alone, and the entry names the first image again.
    EXPECT_EQ(hub->propKeyframes.backgroundKeys.at(0).backgroundId, hub->images[0].id);
    EXPECT_FALSE(hub->sceneKeys().addBackgroundImage(folder.filePath("none.png")));
}

// A capture can have a preview in Images and larger files in FullRes. The files are matched by
// base name, so cap_0001.jpg also finds the CR2 of the same name.
TEST(CaptureFiles, TheBestFilesOfACaptureComeJpegFirst) {
    const QTemporaryDir dir;
    // Opening a file for writing does not create its folder, so both must exist before the first
    // write.
    QDir(dir.path()).mkpath(QStringLiteral("Images"));
    QDir(dir.path()).mkpath(QStringLiteral("FullRes"));
    const auto write = [&dir](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    };
    write("Images/cap_0001.jpg", "jpeg");
    write("FullRes/cap_0001.CR2", "raw");
    write("FullRes/cap_0001.JPG", "jpeg");
    write("FullRes/cap_0001.txt", "notes");
    // An empty file does not count as a source, and neither does the text file above, so both are
    // absent from the result below.
    write("FullRes/cap_0001.nef", "");
    write("Images/cap_0002.jpg", "jpeg");
    const QString d = dir.path() + QLatin1Char('/');
    // FullRes wins over Images, the suffix matches in any case, and the JPEG stands before the raw
    // file.
    EXPECT_EQ(gatherCaptureSourceFiles(d, "cap_0001.jpg", false),
              (QStringList{d + "FullRes/cap_0001.JPG", d + "FullRes/cap_0001.CR2"}));
    // With the last argument true the preview is taken although larger files exist.
    EXPECT_EQ(gatherCaptureSourceFiles(d, "cap_0001.jpg", true),
              QStringList{d + "Images/cap_0001.jpg"});
    // Without a FullRes file the preview is the fallback; with neither file, as for cap_0003, the
    // list is empty.
    EXPECT_EQ(gatherCaptureSourceFiles(d, "cap_0002.jpg", false),
              QStringList{d + "Images/cap_0002.jpg"});
    EXPECT_TRUE(gatherCaptureSourceFiles(d, "cap_0003.jpg", false).isEmpty());
    EXPECT_TRUE(gatherCaptureSourceFiles(QString(), "cap_0001.jpg", false).isEmpty());
    for (const char* raw : {"cr2", "CR3", "raw", "raf", "NEF", "arw", "dng", "orf", "rw2"})
        EXPECT_TRUE(isRawImageSuffix(QString::fromLatin1(raw))) << raw;
    EXPECT_FALSE(isRawImageSuffix(QStringLiteral("jpg")));
}

// A saved project whose stop-motion layer shows capture A on frames 0-2 and
// B on 3-5; C is listed but its files are gone; frame 6 shows no capture.
class StopMotionSequenceTest : public FrameExportTest {
protected:
    void SetUp() override {
        FrameExportTest::SetUp();
        // The capture folder sits beside the project file and takes its base name: shot.vxproj
        // goes with shot_StopMotion.
        hub->projectFiles().projectPath = folder.filePath(QStringLiteral("shot.vxproj"));
        captures = folder.filePath(QStringLiteral("shot_StopMotion"));
        QDir().mkpath(captures + QStringLiteral("/Images"));
        QDir().mkpath(captures + QStringLiteral("/FullRes"));
        // Capture A has just a preview, B has a JPEG and a raw file, so the two give one and two
        // files per frame.
        ASSERT_TRUE(runTool("convert", {"-size", "64x48", "xc:#c81e1e",
                                        captures + QStringLiteral("/Images/cap_a.jpg")}));
        ASSERT_TRUE(runTool("convert", {"-size", "64x48", "xc:#1e1ec8",
                                        captures + QStringLiteral("/FullRes/cap_b.JPG")}));
        QFile raw(captures + QStringLiteral("/FullRes/cap_b.CR2"));
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        // The content is no real picture, but it must not be empty, or the file would be left out
        // of the sources.
        raw.write("raw data");
        raw.close();

        ImageGroup group;
        group.groupId = 9;
        for (const char* name : {"cap_a.jpg", "cap_b.jpg", "cap_c.jpg"}) {
            Image image;
            // The list grows with each image, so the three ids are consecutive and distinct.
            image.id = int(hub->images.size()) + 20;
            image.setCaptureFileName(QString::fromLatin1(name));
            hub->images.push_back(image);
            group.imageIds.push_back(image.id);
        }
        hub->imageGroups.push_back(group);

        Layer layer;
        layer.role = Layer::StopMotion;
        // Builds a key whose single segment shows the group's image at the given index: 0 is
        // cap_a, 1 is cap_b, 2 is cap_c.
        const auto showing = [](int index) {
            Figure figure = makeFigure(1, {{1, -1}});
            figure.segments[0].imageGroupId = 9;
            figure.segments[0].imageIndex = index;
            Frame frame;
            frame.figures.push_back(figure);
            return frame;
        };
        // A key's picture holds until the next key, so key 0 covers frames 0 to 2 and key 3 covers
        // 3 and 4. The empty key at 6 ends the hold of B.
        layer.frames[0] = showing(0);
        layer.frames[3] = showing(1);
        layer.frames[5] = showing(1);
        layer.frames[6] = Frame();
        layer.frames[7] = showing(2);
        hub->layers.push_back(layer);
    }

    QString captures;
};

TEST_F(StopMotionSequenceTest, CapturesAreCopiedFrameByFrameUnderOneNumberEach) {
    EXPECT_EQ(hub->stopMotion().stopMotionImageGroupIndex(), 0);
    EXPECT_EQ(hub->stopMotion().stopMotionCaptureCount(), 3);
    EXPECT_EQ(hub->stopMotion().captureImageRow(1), 1);
    // Rows run from 0 to 2, so 3 is past the end.
    EXPECT_EQ(hub->stopMotion().captureImageRow(3), -1);
    EXPECT_EQ(hub->stopMotion().captureFilePath(QStringLiteral("x.jpg"), 3),
              captures + QStringLiteral("/FullRes/x.jpg"));

    const QString out = folder.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    ModalAnswer answer([&out](QWidget* modal) { typePath(modal, out); });
    hub->exports().exportStopMotionSequence();
    ASSERT_EQ(answer.messages.size(), 1);
    // A gives 3 frames with 1 file and B gives 3 frames with 2 files: 6 frames, 9 files. The
    // missing C on frame 7 is reported as skipped, while frame 6 adds to neither count.
    EXPECT_EQ(answer.messages.front(),
              QStringLiteral("Export Stop Motion Sequence: Exported 6 sequence frame(s) (9 "
                             "file(s)).\n1 source file(s) were missing and were skipped."));
    const QStringList files = QDir(out).entryList(QDir::Files, QDir::Name);
    // The JPEG and the raw file of a frame share its number, and the suffix keeps its case.
    EXPECT_EQ(files, (QStringList{"shot_0001.jpg", "shot_0002.jpg", "shot_0003.jpg",
                                  "shot_0004.CR2", "shot_0004.JPG", "shot_0005.CR2",
                                  "shot_0005.JPG", "shot_0006.CR2", "shot_0006.JPG"}));
    const QImage first(out + QStringLiteral("/shot_0003.jpg"));
    EXPECT_EQ(first.size(), QSize(64, 48));
    // The source red is 0xc8 = 200; the tolerance allows for JPEG loss.
    EXPECT_NEAR(first.pixelColor(30, 20).red(), 200, 8);
    const QImage second(out + QStringLiteral("/shot_0006.JPG"));
    EXPECT_NEAR(second.pixelColor(30, 20).blue(), 200, 8);
    EXPECT_EQ(hub->toolSettings().lastExportFolder, out);
}

// Each step puts one more obstacle in the way. With the captures and the layer both gone, the
// layer's message appears, so the layer is checked before the captures.
TEST_F(StopMotionSequenceTest, WithoutCapturesItSaysWhy) {
    ModalAnswer answer([](QWidget* modal) { ModalAnswer::press(modal); });
    hub->projectFiles().projectPath = QStringLiteral("Untitled");
    hub->exports().exportStopMotionSequence();
    hub->projectFiles().projectPath = folder.filePath(QStringLiteral("shot.vxproj"));
    hub->imageGroups.clear();
    hub->exports().exportStopMotionSequence();
    hub->layers.pop_back();
    hub->exports().exportStopMotionSequence();
    EXPECT_EQ(answer.messages,
              (QStringList{"Export Stop Motion Sequence: No stop-motion capture folder is "
                           "available for this project.",
                           "Export Stop Motion Sequence: There are no stop-motion captures to "
                           "export.",
                           "Export Stop Motion Sequence: This project has no Stop Motion layer."}));
}

} // namespace
