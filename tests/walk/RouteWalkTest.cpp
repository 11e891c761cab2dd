// Random walks of what a user does, through the real window, with fixed
// seeds. VEXLORA_WALK_STEPS and VEXLORA_WALK_SEED make a longer walk of one
// seed (scripts/walk.sh), VEXLORA_WALK_SHRINK_BUDGET lets its shrink try
// more walks.
#include "RouteWalk.h"

#include "core/Undo.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "stopmotion/StopMotionService.h"
#include "panels/ShortcutStore.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

std::vector<std::uint32_t> walkSeeds() {
    if (qEnvironmentVariableIsSet("VEXLORA_WALK_SEED"))
        return {std::uint32_t(qEnvironmentVariableIntValue("VEXLORA_WALK_SEED"))};
    return {1, 2};
}

std::size_t walkSteps() {
    const int steps = qEnvironmentVariableIntValue("VEXLORA_WALK_STEPS");
    return steps > 0 ? std::size_t(steps) : 120;
}

bool holds(const std::vector<WalkStep>& steps, const std::string& kind) {
    return std::any_of(steps.begin(), steps.end(),
                       [&](const WalkStep& step) { return step.kind == kind; });
}

// The steps of the first seed whose walk of that length the predicate
// accepts: a test keeps its route whatever steps the walk gains.
std::vector<WalkStep> firstWalkWhere(const RouteWalk& walk, std::size_t count,
                                     const std::function<bool(const std::vector<WalkStep>&)>& accepts) {
    for (std::uint32_t seed = 1; seed < 1000; ++seed)
        if (std::vector<WalkStep> steps = walk.generate(seed, count); accepts(steps))
            return steps;
    return {};
}

} // namespace

TEST_F(RouteWalk, FixedSeedsFindNothing) {
    // A long walk's failure may need more walks to shrink than a short one's.
    if (const int budget = qEnvironmentVariableIntValue("VEXLORA_WALK_SHRINK_BUDGET"); budget > 0)
        shrinkBudget = budget;
    for (const std::uint32_t seed : walkSeeds())
        expectWalkPasses(generate(seed, walkSteps()), "Seed" + std::to_string(seed));
}

// An edit whose undo entry leaves the key's easing out of its before-state:
// Ctrl+Z then gives back a scene that never was.
TEST_F(RouteWalk, FindsAnUndoThatLeavesAFieldOut) {
    kinds.push_back({"easingWithoutItsUndo", 3, 0, [](RouteWalk&, const WalkStep& step) {
                         Director* hub = Director::instance();
                         const int at = hub->playback().currentKey;
                         Frame* key = keyAt(hub->layers, hub->currentLayer, at);
                         if (!key)
                             return;
                         Frame after = *key;
                         after.tweenType = (key->tweenType + 1 + step.a % 3) % 4;
                         after.tweenStepAmount = key->tweenStepAmount % 10 + 1;
                         Frame before = *key;
                         before.tweenType = after.tweenType;
                         *key = after;
                         Undo::instance()->addFrames({at}, {before}, {after});
                         hub->markModified();
                     }});
    const std::vector<WalkStep> steps = firstWalkWhere(
        *this, 60, [](const auto& steps) { return holds(steps, "easingWithoutItsUndo"); });
    ASSERT_TRUE(holds(steps, "easingWithoutItsUndo"));
    const std::optional<WalkFailure> failure = walk(steps);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->check, "undo and redo");
    EXPECT_EQ(steps[failure->step].kind, "easingWithoutItsUndo");
    const std::vector<WalkStep> shortest = shrink(steps, *failure);
    ASSERT_EQ(shortest.size(), 1u) << asTest(shortest, *failure, "Shortest");
    EXPECT_EQ(shortest.front().kind, "easingWithoutItsUndo");
    EXPECT_NE(asTest(shortest, *failure, "Shortest").find("{\"easingWithoutItsUndo\", "),
              std::string::npos);
}

