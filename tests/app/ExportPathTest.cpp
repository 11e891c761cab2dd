// Exports reached from the File menu of the real window: the animation as an
// MP4 with sound, a GIF and PNGs through the export dialog, and the current
// frame; each read back by the programs a user would open it with.
#include "DarkLook.h"
#include "ExternalTools.h"
#include "MainWindowFixture.h"
#include "ModalAnswer.h"
#include "TestEnvironment.h"
#include "canvas/CanvasTestSupport.h"

#include "core/Commands.h"
#include "core/DisplayService.h"
#include "core/ImportExportService.h"
#include "core/SceneNotices.h"
#include "core/ToolSettingsService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/SceneKeyService.h"
#include "io/ExportDialog.h"
#include "io/ExportScalePopup.h"
#include "io/StartFolders.h"
#include "panels/TopBar.h"
#include "sound/SoundService.h"
#include "widgets/NumericLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>

namespace {

// Looks an action up by its object name, so the visible text of an entry doesn't matter; only the
// menu's title must read exactly "File". The result is nullptr when nothing carries the id, and
// the callers that trigger it straight away count on a hit.
QAction* fileMenuAction(MainWindow& window, const QString& id) {
    for (QAction* menu : window.topBar()->menuBar()->actions()) {
        if (menu->text() != QStringLiteral("File"))
            continue;
        for (QAction* entry : menu->menu()->actions()) {
            if (entry->objectName() == id)
                return entry;
            // An entry with a menu of its own is a submenu. The search goes one level down and no
            // further, so an action nested deeper would not be found.
            if (entry->menu()) {
                for (QAction* inner : entry->menu()->actions()) {
                    if (inner->objectName() == id)
                        return inner;
                }
            }
        }
    }
    return nullptr;
}

// Each test starts from the same twelve-frame scene and a temporary folder that is also the last
// export folder. The discs are placed by redCentre() and blueCentre(), and the same functions tell
// the checks where to look, so moving a disc needs a change in one place only.
class ExportPathTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Director* hub = Director::instance();
        // Two figures tweened over twelve frames on layers of their own: a
        // red disc crosses the scene and a blue one falls at its right.
        setUpLayers(*hub, {{{0, {discFigure(1, redCentre(0), 120, red)}},
                            {11, {discFigure(1, redCentre(11), 120, red)}}},
                           {{0, {discFigure(2, blueCentre(0), 100, blue)}},
                            {11, {discFigure(2, blueCentre(11), 100, blue)}}}});
        // The key at 0 governs the tween up to the key at 11. It must be linear, because
        // redCentre() and blueCentre() divide the way into eleven equal steps; with easing the
        // discs would be elsewhere in the frames between.
        for (Layer& layer : hub->layers)
            layer.frames.at(0).tweenType = Linear;
        // Twelve frames at 12 fps last one second.
        hub->fps = 12;
        // The dialog proposes its destination in this folder, which is why the tests can look for
        // "Untitled" files there without typing a path.
        hub->toolSettings().lastExportFolder = folder.path();
        hub->redrawCanvasAndTimeline();
    }

    // The export dialog opened from the File menu, set to the format at 50 %,
    // and every box after it answered with OK.
    // A destination, when given, stands for one picked with Browse.
    QStringList exportThroughTheDialog(int format, const QString& picture = QString(),
                                       const QString& destination = QString()) {
        // The handler answers every box of one export: the dialog itself gets its settings, and
        // whatever else comes up, such as the closing message, is pressed away. The values are
        // captured by copy.
        ModalAnswer answer([format, picture, destination](QWidget* modal) {
            auto* dialog = qobject_cast<ExportDialog*>(modal);
            if (!dialog)
                return ModalAnswer::press(modal);
            // The format is found by its item data and not by its position in the list: 0 is the
            // MP4, 1 the GIF and 2 the PNG sequence. An unknown value would give index -1 and
            // leave the box without a choice.
            dialog->formatBox->setCurrentIndex(dialog->formatBox->findData(format));
            // Data 0 is the 50 % preset, which turns the 1920 x 1080 scene into the 960 x 540
            // pictures the checks expect.
            dialog->presetBox->setCurrentIndex(dialog->presetBox->findData(0));
            // Without a destination the dialog keeps its own proposal. The text is set after the
            // format, so a path given by the test is the last word on where the file goes.
            if (!destination.isEmpty())
                dialog->destinationField->setText(destination);
            // Grabbed after the choices and before the click, so the picture shows the dialog as
            // it is used for the export.
            if (!picture.isEmpty())
                dialog->grab().save(QDir(pictureFolder()).filePath(picture));
            QTest::mouseClick(dialog->exportButton, Qt::LeftButton);
        });
        QAction* action = fileMenuAction(*window, QStringLiteral("export_animation"));
        // An ASSERT can't be used here, since it returns without a value and this function returns
        // a list. Hence the EXPECT, with a separate test that keeps a null action from being
        // triggered.
        EXPECT_NE(action, nullptr);
        if (action)
            action->trigger();
        // Each entry reads "title: text", and the list covers this one export because the
        // ModalAnswer is local to the call.
        return answer.messages;
    }

    // Where the discs are at frame k (from 0), in scene units and in the
    // pixels of an export at 50 %.
    static QPointF redCentre(int k) { return QPointF(-400 + 800.0 * k / 11, 0); }
    // The blue disc keeps its x and falls from y = -250 at frame 0 to y = 250 at frame 11, so a
    // mix-up of the two axes shows up against the red disc, which moves along x alone.
    static QPointF blueCentre(int k) { return QPointF(600, -250 + 500.0 * k / 11); }
    // The scene has its origin in the middle, so half its size is added before halving. Red at
    // frame 0 is (-400, 0), giving (280, 270); at frame 11 it is (400, 0), giving (680, 270). Blue
    // at frame 0 is (600, -250), giving (780, 145).
    static QPoint atHalf(QPointF scene) {
        return QPointF((scene.x() + 960) / 2, (scene.y() + 540) / 2).toPoint();
    }

    // Every frame of a 960 x 540 decode shows each disc where its tween has
    // it, and not where it began.
    static void expectTweenedFrames(const QByteArray& rgb, const char* what) {
        // Three bytes a pixel make 1,555,200 bytes a frame.
        const int frameBytes = 960 * 540 * 3;
        // A wrong size ends this helper before any byte is read out of range. It doesn't end the
        // calling test, which goes on to the next format with the failure recorded.
        ASSERT_EQ(rgb.size(), 12 * frameBytes) << what;
        for (int k = 0; k < 12; ++k) {
            const auto colour = [&](QPoint at) {
                // Frames follow each other without headers and rows without padding. In frame 0
                // the pixel (280, 270) starts at (270 * 960 + 280) * 3 = 778440.
                const qsizetype i = qsizetype(k) * frameBytes + (at.y() * 960 + at.x()) * 3;
                // QByteArray holds plain char, which may be signed; without the casts a channel of
                // 220 could arrive as a negative number.
                return qRgb(quint8(rgb[i]), quint8(rgb[i + 1]), quint8(rgb[i + 2]));
            };
            // The tolerance of 40 leaves room for the lossy video and the limited palette of a
            // GIF; the PNGs are held to 30.
            EXPECT_TRUE(colourNear(colour(atHalf(redCentre(k))), red, 40))
                << what << " frame " << k;
            EXPECT_TRUE(colourNear(colour(atHalf(blueCentre(k))), blue, 40))
                << what << " frame " << k;
            // Per frame red moves about 36 pixels and blue about 23, so by frame 4 they are some
            // 145 and 91 pixels from their starts. Earlier a disc may still cover its starting
            // point. This is what catches an export that repeats the first frame.
            if (k >= 4) {
                EXPECT_FALSE(colourNear(colour(atHalf(redCentre(0))), red, 40))
                    << what << " frame " << k;
                EXPECT_FALSE(colourNear(colour(atHalf(blueCentre(0))), blue, 40))
                    << what << " frame " << k;
            }
        }
    }

    static inline const QColor red{220, 30, 30};
    static inline const QColor blue{30, 30, 220};
    // Deletes itself and all exports in it when the fixture is destroyed.
    QTemporaryDir folder;
};

