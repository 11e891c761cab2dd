/*
 * Drives the lip-sync dialog through its two modes: opened from the menu it runs a recognizer over
 * a sound and writes mouth keys into the scene, otherwise it edits the stored set-up of a bound
 * mouth. A shared fixture gives the tests one figure, an empty recognizer folder and a list that
 * collects messages. The tests add drawings, sounds, a binding or a shell-script recognizer, and
 * must do so before the dialog is shown, because showing it picks the page, the rows and the
 * reason why Apply is disabled. Results are read from the hub's layers, bindings and stored
 * set-ups as well as from the widgets.
 */
#include "core/HubTestSupport.h"

#include "SoundTracks.h"
#include "color/ColorPickerPopup.h"
#include "core/DefaultMouthLook.h"
#include "core/figures/SelectionService.h"
#include "lipsync/GeneratedMouth.h"
#include "lipsync/LipSyncPopup.h"
#include "lipsync/LipSyncService.h"
#include "lipsync/LookColorButton.h"
#include "lipsync/MouthLookColors.h"
#include "lipsync/MouthPreviews.h"
#include "lipsync/RecognizerRun.h"
#include "model/MouthSetupLookup.h"
#include "motion/MotionService.h"
#include "sound/SoundService.h"
#include "widgets/SliderEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int figureId = 1;
// A segment id, not an index: the mouth sits at segments[1] of the figure, and its parent, segment
// id 1, at segments[0]. The tests use both ways of addressing it.
constexpr int mouthId = 2;
constexpr int groupId = 7;
constexpr int clipId = 40;

// A stand-in recognizer: fails when a "fail" file lies beside it, else
// writes a few cues.
const char* const fakeTool = R"sh(#!/bin/sh
here=$(dirname "$0")
out=""
prev=""
for a in "$@"; do
    if [ "$prev" = "-o" ]; then out="$a"; fi
    prev="$a"
done
if [ -e "$here/hang" ]; then exec sleep 30; fi
if [ -e "$here/fail" ]; then
    printf '{"type":"failure","reason":"No speech found"}\n' >&2
    exit 1
fi
printf 'MohoSwitch1\n1 rest\n4 AI\n8 O\n12 MBP\n16 rest\n' > "$out"
)sh";

// A figure whose segment 2 is the mouth, showing an image group or a clip.
class LipSyncPopupTest : public HubTest {
protected:
    // Puts the same figure on keys 0 and 30, so a run has an existing key at its start and another
    // well past a 24-frame sound. The mouth segment is selected, as the menu mode needs.
    void SetUp() override {
        HubTest::SetUp();
        ASSERT_TRUE(tools.isValid());
        Figure figure = makeFigure(figureId, {{1, -1}, {mouthId, 1}});
        figure.segments[1].imageGroupId = groupId;
        hub->layers[0].frames.clear();
        hub->layers[0].frames[0] = makeFrame({figure});
        hub->layers[0].frames[30] = makeFrame({figure});
        hub->selection().selectedFigureIds = {figureId};
        hub->selection().selectedSegment = mouthId;
        // The folder is a fresh temporary one without a recognizer, so the tool counts as missing
        // until placeTool() runs, whatever is installed on the machine.
        hub->lipSync().setRecognizerFolder(tools.path());
        // Messages are collected as "title: text" instead of being shown, so that no message box
        // waits for a click and the tests can compare the exact wording.
        hub->lipSync().setMessageRunner(
            [this](const QString& text, const QString& title) { messages << title + ": " + text; });
    }
    // The runner captures this fixture, so it has to be taken out of the service before the
    // fixture is destroyed. The hub is still needed here, which is why the base class tears down
    // last.
    void TearDown() override {
        hub->lipSync().setMessageRunner(nullptr);
        hub->lipSync().setRecognizerFolder(QString());
        hub->motion().motionBindings.clear();
        HubTest::TearDown();
    }