// The user's shortcuts written one byte past what their loader reads: the
// next start has none of the user's keys.
TEST_F(RouteWalk, FindsAStoreWrittenPastItsCap) {
    kinds.push_back({"shortcutStorePastItsCap", 3, 0, [](RouteWalk&, const WalkStep& step) {
                         ShortcutStore::applyShortcuts(
                             {{QStringLiteral("mute"),
                               QStringLiteral("Ctrl+Alt+%1").arg(QChar('A' + step.a % 26))}});
                         ASSERT_TRUE(
                             ShortcutStore::saveShortcuts(ShortcutStore::captureShortcuts()));
                         QFile file(ShortcutStore::overridesFilePath());
                         ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                         const qint64 cap = ShortcutStore::maxShortcutFileBytes;
                         QByteArray bytes = file.readAll();
                         ASSERT_LT(bytes.size(), cap);
                         bytes.append(QByteArray(cap + 1 - bytes.size(), ' '));
                         ASSERT_TRUE(file.seek(0));
                         ASSERT_EQ(file.write(bytes), cap + 1);
                     }});
    // The first seed whose walk restarts after the store is written, with
    // no step between that saves the shortcuts again.
    const std::vector<WalkStep> steps = firstWalkWhere(*this, 16, [](const auto& steps) {
        const auto written = std::find_if(steps.begin(), steps.end(), [](const WalkStep& step) {
            return step.kind == "shortcutStorePastItsCap";
        });
        for (auto at = written; at != steps.end(); ++at) {
            if (at->kind == "restart")
                return true;
            if (at->kind == "shortcutInSettings" || at->kind == "otherCopyChangesStores")
                return false;
        }
        return false;
    });
    ASSERT_FALSE(steps.empty());
    const std::optional<WalkFailure> failure = walk(steps);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->check, "stores load what they saved");
    const std::vector<WalkStep> shortest = shrink(steps, *failure);
    ASSERT_EQ(shortest.size(), 2u) << asTest(shortest, *failure, "Shortest");
    EXPECT_EQ(shortest[0].kind, "shortcutStorePastItsCap");
    EXPECT_EQ(shortest[1].kind, "restart");
}

// Duplicate on a key whose next key is adjacent moves the later keys on:
// Ctrl+Z moves them back, in either timeline.
TEST_F(RouteWalk, DuplicateBesideTheNextKeyUndoesItsShift) {
    expectWalkPasses({
        {"scrub", 143, 193, 931, 639},
        {"blankKey", 12, 21, 459, 947},
        {"pickKey", 934, 903, 782, 662},
        {"duplicate", 270, 16, 252, 298},
        {"duplicate", 443, 770, 19, 568},
    }, "AdvancedTimeline");
    expectWalkPasses({
        {"switchTimeline", 0, 0, 0, 0},
        {"blankKey", 0, 0, 0, 0},
        {"blankKey", 0, 0, 0, 0},
        {"previousFrame", 0, 0, 0, 0},
        {"duplicate", 0, 0, 0, 0},
    }, "ClassicTimeline");
}

// Keys selected on one layer and marked from another name one frame twice:
// Ctrl+Z takes the marker away again.
TEST_F(RouteWalk, MarkerOnKeysMeetingOnOneFrameUndoesWhole) {
    expectWalkPasses({
        {"scrub", 542, 10, 407, 195},
        {"cut", 474, 523, 574, 970},
        {"paste", 229, 487, 304, 107},
        {"addLayer", 692, 198, 854, 384},
        {"undoMidStroke", 929, 940, 394, 740},
        {"newKey", 653, 49, 478, 725},
        {"moveKey", 822, 860, 596, 57},
        {"addLayer", 605, 660, 973, 615},
        {"marker", 683, 867, 415, 814},
    }, "MarkerOnKeysMeetingOnOneFrame");
}

// Ctrl+Z while the move tool drags a joint of a new figure: the drag's step
// must not undo to the figure the Ctrl+Z took away.
TEST_F(RouteWalk, AnUndoDuringADragLeavesTheDragItsOwnStep) {
    expectWalkPasses({
        {"newFigure", 0, 0, 0, 0},
        {"undoMidDrag", 785, 633, 283, 365},
    }, "UndoMidDrag");
}

