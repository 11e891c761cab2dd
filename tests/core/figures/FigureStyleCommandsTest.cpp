/*
 * Checks the commands that restyle, mirror, copy and link figures, and also select all, face
 * clips, sound splitting and a few workspace services. A test usually prepares the selection or
 * the playhead in the hub, calls a service and compares the model, the undo entries and the status
 * messages. The services read the current key and the selection from that shared state, so tests
 * with several cases call SetUp for each case. The sound tests add one cached clip to the same
 * fixture.
 */
#include "../HubTestSupport.h"
#include "SoundTracks.h"

#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleService.h"
#include "core/frames/FrameDialogRunners.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "lipsync/EyeBuilder.h"
#include "motion/MotionService.h"
#include "sound/SoundService.h"
#include "stopmotion/StopMotionService.h"

#include <QFileInfo>

#include <cmath>

namespace {

// One layer with keys at 0 and 4, each holding figure 1 (segments 1 to 4:
// 2 and 4 hang from 1, 3 from 2) and figure 2 (one segment); figure 1 is
// selected on both keys.
class FigureStyleCommandsTest : public HubTest {
protected:
    // Also called by hand inside tests, so it must give the same start each time: the keys are
    // overwritten, and the selection, undo entries and messages are reset.
    void SetUp() override {
        HubTest::SetUp();
        Layer& layer = hub->layers.front();
        for (const int key : {0, 4}) {
            Figure figure = makeFigure(1, {{1, -1}, {2, 1}, {3, 2}, {4, 1}});
            figure.location = QPointF(100, 100);
            // Segment 2 gets the vector (10, 5), so a vertical flip has something to change; its
            // angle and length are then derived from it.
            figure.segments[1].dy = 5.0;
            figure.segments[1].updateAngleAndLength();
            // Alpha 250 is less than one step of 10 below 255, and the two fill stops differ in
            // alpha. The opacity test relies on both.
            figure.setColor(QColor(10, 20, 30, 250));
            figure.setFillGradient(
                GradientData::fromColors(QColor(0, 0, 0, 200), QColor(255, 255, 255, 100), 0));
            layer.frames[key] = makeFrame({figure, makeFigure(2, {{1, -1}})});
        }
        hub->currentLayer = 0;
        hub->playback().currentKey = 0;
        // With two keys selected and one of them current, the tests can tell commands that change
        // the selected keys from those that change only the current one.
        hub->selection().selectedFrames = {0, 4};
        hub->selection().selectedFigureIds = {1};
        hub->selection().selectedSegment = -1;
        hub->selection().selectedSegmentPairs.clear();
        undo->clear();
        messages.clear();
        // Drops the connection of an earlier SetUp, which would otherwise deliver each message a
        // second time.
        QObject::disconnect(hub, nullptr, &receiver, nullptr);
        QObject::connect(hub, &Director::transientStatusMessage, &receiver,
                         [this](const QString& text, int) { messages.append(text); });
    }

    Figure& figureAt(int key, int id = 1) {
        return *hub->layers.front().frames.at(key).findFigure(id);
    }
    // Finds the segment by its id, which must exist. Tests that write segments[1] use the position
    // instead, and that is segment 2.
    Segment& segmentAt(int key, int segmentId, int figureId = 1) {
        Figure& figure = figureAt(key, figureId);
        return figure.segments[std::size_t(figure.segmentIndex(segmentId))];
    }

