/*
 * Drives reference players through the main window's "load_reference" command, with the file
 * chooser, the notices and the range question replaced by functions that answer from the fixture's
 * fields. A test sets those answers, calls load(), then compares the window's list of players with
 * the notices and range questions recorded on the way. The scene's fps, held by the shared
 * Director, decides how many frames a video yields and how fast a player steps, so tests that
 * depend on it set it first. The last test builds a player directly and checks its frame cache and
 * playback without the command. Two tests run external programs to make their media.
 */
#include "ShellTest.h"

#include "OtherPrograms.h"
#include "TestEnvironment.h"
#include "core/Commands.h"
#include "io/MediaTools.h"
#include "stopmotion/reference/ReferenceWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>

namespace {

QAction* action(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

class ReferencePlayersTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(images.isValid());
        // Reds of 60, 120 and 180. The names differ only in their number, which is what lets one
        // of them bring in the other two.
        for (int i = 1; i <= 3; ++i)
            files.append(writeImage(QStringLiteral("shot%1.png").arg(i), QColor(i * 60, 0, 0)));
        ReferenceWindow::setMediaChooser([this](QWidget*, const QString&) { return chosen; });
        ReferenceWindow::setNoticeRunner(
            [this](QWidget*, const QString& text) { notices.append(text); });
        // The range is written even when the answer is a refusal, so only the returned flag tells
        // the player that the user cancelled.
        ReferenceWindow::setRangeRunner(
            [this](double duration, double maxLength, double& start, double& end) {
                asked.emplace_back(duration, maxLength);
                start = rangeStart;
                end = rangeEnd;
                return rangeAccepted;
            });
    }
    // The three functions capture this fixture, which is destroyed after each test. Left
    // installed, they would be called through a dangling pointer by the next load, so they are
    // cleared before the base class tears down.
    void TearDown() override {
        ReferenceWindow::setMediaChooser(nullptr);
        ReferenceWindow::setNoticeRunner(nullptr);
        ReferenceWindow::setRangeRunner(nullptr);
        ShellTest::TearDown();
    }

    QString writeImage(const QString& name, const QColor& color) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(color);
        const QString path = images.filePath(name);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
        // need a void function. The path is returned even if saving failed.
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // The player the last "load_reference" opened, null when none.
    ReferenceWindow* load(const QStringList& selection) {
        chosen = selection;
        // Sizes are compared because a refused load leaves the list as it was, and last() would
        // then hand back an earlier player. The new player must be in the list by the time
        // trigger() returns.
        const auto before = window->referenceWindows().size();
        action("load_reference")->trigger();
        return window->referenceWindows().size() > before ? window->referenceWindows().last().data()
                                                          : nullptr;
    }

    QTemporaryDir images;
    QStringList files;
    QStringList chosen;
    QStringList notices;
    // One entry for each range question, as the video's duration and then the longest range
    // allowed, both in seconds.
    std::vector<std::pair<double, double>> asked;
    double rangeStart = 0, rangeEnd = 0;
    bool rangeAccepted = false;
};

TEST_F(ReferencePlayersTest, EachLoadOpensAPlayerThatClosesOnItsOwnRequest) {
    EXPECT_EQ(load({}), nullptr) << "nothing chosen: no player";

    // Chosen in the order 3, 1, 2, so the comparison with files below passes only if the player
    // sorts them itself.
    ReferenceWindow* sequence = load({files[2], files[0], files[1]});
    ReferenceWindow* still = load({files[0]});
    ASSERT_EQ(window->referenceWindows().size(), 2);
    ASSERT_TRUE(sequence && still);
    EXPECT_EQ(sequence->mode(), 2);
    EXPECT_EQ(sequence->framePaths(), files) << "natural name order";
    EXPECT_EQ(sequence->counterLabel()->text(), QStringLiteral("1 / 3"));
    EXPECT_EQ(sequence->windowTitle(), QStringLiteral("Reference \u2014 shot1.png (3 frames)"));
    EXPECT_EQ(still->mode(), 2) << "one numbered file brings in its sequence";
    EXPECT_TRUE(sequence->isVisible());
    EXPECT_EQ(still->pos() - sequence->pos(), QPoint(28, 28)) << "each further one a step aside";

    const QString lone = writeImage(QStringLiteral("backdrop.png"), Qt::blue);
    ReferenceWindow* single = load({lone});
    ASSERT_TRUE(single);
    EXPECT_EQ(single->mode(), 1);
    EXPECT_FALSE(single->controlBar()->isVisible());
    EXPECT_EQ(single->windowTitle(), QStringLiteral("Reference \u2014 backdrop.png"));

    sequence->close();
    // Three players were open, the sequence, the still and the single one; closing the first
    // leaves two.
    EXPECT_EQ(window->referenceWindows().size(), 2);
    EXPECT_FALSE(window->getSettingValue(QStringLiteral("reference/floatgeometry")).isNull());
    // Read through the raw pointer straight after close(), with no event loop run by the test in
    // between. The check relies on the player object outliving its own close().
    EXPECT_EQ(sequence->mode(), 0);
}