// Keys pressed during a take that edit its layer (a nudge, a new key), then
// Ctrl+Z: undoing the take must not take the edit with it, so undoing and
// redoing the whole history gives each step's scene.
TEST_F(RouteWalk, AnEditDuringATakeIsAStepOfItsOwn) {
    expectWalkPasses({
        {"take", 165, 477, 342, 448},
    }, "NudgeThenUndo");
    expectWalkPasses({
        {"take", 435, 448, 362, 207},
        {"undo", 680, 481, 677, 748},
        {"dropPicture", 916, 441, 702, 858},
    }, "TakeUndoneThenAPicture");
    // A new key past the last one is two linked entries, the stretched key
    // and the new one: the take must end before both.
    expectWalkPasses({
        {"moveKey", 677, 124, 891, 274},
        {"newBlankClip", 302, 30, 453, 213},
        {"take", 972, 485, 795, 555},
        {"undo", 475, 704, 445, 491},
        {"newKey", 121, 464, 564, 184},
        {"undoMidStroke", 492, 552, 890, 196},
    }, "NewKeyPastTheLastKey");
    // Ctrl+Z during the take undoes the camera move made before it, then a
    // new key ends the take: the step leaves two entries, the take and the
    // key, where the camera move was.
    expectWalkPasses({
        {"clipEdit", 905, 157, 489, 422},
        {"moveCamera", 202, 361, 655, 779},
        {"take", 858, 834, 391, 892},
    }, "UndoOfTheEditBeforeTheTake");
}

// Add Morph leaves its slider up, so the drawing shows the blend; a figure
// or a picture dropped then must be in what a save writes, and come back
// with Ctrl+Z and Ctrl+Y; a layer added then must never take the rest shape.
TEST_F(RouteWalk, WhatIsAddedDuringAMorphEditIsKept) {
    expectWalkPasses({
        {"renameMorph", 252, 903, 434, 632},
        {"renameMorph", 217, 894, 807, 514},
        {"dropLibraryItem", 831, 487, 786, 810},
    }, "LibraryItemDropped");
    expectWalkPasses({
        {"renameMorph", 252, 903, 434, 632},
        {"renameMorph", 217, 894, 807, 514},
        {"dropPicture", 916, 441, 702, 858},
    }, "PictureDropped");
    expectWalkPasses({
        {"renameMorph", 252, 903, 434, 632},
        {"renameMorph", 217, 894, 807, 514},
        {"newFigure", 916, 441, 702, 858},
        {"undo", 1, 2, 3, 4},
        {"redo", 5, 6, 7, 8},
    }, "FigureAddedThenUndoneAndRedone");
    expectWalkPasses({
        {"renameMorph", 252, 903, 434, 632},
        {"renameMorph", 217, 894, 807, 514},
        {"addLayer", 916, 441, 702, 858},
    }, "LayerAdded");
}

// The scene's start keys are what an open writes when a file has none: the
// camera cleared there, or its camera or background key dragged off frame 0,
// must leave what a save and an open give back.
TEST_F(RouteWalk, TheScenesStartKeysSurviveASaveAndOpen) {
    const std::pair<const char*, WalkStep> routes[] = {
        {"CameraClearedAtTheStart", {"clearCamera", 0, 0, 0, 0}},
        {"CameraKeyDraggedOffTheStart", {"moveSceneKey", 0, 0, 5, 0}},
        {"BackgroundKeyDraggedOffTheStart", {"moveSceneKey", 0, 0, 5, 1}},
    };
    for (const auto& [name, route] : routes)
        expectWalkPasses({route, {"save", 0, 0, 0, 0}, {"restart", 0, 0, 0, 0}}, name);
}

// A picture made a clip and the clip's figure deleted: the clip is in no
// file, and neither is its picture, or the opened project would lack what
// the save wrote.
TEST_F(RouteWalk, APictureOnlyADeletedClipShowsIsInNoFile) {
    expectWalkPasses({
        {"dropPicture", 500, 500, 1, 1},
        {"selectAll", 0, 0, 0, 0},
        {"createClip", 0, 0, 0, 0},
        {"selectAll", 0, 0, 0, 0},
        {"delete", 0, 0, 0, 0},
        {"saveAs", 0, 0, 0, 0},
        {"restart", 0, 0, 0, 0},
    }, "ClipOfAPictureDeleted");
}

// Stop Motion makes its layer of the new scene's empty one, or adds one
// beside a drawing: undoing past the first shot gives back the scene it found.
TEST_F(RouteWalk, ShotsUndoToTheSceneStopMotionFound) {
    expectWalkPasses({
        {"capture", 509, 500, 217, 889},
    }, "NewScene");
    expectWalkPasses({
        {"draw", 300, 400, 12, 40},
        {"captureUndoRedo", 946, 94, 533, 408},
    }, "DrawnScene");
}