    QObject receiver;
    QStringList messages;
};

TEST_F(FigureStyleCommandsTest, ScaleCommandsChangeFigureScaleOrSegmentThickness) {
    struct Case {
        const char* name;
        void (FigureEditService::*command)(bool);
        // True if the command should change segment 3's thickness and not the figure's scale.
        bool segment;
        double start;
        double expected;
    };
    // One step is 0.1. From 0.15 a step down would give 0.05, so it stops at this bound, but a
    // stored 0.05 is not raised to it. Thickness runs from 0 to 10 instead, so 9.95 goes to 10 and
    // not to 10.05.
    const double minimum = FigureEditService::minimumFigureScale;
    const Case cases[] = {
        {"up", &FigureEditService::scaleUp, false, 1.0, 1.1},
        {"down", &FigureEditService::scaleDown, false, 1.0, 0.9},
        {"reset", &FigureEditService::resetScale, false, 2.3, 1.0},
        {"down stops at the minimum", &FigureEditService::scaleDown, false, 0.15, minimum},
        {"down at the minimum", &FigureEditService::scaleDown, false, minimum, minimum},
        {"down keeps a smaller stored scale", &FigureEditService::scaleDown, false, 0.05, 0.05},
        {"segment up", &FigureEditService::scaleUp, true, 1.0, 1.1},
        {"segment up stops at 10", &FigureEditService::scaleUp, true, 9.95, 10.0},
        {"segment up at 10", &FigureEditService::scaleUp, true, 10.0, 10.0},
        {"figure up has no bound", &FigureEditService::scaleUp, false, 10.0, 10.1},
        {"segment down stops at 0", &FigureEditService::scaleDown, true, 0.05, 0.0},
        {"segment reset", &FigureEditService::resetScale, true, 3.0, 1.0},
    };
    for (const Case& c : cases) {
        SetUp();
        for (const int key : {0, 4}) {
            // The value that is not under test starts at 1.0, so a command that changes the wrong
            // one shows up.
            figureAt(key).scale = c.segment ? 1.0 : c.start;
            segmentAt(key, 3).thickness = c.segment ? c.start : 1.0;
        }
        // The selected segment picks the target: with 3 the commands change its thickness, with -1
        // the figure's scale.
        hub->selection().selectedSegment = c.segment ? 3 : -1;
        (hub->figures().*c.command)(false);
        for (const int key : {0, 4}) {
            const double value = c.segment ? segmentAt(key, 3).thickness : figureAt(key).scale;
            EXPECT_NEAR(value, c.expected, 1e-9) << c.name << " key " << key;
            if (c.segment) {
                EXPECT_DOUBLE_EQ(figureAt(key).scale, 1.0) << c.name;
                EXPECT_DOUBLE_EQ(segmentAt(key, 2).thickness, 1.0) << c.name;
            }
        }
        // A case that ends where it began, such as segment up at 10, has to record no undo entry.
        const bool changed = std::abs(c.start - c.expected) > 1e-12;
        EXPECT_EQ(undo->undoEntries().size(), changed ? 1u : 0u) << c.name;
        // The framework runs TearDown once more after the last case, so TearDown has to cope with
        // running twice in a row.
        TearDown();
    }
}

TEST_F(FigureStyleCommandsTest, RepeatedScaleDownNeverReachesZeroAndOneUndoRestoresBothKeys) {
    // Without the bound, 30 steps of 0.1 would take the scale from 1.0 down to -2.0.
    for (int i = 0; i < 30; ++i)
        hub->figures().scaleDown();
    EXPECT_NEAR(figureAt(0).scale, FigureEditService::minimumFigureScale, 1e-9);
    EXPECT_GT(figureAt(4).scale, 0.0);
    // The figure is still drawable: its segments keep their places apart.
    Utilities& shapes = Utilities::instance();
    const Figure& small = figureAt(0);
    // At a scale of 0 the segment would collapse onto the figure's location.
    EXPECT_NE(shapes.segmentPosition(small, small.segments[0]), small.location);

    hub->figures().scaleUp();
    // Read and not assumed, because steps stopped at the minimum record nothing: the 31 commands
    // leave fewer than 31 entries.
    const std::size_t steps = undo->undoEntries().size();
    undo->undoIt();
    EXPECT_EQ(undo->undoEntries().size(), steps - 1);
    EXPECT_NEAR(figureAt(0).scale, FigureEditService::minimumFigureScale, 1e-9);
    EXPECT_NEAR(figureAt(4).scale, FigureEditService::minimumFigureScale, 1e-9);
}

TEST_F(FigureStyleCommandsTest, OpacityCommandsStepByTenWithinTheByte) {
    // 250 + 10 would be 260, so alpha stops at 255.
    hub->styles().raiseAlpha();
    EXPECT_EQ(figureAt(0).effectiveColor().alpha(), 255);
    EXPECT_EQ(figureAt(0).effectiveColor().red(), 10) << "only the alpha changes";
    hub->styles().raiseAlpha();
    EXPECT_EQ(figureAt(0).effectiveColor().alpha(), 255) << "the step stops at the bound";
    // 30 steps of 10 exceed 255, so alpha ends at 0 and does not wrap round.
    for (int i = 0; i < 30; ++i)
        hub->styles().lowerAlpha();
    EXPECT_EQ(figureAt(4).effectiveColor().alpha(), 0);

    // The fill reads its first stop's alpha and gives it to every stop.
    hub->styles().lowerFillAlpha();
    // The first stop has 200, so both stops become 190, even the second, which had 100.
    for (const GradientStop& stop : figureAt(0).effectiveFillGradient().stops)
        EXPECT_EQ(stop.color.alpha(), 190);
    // 190 plus ten steps of 10 would be 290, so the fill is capped at 255.
    for (int i = 0; i < 10; ++i)
        hub->styles().raiseFillAlpha();
    for (const GradientStop& stop : figureAt(4).effectiveFillGradient().stops)
        EXPECT_EQ(stop.color.alpha(), 255);
    EXPECT_EQ(figureAt(4).effectiveFillGradient().stops.size(), 2u);
}

TEST_F(FigureStyleCommandsTest, FlipsMirrorTheFigureAboutItsLocation) {
    Utilities& shapes = Utilities::instance();
    Segment& bent = segmentAt(0, 4);
    bent.bendy = true;
    bent.curve = 40.0;
    // A copy, since the flip changes the figure in the key itself.
    const Figure before = figureAt(0);
    hub->figures().flipH();
    const Figure& after = figureAt(0);
    // Reflects about the vertical line through the location: with x = 100, a point at 110 goes to
    // 90 and y stays.
    const auto mirrored = [&](const QPointF& p) {
        return QPointF(2 * before.location.x() - p.x(), p.y());
    };
    for (std::size_t i = 0; i < before.segments.size(); ++i) {
        const QPointF was = shapes.segmentPosition(before, before.segments[i]);
        const QPointF now = shapes.segmentPosition(after, after.segments[i]);
        EXPECT_NEAR(now.x(), mirrored(was).x(), 1e-4) << "segment " << i;
        EXPECT_NEAR(now.y(), mirrored(was).y(), 1e-4) << "segment " << i;
        EXPECT_NE(after.segments[i].flippedH, before.segments[i].flippedH)
            << "content turns over across its axis";
    }
    EXPECT_NEAR(figureAt(4).segments[1].dx, -10.0, 1e-9) << "every selected key";
    EXPECT_DOUBLE_EQ(figureAt(0, 2).segments[0].dx, 10.0) << "figure 2 is not selected";

    // Works on the already mirrored figure, so dy goes from 5 to -5 while dx keeps the -10 from
    // flipH.
    hub->figures().flipV();
    EXPECT_NEAR(figureAt(0).segments[1].dy, -5.0, 1e-9);
    EXPECT_NEAR(figureAt(0).segments[1].dx, -10.0, 1e-9);

    // The segment flips mirror only the selected segment.
    hub->selection().selectedSegment = 2;
    // The flips of the whole figure may have changed this flag already, so the test looks for a
    // change and not for a fixed value.
    const bool acrossBefore = segmentAt(0, 2).flippedH;
    hub->figures().flipSegH();
    hub->figures().flipSegV();
    EXPECT_NE(segmentAt(0, 2).flippedH, acrossBefore);
    EXPECT_TRUE(segmentAt(0, 2).flippedV);
    // Segment 3 went through both flips of the whole figure too, so this also shows that they left
    // flippedV clear.
    EXPECT_FALSE(segmentAt(0, 3).flippedV);
    EXPECT_NEAR(segmentAt(0, 2).dx, 10.0, 1e-9);
    EXPECT_NEAR(segmentAt(0, 3).dx, -10.0, 1e-9) << "its child keeps its direction";
}

TEST_F(FigureStyleCommandsTest, BranchCommandsCopyAndMirrorTheSegmentWithItsDescendants) {
    hub->selection().selectedFrames = {0};
    struct Case {
        const char* name;
        void (FigureEditService::*command)(bool);
        std::vector<std::pair<int, int>> added; // id, parent
        double addedDx;
    };
    // Segment 2 has the child 3, so its branch gives two copies: 5 next to 2 under parent 1, and 6
    // under 5. Duplicating only the segment leaves the child out.
    const Case cases[] = {
        {"duplicate branch", &FigureEditService::duplicateBranch, {{5, 1}, {6, 5}}, 10.0},
        {"duplicate and mirror", &FigureEditService::dupAndMirrorBranch, {{5, 1}, {6, 5}}, -10.0},
        {"duplicate segment", &FigureEditService::duplicateSegment, {{5, 1}}, 10.0},
    };
    for (const Case& c : cases) {
        SetUp();
        hub->selection().selectedSegment = 2;
        (hub->figures().*c.command)(false);
        const Figure& figure = figureAt(0);
        ASSERT_EQ(figure.segments.size(), 4 + c.added.size()) << c.name;
        for (std::size_t i = 0; i < c.added.size(); ++i) {
            // Copies are appended after the four original segments, with the parent before its
            // child.
            const Segment& copy = figure.segments[4 + i];
            EXPECT_EQ(copy.id, c.added[i].first) << c.name;
            EXPECT_EQ(copy.parent, c.added[i].second) << c.name;
            EXPECT_NEAR(copy.dx, c.addedDx, 1e-9) << c.name;
        }
        EXPECT_EQ(hub->selection().selectedSegment, 2)
            << c.name << ": the picked one stays selected";
        // SetUp has selected both keys, so an unchanged key 4 shows that these commands do not go
        // by the key selection.
        EXPECT_EQ(figureAt(4).segments.size(), 4u) << c.name << ": the current key only";
        undo->undoIt();
        EXPECT_EQ(figureAt(0).segments.size(), 4u) << c.name;
        TearDown();
    }

    // Mirroring keeps the rest of the figure where it is.
    SetUp();
    hub->selection().selectedSegment = 2;
    // The branch is 2 and 3, whose dx goes from 10 to -10; segments 1 and 4 lie outside it.
    hub->figures().mirrorBranch();
    EXPECT_NEAR(segmentAt(0, 2).dx, -10.0, 1e-9);
    EXPECT_NEAR(segmentAt(0, 3).dx, -10.0, 1e-9);
    EXPECT_NEAR(segmentAt(0, 1).dx, 10.0, 1e-9);
    EXPECT_NEAR(segmentAt(0, 4).dx, 10.0, 1e-9);
}

TEST_F(FigureStyleCommandsTest, MirrorBranchOnAnInBetweenChangesNothing) {
    hub->selection().selectedSegment = 2;
    // With this flag set, the command must neither touch the key nor record an undo entry.
    hub->playback().onTweenFrame = true;
    hub->figures().mirrorBranch();
    hub->playback().onTweenFrame = false;
    EXPECT_NEAR(segmentAt(0, 2).dx, 10.0, 1e-9);
    EXPECT_TRUE(undo->undoEntries().empty());
}

TEST_F(FigureStyleCommandsTest, LinkingNeedsTwoSegmentsOfOneFigure) {
    const QString refusal = QStringLiteral(
        "Select 2 or more segments on the same figure (Ctrl/Cmd-drag), then Link Segments.");
    // One selected segment is too few, and the pairs that follow lie on two figures; both get the
    // same refusal.
    hub->selection().selectedSegment = 2;
    hub->figures().linkSelectedSegments();
    hub->selection().selectedSegmentPairs = {{1, 3}, {2, 1}};
    hub->figures().linkSelectedSegments();
    EXPECT_EQ(messages, QStringList({refusal, refusal}));
    EXPECT_TRUE(figureAt(0).coMoveGroups->empty());

    messages.clear();
    // The pairs from the refused link are still selected and belong to no group, which gives the
    // first of the three messages compared below.
    hub->figures().unlinkSelectedSegments();
    // The selected segment is still 2, yet the group becomes {3, 4}: with pairs present, the
    // single selection is not added.
    hub->selection().selectedSegmentPairs = {{1, 3}, {1, 4}};
    hub->figures().linkSelectedSegments();
    EXPECT_EQ(*figureAt(0).coMoveGroups, (std::vector<std::vector<int>>{{3, 4}}))
        << "the multi-selection is linked";
    EXPECT_EQ(figureAt(4).coMoveGroups, figureAt(0).coMoveGroups) << "in every selected key";
    // One member is enough to dissolve the whole group; segment 4 is not selected here.
    hub->selection().selectedSegmentPairs = {{1, 3}};
    hub->selection().selectedSegment = -1;
    hub->figures().unlinkSelectedSegments();
    EXPECT_TRUE(figureAt(0).coMoveGroups->empty());
    EXPECT_EQ(messages,
              QStringList({QStringLiteral("No linked segments in the current selection."),
                           QStringLiteral("Segments linked \u2014 drag one to move both (Esc to "
                                          "unlink)."),
                           QStringLiteral("Segments unlinked.")}));
    undo->undoIt();
    EXPECT_EQ(figureAt(0).coMoveGroups->size(), 1u);
}

TEST_F(FigureStyleCommandsTest, SelectAllTakesEveryFigureOfTheKeyUnlessThePartIsLocked) {
    hub->selection().selectedSegment = 2;
    hub->selection().selectAll();
    EXPECT_EQ(hub->selection().selectedFigureIds, (std::vector<int>{1, 2}));
    EXPECT_EQ(hub->selection().selectedSegment, -1);

    // The lock is found through the active character: the workspace is on, character 1 is active,
    // and index 0 is its only part, which is locked.
    hub->characterCommands().characterWorkspaceActive = true;
    CharacterPart lockedPart;
    lockedPart.locked = true;
    Character character;
    character.id = 1;
    character.parts = {lockedPart};
    hub->characters = {character};
    hub->activeCharacterId = 1;
    hub->activeCharacterPart = 0;
    // Differs from what selectAll would give, so {2} surviving proves the refusal.
    hub->selection().selectedFigureIds = {2};
    hub->selection().selectAll();
    hub->characterCommands().characterWorkspaceActive = false;
    hub->activeCharacterPart = -1;
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{2});
    EXPECT_EQ(messages, QStringList{QStringLiteral("This clip is locked.")});
}