TEST_F(ExportPathTest, TheAnimationBecomesAnMp4WithSoundAGifAndPngs) {
    Director* hub = Director::instance();
    // Noted before the first export and compared after the last one, as an export may switch the
    // setting while it renders.
    const bool highQuality = hub->display().highQuality;
    const QString tone = folder.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(makeTone(tone, 44100, 2, 1.0));
    // The sound has to be in place before the exports: the AAC track of the MP4 and the
    // soundtrack.wav beside the PNGs both come from it.
    ASSERT_TRUE(hub->sound().setSound(tone));

    // MP4: twelve 960 x 540 frames with an AAC track, each as ffmpeg decodes it.
    ASSERT_EQ(exportThroughTheDialog(0, QStringLiteral("export-dialog.png")),
              QStringList{QStringLiteral("Export Video: Export completed successfully.")});
    const QString video = folder.filePath(QStringLiteral("Untitled.mp4"));
    QByteArray probe;
    // With -count_frames ffprobe decodes the stream and counts what it gets, rather than repeating
    // a number from the container. It prints one line a stream, and the checks use contains() so
    // that the order of picture and sound doesn't matter.
    ASSERT_TRUE(runTool(QStringLiteral("ffprobe"),
                        {"-v", "error", "-count_frames", "-show_entries",
                         "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", video},
                        &probe));
    EXPECT_TRUE(probe.contains("h264,960,540,12")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("aac")) << probe.toStdString();
    QByteArray frames;
    // The final "-" sends the raw RGB bytes to standard output, in the layout
    // expectTweenedFrames() indexes.
    ASSERT_TRUE(runTool(QStringLiteral("ffmpeg"),
                        {"-v", "error", "-i", video, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                        &frames));
    expectTweenedFrames(frames, "MP4");

    // GIF: twelve frames of the same size, each as ImageMagick composes it.
    ASSERT_EQ(exportThroughTheDialog(1),
              QStringList{QStringLiteral("Export Gif: Export completed successfully.")});
    const QString gif = folder.filePath(QStringLiteral("Untitled.gif"));
    // The format ends in a newline, so identify prints one line for each frame of the GIF.
    ASSERT_TRUE(runTool(QStringLiteral("identify"), {"-format", "%w %h\n", gif}, &probe));
    // Trimmed first, or the newline at the end would give split() a thirteenth, empty piece.
    EXPECT_EQ(probe.trimmed().split('\n').size(), 12);
    EXPECT_TRUE(probe.startsWith("960 540\n"));
    // A GIF frame may hold only the area that changed. Coalescing makes each a full 960 x 540
    // picture, without which the byte count and the offsets would not fit.
    ASSERT_TRUE(
        runTool(QStringLiteral("convert"), {gif, "-coalesce", "-depth", "8", "rgb:-"}, &frames));
    expectTweenedFrames(frames, "GIF");

    // PNGs: one file a frame and the soundtrack beside them; the last frame
    // shows the red disc on the right.
    ASSERT_EQ(exportThroughTheDialog(2),
              QStringList{QStringLiteral("Export Image Sequence: Export completed successfully.")});
    const QDir sequence(folder.filePath(QStringLiteral("Untitled_sequence")));
    EXPECT_EQ(sequence.entryList({QStringLiteral("*.png")}, QDir::Files).size(), 12);
    // File numbers start at 0001, so the file 0012 is frame 11 in the counting of redCentre().
    const QImage last(sequence.filePath(QStringLiteral("Untitled_0012.png")));
    ASSERT_EQ(last.size(), QSize(960, 540));
    EXPECT_TRUE(colourNear(last.pixel(atHalf(redCentre(11))), red, 30));
    EXPECT_TRUE(colourNear(last.pixel(atHalf(blueCentre(11))), blue, 30));
    ASSERT_TRUE(runTool(QStringLiteral("ffprobe"),
                        {"-v", "error", "-show_entries", "stream=sample_rate,channels", "-of",
                         "csv=p=0", sequence.filePath(QStringLiteral("soundtrack.wav"))},
                        &probe));
    // Rate and channel count are those given to makeTone().
    EXPECT_EQ(probe.trimmed(), QByteArray("44100,2"));
    EXPECT_EQ(hub->display().highQuality, highQuality) << "restored after every export";
}

TEST_F(ExportPathTest, AMissingFolderIsNeverOfferedOrRememberedAndAChosenOneIsMade) {
    Director* hub = Director::instance();
    // A remembered folder that has gone: the dialog offers one that exists.
    const QString gone = folder.filePath(QStringLiteral("gone"));
    // The path is only named and not created, which is what makes it a folder that has gone.
    hub->toolSettings().lastExportFolder = gone;
    QString offered;
    {
        // Reads the proposed destination and cancels, so this part of the test exports nothing.
        ModalAnswer answer([&offered](QWidget* modal) {
            if (auto* dialog = qobject_cast<ExportDialog*>(modal)) {
                // The field may show the path with the platform's separators, while the folder it
                // is compared with uses forward slashes.
                offered = QDir::fromNativeSeparators(dialog->destinationField->text());
                QTest::mouseClick(dialog->cancelButton, Qt::LeftButton);
            }
        });
        fileMenuAction(*window, QStringLiteral("export_animation"))->trigger();
    }
    // The proposal names a file that need not exist yet; the inner QFileInfo takes its folder, and
    // that one must be there.
    EXPECT_TRUE(QFileInfo(QFileInfo(offered).absolutePath()).isDir()) << offered.toStdString();
    EXPECT_FALSE(offered.startsWith(gone));

    // A chosen folder that is missing is made, then remembered.
    const QString made = folder.filePath(QStringLiteral("new/deeper"));
    // Two levels are missing here, "new" and "deeper" inside it, so making just the last one would
    // not be enough.
    ASSERT_EQ(exportThroughTheDialog(1, QString(), made + QStringLiteral("/walk.gif")),
              QStringList{QStringLiteral("Export Gif: Export completed successfully.")});
    EXPECT_TRUE(QFileInfo::exists(made + QStringLiteral("/walk.gif")));
    EXPECT_EQ(hub->toolSettings().lastExportFolder, made);

    // Failures say what failed and what to do, in words; no missing folder is remembered.
    QFile(folder.filePath(QStringLiteral("plain"))).open(QIODevice::WriteOnly);
    // A directory takes the name of the partial file the video is written to. The folder "taken"
    // itself exists, so this fails at the file and not at the folder, unlike "plain/walk.mp4",
    // where a plain file stands in the folder's place.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("taken/.walk.mp4.part")));
    // The GIF is blocked at its final name instead.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("taken/walk.gif")));
    // The messages are compared by their beginning. The GIF's stops at the opening bracket,
    // because the reason that follows is left open.
    const struct {
        int format;
        const char* destination;
        QString message;
    } failures[] = {
        {0, "plain/walk.mp4",
         QStringLiteral("Export Video: The folder \"%1\" could not be created.\n\nChoose another "
                        "destination with Browse… and export again.")
             .arg(folder.filePath(QStringLiteral("plain")))},
        {0, "taken/walk.mp4",
         QStringLiteral("Export Video: The video file could not be created in \"%1\". (Is a "
                        "directory)\n\nCheck that the drive has free space and that you may "
                        "write to that folder, or choose another destination, and export again.")
             .arg(folder.filePath(QStringLiteral("taken")))},
        {1, "taken/walk.gif",
         QStringLiteral("Export Gif: The GIF file \"%1\" could not be created (")
             .arg(folder.filePath(QStringLiteral("taken/walk.gif")))},
    };
    for (const auto& failure : failures) {
        const QStringList messages = exportThroughTheDialog(
            failure.format, QString(), folder.filePath(QLatin1String(failure.destination)));
        // One box for each failure: neither a silent end nor a second message on top of the first.
        ASSERT_EQ(messages.size(), 1) << failure.destination;
        EXPECT_TRUE(messages[0].startsWith(failure.message)) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].endsWith(QStringLiteral("export again.")))
            << messages[0].toStdString();
        // A raw error code in hexadecimal would tell the user nothing.
        EXPECT_FALSE(messages[0].contains(QStringLiteral("0x"))) << messages[0].toStdString();
        // Checked after each failure, since the destination that failed must not replace the good
        // folder remembered from the export before.
        EXPECT_TRUE(QFileInfo(hub->toolSettings().lastExportFolder).isDir());
    }
}