// A capture's still gone from the captures' folder: the shot's key is still
// there, but the still shows no more.
TEST_F(RouteWalk, FindsAStillThatIsLost) {
    kinds.push_back({"stillLost", 0, 0, [](RouteWalk&, const WalkStep&) {
                         StopMotionService& captures = Director::instance()->stopMotion();
                         const int count = captures.stopMotionCaptureCount();
                         ASSERT_GT(count, 0);
                         const Image& image =
                             Director::instance()->images[std::size_t(
                                 captures.captureImageRow(count - 1))];
                         for (const int kind : {0, 1})
                             QFile::remove(captures.captureFilePath(image.captureFileName, kind));
                     }});
    const std::vector<WalkStep> steps{
        {"capture", 509, 500, 217, 889},
        {"stillLost", 0, 0, 0, 0},
    };
    const std::optional<WalkFailure> failure = walk(steps);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->step, 1u);
    EXPECT_EQ(failure->check, "nothing disappears") << failure->detail;
}

// Save As moves the captures to the new project's folder: the project opened
// again shows every still it saved.
TEST_F(RouteWalk, CapturesFollowASaveAsIntoTheReopenedProject) {
    expectWalkPasses({
        {"capture", 657, 803, 214, 229},
        {"saveAs", 592, 798, 346, 554},
        {"restart", 732, 623, 896, 176},
    }, "CaptureSavedAs");
    expectWalkPasses({
        {"captureUndoRedo", 828, 893, 156, 759},
        {"saveAs", 143, 193, 931, 639},
        {"restart", 209, 574, 417, 628},
    }, "UndoneAndRedoneCaptureSavedAs");
}

// A new blank clip is placed when its edit closes: a save while it is
// edited must write it placed, or the project opened again never shows what
// the edit drew, and its next save drops it.
TEST_F(RouteWalk, ANewClipSavedWhileEditedIsInTheReopenedProject) {
    expectWalkPasses({
        {"newBlankClip", 826, 389, 320, 297},
        {"draw", 500, 500, 320, 297},
        {"save", 781, 789, 113, 91},
        {"restart", 842, 569, 838, 63},
        {"save", 781, 789, 113, 91},
        {"restart", 842, 569, 838, 63},
    }, "NewBlankClip");
    expectWalkPasses({
        {"newBlankClip", 826, 389, 320, 297},
        {"save", 781, 789, 113, 91},
        {"restart", 842, 569, 838, 63},
    }, "NothingDrawn");
    // What the save writes for the clip is the same for the same scene.
    expectWalkPasses({
        {"newBlankClip", 513, 586, 184, 719},
        {"blob", 96, 181, 127, 494},
        {"newFigure", 367, 201, 468, 640},
    }, "FigureAddedDuringTheEdit");
    // A new clip in a new clip: the inner one goes into the outer one, which
    // then holds a figure and goes into the scene (the shots' save asks).
    expectWalkPasses({
        {"newBlankClip", 513, 586, 184, 719},
        {"newBlankClip", 387, 767, 497, 914},
        {"captureUndoRedo", 540, 917, 608, 40},
        {"restart", 732, 623, 896, 176},
    }, "NestedInAnother");
}

// Shots taken, then a new clip opened for editing and the project saved:
// the clip's layers are shown, but the scene that shoots stop motion is what
// the file keeps, with its captures.
TEST_F(RouteWalk, CapturesSavedDuringANewClipsEditReopenWithTheProject) {
    expectWalkPasses({
        {"capture", 509, 500, 217, 889},
        {"newBlankClip", 387, 767, 497, 914},
        {"saveAs", 592, 798, 346, 554},
        {"restart", 732, 623, 896, 176},
    }, "CapturesSavedDuringANewClipsEdit");
}