    // Replaces the images and the mouth's group. A name's position in the list becomes its drawing
    // index, while the image ids start at 100, so an id mistaken for an index stands out.
    void setDrawings(const QStringList& names) {
        ImageGroup group;
        group.groupId = groupId;
        hub->images.clear();
        for (int i = 0; i < names.size(); ++i) {
            Image image;
            image.id = 100 + i;
            image.sourcePath = QStringLiteral("/art/") + names.at(i);
            hub->images.push_back(image);
            group.imageIds.push_back(image.id);
        }
        hub->imageGroups = {group};
    }
    // Writes the script under the recognizer's name and makes it executable. The script looks for
    // files named "hang" and "fail" beside itself, hang first, so a test changes the outcome of a
    // run by creating or removing those files in the same folder.
    void placeTool() {
        const QString path = QDir(tools.path()).filePath(QStringLiteral("rhubarb"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fakeTool);
        file.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Puts silent samples in the sound cache under the clip's file name, so the clip has a length
    // of the given number of frames without a test recording.
    int addSound(int start, int frames) {
        hub->sound().cacheSoundTrack(QStringLiteral("voice.wav"), silentFrames(frames, hub->fps));
        SoundKey key;
        key.soundFile = QStringLiteral("voice.wav");
        return hub->soundClips.addClip(start, key);
    }
    // Indexing creates the binding on first use and keeps one that is there. The figure id is
    // stored inside the binding as well as being its map key.
    void bindMouth() {
        hub->motion().motionBindings[figureId].figureId = figureId;
        hub->motion().motionBindings[figureId].mouth = mouthId;
    }
    // The mode is set before show(), since the dialog chooses its target and panels while it is
    // being shown. True is the menu's lip-sync run, false the set-up of the bound mouth.
    std::unique_ptr<LipSyncPopup> show(bool fromMenu) {
        auto popup = std::make_unique<LipSyncPopup>(*hub);
        popup->setFromMenuCommand(fromMenu);
        popup->show();
        return popup;
    }
    // Returns a copy of what is stored for the image group, so a test can compare the state before
    // and after a step.
    MouthSetup storedSetup() const { return hub->lipSync().mouthSetupOf(true, groupId); }
    // Returns -1 for a row that is Off and -2 when no row has the key, so a missing row cannot
    // pass for one that is Off.
    static int rowIndex(const LipSyncPopup& popup, const QString& key) {
        for (const LipSyncPopup::ShapeRow& row : popup.shapeRowList())
            if (row.shapeKey == key)
                return row.drawingIndex;
        return -2;
    }

    QTemporaryDir tools;
    QStringList messages;
};

// Opens the dialog on one source after another and checks which target, rows and reason it settles
// on. The selection, sound, tool and binding left by one part carry over to the next.
TEST_F(LipSyncPopupTest, ShowSequencePicksTheKindAndTheHelpForEachSource) {
    // Three drawings named after no sound: rows on 1, 2, 3, the rest on 3.
    setDrawings({"a.png", "b.png", "c.png"});
    auto popup = show(true);
    EXPECT_TRUE(popup->drawingTarget());
    ASSERT_EQ(popup->shapeRowList().size(), 10);
    EXPECT_EQ(rowIndex(*popup, "ai"), 0);
    EXPECT_EQ(rowIndex(*popup, "o"), 2);
    EXPECT_EQ(rowIndex(*popup, "rest"), 2);
    // The label counts from 1: the second row holds drawing index 1 of three and reads "2 / 3".
    EXPECT_EQ(popup->shapeRowList().at(1).index->text(), "2 / 3");
    EXPECT_EQ(popup->applyReason->text(),
              "No sounds cover the current frame or start later in the scene.");
    EXPECT_FALSE(popup->applyButton->isEnabled());
    // The old dialog goes first. A plain assignment would build and show the new one while the old
    // one still exists.
    popup.reset();

    // Two drawings without a set-up: Phonemes with Open / Closed.
    setDrawings({"shut.png", "wide.png"});
    popup = show(true);
    EXPECT_EQ(popup->kind(), 0);
    EXPECT_EQ(popup->assign(), 0);
    EXPECT_EQ(popup->shapeSetCombo->currentData().toInt(), 1);
    EXPECT_EQ(popup->shapeRowList().size(), 2);
    popup.reset();

    // No segment selected.
    hub->selection().selectedSegment = -1;
    hub->selection().selectedFigureIds.clear();
    // With a sound and the tool in place, the missing target is the one obstacle left, so the
    // reason below must be about the segment.
    addSound(0, 12);
    placeTool();
    popup = show(true);
    EXPECT_FALSE(popup->drawingTarget());
    EXPECT_EQ(popup->applyReason->text(), "Select a segment that has images or a movie clip.");
    EXPECT_FALSE(popup->applyButton->isEnabled());
    EXPECT_TRUE(popup->lipSyncInputPanel->isVisibleTo(popup.get()));
    popup.reset();

    // The set-up of a bound mouth: without a binding there is nothing to set up.
    hub->selection().selectedFigureIds = {figureId};
    popup = show(false);
    EXPECT_FALSE(popup->drawingTarget());
    EXPECT_EQ(popup->applyReason->text(), "Choose a segment that has images or a clip.");
    EXPECT_FALSE(popup->applyButton->isEnabled());
    popup.reset();
    // The selected segment is still -1 here. In this mode the target comes from the figure's
    // binding, so binding the mouth is enough to enable Apply, with no sound consulted.
    bindMouth();
    popup = show(false);
    EXPECT_TRUE(popup->drawingTarget());
    EXPECT_TRUE(popup->applyButton->isEnabled());
    EXPECT_FALSE(popup->lipSyncInputPanel->isVisibleTo(popup.get()));
    EXPECT_EQ(popup->applyButton->toolTip(), "Keep this mouth for Follow and Record.");
    // Every row starts Off in the set-up.
    EXPECT_EQ(rowIndex(*popup, "open"), -1);
}

// Shows the mouth as a clip with two morph channels and a stored set-up that names the second one.
// The dialog must open on the morph page with that channel chosen by name, not on the first in the
// list.
TEST_F(LipSyncPopupTest, ClipSourceWithAStoredMorphSetUpOpensOnItsChannelStops) {
    Group clip;
    clip.id = clipId;
    Layer layer;
    Frame frame = makeFrame({makeFigure(3, {{1, -1}})});
    MorphChannel wide;
    wide.name = QStringLiteral("wide");
    MorphChannel jaw;
    jaw.name = QStringLiteral("jaw");
    jaw.min = -1.0;
    // No stop is made at 0, yet the rows begin with one for the rest. The values 0.5 and 0.50005
    // are close enough to end up as a single row, which leaves four rows from these four positions
    // plus the rest.
    for (const double pos : {0.5, 0.50005, 1.0 / 3.0, 1.0})
        jaw.stopAt(pos);
    frame.morphChannels = {wide, jaw};
    layer.frames[0] = frame;
    clip.clipLayers.push_back(layer);
    hub->groups.push_back(clip);
    // Both keys change from the image group to the clip, so the mouth has the same source wherever
    // the current frame falls.
    for (auto& [number, key] : hub->layers[0].frames) {
        key.figures.front().segments[1].imageGroupId = -1;
        key.figures.front().segments[1].segGroupId = clipId;
    }
    // push_back stored a copy, so the set-up has to be written to the element in the list; a
    // change to the local clip would not reach it. The reference holds as long as no further group
    // is added.
    Group& stored = hub->groups.back();
    stored.mouthSetup.present = true;
    stored.mouthSetup.kind = MouthSetup::MorphChannelStops;
    stored.mouthSetup.morphChannel = QStringLiteral("jaw");
    stored.mouthSetup.morphStops = {{1.0, QStringLiteral("ai")}};

    auto popup = show(true);
    EXPECT_EQ(popup->kind(), 1);
    EXPECT_EQ(popup->channelCombo->currentText(), "jaw");
    EXPECT_TRUE(popup->morphPanel->isVisibleTo(popup.get()));
    // 0 (the rest), 1/3, 0.5 and 1: the two near 0.5 are one stop.
    const QList<LipSyncPopup::StopRow>& rows = popup->stopRowList();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_DOUBLE_EQ(rows.at(0).position, 0.0);
    EXPECT_EQ(rows.at(0).shape->currentData().toString(), "mbp");
    // The saved shape is matched by position: the stop at 1.0 is the last row and shows "ai",
    // while the rest row, which has no saved shape, falls back to "mbp".
    EXPECT_EQ(rows.at(3).shape->currentData().toString(), "ai");
    EXPECT_EQ(rows.at(0).button, nullptr);
}

// The sound is read from the file name regardless of case, extension and separator: "-", "_" and
// "." all work. Indexes 0 and 1 both name "ai", and the first one gets it until a saved set-up
// says otherwise.
TEST_F(LipSyncPopupTest, DrawingsAreAssignedByTheirFileNamesAndSavedChoicesWin) {
    setDrawings({"Mouth-AI.jpg", "mouth_ai.png", "mouth_rest.png", "mouth.o.png"});
    auto popup = show(true);
    EXPECT_EQ(rowIndex(*popup, "ai"), 0) << "the lower index wins a shape";
    EXPECT_EQ(rowIndex(*popup, "rest"), 2);
    EXPECT_EQ(rowIndex(*popup, "o"), 3);
    popup.reset();

    MouthSetup setup;
    setup.present = true;
    setup.kind = MouthSetup::PhonemeDrawings;
    // One saved choice differs from the name match, 1 instead of 0, and one is -1. The first must
    // win and the second must fall through to drawing 3, found by name.
    setup.phonemes = {{QStringLiteral("ai"), 1}, {QStringLiteral("o"), -1}};
    hub->lipSync().setMouthSetup(true, groupId, setup);
    popup = show(true);
    EXPECT_EQ(rowIndex(*popup, "ai"), 1);
    EXPECT_EQ(rowIndex(*popup, "o"), 3) << "a saved -1 leaves the name's drawing";
}

// Covers edits in the set-up mode that take effect without Apply: steps and roles are already in
// the stored set-up, and captured keys in the binding, while the dialog is open.
TEST_F(LipSyncPopupTest, SteppersCycleThroughOffAndKeysAreCaptured) {
    setDrawings({"a.png", "b.png", "c.png"});
    bindMouth();
    auto popup = show(false);
    ASSERT_TRUE(popup->drawingTarget());
    popup->phonemesButton->click();
    // Button ids come in pairs per row: 2 * row steps back and 2 * row + 1 steps forward, so 0 and
    // 1 both belong to the first row. Three drawings plus Off make four states, and four clicks
    // return to the start. That is why the second call also begins at -1.
    const auto steps = [&](int id) {
        std::vector<int> seen{popup->shapeRowList().at(0).drawingIndex};
        for (int i = 0; i < 4; ++i) {
            popup->imageNavClicked(id);
            seen.push_back(popup->shapeRowList().at(0).drawingIndex);
        }
        return seen;
    };
    EXPECT_EQ(steps(1), (std::vector<int>{-1, 0, 1, 2, -1}));
    EXPECT_EQ(steps(0), (std::vector<int>{-1, 2, 1, 0, -1}));
    EXPECT_EQ(storedSetup().kind, MouthSetup::PhonemeDrawings);

    // Custom: a role taken by a second drawing leaves the first.
    popup->customButton->click();
    ASSERT_EQ(popup->roleCombos().size(), 3);
    // A role's combo index equals its constant, and 0 means no role. Giving Open to drawing 2
    // after drawing 0 clears drawing 0, so the stored roles become 0, 0, Open and a role stays
    // with one drawing.
    popup->roleCombos().at(0)->setCurrentIndex(OpenMouthRole);
    popup->roleCombos().at(2)->setCurrentIndex(OpenMouthRole);
    EXPECT_EQ(popup->roleCombos().at(0)->currentIndex(), 0);
    EXPECT_EQ(storedSetup().roles, (std::vector<int>{0, 0, OpenMouthRole}));

    ASSERT_EQ(popup->drawingKeyButtons().size(), 3);
    QToolButton* key = popup->drawingKeyButtons().at(1);
    // The click starts the capture and the label turns into an ellipsis. The key events that
    // follow go to the dialog, not to the button, so the dialog must remember which button is
    // waiting.
    key->click();
    EXPECT_EQ(key->text(), "…");
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier);
    QCoreApplication::sendEvent(popup.get(), &shifted);
    EXPECT_EQ(key->text(), "…") << "a modified key does not end the capture";
    // The last argument marks the event as an auto-repeat. A key still held down from before must
    // not be taken as the choice.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(popup.get(), &repeat);
    EXPECT_EQ(key->text(), "…");
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(popup.get(), &plain);
    const auto binding = hub->motion().selectedMotionBinding();
    ASSERT_TRUE(binding);
    ASSERT_EQ(binding->frameKeys.size(), 1u);
    // The binding's frame is the drawing index of the button that was clicked, the second one, so
    // it is 1.
    EXPECT_EQ(binding->frameKeys.front().frame, 1);
    EXPECT_EQ(binding->frameKeys.front().key, int(Qt::Key_A));
    EXPECT_EQ(key->text(), "A");
    key->click();
    // During a capture Escape removes the drawing's key, and the label goes back to its idle text.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(popup.get(), &escape);
    EXPECT_TRUE(hub->motion().selectedMotionBinding()->frameKeys.empty());
    EXPECT_EQ(key->text(), "Key");
}

// Edits made in the set-up mode reach the hub at once, so Cancel has to put back what was there
// when the dialog opened. The test goes through Cancel, closing the window and Apply, and checks
// what each of them leaves behind.
TEST_F(LipSyncPopupTest, CancelRestoresTheWholeMouthOnceAndApplyKeepsIt) {
    setDrawings({"a.png", "b.png", "c.png"});
    bindMouth();
    MouthSetup original;
    original.present = true;
    original.kind = MouthSetup::RoleDrawings;
    original.roles = {RestMouthRole, OpenMouthRole, 0};
    hub->lipSync().setMouthSetup(true, groupId, original);

    auto popup = show(false);
    popup->phonemesButton->click();
    // Steps a drawing row so that the stored set-up differs from the original; otherwise the
    // comparison after Cancel would prove nothing.
    popup->imageNavClicked(1);
    popup->generatedButton->click();
    popup->styleCombo->setCurrentIndex(3);
    // The third timing entry is stored as a hold of 3. It is checked after Cancel as the one value
    // that stays changed.
    popup->timingCombo->setCurrentIndex(2);
    auto binding = hub->motion().selectedMotionBinding();
    // The drawings would be replaced on every key: the lips stay off.
    EXPECT_FALSE(binding->mouthLips);
    EXPECT_FALSE(popup->applyButton->isEnabled());
    EXPECT_EQ(binding->mouthLipStyle, 3);
    EXPECT_FALSE(storedSetup() == original);
    popup->cancelButton->click();
    EXPECT_TRUE(storedSetup() == original);
    binding = hub->motion().selectedMotionBinding();
    EXPECT_FALSE(binding->mouthLips);
    EXPECT_EQ(binding->mouthLipStyle, 0);
    EXPECT_EQ(binding->mouthHold, 3) << "timing is not part of the restore";
    // Closing the hidden dialog later restores nothing a second time.
    hub->motion().bindingEditor().setMouthStyle(5);
    popup->close();
    EXPECT_EQ(hub->motion().selectedMotionBinding()->mouthLipStyle, 5);

    // Closing the window is a Cancel.
    popup = show(false);
    popup->generatedButton->click();
    popup->close();
    EXPECT_EQ(hub->motion().selectedMotionBinding()->mouthLipStyle, 5);
    EXPECT_FALSE(hub->motion().selectedMotionBinding()->mouthLips);

    // A bare mouth takes the lips, and Apply keeps them.
    const auto showDrawings = [this](int group) {
        for (auto& [number, key] : hub->layers[0].frames)
            key.figures[0].segments[1].imageGroupId = group;
    };
    showDrawings(-1);
    popup = show(false);
    popup->generatedButton->click();
    popup->applyButton->click();
    EXPECT_EQ(popup->result(), QDialog::Accepted);
    // Closing counts as Cancel only while the edits are open. After an accepted Apply it must not
    // turn the lips off again.
    popup->close();
    EXPECT_TRUE(hub->motion().selectedMotionBinding()->mouthLips);
    showDrawings(groupId);

    // A kept drawings set-up turns the live mouth to its drawings; a
    // generated one leaves the mouth's mode as it was.
    hub->motion().bindingEditor().setMouthClip(false);
    popup = show(false);
    popup->generatedButton->click();
    popup->applyButton->click();
    EXPECT_FALSE(hub->motion().selectedMotionBinding()->mouthClip);
    popup = show(false);
    popup->drawingsButton->click();
    popup->applyButton->click();
    EXPECT_EQ(popup->result(), QDialog::Accepted);
    EXPECT_TRUE(hub->motion().selectedMotionBinding()->mouthClip);
}

// Calls the map builders directly, without a run. They turn a set-up and the dialog's rows into
// one drawing index or one morph position for a sound key.
TEST_F(LipSyncPopupTest, ApplyMapsBuildFromRowsRolesAndStops) {
    setDrawings({"a.png", "b.png", "c.png", "d.png"});
    auto popup = show(true);
    MouthSetup roles;
    roles.present = true;
    // The position in the list is the drawing: Closed is 0, Open 1, Smile 2 and Round 3. So "ai"
    // takes the Open drawing 1, "mbp" the Closed drawing 0 and "o" the Round drawing 3.
    roles.roles = {ClosedMouthRole, OpenMouthRole, SmileMouthRole, RoundMouthRole};
    popup->customButton->click();
    QHash<QString, int> map = popup->drawingMap(roles);
    EXPECT_EQ(map.value("ai"), 1);
    EXPECT_EQ(map.value("mbp"), 0);
    EXPECT_EQ(map.value("o"), 3);
    EXPECT_EQ(map.value("etc"), map.value("other"));

    popup->phonemesButton->click();
    // Rows on their drawings; "other" switched Off takes the set-up's drawing.
    const int other = 8;
    // The row starts on the last drawing, index 3, and one forward step takes it to Off. The loop
    // ends because the steps cycle through Off.
    while (popup->shapeRowList().at(other).drawingIndex != -1)
        popup->imageNavClicked(2 * other + 1);
    MouthSetup phonemes;
    phonemes.present = true;
    phonemes.kind = MouthSetup::PhonemeDrawings;
    // The set-up passed in names just "other". The remaining values come from the dialog's rows,
    // which shows that the set-up is a fallback for a row that is Off. "etc" follows "other" to
    // drawing 2.
    phonemes.phonemes = {{QStringLiteral("other"), 2}};
    map = popup->drawingMap(phonemes);
    EXPECT_EQ(map.value("ai"), 0);
    EXPECT_EQ(map.value("rest"), 3) << "a row beyond the drawings is clamped";
    EXPECT_EQ(map.value("other"), 2);
    EXPECT_EQ(map.value("etc"), 2);

    MouthSetup openClosed;
    openClosed.present = true;
    openClosed.shapeSet = 1;
    popup->shapeSetCombo->setCurrentIndex(1);
    // "Open" steps from drawing 2 to drawing 4; "Closed" stays on drawing 1.
    popup->imageNavClicked(3);
    popup->imageNavClicked(3);
    map = popup->drawingMap(openClosed);
    EXPECT_EQ(map.value("mbp"), 0);
    EXPECT_EQ(map.value("rest"), 0);
    EXPECT_EQ(map.value("ai"), 3);
    EXPECT_EQ(map.value("etc"), 3);
    // The choice is stored in two forms: drawing by key in phonemes, and role by drawing in roles.
    // Drawing 0 is Closed and drawing 3 Open in both.
    const MouthSetup committed = storedSetup();
    EXPECT_EQ(committed.phonemes, (std::map<QString, int>{{"closed", 0}, {"open", 3}}));
    ASSERT_EQ(committed.roles.size(), 4u);
    EXPECT_EQ(committed.roles[0], ClosedMouthRole);
    EXPECT_EQ(committed.roles[3], OpenMouthRole);

    // Morph: no stops, stops with shapes, open/closed from the stops.
    QHash<QString, double> morph = popup->morphMap(MouthSetup());
    EXPECT_EQ(morph.value("ai"), 1.0);
    EXPECT_EQ(morph.value("e"), -1.0);
    EXPECT_EQ(morph.value("mbp"), 0.0);
    EXPECT_EQ(morph.value("etc"), 0.0);
    MouthSetup shaped;
    shaped.morphStops = {{0.2, QStringLiteral("rest")}, {0.9, QStringLiteral("ai")}};
    morph = popup->morphMap(shaped);
    EXPECT_DOUBLE_EQ(morph.value("ai"), 0.9);
    EXPECT_DOUBLE_EQ(morph.value("o"), 0.2) << "a missing shape takes the rest stop";
    MouthSetup stops;
    stops.shapeSet = 1;
    // In the open/closed set the shape names on the stops play no part. The distance from 0 is
    // compared without its sign: 0.8 beats 0.4, so the open sounds go to -0.8, and the closed ones
    // to 0 although no stop lies there.
    stops.morphStops = {{0.4, QStringLiteral("x")}, {-0.8, QStringLiteral("y")}};
    morph = popup->morphMap(stops);
    EXPECT_DOUBLE_EQ(morph.value("mbp"), 0.0);
    EXPECT_DOUBLE_EQ(morph.value("ai"), -0.8) << "the stop farthest from rest opens";
    EXPECT_DOUBLE_EQ(morph.value("etc"), -0.8);
}

// Walks one set of drawings through the failures in the order Apply meets them: no sound, no tool,
// a tool error, a cancelled run and then success in the same dialog.
TEST_F(LipSyncPopupTest, ApplySaysWhatIsMissingAndStaysOpenOnAToolFailure) {
    setDrawings({"mouth_ai.png", "mouth_rest.png"});
    auto popup = show(true);
    // Calls the slot directly, since the button is disabled and a click on it would do nothing.
    // Sound and tool are both missing here, and the message names the sound, so that check comes
    // first.
    popup->onApplyClicked();
    EXPECT_EQ(messages, QStringList{"Lip Sync: Choose a sound clip to analyze."});
    popup.reset();

    messages.clear();
    addSound(0, 24);
    popup = show(true);
    EXPECT_EQ(popup->applyReason->text(),
              "Rhubarb was not found next to the app. Place rhubarb (and its res folder) in a "
              "“rhubarb” folder beside Vexlora.");
    popup->onApplyClicked();
    EXPECT_EQ(messages, QStringList{"Lip Sync: Rhubarb was not found next to the app."});
    popup.reset();

    messages.clear();
    placeTool();
    // Opening for writing creates an empty file, which is enough because the script tests only
    // that it exists. The temporary QFile closes it at the end of the statement.
    QFile(QDir(tools.path()).filePath("fail")).open(QIODevice::WriteOnly);
    popup = show(true);
    ASSERT_TRUE(popup->applyButton->isEnabled());
    const auto before = hub->layers[0].frames.size();
    popup->applyButton->click();
    EXPECT_EQ(messages, QStringList{"Lip Sync: No speech found"});
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->applyButton->isEnabled());
    EXPECT_EQ(hub->layers[0].frames.size(), before) << "a failed run writes nothing";

