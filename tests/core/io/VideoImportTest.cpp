/*
 * Takes small clips made by ffmpeg through the whole video import: probing the length, asking for
 * a range, extracting stills, linking them as an image sequence and adding the sound. It then
 * checks the helpers underneath, which build tool arguments, list frames and cope with damaged
 * input. The range dialog and the messages are replaced by runners that share the fixture's
 * fields, so a test sets rangeStart and rangeEnd before it imports and reads askedDuration
 * afterwards. ffmpeg has to be installed for these tests to run.
 */
#include "../HubTestSupport.h"
#include "ExternalTools.h"
#include "FuzzCorpus.h"

#include "core/ImportExportService.h"
#include "io/MediaTools.h"
#include "model/ImageReading.h"
#include "project/ProjectFileService.h"
#include "sound/SoundService.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class VideoImportTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        // Extracted stills go into a folder next to the project and named after it, so film.vxproj
        // gives film_VideoImport inside the temporary folder.
        hub->projectFiles().projectPath = folder.filePath(QStringLiteral("film.vxproj"));
        hub->exports().setImportMessageRunner(
            [this](const QString& text, const QString&) { messages.append(text); });
        // Stands in for the range dialog: it notes the length it was told, hands out the fixture's
        // range and counts as accepted when rangeEnd is above 0.
        hub->exports().setVideoRangeRunner(
            [this](double duration, double maxLength, double& start, double& end) {
                askedDuration = duration;
                EXPECT_EQ(maxLength, 30.0);
                start = rangeStart;
                end = rangeEnd;
                return askedDuration >= 0 && rangeEnd > 0;
            });
    }
    void TearDown() override {
        hub->exports().setImportMessageRunner(nullptr);
        hub->exports().setVideoRangeRunner(nullptr);
        // The path must not go on pointing into the temporary folder, which is removed with the
        // fixture.
        hub->projectFiles().projectPath = QStringLiteral("Untitled");
        HubTest::TearDown();
    }
    // A test pattern with a tone, small so that ffmpeg is quick.
    QString makeVideo(const QString& name, double seconds, bool sound = true) {
        const QString path = folder.filePath(name);
        QStringList arguments{
            QStringLiteral("-v"),
            QStringLiteral("error"),
            QStringLiteral("-y"),
            QStringLiteral("-f"),
            QStringLiteral("lavfi"),
            QStringLiteral("-i"),
            QStringLiteral("testsrc=size=64x48:rate=24:duration=%1").arg(seconds)};
        // The tone is a second input, so it has to come before the output options; ffmpeg applies
        // options to the file that follows them. Without it the video has no audio track at all.
        if (sound)
            arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                      << QStringLiteral("sine=frequency=440:duration=%1").arg(seconds);
        arguments << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << path;
        // A failure is recorded but does not stop the test, so the path is returned even if no
        // file was made.
        EXPECT_TRUE(runTool(QStringLiteral("ffmpeg"), arguments)) << name.toStdString();
        return path;
    }
    QString importRoot() const { return folder.filePath(QStringLiteral("film_VideoImport")); }

    QTemporaryDir folder;
    QStringList messages;
    // -100 means the range was not asked for; it differs from the -1 that probing gives for a file
    // it cannot read.
    double askedDuration = -100;
    double rangeStart = 0;
    // At 0 the range runner answers as a cancelled dialog, so a test has to set an end to be let
    // through.
    double rangeEnd = 0;
};