// With a morph's slider up the drawing shows the blend: a drag, a
// duplicated branch or a take on it is recorded against the rest shape a
// save writes, so Ctrl+Z and Ctrl+Y give each step's scene.
TEST_F(RouteWalk, AnEditOnAMorphsBlendUndoesToTheRestShape) {
    expectWalkPasses({
        {"renameMorph", 434, 959, 621, 742},
        {"renameMorph", 594, 739, 984, 185},
        {"undoMidDrag", 293, 362, 916, 536},
        {"duplicateBranch", 624, 822, 448, 283},
    }, "DragThenDuplicateBranch");
    expectWalkPasses({
        {"renameMorph", 434, 959, 621, 742},
        {"renameMorph", 594, 739, 984, 185},
        {"take", 131, 577, 244, 389},
    }, "Take");
}

// Convert to Clip after a library drop: undoing back past the drop puts the
// clips back as they were, so redoing the convert must bring its clip too.
TEST_F(RouteWalk, ConvertToClipCarriesItsClip) {
    expectWalkPasses({
        {"clipEdit", 661, 168, 124, 21},
        {"dropLibraryItem", 899, 480, 950, 217},
        {"redoMidDrag", 941, 197, 199, 578},
        {"createClip", 155, 332, 794, 288},
    }, "AfterALibraryDrop");
}

// In a clip edit with a morph on one layer's drawing, a new layer's drawing
// given a morph renamed to the first one's name: undoing the rename must not
// rename the first drawing's morph too.
TEST_F(RouteWalk, AMorphRenameNeverJoinsAnotherDrawingsMorph) {
    expectWalkPasses({
        {"renameMorph", 154, 404, 215, 691},
        {"switchTimeline", 797, 577, 951, 623},
        {"renameMorph", 440, 582, 346, 514},
        {"switchTimeline", 194, 644, 720, 509},
        {"addLayer", 972, 520, 187, 862},
        {"renameMorph", 157, 546, 292, 312},
    }, "OntoANameOfAnotherLayer");
}

// Shots, then their layer deleted: the still stays in memory for the undo,
// but the file holds none, and the project opened again has none either.
TEST_F(RouteWalk, AStillKeptOnlyForTheUndoOfADeletedLayerIsInNoFile) {
    expectWalkPasses({
        {"capture", 872, 758, 601, 411},
        {"addLayer", 521, 739, 206, 785},
        {"deleteLayer", 641, 382, 979, 109},
        {"saveAs", 451, 376, 207, 966},
        {"restart", 770, 932, 591, 735},
    }, "CaptureLayerDeleted");
}

// The scene's first keys end up after its start; clearing the camera then
// writes the start keys an open would, and Ctrl+Z must take them away again.
TEST_F(RouteWalk, AStartKeyAnEditBringsBackUndoesWithIt) {
    expectWalkPasses({
        {"dropPicture", 206, 666, 135, 891},
        {"nextFrame", 715, 283, 695, 62},
        {"blob", 737, 20, 371, 801},
        {"captureUndoRedo", 305, 767, 907, 973},
        {"pickKey", 603, 597, 726, 325},
        {"redoMidStroke", 657, 394, 448, 511},
        {"redoMidDrag", 761, 950, 898, 479},
        {"scrub", 371, 661, 208, 661},
        {"generatedMouth", 679, 937, 443, 103},
        {"redo", 145, 531, 634, 267},
        {"nextFrame", 357, 469, 434, 335},
        {"line", 690, 561, 217, 418},
        {"undoMidStroke", 621, 342, 579, 162},
        {"deleteLastCapture", 141, 602, 836, 916},
        {"copy", 89, 569, 433, 29},
        {"newKey", 700, 701, 321, 920},
        {"moveSceneKey", 880, 294, 454, 166},
        {"tweenTool", 546, 625, 476, 407},
        {"blob", 712, 688, 21, 473},
        {"redoMidDrag", 403, 643, 299, 334},
        {"redoMidStroke", 992, 295, 676, 634},
        {"capture", 477, 146, 719, 100},
        {"clearCamera", 896, 28, 834, 783},
    }, "AStartKeyAnEditBringsBackUndoesWithIt");
}

// In a new blank clip's edit, a clip made, opened, a clip made and finished
// inside it, and the outer one cancelled: the inner clip is left unused, in
// no file, so its figures give no id to the new clip's figure.
TEST_F(RouteWalk, AClipLeftUnusedByACancelLeavesTheSaveAsItWas) {
    expectWalkPasses({
        {"newBlankClip", 467, 686, 358, 253},
        {"clipEdit", 831, 487, 786, 810},
    }, "CancelledInANewClip");
}

