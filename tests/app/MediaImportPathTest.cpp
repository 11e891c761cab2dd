/*
 * Runs the main window's import commands on real files that ImageMagick's convert, ffmpeg and a
 * small PSD writer make in a temporary folder, then checks what reached the Director: layers,
 * frames, images, sound and clips. File choosers and message boxes are answered in code, either by
 * an answer object that lives for one block or by a function set on a service or panel. Such an
 * answer has to be in place before the command is triggered. The functions set this way hold
 * references to a test's local variables, so the tests set them back to nullptr once the imports
 * are done.
 */
#include "CommandLookup.h"
#include "ExternalTools.h"
#include "FileDialogAnswer.h"
#include "MainWindowFixture.h"
#include "ModalAnswer.h"
#include "PsdTestFile.h"
#include "TestEnvironment.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/ImportExportService.h"
#include "core/canvasedit/ImageCommandService.h"
#include "core/clips/CharacterService.h"
#include "core/frames/PlaybackService.h"
#include "io/PsdFrameGroupDialog.h"
#include "panels/CharacterDesignColumn.h"
#include "panels/CharacterPanel.h"
#include "widgets/SegmentedToggle.h"

#include <QAbstractButton>
#include <QAction>
#include <QDataStream>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLayout>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

// The colour the image shown on a layer's key has at its centre.
QRgb shownColour(const Director* hub, int layer, int key) {
    // The key must exist and hold a figure with a segment, since at() throws otherwise. The
    // segment knows its picture only by group and index; the group turns the index into an image
    // id, which is then looked up among the Director's images.
    const Segment& segment =
        hub->layers[std::size_t(layer)].frames.at(key).figures.at(0).segments.at(0);
    for (const ImageGroup& group : hub->imageGroups)
        if (group.groupId == segment.imageGroupId)
            for (const Image& image : hub->images)
                if (image.id == group.imageIdAt(segment.imageIndex)) {
                    const QImage picture = image.pixmap.toImage();
                    // 0 is a fully transparent colour, so a caller can tell a missing or unloaded
                    // picture from a loaded opaque one by its alpha.
                    return picture.isNull()
                               ? 0
                               : picture.pixel(picture.width() / 2, picture.height() / 2);
                }
    return 0;
}

// Numbered PNGs, four grey levels, a sequence named "walk".
QStringList makePngSequence(const QTemporaryDir& folder) {
    QStringList paths;
    for (int i = 1; i <= 4; ++i) {
        // The number is padded to four digits, giving walk_0001.png to walk_0004.png, with greys
        // 50, 100, 150 and 200.
        const QString path =
            folder.filePath(QStringLiteral("walk_%1.png").arg(i, 4, 10, QLatin1Char('0')));
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a list.
        EXPECT_TRUE(runTool(QStringLiteral("convert"),
                            {QStringLiteral("-size"), QStringLiteral("32x24"),
                             QStringLiteral("xc:rgb(%1,%1,%1)").arg(i * 50), path}));
        paths.append(path);
    }
    return paths;
}