TEST_F(ExportPathTest, TheCurrentFrameIsExportedAndBecomesTheBackground) {
    Director* hub = Director::instance();
    const QString still = folder.filePath(QStringLiteral("still.png"));
    // The last export folder has gone since: the dialog opens in one that exists.
    hub->toolSettings().lastExportFolder = folder.filePath(QStringLiteral("gone"));
    QString openedIn;
    // One handler serves the whole test: the scale popup, then the file dialog, then the closing
    // messages. It stays in force for the background commands further down, and its messages pile
    // up until they are cleared.
    ModalAnswer answer([&still, &openedIn](QWidget* modal) {
        if (auto* popup = qobject_cast<ExportScalePopup*>(modal)) {
            popup->scaleField->setText(QStringLiteral("25"));
            return QTest::mouseClick(popup->okButton, Qt::LeftButton);
        }
        // The folder is read before the path is typed, as typing a full path could change it.
        if (auto* dialog = qobject_cast<QFileDialog*>(modal))
            openedIn = dialog->directory().absolutePath();
        // Where no path can be typed, the box is a message and is pressed away.
        if (!ModalAnswer::typePath(modal, still))
            ModalAnswer::press(modal);
    });
    QAction* exportFrame = fileMenuAction(*window, QStringLiteral("export_frame"));
    ASSERT_NE(exportFrame, nullptr);
    exportFrame->trigger();
    EXPECT_EQ(answer.messages,
              QStringList{QStringLiteral("Export Current Frame: Export completed successfully.")});
    EXPECT_EQ(openedIn, startFolder({}, StartFolderUse::Pictures));
    EXPECT_NE(openedIn, QDir::currentPath()) << "not the working folder";
    const QImage saved(still);
    // A quarter of 1920 x 1080.
    ASSERT_EQ(saved.size(), QSize(480, 270));
    // The red centre at frame 0, (-400, 0), lies at ((-400 + 960) / 4, (0 + 540) / 4) = (140, 135)
    // in this export.
    EXPECT_TRUE(colourNear(saved.pixel(140, 135), red, 30));

    const QString backgrounds =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
        QStringLiteral("/Vexlora/Backgrounds/");
    // Starts without earlier backgrounds, so that the next one made is number 1.
    QDir(backgrounds).removeRecursively();
    ASSERT_NE(Commands::instance()->find(QStringLiteral("frame_to_background")), nullptr);
    Commands::instance()->find(QStringLiteral("frame_to_background"))->trigger();
    ASSERT_TRUE(QFileInfo::exists(backgrounds + QStringLiteral("background1.png")));
    EXPECT_GE(hub->sceneKeys().getResolvedSceneState(0).backgroundId, 0);

    // A file where the folder should be: the message says what to check.
    QDir(backgrounds).removeRecursively();
    // The path ends in a slash; cleanPath() drops it, which leaves a name a plain file can have.
    QFile blocker(QDir::cleanPath(backgrounds));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Drops the message of the frame export, so the count below is that of the failing command
    // alone.
    answer.messages.clear();
    Commands::instance()->find(QStringLiteral("frame_to_background"))->trigger();
    // Removed before the checks, because a failing ASSERT would leave the test and the blocking
    // file with it.
    QFile::remove(QDir::cleanPath(backgrounds));
    ASSERT_EQ(answer.messages.size(), 1);
    EXPECT_TRUE(answer.messages[0].startsWith(
        QStringLiteral("Make Background From Frame: Could not create the backgrounds folder:\n")))
        << answer.messages[0].toStdString();
    EXPECT_TRUE(answer.messages[0].endsWith(QStringLiteral("then try again.")));
}