TEST_F(FigureStyleCommandsTest, FaceClipsSayWhatTheyNeed) {
    // SetUp leaves no segment selected, so each call only reports what it needs.
    hub->motion().faceClips().createMouth();
    hub->motion().faceClips().createEyes();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], QStringLiteral("Select the segment that should carry the mouth."));
    EXPECT_EQ(messages[1], QStringLiteral("Select the segment that should carry the eyes."));
    EXPECT_TRUE(undo->undoEntries().empty());
}

// An eye clip replacing a clip shown in both keys: the old clip goes, and
// so does a clip nested only in it, unless another clip still shows that
// one; one undo brings the clips and both keys back.
TEST_F(FigureStyleCommandsTest, EyeClipReplacesAnOldClipAndItsOrphanedNestedClips) {
    // Without clip 52, clip 51 is shown only inside 50 and goes with it. With 52 also showing 51,
    // only 50 goes, and 51 and 52 stay ahead of the new clip.
    for (const bool nestedKept : {false, true}) {
        SCOPED_TRACE(nestedKept);
        SetUp();
        // Builds a clip whose one segment shows another clip, or none for -1.
        const auto clipShowing = [](int id, int shown) {
            Group clip;
            clip.id = id;
            Figure figure = makeFigure(1, {{1, -1}});
            figure.segments[0].segGroupId = shown;
            clip.clipLayers.emplace_back().frames[0] = makeFrame({figure});
            return clip;
        };
        hub->groups = {clipShowing(50, 51), clipShowing(51, -1)};
        if (nestedKept)
            hub->groups.push_back(clipShowing(52, 51));
        for (const int key : {0, 4}) {
            segmentAt(key, 2).segGroupId = 50;
            // One blank stroke in each key lets the test see the command remove it and undo bring
            // it back.
            segmentAt(key, 2).drawingStrokes.resize(1);
        }
        const std::vector<Group> before = hub->groups;

        ASSERT_TRUE(hub->motion().faceClips().applyEyeClip(1, 2, EyeStyleFlatten, 0,
                                                           EyeOptions::defaults()));
        std::vector<int> ids;
        for (const Group& clip : hub->groups)
            ids.push_back(clip.id);
        // The new clip is appended last; its id is read here because the test does not fix the
        // number.
        const int eyes = hub->groups.back().id;
        EXPECT_EQ(ids, (nestedKept ? std::vector<int>{51, 52, eyes} : std::vector<int>{eyes}));
        EXPECT_EQ(hub->groups.back().name, QStringLiteral("Eyes"));
        for (const int key : {0, 4}) {
            EXPECT_EQ(segmentAt(key, 2).segGroupId, eyes);
            EXPECT_EQ(segmentAt(key, 2).segGroupFrame, 0);
            EXPECT_TRUE(segmentAt(key, 2).drawingStrokes.empty());
            EXPECT_DOUBLE_EQ(segmentAt(key, 2).thickness, 0.0);
        }
        // Removing old clips, adding the new one and changing both keys count as one undo entry.
        EXPECT_EQ(undo->undoEntries().size(), 1u);
        undo->undoIt();
        EXPECT_EQ(hub->groups.size(), before.size());
        EXPECT_EQ(segmentAt(4, 2).segGroupId, 50);
        EXPECT_EQ(segmentAt(0, 2).drawingStrokes.size(), 1u);
    }
    EXPECT_FALSE(
        hub->motion().faceClips().applyEyeClip(1, 9, EyeStyleLids, 1, EyeOptions::defaults()))
        << "a segment the figure lacks";
}