    // A cancelled run writes nothing; Apply waits for the run to end.
    messages.clear();
    // The "fail" file is still there, but the script checks "hang" first and sleeps, so the
    // message below must come from the cancel and not from the tool's error.
    QFile(QDir(tools.path()).filePath("hang")).open(QIODevice::WriteOnly);
    // Starts as true so that the check fails if the timer never gets to run during the click.
    bool applyWhileRunning = true;
    // click() returns only after the run has ended, so the cancel has to come from a timer that
    // fires in the event loop running meanwhile. The progress dialog is looked up among all
    // widgets because the popup is not asked for it.
    QTimer::singleShot(200, [&] {
        applyWhileRunning = popup->applyButton->isEnabled();
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(widget);
                progress && progress->isVisible())
                emit progress->canceled();
    });
    popup->applyButton->click();
    EXPECT_FALSE(applyWhileRunning);
    EXPECT_EQ(messages, QStringList{"Lip Sync: Lip sync was cancelled."});
    EXPECT_EQ(hub->layers[0].frames.size(), before);
    EXPECT_TRUE(popup->applyButton->isEnabled());
    QFile::remove(QDir(tools.path()).filePath("hang"));

    messages.clear();
    // With both marker files gone the same dialog can run again, so a failure or a cancel must not
    // leave state behind that blocks a retry.
    QFile::remove(QDir(tools.path()).filePath("fail"));
    popup->applyButton->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(popup->result(), QDialog::Accepted);
    QFile report(lipSyncWorkDir() + QStringLiteral("/lipsync_debug.txt"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(text.contains("soundStartAbs=0 applyFromAbs=0")) << text.toStdString();
    // The cue "4 AI" written by the script must turn up in the report, indented and in either
    // case.
    EXPECT_TRUE(text.contains("  4 ai", Qt::CaseInsensitive));
    // The re-run line must be one the recognizer accepts as it stands.
    EXPECT_TRUE(text.contains(" -f dat --datUsePrestonBlair --datFrameRate "))
        << text.toStdString();
}

// Follows a generated run from the tool's cues to the strokes on the keys. The expected strokes
// are built with the same function and look, so this checks timing, blending and undo rather than
// the drawing itself.
TEST_F(LipSyncPopupTest, GeneratedApplyDrawsEachCuesMouthInOneUndoStep) {
    setDrawings({"mouth_ai.png", "mouth_rest.png"});
    addSound(0, 24);
    placeTool();
    // The bare segment the drawings hang from: a generated mouth would
    // replace the drawings themselves.
    hub->selection().selectedSegment = 1;
    auto& frames = hub->layers[0].frames;
    const std::size_t keysBefore = frames.size();
    auto popup = show(true);
    QTest::mouseClick(popup->generatedButton, Qt::LeftButton);
    // Looks the style up by its data value, so the test does not depend on the order of the
    // entries in the combo.
    popup->styleCombo->setCurrentIndex(popup->styleCombo->findData(int(CartoonLipsMouth)));
    ASSERT_TRUE(popup->applyButton->isEnabled());

    // A cancelled run writes nothing.
    const QString hang = QDir(tools.path()).filePath("hang");
    QFile(hang).open(QIODevice::WriteOnly);
    QTimer::singleShot(200, [] {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(widget);
                progress && progress->isVisible())
                emit progress->canceled();
    });
    popup->applyButton->click();
    EXPECT_EQ(messages, QStringList{"Lip Sync: Lip sync was cancelled."});
    EXPECT_EQ(frames.size(), keysBefore);
    EXPECT_EQ(frames.at(0).figures.front().segments[1].imageGroupId, groupId);
    QFile::remove(hang);

    messages.clear();
    // Taken before Apply, so that the expected strokes use the same look as the run.
    const MouthLook look = popup->lookFromControls();
    const auto revision = undo->revision();
    popup->applyButton->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(popup->result(), QDialog::Accepted);
    // The run writes 24 frames, yet the revision may rise by just one, so that a single undo takes
    // all of it back.
    EXPECT_EQ(undo->revision(), revision + 1);
    // The cues rest, ai, o and mbp over the 24 frames of the sound; the last
    // rest ends the sound and is not drawn. Every frame the sound plays gets
    // a key, and each change of shape one halfway frame.
    const auto pose = [](const char* shape) {
        CartoonMouth made;
        EXPECT_TRUE(shapePose(QString::fromLatin1(shape), &made)) << shape;
        return made;
    };
    // Averages the two poses field by field. The values are positional, so their order must match
    // the order of the fields in CartoonMouth.
    const auto halfway = [](const CartoonMouth& a, const CartoonMouth& b) {
        return CartoonMouth{(a.open + b.open) / 2,     (a.smile + b.smile) / 2,
                            (a.pursed + b.pursed) / 2, (a.lean + b.lean) / 2,
                            (a.tongue + b.tongue) / 2, (a.press + b.press) / 2,
                            (a.bite + b.bite) / 2,     (a.wide + b.wide) / 2};
    };
    // Cue numbers in the tool's output are not scene frames: the cue numbered 4 shows its halfway
    // pose on frame 5 and its full pose on frame 6, and the one numbered 12 starts on frame 18.
    // The samples sit on both sides of these two changes and on the first and last frame of the
    // sound.
    const std::vector<std::pair<int, CartoonMouth>> expected{
        {0, pose("rest")}, {4, pose("rest")}, {5, halfway(pose("rest"), pose("ai"))},
        {6, pose("ai")},   {17, pose("o")},   {18, halfway(pose("o"), pose("mbp"))},
        {23, pose("mbp")}};
    EXPECT_EQ(frames.size(), keysBefore + 23) << "frames 1..23 became keys beside 0 and 30";
    for (const auto& [key, shown] : expected) {
        ASSERT_TRUE(frames.contains(key)) << key;
        ASSERT_FALSE(frames.at(key).clipOnlyChange);
        const Segment& mouth = frames.at(key).figures.front().segments[0];
        EXPECT_EQ(mouth.imageGroupId, -1) << "the segment shows its own drawing";
        std::vector<DrawingStroke> strokes =
            buildGeneratedMouthStrokes(CartoonLipsMouth, shown, look, mouth.length);
        ASSERT_FALSE(strokes.empty());
        ASSERT_EQ(strokes.size(), mouth.drawingStrokes.size()) << key;
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            // Stroke ids differ between two separately built mouths. Copying the id over limits
            // the comparison to what is drawn.
            strokes[i].strokeId = mouth.drawingStrokes[i].strokeId;
            EXPECT_EQ(strokes[i], mouth.drawingStrokes[i]) << key << " " << i;
        }
    }
    EXPECT_FALSE(frames.contains(24)) << "the frame after the sound is left alone";
    EXPECT_EQ(frames.at(30).figures.front().segments[1].imageGroupId, groupId);
    // Guards against a run that draws the same mouth everywhere.
    EXPECT_NE(frames.at(6).figures.front().segments[0].drawingStrokes,
              frames.at(0).figures.front().segments[0].drawingStrokes);
    EXPECT_EQ(frames.at(6).figures.front().segments[1].imageGroupId, groupId);

    undo->undoIt();
    EXPECT_EQ(frames.size(), keysBefore);
    EXPECT_EQ(frames.at(0).figures.front().segments[1].imageGroupId, groupId);
    EXPECT_TRUE(frames.at(0).figures.front().segments[0].drawingStrokes.empty());
}