// The checked "All frames" box shows a tick on its purple square, in the
// program's look.
TEST_F(ExportPathTest, TheCheckedAllFramesBoxShowsATick) {
    const KeptStyleAndLook kept;
    applyProgramStyleAndLook(*qApp);
    int purple = 0;
    int tick = 0;
    ModalAnswer answer([&](QWidget* modal) {
        auto* dialog = qobject_cast<ExportDialog*>(modal);
        if (!dialog)
            return ModalAnswer::press(modal);
        QCheckBox* box = dialog->allFramesBox;
        EXPECT_TRUE(box->isChecked());
        QStyleOptionButton option;
        // initFrom() copies the widget's general state but not whether it is checked, so State_On
        // is added by hand.
        option.initFrom(box);
        option.state |= QStyle::State_On;
        const QRect indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        const QImage picture = box->grab().toImage();
        for (int y = indicator.top(); y <= indicator.bottom(); ++y)
            for (int x = indicator.left(); x <= indicator.right(); ++x) {
                // The grab is measured in device pixels and the indicator in widget units. On a
                // screen of ratio 2 a box 100 wide gives a picture 200 wide, and x = 5 reads
                // column 10.
                const QColor colour = picture.pixelColor(x * picture.width() / box->width(),
                                                         y * picture.height() / box->height());
                // The purple 7B2CBF has a lightness of (191 + 44) / 2, about 117, well below 170,
                // so the square can't count as tick. Blended pixels at the edges may count as
                // neither.
                if (colour.lightness() > 170)
                    ++tick;
                else if (std::abs(colour.red() - 0x7B) + std::abs(colour.green() - 0x2C) +
                             std::abs(colour.blue() - 0xBF) <
                         40)
                    ++purple;
            }
        picture.save(QDir(pictureFolder()).filePath(QStringLiteral("all-frames-box.png")));
        dialog->reject();
    });
    fileMenuAction(*window, QStringLiteral("export_animation"))->trigger();
    // Both counts start at zero, so the test also fails if the dialog doesn't open.
    EXPECT_GT(purple, 10) << "the checked square";
    EXPECT_GT(tick, 3) << "the tick on it";
}

// The file name offered for the current frame is the frame's number as the
// timeline shows it.
TEST_F(ExportPathTest, TheCurrentFrameIsOfferedUnderItsShownNumber) {
    Director* hub = Director::instance();
    Layer& layer = hub->layers.front();
    // Adds a key at 41 so that the scene reaches that far. Frames count from 0 here and from 1 in
    // the timeline, hence the 42 in the expected name.
    layer.frames[41] = layer.frames.at(0);
    // The key was put straight into the layer, so the change is announced before the playhead is
    // sent to it.
    hub->markModified(sceneFramesChange());
    hub->setPlayheadFrame(41, true, false);
    QString offered;
    ModalAnswer answer([&offered](QWidget* modal) {
        if (auto* popup = qobject_cast<ExportScalePopup*>(modal))
            return QTest::mouseClick(popup->okButton, Qt::LeftButton);
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            // value(0) gives an empty name for an empty list, where front() would be undefined.
            offered = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            // Rejected after the name is read, so no picture is written.
            dialog->reject();
        }
    });
    fileMenuAction(*window, QStringLiteral("export_frame"))->trigger();
    EXPECT_EQ(offered.toStdString(), "Frame42.png");
}

} // namespace