// Save As while a new clip is edited, the edit closed, a shot, and Save: the
// file is the one Save As chose, with its shots beside it.
TEST_F(RouteWalk, ASaveAsDuringAClipEditOutlastsTheEdit) {
    expectWalkPasses({
        {"saveAs", 0, 0, 0, 0},
        {"capture", 872, 758, 601, 411},
        {"newBlankClip", 0, 0, 0, 0},
        {"saveAs", 1, 0, 0, 0},
        {"closeClip", 0, 0, 0, 0},
        {"capture", 873, 758, 601, 411},
        {"save", 0, 0, 0, 0},
        {"restart", 0, 0, 0, 0},
    }, "SaveAsInAClipEdit");
}

// A shot undone before Save As: its still goes with the captures, so the redo
// that brings the shot back finds it in the new project's folder.
TEST_F(RouteWalk, AShotUndoneBeforeSaveAsComesBackWithItsStill) {
    expectWalkPasses({
        {"capture", 273, 315, 143, 43},
        {"undo", 87, 796, 11, 287},
        {"saveAs", 434, 105, 89, 837},
    }, "UndoneShotSaveAs");
}

// In a clip edit, a morph channel added off rest and a figure made into a
// clip while it shows the blend; that clip's edit opened and cancelled: the
// drawing comes back at rest, not with the blend as its own shape.
TEST_F(RouteWalk, AClipEditNestedInABlendLeavesTheDrawingAtRest) {
    expectWalkPasses({
        {"renameMorph", 765, 594, 874, 587},
        {"dropPicture", 622, 509, 50, 546},
        {"circle", 704, 379, 28, 870},
        {"renameMorph", 311, 501, 893, 631},
        {"clipEdit", 577, 742, 862, 387},
    }, "NestedInABlend");
}

// Ctrl+Z or Ctrl+Y after a save, then the window closed saving its changes:
// the close must ask, so the project opened again is the scene it closed on.
TEST_F(RouteWalk, AnUndoAfterASaveIsSavedOnClose) {
    expectWalkPasses({
        {"circle", 868, 433, 390, 955},
        {"saveAs", 830, 83, 908, 220},
        {"undo", 322, 533, 82, 686},
        {"closeSavingChanges", 667, 259, 771, 489},
    }, "Undo");
    expectWalkPasses({
        {"circle", 868, 433, 390, 955},
        {"undo", 322, 533, 82, 686},
        {"saveAs", 830, 83, 908, 220},
        {"redo", 322, 533, 82, 686},
        {"closeSavingChanges", 667, 259, 771, 489},
    }, "Redo");
    expectWalkPasses({
        {"newBlankClip", 513, 586, 184, 719},
        {"draw", 500, 500, 320, 297},
        {"save", 781, 789, 113, 91},
        {"cancel", 0, 0, 0, 0},
        {"closeSavingChanges", 667, 259, 771, 489},
    }, "ClipEditCancelled");
}

// In a clip edit with a morph's slider up, a key pasted over the drawing takes
// its morph away; a drag then (Ctrl+Y pressed mid-drag) changes the rest shape,
// once: the redo after it gives the scene the drag made.
TEST_F(RouteWalk, ADragNoMorphTakesMovesTheRestShapeOnce) {
    expectWalkPasses({
        {"capture", 565, 461, 766, 301},
        {"cut", 239, 597, 699, 468},
        {"renameMorph", 198, 73, 255, 426},
        {"renameMorph", 27, 926, 46, 56},
        {"paste", 527, 223, 33, 30},
        {"redoMidDrag", 374, 473, 976, 536},
    }, "OnAPastedKey");
}

// A generated mouth set up through the Mouth chip and driven through a take
// writes a mouth on key after key; saved and opened again, every key's mouth
// is the one the take wrote.
TEST_F(RouteWalk, AMouthATakeWroteOpensAsItWasSaved) {
    expectWalkPasses({
        {"newFigure", 0, 0, 0, 0},
        {"mouthTake", 7, 1, 2, 1},
        {"save", 0, 0, 0, 0},
        {"restart", 0, 0, 0, 0},
    }, "MouthTakeSavedAndOpened");
}