// Checks the widgets that show poses: the nine preview cells in both shape sets, the colour they
// are painted in, and the geometry of the meter's bars.
TEST_F(LipSyncPopupTest, PreviewsDrawNineSoundsAndTheMeterBars) {
    MouthLookPreview preview;
    preview.setLook(3, defaultMouthLook(3), false);
    ASSERT_EQ(preview.cells().size(), 9);
    EXPECT_EQ(preview.cells().at(0).label, "Rest");
    EXPECT_EQ(preview.cells().at(4).label, "Ah");
    EXPECT_GT(preview.cells().at(4).values.open, preview.cells().at(3).values.open);
    // With the last argument true the preview uses the open/closed set: a cell is either fully
    // shut or open exactly as far as "ai", with nothing in between.
    preview.setLook(3, defaultMouthLook(3), true);
    CartoonMouth wide;
    ASSERT_TRUE(shapePose("ai", &wide));
    for (const MouthLookPreview::Cell& cell : preview.cells())
        EXPECT_EQ(cell.values.open, isClosedMouthKey(cell.key) ? 0.0 : wide.open)
            << cell.key.toStdString();
    // The cells show the generated mouth itself, in the look's fill colour.
    preview.setLook(0, defaultMouthLook(0), false);
    preview.resize(540, 80);
    const QImage drawn = preview.grab().toImage();
    const QColor fill = defaultMouthLook(0).fillColor;
    bool filled = false;
    // Searches for one pixel close to the fill colour and stops at the first hit. A tolerance of
    // less than 8 per channel absorbs rounding and smoothed edges.
    for (int y = 0; y < drawn.height() && !filled; ++y)
        for (int x = 0; x < drawn.width() && !filled; ++x)
            filled = qAbs(drawn.pixelColor(x, y).red() - fill.red()) < 8 &&
                     qAbs(drawn.pixelColor(x, y).green() - fill.green()) < 8 &&
                     qAbs(drawn.pixelColor(x, y).blue() - fill.blue()) < 8;
    EXPECT_TRUE(filled);

    MouthPoseMeter meter;
    meter.resize(254, 72);
    // Two values lie outside the range on purpose. 1.4 is cut to 1 and fills the 200-pixel track
    // from x = 52. -2 is cut to -1 and runs from the centre at 152 back to 52. 0.5 fills half the
    // track, 100 pixels, and 0.25 on a bar with a centre gives 25 pixels to the right of 152.
    meter.setValues({1.4, -2.0, 0.5, 0.25}, true);
    EXPECT_EQ(meter.barRect(0), QRectF(52, 4, 200, 10));
    EXPECT_EQ(meter.barRect(1), QRectF(52, 22, 100, 10));
    EXPECT_EQ(meter.barRect(2), QRectF(52, 40, 100, 10));
    EXPECT_EQ(meter.barRect(3), QRectF(152, 58, 25, 10));
    EXPECT_FALSE(meter.grab().isNull());

    // Without a camera the meter reads nothing and says why.
    setDrawings({"a.png"});
    bindMouth();
    auto popup = show(false);
    popup->generatedButton->click();
    popup->styleCombo->setCurrentIndex(1);
    ASSERT_TRUE(popup->poseMeter->isVisible());
    // The status text is not expected at once: the wait keeps events running for up to two seconds
    // until it appears.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return popup->liveStatusLabel->text() == "Turn on the camera to see what it reads.";
        },
        2000));
    EXPECT_FALSE(popup->poseMeter->isLive());
}

