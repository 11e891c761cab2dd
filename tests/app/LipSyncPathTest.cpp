/*
 * Runs the lip-sync dialog in the real window and checks what it writes on the layer's keys, what
 * it refuses and what it tells the user. Helpers prepare a sound, a figure with a mouth and a
 * recognizer, either a shell script with fixed cues or the program's own. Each test installs a
 * popup runner, directly or through a helper, that presses the dialog's buttons while the command
 * runs, and then reads the frames, messages or report. The Director and its services are shared,
 * so each test clears its popup runner before it ends.
 */
#include "MotionPanelFixture.h"

#include "CanvasMouse.h"
#include "ExternalTools.h"
#include "FakeSoundOutput.h"

#include "OtherPrograms.h"
#include "SoundTracks.h"
#include "StraightCubic.h"
#include "TestEnvironment.h"
#include "TestPaths.h"
#include "TestSegments.h"
#include "color/ColorPickerPopup.h"
#include "core/SceneNotices.h"
#include "core/figures/SelectionService.h"
#include "geometry/Utilities.h"
#include "lipsync/GeneratedMouth.h"
#include "lipsync/LipSyncPopup.h"
#include "lipsync/LipSyncService.h"
#include "lipsync/LookColorButton.h"
#include "lipsync/MouthLookColors.h"
#include "lipsync/RecognizerRun.h"
#include "model/MouthSetupLookup.h"
#include "sound/SoundService.h"

#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>

#include <functional>
#include <set>

namespace {

// Stands in for the recognizer: a few cues, whatever the sound.
const char* const fakeTool = R"sh(#!/bin/sh
out=""
prev=""
for a in "$@"; do
    if [ "$prev" = "-o" ]; then out="$a"; fi
    prev="$a"
done
printf '{"type":"progress","value":0.5}\n' >&2
printf 'MohoSwitch1\n1 rest\n5 AI\n9 O\n13 MBP\n17 E\n21 rest\n' > "$out"
)sh";

// Ten drawings of a mouth named after the shapes they show, last shape first.
void addTenImageMouth(Director* hub, int groupId) {
    ImageGroup group;
    group.groupId = groupId;
    // The keys are reversed so that a drawing's position differs from its shape's place in the key
    // list. A test that finds the right drawing then shows that it was matched by its file name,
    // not by its index.
    QStringList keys = phonemeKeys();
    std::reverse(keys.begin(), keys.end());
    for (int i = 0; i < keys.size(); ++i) {
        Image image;
        image.id = 100 + i;
        image.sourcePath = QStringLiteral("/art/mouth_%1.png").arg(keys.at(i));
        QPixmap picture(120, 80);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setBrush(QColor(150, 30, 40));
        // The half-height of the ellipse: 4 for a closed shape, otherwise 10 to 35 in steps of 5.
        // Drawing 7, if open, gets 10 + 5 * 1 = 15.
        const int open = isClosedMouthKey(keys.at(i)) ? 4 : 10 + 5 * (i % 6);
        painter.drawEllipse(QPoint(60, 40), 45, open);
        // The painter has to let go of the pixmap before the image takes it over.
        painter.end();
        image.setFromPixmap(picture);
        image.pixmap = picture;
        hub->images.push_back(image);
        group.imageIds.push_back(image.id);
    }
    hub->imageGroups.push_back(group);
}

// A spoken line as the scene's one sound, and the stand-in recognizer in the
// folder, which the lip-sync service is told to use.
void addVoiceAndRecognizer(const QTemporaryDir& folder) {
    // Needs espeak-ng on the machine. A failed ASSERT here is recorded as a failure of the running
    // test but leaves just this helper.
    Director* hub = Director::instance();
    const QString voice = folder.filePath(QStringLiteral("voice.wav"));
    ASSERT_TRUE(
        runOtherProgram(QStringLiteral("espeak-ng"),
                        {QStringLiteral("-w"), voice, QStringLiteral("Hello, my mother.")}));
    ASSERT_TRUE(hub->sound().setSound(voice));
    ASSERT_EQ(hub->soundClips.clips.size(), 1u);
    // The service is given a folder, not a program, so the script has to carry the recognizer's
    // file name.
    const QString tool = folder.filePath(QStringLiteral("rhubarb"));
    {
        // The inner scope closes the file, so the whole script is written out before it is made
        // executable and run.
        QFile file(tool);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fakeTool);
    }
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    hub->lipSync().setRecognizerFolder(folder.path());
}

// Figure 1 on the first key, its second segment showing the ten mouth
// drawings of image group 5; with a last key, on that key too, so that the
// mouth is written over the frames between.
void addMouthFigure(Director* hub, int lastKey = 0) {
    // With lastKey left at 0 the layer ends with the one key 0. With 60 it has two equal keys, 0
    // and 60, and both are built. Adding a key to the map leaves the entry for key 0 where it is,
    // so it can be copied from in the same statement.
    addTenImageMouth(hub, 5);
    Figure figure = twoSegmentFigure(1, 240.0);
    // The second segment in the list has id 2. Selections and clip changes name segments by id,
    // which is why the tests pick 2 for the mouth images and 1 for the bare segment.
    figure.segments[1].imageGroupId = 5;
    Layer& layer = hub->layers.front();
    layer.frames.at(0).figures = {figure};
    layer.frames[lastKey] = layer.frames.at(0);
    for (const int key : {0, lastKey})
        hub->buildFigure(layer.frames.at(key), 0, 1);
}

// A 60 by 300 picture saved in the folder and dropped on the canvas at
// the scene point.
void dropPicture(Viewer* viewer, const QTemporaryDir& folder, const QString& name, QPointF at) {
    QImage picture(60, 300, QImage::Format_ARGB32);
    picture.fill(QColor(200, 120, 90));
    const QString path = folder.filePath(name);
    ASSERT_TRUE(picture.save(path));
    // sendEvent returns after the event has been handled, so the mime data can live on the stack
    // for both events. The enter event comes first, as in a real drag.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    const QPointF drop = viewer->screenToScenePoint(at);
    QDragEnterEvent enter(drop.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewer, &enter);
    QDropEvent dropped(drop, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewer, &dropped);
}

// What the dialog says beside Apply, for drawings and for a generated
// mouth, while a whole figure is picked.
QStringList wholeFigureReasons() {
    // Drawings first, generated second: the tests press the two kind buttons in that order and
    // compare the whole list.
    return {QStringLiteral("Apply needs a segment, not the whole figure: with the move tool, "
                           "click the end of the segment that holds the mouth images."),
            QStringLiteral("Apply needs a segment, not the whole figure: with the move tool, "
                           "click the end of the segment the mouth goes on.")};
}