// A layer's name emptied in its row shows as "Layer N"; the file keeps no
// empty name, so the open names it so, and the scene it gives is the one
// saved. A recovered backup gives the stills it was autosaved with.
TEST_F(RouteWalk, ARenamedLayerAndARecoveredBackupOpenAsTheyWereSaved) {
    expectWalkPasses({
        {"addLayer", 0, 0, 0, 0},
        {"renameLayer", 1, 0, 1, 1},
        {"capture", 0, 0, 0, 0},
        {"save", 0, 0, 0, 0},
        {"restart", 0, 0, 0, 0},
        {"capture", 1, 1, 1, 1},
        {"crashAfterAutosave", 0, 0, 0, 0},
    }, "RenamedLayerAndRecoveredBackup");
}

// A stroke on a copied key cut in two by the eraser, then its first part
// erased: the part left has an id of its own, which an open must keep, not
// take the id of the stroke the key before still holds.
TEST_F(RouteWalk, AStrokeKeepsItsIdAcrossAnOpen) {
    expectWalkPasses({
        {"draw", 300, 300, 0, 0},
        {"newKey", 0, 0, 0, 0},
        {"eraser", 274, 326, 89, 0},
        {"eraser", 226, 194, 0, 0},
        {"save", 0, 0, 0, 0},
        {"restart", 0, 0, 0, 0},
    }, "ErasedPartOnACopiedKey");
}

// Stills shot inside a clip edit sit on no stop-motion layer of the scene: a
// recovered backup still finds them in the folder of the project they were
// shot for.
TEST_F(RouteWalk, ARecoveredBackupShowsStillsShotInAClipEdit) {
    expectWalkPasses({
        {"renameMorph", 348, 24, 273, 8},
        {"capture", 641, 716, 586, 691},
        {"crashAfterAutosave", 98, 542, 197, 534},
    }, "StillsShotInAClipEdit");
}

// A still shot, undone and redone, then undone again, and a new clip placed
// on the stop-motion layer: the camera record of the backup, or of a save
// then a restart, is the captures' own, not the camera left on.
TEST_F(RouteWalk, TheCameraRecordOfAFileIsTheCapturesOwn) {
    const std::vector<WalkStep> shotUndone = {
        {"captureUndoRedo", 499, 872, 692, 512},
        {"undo", 554, 450, 469, 360},
        {"newBlankClip", 802, 614, 437, 274},
        {"undoMidStroke", 263, 802, 346, 749},
    };
    std::vector<WalkStep> recovered = shotUndone;
    recovered.push_back({"crashAfterAutosave", 268, 174, 41, 144});
    expectWalkPasses(recovered, "BackupAfterAShotUndone");
    std::vector<WalkStep> restarted = shotUndone;
    restarted.push_back({"save", 0, 0, 0, 0});
    restarted.push_back({"restart", 0, 0, 0, 0});
    expectWalkPasses(restarted, "RestartAfterAShotUndone");
}

// A shot undone by a ripple delete, a backup recovered, a library item
// dropped onto the stop-motion layer: the file holds no capture, so it names
// no camera, whatever figure the layer shows; undo gives each depth back.
TEST_F(RouteWalk, AFileWithoutCapturesNamesNoCamera) {
    expectWalkPasses({
        {"captureUndoRedo", 499, 872, 692, 512},
        {"rippleDelete", 192, 727, 26, 102},
        {"crashAfterAutosave", 268, 174, 41, 144},
        {"dropLibraryItem", 180, 470, 902, 61},
        {"marker", 906, 210, 68, 356},
        {"captureUndoRedo", 611, 180, 888, 464},
    }, "ShotUndoneThenALibraryItem");
}

// A new blank clip is saved, during its edit, on a figure sized to its first
// key: Ctrl+Z and Ctrl+Y with a morph's blend shown must not change that size.
TEST_F(RouteWalk, ANewClipSavedDuringAMorphsBlendKeepsItsSize) {
    expectWalkPasses({
        {"capture", 133, 943, 974, 866},
        {"captureToLibrary", 102, 397, 270, 574},
        {"newBlankClip", 753, 42, 187, 928},
        {"renameMorph", 260, 94, 454, 201},
        {"dropEarlierLibraryItem", 653, 736, 210, 373},
        {"redoMidDrag", 444, 100, 285, 161},
        {"addLayer", 497, 88, 837, 664},
    }, "RedoMidDragInANewClipWithAMorph");
}