// Steps through the styles and checks which controls of the look page appear, then that a colour
// picked there reaches the binding without Apply.
TEST_F(LipSyncPopupTest, LookPageShowsEachStylesRowsAndWritesThrough) {
    setDrawings({"a.png"});
    bindMouth();
    MouthLook stored = defaultMouthLook(3);
    stored.fillColor = QColor(10, 200, 30);
    stored.smirk = 1.5;
    // Looks are kept per style in the binding. This one has to be stored before the dialog opens,
    // and differs from the preset so that the loaded values can be told apart from it.
    hub->motion().motionBindings[figureId].mouthLooks[3] = stored;
    auto popup = show(false);
    popup->generatedButton->click();
    const auto shown = [&](QWidget* widget) { return widget->isVisibleTo(popup.get()); };
    struct Case {
        int style;
        bool inside, teeth, tongue, accents, upperLip, taper, meter;
    };
    // Style 3 comes last because the checks after the loop read the controls as the last case left
    // them.
    for (const Case& c : {Case{0, true, true, true, false, false, false, false},
                          Case{7, true, true, true, false, false, false, true},
                          Case{9, false, true, false, false, true, false, true},
                          Case{10, false, false, false, false, true, false, true},
                          Case{3, false, true, true, true, true, true, true}}) {
        popup->styleCombo->setCurrentIndex(c.style);
        SCOPED_TRACE(c.style);
        EXPECT_EQ(shown(popup->lookColors->insideButton), c.inside);
        EXPECT_EQ(shown(popup->lookColors->teethButton), c.teeth);
        EXPECT_EQ(shown(popup->lookColors->tongueButton), c.tongue);
        EXPECT_EQ(shown(popup->accentsCheck), c.accents);
        EXPECT_EQ(shown(popup->upperLipEdit), c.upperLip);
        EXPECT_EQ(shown(popup->taperEdit), c.taper);
        EXPECT_EQ(shown(popup->poseMeter), c.meter);
        EXPECT_EQ(shown(popup->exaggerateEdit), c.style != 0);
    }
    // Style 3 loads its stored look; a reset goes to the style's preset.
    EXPECT_DOUBLE_EQ(popup->smirkEdit->editValue(), 1.5);
    EXPECT_EQ(popup->lookFromControls().fillColor, QColor(10, 200, 30));

    popup->lookColors->fillButton->click();
    auto* picker = popup->lookColors->fillButton->picker();
    ASSERT_NE(picker, nullptr);
    // Emitting the signal takes the place of a user choosing a colour. The binding must hold it
    // immediately afterwards, under the current style, 3.
    emit picker->primaryColorChanged(QColor(1, 2, 3));
    EXPECT_EQ(hub->motion().selectedMotionBinding()->mouthLooks[3].fillColor, QColor(1, 2, 3));
    picker->closePopup();
    popup->lookColors->fillButton->click();
    EXPECT_EQ(popup->lookColors->fillButton->picker(), picker) << "the picker is made once";
    picker->closePopup();

    // In the lip-sync mode the meter never shows.
    popup.reset();
    popup = show(true);
    popup->generatedButton->click();
    popup->styleCombo->setCurrentIndex(3);
    EXPECT_FALSE(popup->poseMeter->isVisibleTo(popup.get()));
}

} // namespace
