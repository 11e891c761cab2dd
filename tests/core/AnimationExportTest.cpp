// The animation export run behind the export dialog: frames, numbering,
// soundtrack, cancel and failures, read back by the programs users open
// them with.
#include "ColourRender.h"
#include "ExternalTools.h"
#include "FileSizeLimit.h"
#include "HubTestSupport.h"
#include "ModalAnswer.h"
#include "ProcessThreads.h"
#include "SoundTracks.h"

#include "audio/TSoundTrackReaderWav.h"
#include "audio/TSoundTrackWriterWav.h"
#include "core/CacheFolder.h"
#include "core/ExportServices.h"
#include "core/ImportExportService.h"
#include "core/ToolSettingsService.h"
#include "io/ExportSettings.h"
#include "sound/SoundService.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace {

// Runs real exports into a temporary folder with a renderer that paints a known colour for a frame
// number, so a picture read back tells which frame it came from. The base scene has ten frames at
// 12 frames a second.
class AnimationExportTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        hub->exports().installRender(&render);
        setKeys(hub->layers.front(), {0, 9});
        hub->fps = 12;
        highQualityBefore = hub->display().highQuality;
        // Both this switch and the scale below get values that an export changes while it runs, so
        // a test can see that they are put back afterwards.
        hub->display().highQuality = false;
        render.setExportScale(0.75);
    }
    void TearDown() override {
        // The renderer is a member of this fixture, so the hub lets go of it while both still
        // exist.
        hub->exports().installRender(nullptr);
        // The switch is the program's setting: later tests expect it as they found it.
        hub->display().highQuality = highQualityBefore;
        HubTest::TearDown();
    }

    // One second of sound from frame 0.
    void addSoundClip() {
        // The vector holds interleaved stereo: 2 * 44100 values at 44100 Hz make one second. A
        // failed ASSERT here leaves just this helper, and the calling test goes on.
        const QString wav = folder.filePath(QStringLiteral("tone.wav"));
        ASSERT_TRUE(TSoundTrackWriterWav(wav).save(
            *makeSoundTrack16(44100, 2, std::vector<qint16>(2 * 44100, 6000))));
        ASSERT_TRUE(hub->sound().setSound(wav));
    }

    // Runs the export, answering every message box with OK; the boxes seen.
    QStringList run(const ExportSettings& settings) {
        // The answerer has to exist before the export starts, since a message box would otherwise
        // wait for a user. Its messages read "title: text".
        ModalAnswer answer([](QWidget* modal) { ModalAnswer::press(modal); });
        hub->exports().runAnimationExport(settings);
        return answer.messages;
    }

    // For an image sequence the destination is a folder; for a video or a GIF it is the file.
    ExportSettings sequence(const QString& name) const {
        ExportSettings s;
        s.format = ExportSettings::ImageSequence;
        s.destination = folder.filePath(name);
        return s;
    }

    // Sorted by name, which is also frame order as long as the numbers share one width. A folder
    // that doesn't exist gives an empty list.
    QStringList pngsIn(const QString& path) const {
        return QDir(path).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    }

    QTemporaryDir folder;
    ColourRender render;
    bool highQualityBefore = true;
};

TEST(ExportNumbering, WidthsNamesAndProjectNames) {
    // The width comes from the last number, start + count - 1, and is at least 4. From 9990, 20
    // files end at 10009 and need 5 digits, while 120 files from 1 end at 120 and keep 4.
    const std::tuple<int, int, int> widths[] = {
        {1, 120, 4}, {9990, 20, 5}, {9998, 5, 5}, {1, 1, 4}, {123456, 1, 6}, {-50, 1, 4},
    };
    for (const auto& [start, count, width] : widths)
        EXPECT_EQ(fileNumberWidth(start, count), width) << start << "+" << count;
    EXPECT_EQ(fileNumberText(7, 4), QStringLiteral("0007"));
    // The width is a minimum: a longer number is never cut.
    EXPECT_EQ(fileNumberText(123456, 4), QStringLiteral("123456"));
    EXPECT_EQ(exportProjectName(QStringLiteral("Untitled")), QStringLiteral("Untitled"));
    // The folder goes, and so does everything from the first dot, not just the last suffix.
    EXPECT_EQ(exportProjectName(QStringLiteral("/p/walk.cycle.vxproj")), QStringLiteral("walk"));
}