TEST_F(ReferencePlayersTest, WrongSelectionsAreRefusedWithANotice) {
    const QString broken = images.filePath(QStringLiteral("broken.png"));
    const QString video = images.filePath(QStringLiteral("take.mp4"));
    // Both files exist but hold plain text, so their names get them as far as being read and their
    // contents then fail.
    for (const QString& path : {broken, video}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not media");
    }
    // A video mixed with an image gives the first notice expected below, and the unreadable image
    // the second.
    EXPECT_EQ(load({video, files[0]}), nullptr);
    EXPECT_EQ(load({broken}), nullptr);
    EXPECT_EQ(load({images.filePath(QStringLiteral("gone.mov"))}), nullptr)
        << "a missing video says nothing";
    // A video whose length cannot be read asks for the range; cancelled, nothing.
    EXPECT_EQ(load({video}), nullptr);
    // Of the four loads only the last one asked, so the missing video was dropped before its range
    // came up. The fixture's rangeAccepted is false by default, which makes this answer a cancel.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_LE(asked[0].first, 0.0);
    EXPECT_EQ(notices,
              (QStringList{QStringLiteral("Select either a single video or image file(s)."),
                           QStringLiteral("No readable image files were found.")}));
    EXPECT_TRUE(window->referenceWindows().isEmpty());

    // Without ffmpeg a video says how to get it.
    const QByteArray path = qgetenv("PATH");
    // The images folder holds no programs, so a search of PATH finds no ffmpeg there. The old
    // value goes back before the next ASSERT, since a failed one would leave the test and keep the
    // changed PATH for those after it.
    qputenv("PATH", images.path().toUtf8());
    EXPECT_EQ(load({video}), nullptr);
    qputenv("PATH", path);
    ASSERT_EQ(notices.size(), 3);
    EXPECT_EQ(notices[2], ffmpegMissingMessage());
    EXPECT_TRUE(notices[2].startsWith(QStringLiteral("FFmpeg was not found.")));
    EXPECT_TRUE(notices[2].contains(QStringLiteral("Install the ffmpeg package"))) << "Debian's";
}