TEST_F(MainWindowTest, ImportedImageSequenceAndVideoBecomeFrames) {
    Director* hub = Director::instance();
    hub->fps = 12;
    const QTemporaryDir folder;
    const QStringList pngs = makePngSequence(folder);

    {
        // One picked frame brings in its whole run.
        const FileDialogAnswer answer(pngs[1]);
        // The file picked is walk_0002.png, so the four frames checked below show that the run is
        // also followed back to its start.
        command("import_image_sequence")->trigger();
    }
    ASSERT_EQ(hub->layers.size(), 1u);
    const Layer& walk = hub->layers.front();
    EXPECT_EQ(walk.name, QStringLiteral("walk"));
    ASSERT_EQ(walk.frames.size(), 4u);
    for (int key = 0; key < 4; ++key) {
        hub->setPlayheadFrame(key, true, false);
        // Equal red, green and blue give the same number as grey: key 0 must show 50 and key 3
        // must show 200.
        EXPECT_EQ(qGray(shownColour(hub, 0, key)), (key + 1) * 50) << key;
    }
    window->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("image-sequence-import.png")));
    // `walk` refers into hub->layers, which the undo changes, so it is not used from here on.
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(hub->imageGroups.empty()) << "one Ctrl+Z removes the import";
    EXPECT_TRUE(hub->images.empty());

    // A video needs a saved project: its stills go beside it.
    hub->projectFiles().projectPath = folder.filePath(QStringLiteral("scene.vxproj"));
    const QString video = folder.filePath(QStringLiteral("pattern.mp4"));
    // Two seconds at 24 frames a second are 48 source frames; at the project's 12 the import
    // should keep about half of them. The sine tone gives the video a sound track to bring in.
    ASSERT_TRUE(runTool(QStringLiteral("ffmpeg"),
                        {"-v", "error", "-y", "-f", "lavfi", "-i",
                         "testsrc=size=64x48:rate=24:duration=2", "-f", "lavfi", "-i",
                         "sine=frequency=440:duration=2", "-pix_fmt", "yuv420p", video}));
    // The loop above last set the playhead to 3. The video has to start at 0, because its first
    // still is read from key 0 below.
    hub->setPlayheadFrame(0, true, false);
    {
        const FileDialogAnswer answer(video);
        command("import_video")->trigger();
    }
    // Set before the checks, since a failed ASSERT leaves the test at once and the temporary
    // folder goes with it.
    hub->projectFiles().projectPath = QStringLiteral("Untitled");
    ASSERT_EQ(hub->imageGroups.size(), 1u);
    EXPECT_NEAR(int(hub->imageGroups.front().imageIds.size()), 24, 1) << "2 s at 12 fps";
    EXPECT_EQ(hub->soundClips.clips.size(), 1u) << "the video's sound";
    // The folder is built from two base names: scene.vxproj gives scene_VideoImport, and
    // pattern.mp4 gives the folder inside it.
    const QString stills = folder.filePath(QStringLiteral("scene_VideoImport/pattern"));
    EXPECT_TRUE(QFileInfo::exists(stills + QStringLiteral("/frame_0001.jpg")));
    EXPECT_TRUE(QFileInfo::exists(stills + QStringLiteral("/audio.wav")));
    const QRgb first = shownColour(hub, int(hub->layers.size()) - 1, 0);
    EXPECT_GT(qAlpha(first), 0) << "the first still is loaded";
}

// A copy of the file with only its first half: a picture cut short.
void cutShort(const QString& from, const QString& to) {
    // A failed ASSERT in here returns from this function only; the calling test runs on.
    QFile source(from);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    QFile target(to);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    // The start of the file, with its header, survives, so it still looks like its format until
    // the data runs out. The target is flushed and closed when it goes out of scope.
    target.write(bytes.left(bytes.size() / 2));
}