// The line espeak-ng speaks as the scene's one sound, figure 1's mouth
// segment picked and the program's own recognizer, built beside it, in use;
// what the service tells the user goes to messages. False when the line
// cannot be spoken or loaded.
bool speakForOwnRecognizer(Director* hub, const QTemporaryDir& folder, const QString& line,
                           QStringList& messages) {
    // Returns false instead of asserting, so the caller can stop its own test with ASSERT_TRUE.
    const QString voice = folder.filePath(QStringLiteral("voice.wav"));
    if (!runOtherProgram(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), voice, line}) ||
        !hub->sound().setSound(voice))
        return false;
    // These are plain ids; the caller has to put figure 1 with a segment 2 on the layer itself.
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedSegment = 2;
    LipSyncService& lipSync = hub->lipSync();
    // The runner keeps a reference to the caller's list, so the caller must clear it before that
    // list goes out of scope.
    lipSync.setMessageRunner(
        [&messages](const QString& text, const QString&) { messages.append(text); });
    lipSync.setRecognizerFolder(QFileInfo(QStringLiteral(VEXLORA_PROGRAM)).absolutePath());
    return true;
}

// Lip Sync from its menu command, Apply pressed for drawings on the images'
// segment or for a generated mouth on the bare one they hang from.
void applyLipSyncFromTheDialog(Director* hub, bool generated) {
    // Segment 2 holds the mouth images and is the target for drawings; segment 1 is bare and can
    // take a generated mouth without replacing a look.
    hub->selection().selectedSegment = generated ? 1 : 2;
    // The runner holds its own copy of the flag and stays installed after this helper returns, so
    // the test that calls it clears it.
    hub->lipSync().setPopupRunner([generated](LipSyncPopup& popup) {
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        QTest::mouseClick(generated ? popup.generatedButton : popup.phonemesButton, Qt::LeftButton);
        QTest::mouseClick(popup.applyButton, Qt::LeftButton);
    });
    Commands::instance()->find(QStringLiteral("lip_sync"))->trigger();
}

// Gives the drawing matched to a shape, or -2 when no row has that key. The tests start their own
// variables at -2 too, so a runner that never ran reads like a missing row and not like drawing 0.
int rowDrawing(const LipSyncPopup& popup, const QString& key) {
    for (const LipSyncPopup::ShapeRow& row : popup.shapeRowList())
        if (row.shapeKey == key)
            return row.drawingIndex;
    return -2;
}