TEST_F(VideoImportTest, StillsAtTheProjectRateAndItsSoundComeIn) {
    // The space is part of the check: the folder is called clip_one, while the layer keeps "clip
    // one".
    const QString video = makeVideo(QStringLiteral("clip one.mp4"), 5);
    EXPECT_NEAR(probeVideoDuration(video), 5.0, 0.1);
    QSignalSpy status(hub, &Director::transientStatusMessage);
    const int count = hub->exports().importVideoFile(video);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(askedDuration, -100) << "a short video is taken whole";
    // One frame of leeway, because the rounding at the end of the clip may add or drop a still;
    // later checks use the real count.
    EXPECT_NEAR(count, 60, 1) << "5 s at 12 fps";
    const QString imported = importRoot() + QStringLiteral("/clip_one");
    EXPECT_EQ(listExtractedFrames(imported).size(), count);
    EXPECT_TRUE(QFileInfo::exists(imported + QStringLiteral("/audio.wav")));
    EXPECT_EQ(hub->soundClips.clips.size(), 1u);
    EXPECT_EQ(hub->layers.back().name, QStringLiteral("clip one"));
    ASSERT_GE(status.count(), 1);
    EXPECT_EQ(status.last().at(0).toString(),
              QStringLiteral("Imported %1 frames at 12 fps with audio").arg(count));

    // The same video again gets a folder of its own.
    EXPECT_GT(hub->exports().importVideoFile(video), 0);
    // The first import's stills are still linked by path, so writing into the same folder would
    // change pictures already in the scene.
    EXPECT_TRUE(QFileInfo::exists(imported + QStringLiteral("_2/frame_0001.jpg")));
}

TEST_F(VideoImportTest, ALongVideoAsksForARange) {
    // 31 seconds is just over the limit of 30, so the range is asked for.
    const QString video = makeVideo(QStringLiteral("long.mp4"), 31, false);
    rangeStart = 5;
    // 0.04 s at 12 fps is about half a frame, so the range is refused with a message before
    // anything is extracted.
    rangeEnd = 5.04;
    EXPECT_EQ(hub->exports().importVideoFile(video), 0);
    EXPECT_NEAR(askedDuration, 31, 0.1);
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("Choose a range longer than a fraction of a second.")});
    EXPECT_FALSE(QFileInfo::exists(importRoot())) << "nothing extracted";

    messages.clear();
    rangeStart = 10;
    rangeEnd = 12;
    QSignalSpy status(hub, &Director::transientStatusMessage);
    // Two seconds at 12 fps are 24 frames, so the chosen range is what gets extracted, not the 31
    // seconds.
    EXPECT_NEAR(hub->exports().importVideoFile(video), 24, 1);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(status.last().at(0).toString().endsWith(QStringLiteral("(no audio track)")));

    rangeEnd = 0;
    EXPECT_EQ(hub->exports().importVideoFile(video), 0) << "a cancelled range";
}

TEST_F(VideoImportTest, CancellingTheExtractionLeavesNoFolder) {
    const QString video = makeVideo(QStringLiteral("cancel.mp4"), 3);
    // Fires the first time the import lets events through and cancels the progress dialog it finds
    // then, which belongs to the extraction.
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(widget))
                progress->cancel();
    });
    EXPECT_EQ(hub->exports().importVideoFile(video), 0);
    EXPECT_TRUE(messages.isEmpty()) << "a cancel says nothing";
    EXPECT_FALSE(QFileInfo::exists(importRoot()));
    EXPECT_EQ(hub->layers.size(), 1u);

    // Cancelled while the stills are linked: they go as well.
    const std::size_t images = hub->images.size();
    QTimer poll;
    // Going by the label lets the extraction finish and cancels just the linking that follows, so
    // this time there are stills on disk and images in the hub to take back.
    QObject::connect(&poll, &QTimer::timeout, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(widget))
                if (progress->labelText() == QStringLiteral("Importing image sequence…"))
                    progress->cancel();
    });
    poll.start(0);
    EXPECT_EQ(hub->exports().importVideoFile(video), 0);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(importRoot()));
    EXPECT_EQ(hub->images.size(), images);
    EXPECT_EQ(hub->layers.size(), 1u);
}