// Pictures no reader decodes: File -> Import Images, a drop on the canvas and
// an image sequence each leave them out by name with the reason, and bring
// in the rest.
TEST_F(MainWindowTest, RefusedPicturesAreNamedWithTheirReasons) {
    Director* hub = Director::instance();
    const QTemporaryDir folder;
    const auto file = [&folder](const char* name) { return folder.filePath(QLatin1String(name)); };
    const auto convert = [](const QStringList& arguments) {
        ASSERT_TRUE(runTool(QStringLiteral("convert"), arguments))
            << arguments.join(' ').toStdString();
    };
    convert({"-size", "8x6", "xc:red", "-colorspace", "CMYK", "-depth", "16", file("print.tif")});
    // Noise compresses badly, so the file is large and its first half lacks a good part of the
    // picture.
    convert({"-size", "64x48", "plasma:fractal", file("noise.png")});
    cutShort(file("noise.png"), file("cut.png"));
    convert({"-size", "8x6", "xc:blue", file("whole.gif")});
    cutShort(file("whole.gif"), file("cut.gif"));
    convert({"-size", "8x6", "xc:green", file("fine.png")});
    QStringList messages;
    QStringList titles;
    const auto record = [&](const QString& text, const QString& title) {
        messages.append(text);
        titles.append(title);
    };
    // One recorder serves both services, so the message counts below hold whichever of them
    // reports.
    hub->imageCommands().setMessageRunner(record);
    hub->exports().setImportMessageRunner(record);
    const auto namesEach = [](const QString& text, const QStringList& names) {
        for (const QString& name : names) {
            // The text must hold the bare file name followed by a colon and a space; whatever
            // stands before it on the line is ignored.
            const qsizetype at = text.indexOf(name + QStringLiteral(": "));
            if (at < 0)
                return false;
            // The reason follows the name on its line.
            const QString line = text.mid(at).section(QLatin1Char('\n'), 0, 0);
            // Two of the 12 characters are the colon and space, so a reason needs at least 11: for
            // "cut.png", a line of 20 characters or more.
            if (line.size() <= name.size() + 12)
                return false;
        }
        return true;
    };
    const QStringList refused = {QStringLiteral("print.tif"), QStringLiteral("cut.png"),
                                 QStringLiteral("cut.gif")};
    const QStringList chosen = {file("print.tif"), file("cut.png"), file("cut.gif"),
                                file("fine.png")};

    hub->imageCommands().setFileChooser(
        [&](const QString&, const QString&, const QString&) { return chosen; });
    command("import_images")->trigger();
    hub->imageCommands().setFileChooser(nullptr);
    // Three refused pictures share one message instead of raising one each.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(titles[0], QStringLiteral("Pictures Not Imported"));
    EXPECT_TRUE(namesEach(messages[0], refused)) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QStringLiteral("fine.png")));
    const Frame& key = hub->layers.front().frames.at(0);
    ASSERT_EQ(key.figures.size(), 1u) << "the one good picture came in";

    messages.clear();
    // A drop is taken when its first entry is named as a picture.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path :
         QStringList{file("fine.png"), file("print.tif"), file("cut.png"), file("cut.gif")})
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    Viewer* viewer = window->viewer();
    const QPointF at(viewer->width() / 2.0, viewer->height() / 2.0);
    // The events go straight to the viewer, so the enter that Qt would deliver ahead of a drop is
    // sent by hand. Both events only point to `data`, which must outlive them.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewer, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewer, &drop);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(namesEach(messages[0], refused)) << messages[0].toStdString();
    // One figure from the menu import and one from the drop, both on key 0.
    EXPECT_EQ(hub->layers.front().frames.at(0).figures.size(), 2u);

    // A sequence with its second picture cut short: three frames, that one named.
    messages.clear();
    for (int i = 1; i <= 4; ++i)
        convert({"-size", "32x24", QStringLiteral("xc:rgb(%1,%1,%1)").arg(i * 50),
                 folder.filePath(QStringLiteral("walk_%1.png").arg(i, 4, 10, QLatin1Char('0')))});
    QFile::remove(file("walk_0002.png"));
    // Takes the place of the second picture under its own name, so the run has no gap in its
    // numbers, only a file that fails to decode.
    cutShort(file("noise.png"), file("walk_0002.png"));
    const std::size_t layers = hub->layers.size();
    {
        const FileDialogAnswer answer(file("walk_0001.png"));
        command("import_image_sequence")->trigger();
    }
    ASSERT_EQ(hub->layers.size(), layers + 1);
    // The refused picture leaves no empty key behind: four files give three frames.
    EXPECT_EQ(hub->layers.back().frames.size(), 3u);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(namesEach(messages[0], {QStringLiteral("walk_0002.png")}))
        << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QStringLiteral("walk_0001.png")));
    hub->imageCommands().setMessageRunner(nullptr);
    hub->exports().setImportMessageRunner(nullptr);
}

TEST_F(MainWindowTest, WithoutFfmpegImportVideoSaysToInstallItsPackage) {
    const QTemporaryDir noPrograms;
    const QByteArray path = qgetenv("PATH");
    // PATH now names only an empty folder, so no ffmpeg can be found through it, even where one is
    // installed.
    qputenv("PATH", noPrograms.path().toUtf8());
    QStringList messages;
    {
        const ModalAnswer answer([](QWidget* modal) { ModalAnswer::press(modal); });
        command("import_video")->trigger();
        messages = answer.messages;
    }
    // The variable belongs to the whole process, so it is restored before the check; later tests
    // need convert and ffmpeg again.
    qputenv("PATH", path);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Import Video: FFmpeg was not found.\n\nInstall "
                                                   "the ffmpeg package (for example with \"sudo "
                                                   "apt install ffmpeg\") and try again.")});
}