// An animated GIF whose name holds a '%' and a video ffmpeg makes: frames
// extracted into the player's own folder, stepped, scrubbed, and gone once
// the player closes.
TEST_F(ReferencePlayersTest, GifAndVideoFramesLiveAsLongAsTheirPlayer) {
    Director::instance()->fps = 12;
    // ImageMagick reads a '%' in its output name itself: the file is renamed after.
    const QString made = images.filePath(QStringLiteral("walk.gif"));
    ASSERT_TRUE(
        runOtherProgram(QStringLiteral("convert"),
                        {QStringLiteral("-delay"), QStringLiteral("10"), QStringLiteral("-size"),
                         QStringLiteral("32x24"), QStringLiteral("xc:red"),
                         QStringLiteral("xc:green"), QStringLiteral("xc:blue"), made}));
    const QString gif = images.filePath(QStringLiteral("walk %04d cycle.gif"));
    ASSERT_TRUE(QFile::rename(made, gif));
    ReferenceWindow* gifPlayer = load({gif});
    ASSERT_TRUE(gifPlayer) << notices.join('\n').toStdString();
    ASSERT_EQ(gifPlayer->frameCount(), 3);
    const QFileInfo firstFrame(gifPlayer->framePaths().front());
    EXPECT_EQ(firstFrame.fileName(), QStringLiteral("walk %04d cycle0001.png"))
        << "the name is joined, not a pattern";
    // Space and percent sign together leave one underscore, so "walk %04d cycle" turns into
    // "walk_04d_cycle_", with room for a suffix after it.
    EXPECT_TRUE(firstFrame.dir().dirName().startsWith(QStringLiteral("walk_04d_cycle_")));
    const QString gifFolder = gifPlayer->tempFolder();
    EXPECT_EQ(firstFrame.absolutePath(), gifFolder);
    EXPECT_TRUE(gifFolder.startsWith(referenceCacheRoot() + QLatin1Char('/')));

    const QString video = images.filePath(QStringLiteral("two seconds.mp4"));
    ASSERT_TRUE(
        runOtherProgram(QStringLiteral("ffmpeg"),
                        {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                         QStringLiteral("testsrc=size=160x120:rate=24:duration=2"),
                         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), video}));
    ReferenceWindow* videoPlayer = load({video});
    ASSERT_TRUE(videoPlayer) << notices.join('\n').toStdString();
    EXPECT_TRUE(asked.empty()) << "two seconds need no range";
    // The source has 48 frames at 24 fps; sampled at 12 fps, two seconds give 24, with one frame
    // of leeway at the ends.
    EXPECT_NEAR(videoPlayer->frameCount(), 24, 1) << "two seconds at the scene's 12 fps";
    EXPECT_TRUE(QFileInfo(videoPlayer->framePaths().front())
                    .fileName()
                    .startsWith(QStringLiteral("frame_")));
    // 1000 / 12 is 83.33 milliseconds, cut to whole ones.
    EXPECT_EQ(videoPlayer->playInterval(), 83);

    // Scrubbing: the handle held and moved shows that frame.
    QSlider* slider = videoPlayer->scrubSlider();
    // Marking the handle as held is what makes this a scrub; a value changed by a click on the
    // groove leaves the frame alone, as the playback test checks. Frame 10 counts from zero, so
    // the label reads 11.
    slider->setSliderDown(true);
    slider->setValue(10);
    slider->setSliderDown(false);
    EXPECT_EQ(videoPlayer->currentFrame(), 10);
    EXPECT_EQ(videoPlayer->counterLabel()->text(),
              QStringLiteral("11 / %1").arg(videoPlayer->frameCount()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(videoPlayer));
    QCoreApplication::processEvents();
    ASSERT_TRUE(videoPlayer->imageLabel()->pixmap().width() > 100);
    videoPlayer->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("reference-video-frame.png")));

    // Both folder paths are copied while the players are open, because they are needed after the
    // players have closed.
    const QString videoFolder = videoPlayer->tempFolder();
    ASSERT_TRUE(QFileInfo(videoFolder).isDir());
    for (ReferenceWindow* player : {gifPlayer, videoPlayer})
        player->close();
    EXPECT_FALSE(QFileInfo::exists(gifFolder));
    EXPECT_FALSE(QFileInfo::exists(videoFolder));
    EXPECT_TRUE(window->referenceWindows().isEmpty());
}