// Adds a clip of voice.wav that starts at frame 10. Its track is 96 frames long, so the clip
// covers frames 10 to 105, and the tests work out split times from that start.
class SoundSplitTest : public FigureStyleCommandsTest {
protected:
    void SetUp() override {
        FigureStyleCommandsTest::SetUp();
        hub->fps = 24;
        SoundKey key;
        key.soundFile = QStringLiteral("voice.wav");
        key.fadeIn = 100;
        key.fadeOut = 200;
        clipId = hub->soundClips.addClip(10, key);
        // 4000 ms at 24 frames per second.
        hub->sound().cacheSoundTrack(key.soundFile, silentFrames(96, 24));
    }
    // Takes down the clips and tracks of this class before the base fixture's own state.
    void TearDown() override {
        hub->soundClips.clear();
        hub->sound().reloadSoundTracks();
        FigureStyleCommandsTest::TearDown();
    }
    int clipId = 0;
};

TEST_F(SoundSplitTest, SplitAtThePlayheadKeepsTheTrimmedWindowInTwoClips) {
    // 24 frames after the clip's start at 10, which is 1000 ms at 24 frames per second.
    hub->playback().playhead = 34;
    hub->sound().splitSoundAtPlayhead();
    ASSERT_EQ(hub->soundClips.clips.size(), 2u);
    const SoundClip& first = hub->soundClips.clips[0];
    const SoundClip& second = hub->soundClips.clips[1];
    EXPECT_EQ(first.startFrame, 10);
    EXPECT_EQ(first.trimStart, 0);
    // trimEnd is a position in the track, not an amount cut off its end: the first clip plays from
    // 0 to 1000 ms. A value of 0 means up to the end.
    EXPECT_EQ(first.trimEnd, 1000);
    EXPECT_EQ(first.fadeIn, 100);
    // The fades stay at the outer ends, so there is none at the cut.
    EXPECT_EQ(first.fadeOut, 0);
    EXPECT_EQ(second.startFrame, 34);
    EXPECT_EQ(second.trimStart, 1000);
    EXPECT_EQ(second.trimEnd, 0) << "to the end, as before";
    EXPECT_EQ(second.fadeIn, 0);
    EXPECT_EQ(second.fadeOut, 200);
    // The parts meet without overlap or gap: frame 33 belongs only to the first, which keeps the
    // old id, and frame 34 only to the second.
    EXPECT_EQ(hub->sound().soundClipsAtFrame(33), std::vector<int>{clipId});
    EXPECT_EQ(hub->sound().soundClipsAtFrame(34), std::vector<int>{second.id});
    EXPECT_EQ(hub->selection().timelineSelection.soundClipId, second.id);

    undo->undoIt();
    ASSERT_EQ(hub->soundClips.clips.size(), 1u);
    EXPECT_EQ(hub->soundClips.clips[0].trimEnd, 0);
}