TEST_F(MainWindowTest, APhotoshopFolderComesInAsFramesInTheDraggedOrder) {
    Director* hub = Director::instance();
    window->workspaceSwitch()->setCurrentIndex(1);
    CharacterPanel* panel = window->characterColumn()->panel();
    QCoreApplication::processEvents();
    const QTemporaryDir folder;

    // A layered document from ImageMagick: a red and a blue drawing.
    const QString flat = folder.filePath(QStringLiteral("flat.psd"));
    // The first picture, the white 60x40 one, is written as the document's flattened image and the
    // other two as layers, hence two parts below. The page offsets place each drawing on the
    // canvas.
    ASSERT_TRUE(runTool(QStringLiteral("convert"),
                        {"-size",   "60x40", "xc:white", "(",      "-size", "20x10", "xc:red",
                         "-set",    "page",  "+5+5",     ")",      "(",     "-size", "10x10",
                         "xc:blue", "-set",  "page",     "+30+20", ")",     flat}));
    QString chosen = flat;
    // `chosen` is captured by reference, so giving it a new path later redirects the second import
    // without setting another chooser.
    CharacterPanel::setFileChooser([&](QWidget*, const QString&) { return chosen; });
    QToolButton* import = nullptr;
    for (QToolButton* button : panel->findChildren<QToolButton*>())
        if (button->accessibleName() == QStringLiteral("Import Photoshop"))
            import = button;
    ASSERT_NE(import, nullptr);
    import->click();
    QCoreApplication::processEvents();
    const Character* character = hub->characterCommands().activeCharacter();
    ASSERT_NE(character, nullptr);
    ASSERT_EQ(character->parts.size(), 2u) << "each drawing its own clip";
    // The bounds are those of each drawing, 20x10 and 10x10, not of the 60x40 canvas.
    EXPECT_EQ(character->parts[0].artBounds.size(), QSizeF(20, 10));
    EXPECT_EQ(character->parts[1].artBounds.size(), QSizeF(10, 10));

    // A folder of three mouth shapes, set to frames, its last dragged first.
    PsdTestFile mouths(60, 40);
    mouths.beginGroup();
    mouths.addLayer(QStringLiteral("O"), QRect(0, 0, 10, 10), Qt::red);
    mouths.addLayer(QStringLiteral("E"), QRect(0, 0, 10, 10), Qt::green);
    mouths.addLayer(QStringLiteral("A"), QRect(0, 0, 10, 10), Qt::blue);
    mouths.endGroup(QStringLiteral("Mouth"));
    chosen = folder.filePath(QStringLiteral("mouth.psd"));
    QFile out(chosen);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(mouths.bytes());
    // Closed so that all bytes are on disk before the import reads the file.
    out.close();
    bool seen = false;
    // Set up before the click, because the click does not return while the dialog is open; the
    // timer fires inside the dialog's own event loop.
    QTimer::singleShot(100, [&] {
        PsdFrameGroupDialog* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<PsdFrameGroupDialog*>(widget);
                found && found->isVisible())
                dialog = found;
        if (!dialog)
            return;
        // Checks in this callback run only if the dialog was found, so the flag is tested after
        // the import; without it a dialog that never showed would go unnoticed.
        seen = true;
        EXPECT_EQ(dialog->rowCount(), 1);
        dialog->framesButton(0)->click();
        EXPECT_EQ(dialog->summaryText(), QStringLiteral("Mouth (3 frames)."));
        // A (the top) plays first; O, the bottom, is dropped before it.
        FrameStrip* strip = dialog->strip(0);
        QByteArray payload;
        QDataStream stream(&payload, QIODevice::WriteOnly);
        stream << qint32(0) << qint32(0);
        QMimeData data;
        data.setData(QString::fromLatin1(kPsdFrameMimeType), payload);
        const QWidget* firstThumb = strip->stripLayout()->itemAt(0)->widget();
        // One pixel inside the left edge of the first thumbnail counts as a drop before it.
        EXPECT_TRUE(strip->dropPayload(&data, firstThumb->geometry().left() + 1));
        // Drawings are numbered from the bottom: O is 0, E is 1, A is 2. Top first, the strip
        // starts as 2, 1, 0; moving 0 to the front gives 0, 2, 1.
        EXPECT_EQ(dialog->frameOrder(0), (std::vector<int>{0, 2, 1}));
        QApplication::processEvents();
        dialog->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("psd-frame-groups.png")));
        // Closes the dialog, which lets the click below return with the chosen order.
        dialog->accept();
    });
    import->click();
    CharacterPanel::setFileChooser(nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(seen) << "the frame-group dialog was shown";
    // The second import adds to the same character: two parts from the flat document and one for
    // the whole folder.
    ASSERT_EQ(character->parts.size(), 3u);
    EXPECT_EQ(character->parts.back().name, QStringLiteral("Mouth"));
    const Group& clip =
        hub->groups[std::size_t(hub->clips().getGroupIndex(character->parts.back().clipId))];
    ASSERT_EQ(clip.clipLayers.at(0).frames.size(), 3u) << "one clip, a frame per drawing";
}

} // namespace