TEST_F(VideoImportTest, ToolArgumentsAreListsWithFileInputsOnly) {
    QStringList arguments;
    // Times are written with three decimals, and a start of 0 leaves out -ss altogether, as the
    // second call shows.
    appendSeekTrimArgs(arguments, 12.5, 30);
    EXPECT_EQ(arguments, (QStringList{"-ss", "12.500", "-t", "30.000"}));
    arguments.clear();
    appendSeekTrimArgs(arguments, 0, 12);
    EXPECT_EQ(arguments, (QStringList{"-t", "12.000"}));
    // The file: prefix makes ffmpeg take the rest as a path; without it, text before a colon can
    // be read as the name of a protocol.
    EXPECT_EQ(mediaToolInput(QStringLiteral("/a/http:x.mp4")),
              QStringLiteral("file:/a/http:x.mp4"));
    // ffmpeg fills in the frame number by formatting the whole path, so a % in a folder name has
    // to be doubled to come out as itself; %04d stays the one real placeholder.
    EXPECT_EQ(mediaToolFramePattern(QStringLiteral("/a/100%")),
              QStringLiteral("/a/100%%/frame_%04d.jpg"));
    // A name of another protocol is read as a file, and is missing.
    QString error;
    EXPECT_FALSE(extractVideoFrames(QStringLiteral("concat:") + folder.filePath("a.mp4"),
                                    folder.filePath(QStringLiteral("out")), 12, &error, 0, 0));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(listExtractedFrames(folder.filePath(QStringLiteral("out"))).isEmpty());
    EXPECT_FALSE(extractVideoFrames(QString(), folder.path(), 12, &error, 0, 0));
    EXPECT_EQ(error, QStringLiteral("Invalid extract path."));
    // A missing file gives -1, which cannot be mistaken for a length.
    EXPECT_EQ(probeVideoDuration(folder.filePath(QStringLiteral("none.mp4"))), -1);
    EXPECT_FALSE(findMediaTool(QStringLiteral("ffmpeg")).isEmpty());
}

TEST_F(VideoImportTest, OtherStillsAreListedWhenNoFrameNamesExist) {
    const QString stills = folder.filePath(QStringLiteral("stills"));
    QDir().mkpath(stills);
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // Saved as b before a, so the list below has to be sorted by the code and cannot merely follow
    // the order of creation.
    image.save(stills + QStringLiteral("/b.jpg"));
    image.save(stills + QStringLiteral("/a.jpg"));
    // Has the name of a frame but is not a JPEG, so it neither counts as an extracted frame nor
    // appears among the other stills.
    image.save(stills + QStringLiteral("/frame_0001.png"));
    // Has the right ending but no picture inside, so the list has to look at the content and leave
    // it out.
    QFile broken(stills + QStringLiteral("/c.jpg"));
    broken.open(QIODevice::WriteOnly);
    broken.write("not a picture");
    broken.close();
    EXPECT_EQ(listExtractedFrames(stills), (QStringList{stills + "/a.jpg", stills + "/b.jpg"}));
}

// Whatever the media tool makes of a video, the import either says why it
// failed or lists stills that every one reads.
TEST_F(VideoImportTest, FuzzCorpusExtractsReadableFramesOrAReason) {
    const auto inputs = fuzzCorpus("video_frames");
    ASSERT_FALSE(inputs.isEmpty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name.toStdString());
        // A fresh folder for each input, so stills of one cannot be listed as the result of the
        // next.
        const QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("input.mp4"));
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const QString out = dir.filePath(QStringLiteral("frames"));
        QString error;
        if (!extractVideoFrames(source, out, 4, &error, 0, 1)) {
            EXPECT_FALSE(error.isEmpty());
            // Inputs named seed- have to extract; the others may fail, as long as a reason is
            // given.
            EXPECT_FALSE(name.startsWith(QLatin1String("seed-"))) << error.toStdString();
            continue;
        }
        const QStringList frames = listExtractedFrames(out);
        // For the other inputs an extraction that succeeds may still yield no stills, so an empty
        // list counts as a failure just for the seeds.
        if (name.startsWith(QLatin1String("seed-"))) {
            EXPECT_FALSE(frames.isEmpty());
        }
        for (const QString& frame : frames) {
            QImageReader reader(frame);
            // Decodes each listed still in full, since the promise is that whatever is listed can
            // be read and not merely that the file exists.
            EXPECT_FALSE(readBoundedImage(reader).isNull()) << frame.toStdString();
        }
    }
}

} // namespace