TEST_F(SoundSplitTest, NothingSplitsOutsideAClipOrOnItsFirstFrame) {
    // 5 lies before the clip, 10 is its first frame, where the first part would be empty, and 106
    // = 10 + 96 is just past its end.
    for (const int playhead : {5, 10, 106}) {
        hub->playback().playhead = playhead;
        hub->sound().splitSoundAtPlayhead();
    }
    // Frame 30 lies inside the clip, so only playback prevents this split, and it does so without
    // a message.
    hub->playback().playing = true;
    hub->playback().playhead = 30;
    hub->sound().splitSoundAtPlayhead();
    hub->playback().playing = false;
    EXPECT_EQ(hub->soundClips.clips.size(), 1u);
    EXPECT_TRUE(undo->undoEntries().empty());
    EXPECT_EQ(
        messages,
        QStringList({QStringLiteral("There is no sound clip at the playhead to split."),
                     QStringLiteral(
                         "Move the playhead past the first frame of the sound clip to split it."),
                     QStringLiteral("There is no sound clip at the playhead to split.")}));
}

TEST_F(SoundSplitTest, SeveralClipsAskWhichOneToSplit) {
    SoundKey second;
    second.soundFile = QStringLiteral("rain.wav");
    // This clip covers frames 20 to 67, so frame 30 lies in both clips and the service has to ask.
    const int rain = hub->soundClips.addClip(20, second);
    hub->sound().cacheSoundTrack(second.soundFile, silentFrames(48, 24));
    hub->playback().playhead = 30;
    std::vector<int> offered;
    // Empty means cancelled. The chooser captures it by reference, so assigning it later changes
    // the next reply.
    std::optional<int> answer;
    setClipToSplitChooser([&](const std::vector<int>& ids) {
        offered = ids;
        return answer;
    });

    hub->sound().splitSoundAtPlayhead();
    EXPECT_EQ(offered, (std::vector<int>{clipId, rain}));
    EXPECT_EQ(hub->soundClips.clips.size(), 2u) << "cancelled";

    answer = rain;
    hub->sound().splitSoundAtPlayhead();
    // The chooser refers to locals of this test, so it is removed before they go out of scope.
    setClipToSplitChooser(nullptr);
    ASSERT_EQ(hub->soundClips.clips.size(), 3u);
    // Frame 30 is 10 frames after this clip's start at 20, and 10 / 24 s is 416.67 ms, rounded to
    // 417.
    EXPECT_EQ(hub->soundClips.findById(rain)->trimEnd, 417) << "rain split at frame 30";
    EXPECT_EQ(hub->soundClips.findById(clipId)->trimEnd, 0) << "voice untouched";
}