TEST_F(AnimationExportTest, ARangeBecomesNumberedPngsWithItsOwnSoundtrack) {
    addSoundClip();
    ExportSettings s = sequence(QStringLiteral("seq"));
    s.allFrames = false;
    // The range counts from 1 and includes both ends, while the renderer counts from 0: 3 to 5
    // renders frames 2, 3 and 4.
    s.fromFrame = 3;
    s.toFrame = 5;
    s.transparent = true;
    s.preset = ExportSettings::Draft;
    const QStringList messages = run(s);
    ASSERT_EQ(messages, QStringList{QStringLiteral("Export Image Sequence: Export completed "
                                                   "successfully.")});
    EXPECT_EQ(render.rendered, (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(render.lastTransparent);
    EXPECT_TRUE(render.highQualityWhileRendering);
    EXPECT_FALSE(hub->display().highQuality) << "restored";
    EXPECT_DOUBLE_EQ(render.exportScale(), 0.75) << "restored";
    const QString seq = folder.filePath(QStringLiteral("seq"));
    EXPECT_EQ(hub->toolSettings().lastExportFolder, seq);
    // File numbers start from the settings' own start number, not from the range, so frame 3 of
    // the scene becomes 0001.
    ASSERT_EQ(pngsIn(seq),
              (QStringList{"Untitled_0001.png", "Untitled_0002.png", "Untitled_0003.png"}));
    const QImage second(seq + QStringLiteral("/Untitled_0002.png"));
    EXPECT_EQ(second.size(), QSize(960, 540));
    // The second file holds the second frame of the range, which is 3 for the renderer.
    EXPECT_EQ(second.pixelColor(10, 10), ColourRender::colourOf(3));
    // The soundtrack covers 2/12 s to 5/12 s.
    const auto wav = TSoundTrackReaderWav(seq + QStringLiteral("/soundtrack.wav")).load();
    ASSERT_TRUE(wav);
    // Three frames at 12 a second last a quarter of a second, 11025 samples. The tolerance of 1
    // allows for rounding at the cuts.
    EXPECT_NEAR(wav->sampleCount(), 44100 / 4, 1);

    // A range from the first frame is cut as well: the scene's 10 frames
    // would otherwise leave a soundtrack of the whole scene.
    s.fromFrame = 1;
    s.toFrame = 2;
    s.destination = folder.filePath(QStringLiteral("start"));
    run(s);
    EXPECT_NEAR(TSoundTrackReaderWav(s.destination + QStringLiteral("/soundtrack.wav"))
                    .load()
                    ->sampleCount(),
                44100 * 2 / 12, 1);
}

TEST_F(AnimationExportTest, NumberingPastTenThousandWidensEveryName) {
    ExportSettings s = sequence(QStringLiteral("wide"));
    s.allFrames = false;
    s.fromFrame = 1;
    s.toFrame = 5;
    // The last number is 9998 + 4 = 10002, so 9998 and 9999 are padded to five digits too and the
    // names still sort in frame order.
    s.fileNumberStart = 9998;
    run(s);
    EXPECT_EQ(pngsIn(s.destination),
              (QStringList{"Untitled_09998.png", "Untitled_09999.png", "Untitled_10000.png",
                           "Untitled_10001.png", "Untitled_10002.png"}));
    EXPECT_FALSE(QFileInfo::exists(s.destination + QStringLiteral("/soundtrack.wav")))
        << "no clips, no soundtrack";
}

TEST_F(AnimationExportTest, AVideoKeepsItsSuffixIsEvenedAndCarriesTheSound) {
    // Both sides are odd on purpose: the video comes out at 102 x 58, as common video formats
    // store colour for blocks of 2 x 2 pixels. Rate and keys are set after the reset so that they
    // apply to the new scene.
    hub->resetScene(101, 57);
    hub->fps = 12;
    setKeys(hub->layers.front(), {0, 11});
    addSoundClip();
    ExportSettings s;
    // The capital suffix is accepted as it stands, and the file is then read under exactly this
    // name.
    s.destination = folder.filePath(QStringLiteral("clip.MP4"));
    s.transparent = true;
    const QStringList messages = run(s);
    ASSERT_EQ(messages,
              QStringList{QStringLiteral("Export Video: Export completed successfully.")});
    EXPECT_FALSE(render.lastTransparent) << "video is opaque";
    QByteArray probe;
    ASSERT_TRUE(
        runTool(QStringLiteral("ffprobe"),
                {"-v", "error", "-count_frames", "-show_entries",
                 "stream=codec_type,width,height,nb_read_frames", "-of", "csv=p=0", s.destination},
                &probe));
    // The fields are type, width, height and the number of frames actually decoded, 12 for keys at
    // 0 and 11.
    EXPECT_TRUE(probe.contains("video,102,58,12")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("audio")) << probe.toStdString();
    // Every frame once, in order, though they are encoded on another thread.
    QByteArray frames;
    ASSERT_TRUE(runTool(
        QStringLiteral("ffmpeg"),
        {"-v", "error", "-i", s.destination, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"}, &frames));
    // Raw rgb24 has three bytes a pixel and no padding between rows or frames, so a frame's place
    // is a plain multiple of this size.
    constexpr int kFrameBytes = 102 * 58 * 3;
    ASSERT_EQ(frames.size(), 12 * kFrameBytes);
    for (int n = 0; n < 12; ++n) {
        const QColor expected = ColourRender::colourOf(n);
        // The pixel at 20, 20 of frame n. For n = 1 that is 17748 + 2060 * 3 = 23928.
        const int at = n * kFrameBytes + (20 * 102 + 20) * 3;
        // Lossy coding and the colour conversion shift values a little, hence the tolerance. The
        // cast is needed because a char may be signed.
        EXPECT_NEAR(quint8(frames[at]), expected.red(), 12) << n;
        EXPECT_NEAR(quint8(frames[at + 1]), expected.green(), 12) << n;
        EXPECT_NEAR(quint8(frames[at + 2]), expected.blue(), 12) << n;
    }
    EXPECT_TRUE(QDir(runCacheFolder()).entryList(QDir::Files).isEmpty())
        << "the soundtrack and temporary files are gone";
}

// Beside renders on the processor the encoder runs on a quarter of the
// cores, fewer threads than libx264 takes by itself beside a graphics card.
TEST_F(AnimationExportTest, TheEncoderLeavesASoftwareRasteriserItsCores) {
    if (QThread::idealThreadCount() < 4)
        GTEST_SKIP() << "libx264 takes few threads here by itself";
    // Exports one video and returns the thread count taken while frame 5 is rendered, the same
    // point in both runs, so that the two counts can be compared.
    const auto threadsWhileRendering = [&](bool onProcessor, const char* name) {
        render.onProcessor = onProcessor;
        int threads = 0;
        render.onRender = [&threads](int frame, QImage&) {
            if (frame == 5)
                threads = processThreads();
        };
        ExportSettings s;
        s.destination = folder.filePath(QString::fromLatin1(name));
        EXPECT_EQ(run(s),
                  QStringList{QStringLiteral("Export Video: Export completed successfully.")});
        // The hook holds a reference to the local count, so it must be gone before this function
        // returns.
        render.onRender = nullptr;
        return threads;
    };
    // The count beside a card is the baseline: the test compares two runs on the same machine
    // rather than expecting a fixed number.
    const int besideCard = threadsWhileRendering(false, "card.mp4");
    EXPECT_LT(threadsWhileRendering(true, "software.mp4"), besideCard);
}

TEST_F(AnimationExportTest, AGifHoldsEveryFrameAtTheSceneRate) {
    ExportSettings s;
    s.format = ExportSettings::Gif;
    s.preset = ExportSettings::Draft;
    // No suffix is given here, and the export adds ".gif".
    s.destination = folder.filePath(QStringLiteral("loop"));
    ASSERT_EQ(run(s), QStringList{QStringLiteral("Export Gif: Export completed successfully.")});
    QByteArray probe;
    ASSERT_TRUE(runTool(QStringLiteral("identify"),
                        {"-format", "%w %h %T\n", s.destination + QStringLiteral(".gif")}, &probe));
    // identify prints a line for each frame, here ten. The delay is in hundredths of a second: 100
    // / 12 is 8.33, stored as 8.
    const QList<QByteArray> lines = probe.trimmed().split('\n');
    EXPECT_EQ(lines.size(), 10);
    EXPECT_EQ(lines.front(), QByteArray("960 540 8")) << "half the scene, 1/12 s a frame";
}

TEST_F(AnimationExportTest, CancelAndFailuresLeaveNoPartOfTheRunBehind) {
    // A cancel in the third of ten frames removes what was written.
    render.onRender = [](int frame, QImage&) {
        if (frame == 2)
            qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())->cancel();
    };
    ExportSettings s = sequence(QStringLiteral("cancelled"));
    EXPECT_EQ(run(s), QStringList{QStringLiteral("Export Image Sequence: Export cancelled.")});
    // The frame in which the cancel came is still counted, but no further one is rendered.
    EXPECT_EQ(render.rendered.size(), 3u);
    EXPECT_TRUE(pngsIn(s.destination).isEmpty());

    // A cancelled or failed video leaves the older file of that name alone.
    const QString video = folder.filePath(QStringLiteral("old.mp4"));
    {
        // The inner block closes the file, so its text is on disk before the export is pointed at
        // the same name.
        QFile old(video);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older export");
    }
    s.format = ExportSettings::Video;
    s.destination = video;
    // The cancelling hook is still installed, so this run also stops at its third frame.
    EXPECT_EQ(run(s), QStringList{QStringLiteral("Export Video: Export cancelled.")});
    render.onRender = nullptr;
    // The renderer's frame 4 is the user's frame 5, the number the message gives.
    render.failAt = 4;
    const QStringList failed = run(s);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.front(), QStringLiteral("Export Video: OpenGL rendering failed while "
                                             "exporting frame 5.\n\nDetails:\nno context"));
    QFile old(video);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("older export"));
    // The display switch and the scale are restored after a cancel and a failure as well as after
    // a success.
    EXPECT_FALSE(hub->display().highQuality);
    EXPECT_DOUBLE_EQ(render.exportScale(), 0.75);

    // The drive fills while the encoder writes: the encoder's words are
    // said, the render stops soon after and the older file stays.
    setKeys(hub->layers.front(), {0, 199});
    render.failAt = -1;
    render.rendered.clear();
    // Noise hardly compresses, so the file grows to the limit long before the 200 frames are done.
    // Seeding with the frame number gives the same pictures on every run.
    render.onRender = [](int frame, QImage& picture) {
        QRandomGenerator random(static_cast<quint32>(frame));
        for (int y = 0; y < picture.height(); ++y)
            random.fillRange(reinterpret_cast<quint32*>(picture.scanLine(y)), picture.width());
    };
    {
        // The limit of 1 MiB is held in a block of its own so that it ends before the checks that
        // follow.
        const FileSizeLimit full(1024 * 1024);
        const QStringList stopped = run(s);
        ASSERT_EQ(stopped.size(), 1);
        // The message is matched by its beginning because the frame number depends on how far the
        // encoder has come.
        EXPECT_TRUE(stopped.front().startsWith(
            QStringLiteral("Export Video: The video encoder stopped at frame ")))
            << stopped.front().toStdString();
        EXPECT_TRUE(stopped.front().contains(QStringLiteral("(File too large)")));
    }
    EXPECT_GT(render.rendered.size(), 1u);
    EXPECT_LT(render.rendered.size(), 200u);
    ASSERT_TRUE(old.seek(0));
    EXPECT_EQ(old.readAll(), QByteArray("older export"));
    // Hidden files are listed too, so a temporary file with a leading dot would show up. The
    // folder of the cancelled sequence is not a file and stays out of the list.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("old.mp4")})
        << "no unfinished video is left";
    render.onRender = nullptr;

    // An empty range or destination does nothing at all.
    render.rendered.clear();
    s.destination.clear();
    // Without a destination the run ends before any message box or rendering.
    EXPECT_TRUE(run(s).isEmpty());
    EXPECT_TRUE(render.rendered.empty());
}

} // namespace