// Takes one figure through the dialog's uses in turn: drawings written and undone, a generated
// mouth written and undone, then the mouth set-up opened from the motion binding and cancelled.
// Each part starts from the scene the undo before it left, so the order of the parts matters.
TEST_F(MotionPanelTest, LipSyncDialogWritesTheMouthAndTheMouthSetUpCancels) {
    Director* hub = Director::instance();
    hub->fps = 12;
    addTenImageMouth(hub, 5);
    Figure figure = twoSegmentFigure(1, 240.0);
    figure.location = QPointF(960, 540);
    figure.segments[1].imageGroupId = 5;
    figure.segments[1].imageIndex = 0;
    Layer& layer = hub->layers.front();
    layer.frames.at(0).figures = {figure};
    // The second, equal key gives the mouth a stretch to be written over: 60 frames, five seconds
    // at 12 fps.
    layer.frames[60] = layer.frames.at(0);
    for (const int key : {0, 60})
        hub->buildFigure(layer.frames.at(key), 0, 1);

    const QTemporaryDir folder;
    addVoiceAndRecognizer(folder);

    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedSegment = 2;
    QStringList messages;
    LipSyncService& lipSync = hub->lipSync();
    lipSync.setMessageRunner(
        [&messages](const QString& text, const QString&) { messages.append(text); });
    // A copy of the frames themselves, taken before the dialog writes, so the later comparisons
    // don't follow the layer's changes.
    const std::map<int, Frame> before = layer.frames;

    // The dialog names its rows after the drawings' file names.
    int aiRow = -2;
    // Runs inside command->trigger() further down, so aiRow holds its value just after that call
    // returns.
    lipSync.setPopupRunner([&](LipSyncPopup& popup) {
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        // A mouth without a set-up opens on roles; its sounds are one click away.
        QTest::mouseClick(popup.phonemesButton, Qt::LeftButton);
        // The reversed drawings put "ai" last, at index 9, and "rest" first, at 0. Matching by
        // position in the key list would give other numbers.
        aiRow = rowDrawing(popup, QStringLiteral("ai"));
        EXPECT_EQ(rowDrawing(popup, QStringLiteral("rest")), 0);
        EXPECT_EQ(popup.soundCombo->count(), 1);
        EXPECT_TRUE(popup.applyButton->isEnabled());
        // Pending events are handled first, so the saved picture shows the dialog as it is after
        // the click.
        QCoreApplication::processEvents();
        popup.grab().save(QDir(pictureFolder()).filePath(QStringLiteral("lip-sync-dialog.png")));
        QTest::mouseClick(popup.applyButton, Qt::LeftButton);
        EXPECT_EQ(popup.result(), QDialog::Accepted);
    });
    QAction* command = Commands::instance()->find(QStringLiteral("lip_sync"));
    ASSERT_NE(command, nullptr);
    command->trigger();
    EXPECT_EQ(aiRow, 9);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // A mouth made of drawings is written as clip-only keys, which carry a change for a segment
    // instead of whole figures. The lookup asks for figure 1, segment 2 and may find nothing. The
    // set drops repeats, so its size is the number of different drawings shown.
    std::set<int> shownDrawings;
    for (const auto& [key, frame] : layer.frames)
        if (const ClipChange* change = frame.clipOnlyChange ? frame.clipChangeFor(1, 2) : nullptr)
            shownDrawings.insert(change->imageIndex);
    EXPECT_TRUE(shownDrawings.contains(9)) << "the \"ai\" cue shows mouth_ai.png";
    EXPECT_GE(shownDrawings.size(), 3u);
    // Apply also stores which drawing goes with which shape for image group 5, so a set-up is now
    // there.
    EXPECT_TRUE(lipSync.mouthSetupOf(true, 5).present);

    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(layer.frames.size(), before.size()) << "one undo takes every lip-sync key away";

    // Generated, on the bare segment the mouth images hang from: the chosen
    // style's mouth is drawn on every cue's key, and one Ctrl+Z takes them
    // all back.
    hub->selection().selectedSegment = 1;
    lipSync.setPopupRunner([&](LipSyncPopup& popup) {
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        QTest::mouseClick(popup.generatedButton, Qt::LeftButton);
        popup.styleCombo->setCurrentIndex(popup.styleCombo->findData(int(LipsMouth)));
        QTest::mouseClick(popup.applyButton, Qt::LeftButton);
        EXPECT_EQ(popup.result(), QDialog::Accepted);
    });
    command->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // A generated mouth is drawn on the figure itself, so this time the clip-only keys are the
    // ones passed over. Stroke counts are taken just from keys that weren't there before; a 0
    // among them would be a written key without a mouth.
    std::set<std::size_t> mouthDrawings;
    for (const auto& [key, frame] : layer.frames) {
        const Figure* drawn = frame.clipOnlyChange ? nullptr : frame.findFigure(1);
        if (drawn && !before.contains(key))
            mouthDrawings.insert(drawn->segments[0].drawingStrokes.size());
        if (drawn) {
            EXPECT_EQ(drawn->segments[1].imageGroupId, 5) << "the images stay, key " << key;
        }
    }
    EXPECT_FALSE(mouthDrawings.empty());
    EXPECT_FALSE(mouthDrawings.contains(0u)) << "every written key draws a mouth";
    // Two keys were there before, so at least six are needed now.
    EXPECT_GT(layer.frames.size(), before.size() + 3);
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(layer.frames.size(), before.size());
    // Key 0 was there all along, so the number of keys can't show whether its drawing was undone;
    // its strokes are checked as well.
    EXPECT_TRUE(layer.frames.at(0).findFigure(1)->segments[0].drawingStrokes.empty());
    hub->selection().selectedSegment = 2;

    // Picking the mouth opens its set-up at once; the motion panel's mouth
    // button opens it again, and Cancel puts it back.
    MotionService& motion = hub->motion();
    int runs = 0;
    lipSync.setPopupRunner([&](LipSyncPopup& popup) {
        ++runs;
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        EXPECT_TRUE(popup.drawingTarget());
        QTest::mouseClick(popup.cancelButton, Qt::LeftButton);
    });
    // The runner has to be installed by now: assigning the picked segment opens the set-up within
    // the call, which is why runs is already 1 two lines on.
    motion.bindingEditor().toggleFacePickMode(6);
    motion.bindingEditor().assignPickedSegment(2);
    ASSERT_EQ(motion.selectedMotionBinding()->mouth, 2);
    EXPECT_EQ(runs, 1);
    MotionPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    // The button is found by the start of its tooltip, so a change to that text has to be made
    // here too.
    QToolButton* mouthChip = nullptr;
    for (QToolButton* found : panel->findChildren<QToolButton*>())
        if (found->toolTip().startsWith(QStringLiteral("Mouth setup.")))
            mouthChip = found;
    ASSERT_TRUE(mouthChip);
    // Kept by value, to be compared with the set-up after Cancel.
    const MouthSetup saved = lipSync.mouthSetupOf(true, 5);
    bool ran = false;
    lipSync.setPopupRunner([&](LipSyncPopup& popup) {
        ran = true;
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        QTest::mouseClick(popup.generatedButton, Qt::LeftButton);
        // The dialog's choices reach the binding while it is still open: style 3 is read back from
        // the binding before Cancel is pressed, and 0 after it. The check inside the runner shows
        // that Cancel had something to take back.
        popup.styleCombo->setCurrentIndex(3);
        QTest::mouseClick(popup.lookColors->fillButton, Qt::LeftButton);
        // The button has a picker once it has been clicked. The colour is then sent as the
        // picker's own signal, which spares the test from aiming at a spot in the colour field.
        ASSERT_TRUE(popup.lookColors->fillButton->picker());
        emit popup.lookColors->fillButton->picker()->primaryColorChanged(QColor(30, 160, 90));
        popup.lookColors->fillButton->picker()->closePopup();
        // The mouth's pictures would be replaced on every key: the lips stay off.
        EXPECT_FALSE(motion.selectedMotionBinding()->mouthLips);
        EXPECT_FALSE(popup.applyButton->isEnabled());
        EXPECT_EQ(motion.selectedMotionBinding()->mouthLipStyle, 3);
        QCoreApplication::processEvents();
        popup.grab().save(QDir(pictureFolder()).filePath(QStringLiteral("lip-sync-generated.png")));
        QTest::mouseClick(popup.cancelButton, Qt::LeftButton);
    });
    QTest::mouseClick(mouthChip, Qt::LeftButton);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(motion.selectedMotionBinding()->mouthLips);
    EXPECT_EQ(motion.selectedMotionBinding()->mouthLipStyle, 0);
    EXPECT_TRUE(lipSync.mouthSetupOf(true, 5) == saved);
    // The look chosen stays with the style, as the motion panel keeps it.
    EXPECT_EQ(motion.selectedMotionBinding()->mouthLooks[3].fillColor, QColor(30, 160, 90));

    lipSync.setPopupRunner(nullptr);
    lipSync.setRecognizerFolder(QString());
    lipSync.setMessageRunner(nullptr);
    motion.motionBindings.clear();
    motion.motionBindings.clear();
}

// A figure with nothing picked on it still has a generated-mouth target when
// its binding names a mouth, or when a segment is picked as a pair: the
// dialog opens on Generated and can apply in both cases.
TEST_F(MotionPanelTest, LipSyncDialogFindsTheGeneratedMouthTheServiceDraws) {
    Director* hub = Director::instance();
    Layer& layer = hub->layers.front();
    layer.frames.at(0).figures = {twoSegmentFigure(1, 240.0)};
    hub->buildFigure(layer.frames.at(0), 0, 1);
    // The track is cached under the name the clip refers to, so the dialog finds a sound although
    // no such file is written.
    hub->sound().cacheSoundTrack(QStringLiteral("talk.wav"), silentFrames(24, hub->fps));
    SoundKey key;
    key.soundFile = QStringLiteral("talk.wav");
    hub->soundClips.addClip(0, key);
    const QTemporaryDir folder;
    const QString tool = folder.filePath(QStringLiteral("rhubarb"));
    {
        QFile file(tool);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fakeTool);
    }
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    LipSyncService& lipSync = hub->lipSync();
    lipSync.setRecognizerFolder(folder.path());
    auto& selection = hub->selection();
    QAction* command = Commands::instance()->find(QStringLiteral("lip_sync"));
    ASSERT_NE(command, nullptr);

    // select makes the picks for one case and target says whether a generated mouth has a place to
    // go.
    struct Case {
        const char* name;
        std::function<void()> select;
        bool target;
    };
    // The order of the rows matters. The second leaves a binding behind that the loop doesn't
    // remove, and the third clears it first, so that the segment pair alone has to supply the
    // target.
    const Case cases[] = {
        {"figure only", [&] { selection.selectedFigureIds = {1}; }, false},
        {"bound mouth",
         [&] {
             selection.selectedFigureIds = {1};
             hub->motion().motionBindings[1].figureId = 1;
             hub->motion().motionBindings[1].mouth = 2;
         },
         true},
        {"segment pair",
         [&] {
             hub->motion().motionBindings.clear();
             selection.selectedFigureIds = {1};
             selection.selectedSegmentPairs = {{1, 2}};
         },
         true},
    };
    for (const Case& c : cases) {
        // The single segment and the pairs are reset for each row, but not the figure pick or the
        // bindings; the rows see to those themselves.
        selection.selectedSegment = -1;
        selection.selectedSegmentPairs.clear();
        c.select();
        bool ran = false;
        lipSync.setPopupRunner([&](LipSyncPopup& popup) {
            ran = true;
            popup.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
            EXPECT_FALSE(popup.drawingTarget()) << c.name;
            // Read before the click on Generated, since the kind the dialog opens on is what is
            // being checked. After the click, Apply is judged for a generated mouth in every row.
            EXPECT_EQ(popup.kind() == 2, c.target) << c.name;
            QTest::mouseClick(popup.generatedButton, Qt::LeftButton);
            EXPECT_EQ(popup.applyButton->isEnabled(), c.target) << c.name;
            QTest::mouseClick(popup.cancelButton, Qt::LeftButton);
        });
        command->trigger();
        // The expectations sit in the runner, so a dialog that never opened would pass without
        // this check.
        EXPECT_TRUE(ran) << c.name;
    }
    lipSync.setPopupRunner(nullptr);
    lipSync.setRecognizerFolder(QString());
    hub->motion().motionBindings.clear();
    selection.selectedSegmentPairs.clear();
}