TEST_F(FigureStyleCommandsTest, WorkspaceServicesOfTheDirector) {
    // Returns the layer's index: the first call appends the layer, the second finds it and gives
    // the same index.
    const int added = hub->stopMotion().ensureStopMotionLayer();
    EXPECT_EQ(added, int(hub->layers.size()) - 1);
    EXPECT_EQ(hub->layers[std::size_t(added)].role, Layer::StopMotion);
    EXPECT_EQ(hub->stopMotion().ensureStopMotionLayer(), added) << "found, not added again";

    int changes = 0;
    QObject::connect(hub, &Director::characterWorkspaceChanged, &receiver,
                     [&changes] { ++changes; });
    // No workspace is active yet, so leaving it must not send the signal.
    hub->characterCommands().leaveCharacterWorkspace();
    EXPECT_EQ(changes, 0);
    hub->characterCommands().characterWorkspaceActive = true;
    hub->characterCommands().leaveCharacterWorkspace();
    EXPECT_FALSE(hub->characterCommands().characterWorkspaceActive);
    EXPECT_EQ(changes, 1);

    // Switching the camera on leaves a running countdown alone; switching it off cancels the
    // countdown.
    hub->motion().motionCountdownActive = true;
    hub->motion().setMotionCameraOn(true);
    EXPECT_TRUE(hub->motion().motionCountdownActive);
    hub->motion().setMotionCameraOn(false);
    EXPECT_FALSE(hub->motion().motionCountdownActive);
    EXPECT_FALSE(hub->motion().isLivePerformanceActive());
}

} // namespace