TEST_F(ReferencePlayersTest, LongVideosTakeAtMostThirtySecondsOfARange) {
    Director::instance()->fps = 2;
    const QString video = images.filePath(QStringLiteral("long.mp4"));
    ASSERT_TRUE(
        runOtherProgram(QStringLiteral("ffmpeg"),
                        {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                         QStringLiteral("testsrc=size=32x24:rate=2:duration=45"),
                         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), video}));

    // The start, end and accepted fields feed the range answer, while the other two are what the
    // load should lead to. A null notice means that none may appear.
    struct Case {
        double start, end;
        bool accepted;
        int frames; // 0: no player
        const char* notice;
    };
    // The first range, 0.04 seconds, is accepted by the user but refused with a notice. The second
    // is a cancel and stays silent. The third spans 40 seconds and is cut to 30, which at 2 fps
    // makes 60 frames.
    const Case cases[] = {
        {10.0, 10.04, true, 0, "Choose a range longer than a fraction of a second."},
        {0.0, 0.0, false, 0, nullptr},
        {10.0, 50.0, true, 60, nullptr}, // 30 s from 10 at 2 fps
    };
    for (const Case& c : cases) {
        // The records outlive each round, so without clearing them the second case would already
        // find two questions where one is expected.
        asked.clear();
        notices.clear();
        rangeStart = c.start;
        rangeEnd = c.end;
        rangeAccepted = c.accepted;
        ReferenceWindow* player = load({video});
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NEAR(asked[0].first, 45.0, 0.5);
        EXPECT_EQ(asked[0].second, 30.0);
        EXPECT_EQ(notices, c.notice ? QStringList{QString::fromUtf8(c.notice)} : QStringList());
        if (c.frames == 0) {
            EXPECT_EQ(player, nullptr);
            continue;
        }
        ASSERT_TRUE(player) << notices.join('\n').toStdString();
        EXPECT_NEAR(player->frameCount(), c.frames, 2);
    }
    // The one folder belongs to the accepted case, whose player is still open. The count covers
    // the whole cache root, so a folder left there by anything else would fail it too.
    EXPECT_EQ(QDir(referenceCacheRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1)
        << "refused loads leave no folder";
}

TEST_F(ReferencePlayersTest, PlaybackStepsAndKeepsFewFramesDecoded) {
    QStringList forty;
    for (int i = 0; i < 40; ++i)
        forty.append(writeImage(QStringLiteral("f%1.png").arg(i, 2, 10, QLatin1Char('0')),
                                QColor(i * 6, 0, 0)));
    Director::instance()->fps = 24;
    ReferenceWindow player;
    // 1000 / 24 is 41.67, and the fraction is dropped rather than rounded up to 42.
    EXPECT_EQ(player.playInterval(), 41);
    ASSERT_TRUE(player.loadFrames(forty));
    // Sorted so that the checks compare which frames are held, whatever order the cache lists them
    // in.
    const auto cached = [&player] {
        QList<int> keys = player.cachedFrames();
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    player.goToFrame(20);
    QList<int> paused;
    // Frames 15 to 25 are the current one with five on either side. With 0 to 9 and 30 to 39 that
    // makes 31 of the 40.
    for (int i : {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  15, 16, 17, 18, 19, 20,
                  21, 22, 23, 24, 25, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39})
        paused.append(i);
    EXPECT_EQ(cached(), paused) << "near, first ten and last ten";

    // Clicking the groove moves the slider, not the frame.
    QTest::mouseClick(
        player.scrubSlider(), Qt::LeftButton, Qt::NoModifier,
        QPoint(player.scrubSlider()->width() - 3, player.scrubSlider()->height() / 2));
    EXPECT_EQ(player.currentFrame(), 20);

    player.goToFrame(0);
    player.togglePlay();
    EXPECT_TRUE(player.isPlaying());
    // Checked before any event runs, so playback is still on frame 0. The first and last ten that
    // a paused player holds are gone apart from those within reach.
    EXPECT_EQ(cached(), (QList<int>{0, 1, 2, 3, 4, 5})) << "playing keeps five ahead";
    player.togglePlay();
    player.goToFrame(99);
    EXPECT_EQ(player.currentFrame(), 39) << "clamped to the last frame";
    player.togglePlay();
    EXPECT_EQ(player.currentFrame(), 0) << "play from the end starts over";
    // From 0 to 39 takes 39 steps of 41 milliseconds, about 1.6 seconds, well inside the limit of
    // five.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player.isPlaying(); }, 5000));
    EXPECT_EQ(player.currentFrame(), 39) << "playback stops at the last frame";

    Director::instance()->fps = 0;
    EXPECT_EQ(player.playInterval(), 83) << "12 fps without a scene rate";
    // A reset player reports mode 0, the same as a closed one, and holds neither paths nor decoded
    // frames.
    player.reset();
    EXPECT_EQ(player.mode(), 0);
    EXPECT_EQ(player.frameCount(), 0);
    EXPECT_TRUE(player.cachedFrames().isEmpty());
}

} // namespace