// The dialog hands the program's own recognizer its script and its
// recognizer choice; the report says what the recognizer did with them.
TEST_F(MotionPanelTest, LipSyncDialogPassesTheScriptAndThePhoneticChoiceToTheRecognizer) {
    Director* hub = Director::instance();
    hub->fps = 24;
    addTenImageMouth(hub, 5);
    Figure figure = twoSegmentFigure(1, 240.0);
    figure.location = QPointF(960, 540);
    figure.segments[1].imageGroupId = 5;
    figure.segments[1].imageIndex = 0;
    Layer& layer = hub->layers.front();
    layer.frames.at(0).figures = {figure};
    layer.frames[60] = layer.frames.at(0);
    for (const int key : {0, 60})
        hub->buildFigure(layer.frames.at(key), 0, 1);
    const QTemporaryDir folder;
    // The same words are spoken and typed as the script. There are six of them, which is the
    // number the report is searched for below, so a new sentence needs a new number there.
    const QString script = QStringLiteral("My mother baked a plum pie.");
    QStringList messages;
    ASSERT_TRUE(speakForOwnRecognizer(hub, folder, script, messages));
    LipSyncService& lipSync = hub->lipSync();
    QAction* command = Commands::instance()->find(QStringLiteral("lip_sync"));
    ASSERT_NE(command, nullptr);
    // A report that can't be opened reads as empty text, and the searches for its lines then fail.
    const auto report = [] {
        QFile file(lipSyncWorkDir() + QStringLiteral("/lipsync_debug.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };

    int closedRow = -2;
    lipSync.setPopupRunner([&](LipSyncPopup& popup) {
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        QTest::mouseClick(popup.phonemesButton, Qt::LeftButton);
        // The closed mouth's drawing is taken from the dialog's own row, so the check on the
        // frames doesn't depend on the order of the drawings.
        closedRow = rowDrawing(popup, QStringLiteral("mbp"));
        // Entry 0 is the recognizer that can use a script; entry 1, chosen in the second run, is
        // the phonetic one.
        popup.recognizerCombo->setCurrentIndex(0);
        // The typed keys go through the editor like a user's, so it gets the focus first.
        popup.scriptEdit->setFocus();
        QTest::keyClicks(popup.scriptEdit, script);
        QTest::mouseClick(popup.applyButton, Qt::LeftButton);
        EXPECT_EQ(popup.result(), QDialog::Accepted);
    });
    command->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // Read after trigger() has returned, when the dialog has closed and the run's report is in
    // place.
    QString text = report();
    // The report holds the recognizer's arguments as well as its output. The spaces around -d keep
    // it from matching inside a longer word. The phones M and B show that the sounds of the script
    // were found in the voice.
    for (const char* line : {" -d ", "Info: Recognizer: PocketSphinx US English",
                             "Info: Script aligned: 6 words", "Info: Phone M ", "Info: Phone B "})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("-r phonetic")));
    std::set<int> shownDrawings;
    for (const auto& [key, frame] : layer.frames)
        if (const ClipChange* change = frame.clipOnlyChange ? frame.clipChangeFor(1, 2) : nullptr)
            shownDrawings.insert(change->imageIndex);
    EXPECT_TRUE(shownDrawings.contains(closedRow)) << "m, b and p close the mouth";
    // Takes the first run's keys away, so the second starts from the same two keys.
    keyClick(Qt::Key_Z, Qt::ControlModifier);

    // The opposite choice: the phonetic recognizer and an empty script. The two arguments trade
    // places in the report, the recognizer's one now present and the script's one absent.
    lipSync.setPopupRunner([&](LipSyncPopup& popup) {
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        popup.recognizerCombo->setCurrentIndex(1);
        popup.scriptEdit->clear();
        QTest::mouseClick(popup.applyButton, Qt::LeftButton);
        EXPECT_EQ(popup.result(), QDialog::Accepted);
    });
    command->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    text = report();
    for (const char* line :
         {"-r phonetic", "Info: Recognizer: phonetic", "Info: Script: none", "Info: Phone "})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String(" -d ")));
    keyClick(Qt::Key_Z, Qt::ControlModifier);

    lipSync.setPopupRunner(nullptr);
    lipSync.setRecognizerFolder(QString());
    lipSync.setMessageRunner(nullptr);
}

// Heard without a script, speech with no m, b or p in it never shows the
// closed mouth: the stops and pauses of a t, a k or a breath are no lips
// closing.
TEST_F(MotionPanelTest, LipSyncWithoutAScriptKeepsTheMouthOpenWhereNothingClosesIt) {
    Director* hub = Director::instance();
    // At 24 fps, key 240 lies ten seconds in.
    hub->fps = 24;
    // A key past the sound's end: the mouth is written over the keys between.
    addMouthFigure(hub, 240);
    Layer& layer = hub->layers.front();
    const QTemporaryDir folder;
    QStringList messages;
    // The sentences have no m, b or p in them, and any new wording must keep to that, or a closed
    // mouth would be right.
    ASSERT_TRUE(speakForOwnRecognizer(hub, folder,
                                      QStringLiteral("Sid is at the tea house. The cat sat on a "
                                                     "hot log. Lucky it is late, said the old "
                                                     "sailor."),
                                      messages));
    LipSyncService& lipSync = hub->lipSync();
    int closedRow = -2;
    lipSync.setPopupRunner([&](LipSyncPopup& popup) {
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        QTest::mouseClick(popup.phonemesButton, Qt::LeftButton);
        closedRow = rowDrawing(popup, QStringLiteral("mbp"));
        // The phonetic recognizer without a script works from the sound alone, the case in which a
        // short silence could be taken for closed lips.
        popup.recognizerCombo->setCurrentIndex(1);
        popup.scriptEdit->clear();
        QTest::mouseClick(popup.applyButton, Qt::LeftButton);
        EXPECT_EQ(popup.result(), QDialog::Accepted);
    });
    QAction* command = Commands::instance()->find(QStringLiteral("lip_sync"));
    ASSERT_NE(command, nullptr);
    command->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // Needed before the count below: a missing row gives -2, which would match no drawing, and the
    // check for closed keys would then pass without having looked for anything.
    ASSERT_GE(closedRow, 0);
    // Counts the keys that show some drawing. More than ten are required, so that a run that wrote
    // next to nothing can't pass for one that kept the mouth open.
    int shownMouths = 0;
    std::set<int> closedKeys;
    for (const auto& [key, frame] : layer.frames)
        if (const ClipChange* change = frame.clipOnlyChange ? frame.clipChangeFor(1, 2) : nullptr) {
            ++shownMouths;
            if (change->imageIndex == closedRow)
                closedKeys.insert(key);
        }
    EXPECT_GT(shownMouths, 10);
    EXPECT_TRUE(closedKeys.empty()) << "the lips close at " << closedKeys.size() << " keys";
    lipSync.setPopupRunner(nullptr);
    lipSync.setRecognizerFolder(QString());
    lipSync.setMessageRunner(nullptr);
}

// Lip sync writes keys as every other edit does: a locked layer refuses it
// in each of the dialog's modes and keeps its keys.
TEST_F(MotionPanelTest, LipSyncOnALockedLayerIsRefused) {
    Director* hub = Director::instance();
    hub->fps = 12;
    addTenImageMouth(hub, 5);
    Figure figure = twoSegmentFigure(1, 240.0);
    figure.location = QPointF(960, 540);
    figure.segments[1].imageGroupId = 5;
    Layer& layer = hub->layers.front();
    layer.frames.at(0).figures = {figure};
    hub->buildFigure(layer.frames.at(0), 0, 1);
    // Locked after the figure is in place and built, so the lock is met first by the lip sync
    // itself.
    layer.locked = true;
    const QTemporaryDir folder;
    addVoiceAndRecognizer(folder);
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedSegment = 2;
    QStringList messages;
    LipSyncService& lipSync = hub->lipSync();
    lipSync.setMessageRunner(
        [&messages](const QString& text, const QString&) { messages.append(text); });
    const std::map<int, Frame> before = layer.frames;
    // Listens to the scene's short status messages; it is emptied in each round so that the count
    // of 1 belongs to that round alone.
    QSignalSpy status(hub, &Director::transientStatusMessage);

    for (const bool generated : {false, true}) {
        SCOPED_TRACE(generated ? "generated" : "drawings");
        messages.clear();
        status.clear();
        applyLipSyncFromTheDialog(hub, generated);
        // Comparing the whole list also shows that the refusal is told once and that no second
        // message follows it.
        EXPECT_EQ(messages, QStringList{QStringLiteral("This layer is locked.")});
        ASSERT_EQ(status.count(), 1);
        EXPECT_EQ(status.at(0).at(0).toString(), QStringLiteral("This layer is locked."));
        // There was one key before; the same number afterwards means that neither kind of mouth
        // added one.
        EXPECT_EQ(layer.frames.size(), before.size());
        EXPECT_EQ(layer.frames.at(0).findFigure(1)->segments[1].imageGroupId, 5);
    }
    layer.locked = false;
    lipSync.setPopupRunner(nullptr);
    lipSync.setRecognizerFolder(QString());
    lipSync.setMessageRunner(nullptr);
}

// Two running copies share the lip-sync work folder: while one runs, the
// other's Apply says so and leaves that run's sound and cues alone, for
// drawings and a generated mouth alike; once it ends, Apply runs, and the
// other, trying to start again while this run writes the mouth's keys, finds
// the folder taken until this run's kept sound and report are both written:
// the two are one run's.
TEST_F(MotionPanelTest, LipSyncWhileAnotherCopyRunsItLeavesThatRunsFilesAlone) {
    // Plays both copies in one process. In the first part the other copy holds the folder and
    // Apply must refuse; in the second the folder is free and the other copy tries to get in while
    // this run is writing.
    Director* hub = Director::instance();
    hub->fps = 12;
    addMouthFigure(hub, 60);
    Layer& layer = hub->layers.front();
    const QTemporaryDir folder;
    addVoiceAndRecognizer(folder);
    hub->selection().selectedFigureIds = {1};
    QStringList messages;
    LipSyncService& lipSync = hub->lipSync();
    lipSync.setMessageRunner(
        [&messages](const QString& text, const QString&) { messages.append(text); });
    const std::map<int, Frame> before = layer.frames;
    const QString work = lipSyncWorkDir();
    // A lock file held through one QLockFile object refuses another object in the same process
    // too, so this one can stand for the other copy. A stale time of 0 keeps the lock from being
    // thought abandoned because of its age.
    QLockFile otherCopy(work + QStringLiteral("/run.lock"));
    otherCopy.setStaleLockTime(0);
    ASSERT_TRUE(otherCopy.tryLock(0));
    // Plain text that no real run would write, so any change to the files shows at once.
    const QByteArray otherSound("the other copy's sound");
    const QByteArray otherCues("the other copy's cues");
    for (const auto& [name, bytes] :
         {std::pair{"/temp.wav", otherSound}, {"/temp.dat", otherCues}}) {
        QFile file(work + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that can't be opened gives empty bytes, which differ from both texts above.
    const auto fileBytes = [&work](const char* name) {
        QFile file(work + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // The files are compared after each refusal, since the refusal has to come before the run puts
    // its own sound or cues into the folder.
    for (const bool generated : {false, true}) {
        SCOPED_TRACE(generated ? "generated" : "drawings");
        messages.clear();
        applyLipSyncFromTheDialog(hub, generated);
        EXPECT_EQ(messages, QStringList{QStringLiteral("Lip sync is running in another Vexlora "
                                                       "window. Try again when it has finished.")});
        EXPECT_EQ(fileBytes("/temp.wav"), otherSound);
        EXPECT_EQ(fileBytes("/temp.dat"), otherCues);
        EXPECT_EQ(layer.frames.size(), before.size());
    }
    otherCopy.unlock();
    // Files left from an earlier run would satisfy the checks at the end, so they are removed
    // first.
    QFile::remove(work + QStringLiteral("/last_input.wav"));
    QFile::remove(work + QStringLiteral("/lipsync_debug.txt"));
    // As this run writes the mouth's keys; finding the folder free, the
    // other copy runs whole at once: its sound kept, its report written.
    int tries = 0;
    // Called from the scene's change notice, in the middle of the run that Apply started. It
    // passes over changes to other layers or to other parts of a layer, and any that arrive while
    // it holds the lock itself.
    const auto startAgain = [&](const SceneChange& change) {
        if (!(change.parts & SceneChange::LayerFrames) || change.layer != 0 || otherCopy.isLocked())
            return;
        // Counted before the lock is asked for, so a refused try counts too. Without one, the
        // checks at the end would prove nothing.
        ++tries;
        if (!otherCopy.tryLock(0))
            return;
        // Reached when the folder is free too early. The other copy then leaves its own sound and
        // report behind, and the checks after the run find them.
        for (const auto& [name, bytes] :
             {std::pair{"/temp.wav", otherSound},
              {"/last_input.wav", otherSound},
              {"/lipsync_debug.txt", QByteArray("the other copy's report")}}) {
            QFile file(work + QLatin1String(name));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
        }
        otherCopy.unlock();
    };
    const QMetaObject::Connection starts =
        QObject::connect(&SceneNotices::instance(), &SceneNotices::changed, startAgain);
    messages.clear();
    applyLipSyncFromTheDialog(hub, false);
    // The handler uses this test's local variables, so it is taken off the notice before they go
    // and before later changes could call it.
    QObject::disconnect(starts);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_GT(layer.frames.size(), before.size());
    EXPECT_GT(tries, 0) << "the other copy never tried while the keys were written";
    // "Raw DAT cues" stands in the report this run writes, and a WAV file starts with RIFF. The
    // other copy's texts have neither, so each file tells whose it is.
    const bool reportIsThisRuns = fileBytes("/lipsync_debug.txt").contains("Raw DAT cues");
    const bool soundIsThisRuns = fileBytes("/last_input.wav").startsWith("RIFF");
    EXPECT_TRUE(reportIsThisRuns);
    // The two answers must agree. If the folder were let go between the two writes, one file could
    // be this run's and the other the other copy's.
    EXPECT_EQ(soundIsThisRuns, reportIsThisRuns) << "the report and its sound are two runs'";
    // The lock can be taken again just if the run has given it back.
    EXPECT_TRUE(otherCopy.tryLock(0)) << "the work folder is left taken";
    otherCopy.unlock();
    QFile::remove(work + QStringLiteral("/temp.wav"));
    lipSync.setPopupRunner(nullptr);
    lipSync.setRecognizerFolder(QString());
    lipSync.setMessageRunner(nullptr);
}

// A generated mouth takes the place of the picked segment's look: a head
// with a look of its own (a circle, a drawing, a picture, a clip) is refused
// beside Apply and keeps its look on every key; a bare segment, or one that
// shows a generated mouth already, takes the mouth.
TEST_F(MotionPanelTest, AGeneratedMouthNeverWipesAHeadWithALookOfItsOwn) {
    // Puts each kind of look on the second segment in turn, asks for a generated mouth there and
    // compares what is left on the keys. Four looks must be refused and two accepted.
    Director* hub = Director::instance();
    hub->fps = 12;
    const QTemporaryDir folder;
    addVoiceAndRecognizer(folder);
    addTenImageMouth(hub, 5);
    Group clip;
    clip.id = 30;
    // A clip of one frame with a small figure in it, for the row whose segment shows group 30.
    clip.clipLayers.emplace_back();
    clip.clipLayers.front().frames[0].figures = {twoSegmentFigure(300, 40.0)};
    hub->groups = {clip};
    DrawingStroke drawn;
    drawn.strokeId = QStringLiteral("hand-drawn");
    drawn.cubics = {straightCubic({0, 0}, {40, 0})};
    DrawingStroke generated = drawn;
    generated.strokeId.clear();
    {
        // The stroke comes from the function that draws generated mouths, so it carries whatever
        // marks it as one. A stroke made by hand could fall out of step with that.
        Segment mouth;
        mouth.length = 60;
        drawGeneratedMouth(mouth, {}, {}, int(LipsMouth), CartoonMouth{}, MouthLook());
        generated = mouth.drawingStrokes.front();
    }
    // look changes the segment before the figure is put on the layer. reason is a part of the text
    // expected beside Apply.
    struct Case {
        const char* name;
        std::function<void(Segment&)> look;
        const char* reason; // empty: the mouth is drawn
    };
    const Case cases[] = {
        {"circle",
         [](Segment& s) {
             s.type = Segment::Ellipse;
             s.thickness = 6;
         },
         "this circle would disappear"},
        {"drawing", [&](Segment& s) { s.drawingStrokes = {drawn}; },
         "this segment's drawing would be wiped"},
        {"picture", [](Segment& s) { s.imageGroupId = 5; },
         "this segment's picture would be replaced"},
        {"clip", [](Segment& s) { s.segGroupId = 30; }, "this segment's clip would be replaced"},
        {"bare", [](Segment&) {}, ""},
        {"generated mouth", [&](Segment& s) { s.drawingStrokes = {generated}; }, ""},
    };
    QStringList messages;
    LipSyncService& lipSync = hub->lipSync();
    lipSync.setMessageRunner(
        [&messages](const QString& text, const QString&) { messages.append(text); });
    Layer& layer = hub->layers.front();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Figure figure = twoSegmentFigure(1, 240.0);
        figure.location = QPointF(960, 540);
        c.look(figure.segments[1]);
        // Each row starts from fresh keys, so nothing a row before it wrote is left over.
        layer.frames.clear();
        layer.frames[0].figures = {figure};
        layer.frames[60] = layer.frames.at(0);
        for (const int key : {0, 60})
            hub->buildFigure(layer.frames.at(key), 0, 1);
        hub->selection().selectedFigureIds = {1};
        hub->selection().selectedSegment = 2;
        messages.clear();
        // Copied before the dialog opens, as the look that every key must still have after a
        // refusal.
        const Segment look = figure.segments[1];
        QString reason;
        lipSync.setPopupRunner([&](LipSyncPopup& popup) {
            popup.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
            QTest::mouseClick(popup.generatedButton, Qt::LeftButton);
            reason = popup.applyReason->text();
            // Apply is enabled exactly when there is no reason to show, in the refused rows and
            // the accepted ones alike.
            EXPECT_EQ(popup.applyButton->isEnabled(), reason.isEmpty());
            // Pressed in the refused rows as well: a disabled button ignores the click and the
            // dialog stays open, so it is then closed by hand. An accepted dialog has already
            // closed itself.
            QTest::mouseClick(popup.applyButton, Qt::LeftButton);
            if (popup.isVisible())
                popup.reject();
        });
        Commands::instance()->find(QStringLiteral("lip_sync"))->trigger();
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        // True when the text isn't empty, that is, for the rows that must be refused.
        if (*c.reason) {
            EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
            EXPECT_TRUE(reason.contains(QStringLiteral("segment meant for the mouth")));
            EXPECT_EQ(layer.frames.size(), 2u) << "nothing written";
        } else {
            EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
            EXPECT_GT(layer.frames.size(), 2u) << "the mouth is drawn";
        }
        // A clip-only key holds no whole figure to compare. Any other key must still have figure
        // 1, and in a refused row its segment must look as it did before.
        for (const auto& [key, frame] : layer.frames) {
            const Figure* kept = frame.clipOnlyChange ? nullptr : frame.findFigure(1);
            ASSERT_TRUE(kept || frame.clipOnlyChange) << key;
            if (!kept || !*c.reason)
                continue;
            const Segment& shown = kept->segments[1];
            EXPECT_EQ(shown.type, look.type) << key;
            EXPECT_EQ(shown.thickness, look.thickness) << key;
            EXPECT_EQ(shown.imageGroupId, look.imageGroupId) << key;
            EXPECT_EQ(shown.segGroupId, look.segGroupId) << key;
            EXPECT_EQ(shown.drawingStrokes.size(), look.drawingStrokes.size()) << key;
        }
        // Just the accepted rows wrote something. After a refusal, Ctrl+Z would reach for some
        // other step.
        if (!*c.reason)
            keyClick(Qt::Key_Z, Qt::ControlModifier);
    }
    lipSync.setPopupRunner(nullptr);
    lipSync.setRecognizerFolder(QString());
    lipSync.setMessageRunner(nullptr);
    hub->groups.clear();
}

// A figure dropped, added or picked after a segment of another one was
// picked is picked whole: Apply says so beside itself instead of drawing on
// the new figure's segment of that id.
TEST_F(MotionPanelTest, ANewFigureClearsTheSegmentPick) {
    Director* hub = Director::instance();
    Figure figure = twoSegmentFigure(1, 240.0);
    figure.location = QPointF(200, 300);
    Layer& layer = hub->layers.front();
    layer.frames.at(0).figures = {figure};
    hub->buildFigure(layer.frames.at(0), 0, 1);
    const QTemporaryDir folder;
    addVoiceAndRecognizer(folder);
    Viewer* viewer = window->viewer();
    const auto click = [&](QPointF at) {
        // The release passes no button, since its last argument tells what is still held down once
        // the event has happened.
        sendCanvasMouse(*viewer, QEvent::MouseButtonPress, at, Qt::LeftButton);
        sendCanvasMouse(*viewer, QEvent::MouseButtonRelease, at, Qt::NoButton);
    };
    // The end of the first figure's first segment, picked with the move tool.
    const Figure& shown = layer.frames.at(0).figures.front();
    // The point is worked out from the built figure, so the click hits the segment's end whatever
    // its length and angle.
    click(Utilities::instance().segmentPosition(shown, shown.segments[0]));
    ASSERT_EQ(hub->selection().selectedFigureIds, std::vector<int>{1});
    ASSERT_EQ(hub->selection().selectedSegment, 1);

    dropPicture(viewer, folder, QStringLiteral("face.png"), QPointF(900, 500));
    ASSERT_EQ(layer.frames.at(0).figures.size(), 2u);
    // A copy, so that the figure on the layer can be compared with how it was before the dialog
    // opened.
    const Figure dropFigure = layer.frames.at(0).figures.back();
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{dropFigure.id});
    // A negative id means that no single segment is picked.
    EXPECT_LT(hub->selection().selectedSegment, 0) << "the drop picks the whole figure";
    EXPECT_TRUE(hub->selection().selectedSegmentPairs.empty());

    QStringList reasons;
    LipSyncService& lipSync = hub->lipSync();
    lipSync.setPopupRunner([&](LipSyncPopup& popup) {
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        // Pressed in the order in which wholeFigureReasons() lists its texts.
        for (QPushButton* kind : {popup.drawingsButton, popup.generatedButton}) {
            QTest::mouseClick(kind, Qt::LeftButton);
            EXPECT_FALSE(popup.applyButton->isEnabled());
            reasons.append(popup.applyReason->text());
        }
        QTest::mouseClick(popup.cancelButton, Qt::LeftButton);
    });
    // Opens the dialog by its shortcut, as a user at the keyboard would, and returns after the
    // runner has closed it.
    keyClick(Qt::Key_L, Qt::AltModifier);
    lipSync.setPopupRunner(nullptr);
    lipSync.setRecognizerFolder(QString());
    EXPECT_EQ(reasons, wholeFigureReasons());
    const Figure* kept = layer.frames.at(0).findFigure(dropFigure.id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->segments.front().imageGroupId, dropFigure.segments.front().imageGroupId);
    EXPECT_EQ(layer.frames.size(), 1u);
}

// A picture dropped on the canvas is picked whole: Apply stays off and says
// beside itself why, whatever kind is chosen, until the segment itself is
// picked at its end.
// The sound played from the dialog stops with it.
TEST_F(MotionPanelTest, LipSyncDialogsPlayedSoundEndsWhenItIsCancelled) {
    Director* hub = Director::instance();
    auto device = std::make_unique<FakeSoundOutput>();
    device->held = true;
    // Taken before the device is moved into the sound service. The service owns it from then on,
    // so the pointer is good until the output is replaced on the last line.
    FakeSoundOutput* output = device.get();
    hub->sound().setSoundOutput(std::move(device));
    addMouthFigure(hub);
    const QTemporaryDir folder;
    addVoiceAndRecognizer(folder);
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedSegment = 2;

    bool heard = false;
    hub->lipSync().setPopupRunner([&](LipSyncPopup& popup) {
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        ASSERT_TRUE(popup.playSoundButton->isEnabled());
        QTest::mouseClick(popup.playSoundButton, Qt::LeftButton);
        // Playing starts some time after the click, so the test waits, for up to 20 seconds, while
        // events go on being handled. Cancelling earlier would leave no started sound to stop.
        heard = QTest::qWaitFor([&] { return output->started; }, 20000);
        QTest::mouseClick(popup.cancelButton, Qt::LeftButton);
    });
    Commands::instance()->find(QStringLiteral("lip_sync"))->trigger();
    hub->lipSync().setPopupRunner(nullptr);
    EXPECT_TRUE(heard) << "Play played the clip";
    EXPECT_FALSE(output->started);
    // Not playing isn't enough: a sound still on its way to starting would be heard after the
    // dialog had gone.
    EXPECT_FALSE(hub->sound().isFrameSoundPreviewPlaying());
    EXPECT_FALSE(hub->sound().isFrameSoundPreviewStarting());
    hub->sound().setSoundOutput(nullptr);
}

// With music and then a voice in the scene, the dialog's Sound list keeps
// the scene's order and starts on the voice, the sound added last.
TEST_F(MotionPanelTest, LipSyncDialogOffersTheSoundAddedLast) {
    Director* hub = Director::instance();
    addMouthFigure(hub);
    const QTemporaryDir folder;
    const QString music = folder.filePath(QStringLiteral("music.wav"));
    const QString voice = folder.filePath(QStringLiteral("voice.wav"));
    ASSERT_TRUE(makeTone(music, 22050, 1, 2.0));
    ASSERT_TRUE(makeTone(voice, 22050, 1, 1.0));
    // Each call adds a clip instead of replacing the last one, so the order of these two calls is
    // the order of the scene's sounds.
    ASSERT_TRUE(hub->sound().setSound(music));
    ASSERT_TRUE(hub->sound().setSound(voice));
    ASSERT_EQ(hub->soundClips.clips.size(), 2u);
    // Each entry of the list carries its clip's id, which tells the two sounds apart without
    // relying on the text shown.
    const int musicId = hub->soundClips.clips[0].id;
    const int voiceId = hub->soundClips.clips[1].id;
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedSegment = 2;

    bool shown = false;
    hub->lipSync().setPopupRunner([&](LipSyncPopup& popup) {
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        shown = true;
        ASSERT_EQ(popup.soundCombo->count(), 2);
        EXPECT_EQ(popup.soundCombo->itemData(0).toInt(), musicId) << "the scene's order";
        EXPECT_EQ(popup.soundCombo->currentData().toInt(), voiceId);
        EXPECT_TRUE(popup.soundCombo->currentText().startsWith(QStringLiteral("voice")))
            << popup.soundCombo->currentText().toStdString();
        // Closed without Apply, as just the list is of interest; no recognizer has been set up for
        // this test.
        popup.reject();
    });
    Commands::instance()->find(QStringLiteral("lip_sync"))->trigger();
    hub->lipSync().setPopupRunner(nullptr);
    EXPECT_TRUE(shown);
}

// Asks for the reasons twice on the same dropped picture, first with the whole figure picked and
// then with its segment picked, so that the pick alone can account for the difference.
TEST_F(MotionPanelTest, LipSyncSaysBesideApplyWhyItCannotRun) {
    Director* hub = Director::instance();
    const QTemporaryDir folder;
    Viewer* viewer = window->viewer();
    dropPicture(viewer, folder, QStringLiteral("mouth.png"), QPointF(0, 0));
    ASSERT_EQ(hub->layers.front().frames.at(0).figures.size(), 1u);
    const Figure figure = hub->layers.front().frames.at(0).figures.front();
    ASSERT_EQ(figure.segments.size(), 1u);
    // Worked out once from the figure as it was dropped; the click that picks the segment goes
    // there.
    const QPointF end = Utilities::instance().segmentPosition(figure, figure.segments[0]);

    const QString voice = folder.filePath(QStringLiteral("voice.wav"));
    ASSERT_TRUE(runOtherProgram(QStringLiteral("espeak-ng"),
                                {QStringLiteral("-w"), voice, QStringLiteral("Hello.")}));
    ASSERT_TRUE(hub->sound().setSound(voice));
    const QString tool = folder.filePath(QStringLiteral("rhubarb"));
    {
        QFile file(tool);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fakeTool);
    }
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    LipSyncService& lipSync = hub->lipSync();
    lipSync.setRecognizerFolder(folder.path());

    // What the dialog shows beside Apply after each kind is chosen.
    const auto reasons = [&] {
        // The runner fills this local list, so it is installed and cleared within the same call,
        // and the lambda can be used again after the selection has changed.
        QStringList seen;
        lipSync.setPopupRunner([&](LipSyncPopup& popup) {
            popup.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
            for (QPushButton* kind : {popup.drawingsButton, popup.generatedButton}) {
                QTest::mouseClick(kind, Qt::LeftButton);
                // An enabled Apply has no text beside it, and a disabled one says why.
                EXPECT_EQ(popup.applyButton->isEnabled(), popup.applyReason->text().isEmpty());
                EXPECT_TRUE(popup.applyReason->isVisible() || popup.applyReason->text().isEmpty());
                // Beside the button, on its row.
                EXPECT_LE(popup.applyReason->geometry().right(), popup.cancelButton->x());
                // The middle of the text may be at most 2 pixels above or below the middle of the
                // button, which still counts as the same row.
                EXPECT_NEAR(popup.applyReason->geometry().center().y(),
                            popup.applyButton->geometry().center().y(), 2);
                seen.append(popup.applyReason->text());
            }
            // The texts differ between the two calls, and a picture is saved just when the last
            // kind chosen has a reason to show.
            if (!seen.last().isEmpty())
                popup.grab().save(
                    QDir(pictureFolder()).filePath(QStringLiteral("lip-sync-why.png")));
            QTest::mouseClick(popup.cancelButton, Qt::LeftButton);
        });
        keyClick(Qt::Key_L, Qt::AltModifier);
        lipSync.setPopupRunner(nullptr);
        return seen;
    };
    const auto click = [&](QPointF at) {
        sendCanvasMouse(*viewer, QEvent::MouseButtonPress, at, Qt::LeftButton);
        sendCanvasMouse(*viewer, QEvent::MouseButtonRelease, at, Qt::NoButton);
    };

    ASSERT_EQ(hub->selection().selectedFigureIds, std::vector<int>{figure.id});
    ASSERT_LT(hub->selection().selectedSegment, 0) << "the drop picks the whole figure";
    EXPECT_EQ(reasons(), wholeFigureReasons());
    // Clicking the end of the segment changes the pick from the whole figure to that one segment,
    // which is what the first two reasons ask for.
    click(end);
    ASSERT_EQ(hub->selection().selectedSegment, figure.segments[0].id);
    const QStringList picked = reasons();
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked[0], QString()) << "the picture's segment can show mouth images";
    EXPECT_TRUE(picked[1].contains(QStringLiteral("this segment's picture would be replaced")))
        << "a generated mouth would take the picture's place";
    lipSync.setRecognizerFolder(QString());
}

} // namespace
