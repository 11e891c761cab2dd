/*
 * Drives the character commands on a hub and reads the results from its public state: the
 * character list, the clip groups, the stage's key 0, the motion bindings and the undo stack. A
 * typical test fills groups and characters by hand, points activeCharacterId at one, runs a
 * command and looks the outcome up again through the fixture's helpers. Parts refer to clips by id
 * alone, so a part may name a clip that is not in hub->groups. The active part is kept both in the
 * hub and in the character, and the removal test checks that the two agree.
 */
#include "ClipTestSupport.h"

#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "motion/MotionService.h"

#include <QSignalSpy>

namespace {

// The helpers return pointers and references into the hub's lists, so use a result before the next
// command that adds, removes or clears entries there.
class CharacterOperationsTest : public HubTest {
protected:
    ClipService& clips() { return hub->clips(); }
    CharacterService& characters() { return hub->characterCommands(); }
    // A character of the given id and name whose parts show the clip ids.
    Character& addCharacter(int id, const QString& name, std::initializer_list<int> clipIds) {
        // Neither hub->activeCharacterId nor hub->activeCharacterPart is set here; a test must set
        // them itself before a command that works on the active character.
        Character character;
        character.id = id;
        character.name = name;
        for (int clipId : clipIds) {
            CharacterPart part;
            part.clipId = clipId;
            part.name = QStringLiteral("part %1").arg(clipId);
            character.parts.push_back(part);
        }
        // Without parts there is nothing to activate, so the index is -1; otherwise the first part
        // is active.
        character.activePart = character.parts.empty() ? -1 : 0;
        hub->characters.push_back(character);
        return hub->characters.back();
    }
    const Group* clip(int id) {
        // A negative index means that no group has this id; it becomes null, so a test can tell a
        // missing clip from a present one.
        const int index = clips().getGroupIndex(id);
        return index < 0 ? nullptr : &hub->groups[std::size_t(index)];
    }
    std::vector<int> partClips() {
        std::vector<int> ids;
        // An active character must exist, as its pointer is dereferenced directly. The ids come in
        // stored order, bottom part first.
        for (const CharacterPart& part : characters().activeCharacter()->parts)
            ids.push_back(part.clipId);
        return ids;
    }
};

TEST_F(CharacterOperationsTest, NewCharactersTakeTheNextIdAndABlankPart) {
    characters().addBlankCharacterClip();
    ASSERT_EQ(hub->characters.size(), 1u);
    const Character& first = hub->characters.front();
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(first.name, QStringLiteral("Character 1"));
    ASSERT_EQ(first.parts.size(), 1u);
    // The clip's id is read back instead of being expected as a fixed number: the part's name is
    // "Clip" plus that id, and the clip bears the same name.
    EXPECT_EQ(first.parts[0].name, QStringLiteral("Clip %1").arg(first.parts[0].clipId));
    EXPECT_EQ(clip(first.parts[0].clipId)->name, first.parts[0].name);
    EXPECT_EQ(hub->activeCharacterPart, 0);

    hub->characters.clear();
    // Ids 1 and 5 leave a gap. The next id is the highest plus one, 5 + 1 = 6, and neither the
    // free number 2 nor the count plus one, 3.
    addCharacter(1, "A", {});
    addCharacter(5, "B", {});
    QSignalSpy changed(hub, &Director::characterWorkspaceChanged);
    characters().newCharacter();
    EXPECT_EQ(hub->activeCharacterId, 6);
    EXPECT_EQ(characters().activeCharacter()->name, QStringLiteral("Character 6"));
    EXPECT_EQ(characters().activeCharacter()->parts.size(), 1u);
    EXPECT_GE(changed.count(), 1);
}

TEST_F(CharacterOperationsTest, DuplicateCopiesSharedClipsOnceAndRedirectsNestedOnes) {
    Group arm = makeClip(10, 1);
    Group hand = makeClip(20, 1);
    arm.name = QStringLiteral("Arm");
    // The arm shows the hand inside it.
    arm.clipLayers[0].frames[0].figures.push_back(makeHost(300, 20));
    hub->groups = {arm, hand};
    // Clip 10 is used twice, 20 once, and no group has id 99. Two clips are copied, so the groups
    // grow from 2 to 4 while the copy still has four parts.
    addCharacter(3, "  Hero ", {10, 10, 20, 99});
    addCharacter(4, "Other", {});
    hub->activeCharacterId = 3;

    characters().duplicateActiveCharacter();
    ASSERT_EQ(hub->characters.size(), 3u);
    // The copy stands directly after its source, which moves "Other" to index 2.
    const Character& copy = hub->characters[1];
    // The name is trimmed before " copy" is added, and the id is the highest plus one, 4 + 1 = 5.
    EXPECT_EQ(copy.name, QStringLiteral("Hero copy"));
    EXPECT_EQ(copy.id, 5);
    EXPECT_EQ(hub->activeCharacterId, 5);
    ASSERT_EQ(copy.parts.size(), 4u);
    EXPECT_EQ(copy.parts[0].clipId, copy.parts[1].clipId);
    EXPECT_NE(copy.parts[0].clipId, 10);
    EXPECT_NE(copy.parts[2].clipId, 20);
    EXPECT_EQ(copy.parts[3].clipId, -1) << "a missing clip is not copied";
    EXPECT_EQ(hub->groups.size(), 4u);
    const Group* armCopy = clip(copy.parts[0].clipId);
    ASSERT_TRUE(armCopy);
    EXPECT_EQ(armCopy->name, QStringLiteral("Arm"));
    // If the nested segment still showed clip 20, a change to the source's hand would also change
    // the copied arm.
    EXPECT_EQ(armCopy->clipLayers[0].frames.at(0).figures.back().segments[0].segGroupId,
              copy.parts[2].clipId);
    EXPECT_NE(armCopy->clipLayers[0].frames.at(0).figures.back().id, 300)
        << "the copy's figures are renumbered";
    // The source is untouched.
    EXPECT_EQ(clip(10)->clipLayers[0].frames.at(0).figures.back().segments[0].segGroupId, 20);

    // A name of blanks trims to nothing, so the copy takes the default name with its own id, 9 + 1
    // = 10.
    addCharacter(9, "   ", {});
    hub->activeCharacterId = 9;
    characters().duplicateActiveCharacter();
    EXPECT_EQ(characters().activeCharacter()->name, QStringLiteral("Character 10"));
}

TEST_F(CharacterOperationsTest, DeletingTheOnlyCharacterLeavesAFreshOne) {
    hub->groups = {makeClip(10, 1)};
    addCharacter(2, "Hero", {10});
    hub->activeCharacterId = 2;
    // Puts an entry for clip 10 on the undo stack, so that the check below can show that deleting
    // the character empties the history.
    undo->addClipHandles(10, {}, {}, {1, 1}, {1, 1});
    characters().deleteActiveCharacter();
    ASSERT_EQ(hub->characters.size(), 1u);
    // The new id is 1 and not 3: the deleted character with id 2 no longer counts when the id is
    // chosen.
    EXPECT_EQ(hub->characters[0].id, 1);
    EXPECT_EQ(hub->characters[0].name, QStringLiteral("Character 1"));
    EXPECT_EQ(hub->characters[0].parts.size(), 1u);
    EXPECT_TRUE(undo->undoEntries().empty());

    addCharacter(7, "B", {});
    addCharacter(8, "C", {});
    // The ids are now 1, 7 and 8. Deleting 8 at index 2 leaves two characters, so the index falls
    // back to 1, which is id 7.
    hub->activeCharacterId = 8;
    characters().deleteActiveCharacter();
    EXPECT_EQ(hub->activeCharacterId, 7) << "the one now at the last place";
}

TEST_F(CharacterOperationsTest, RemovingAPartKeepsAnActivePartInRange) {
    struct Case {
        int active;
        int removed;
        int expected;
    };
    // The part now at the removed index becomes active, limited to the last index. Of four parts,
    // removing 2 gives 2, removing 3 gives min(3, 2) = 2 and removing 0 gives 0. In the second
    // case the active part therefore moves from 0 to 2.
    for (const Case& c : {Case{2, 2, 2}, Case{0, 3, 2}, Case{1, 0, 0}}) {
        hub->characters.clear();
        addCharacter(1, "A", {1, 2, 3, 4}).activePart = c.active;
        hub->activeCharacterId = 1;
        hub->activeCharacterPart = c.active;
        characters().removeCharacterPart(c.removed);
        EXPECT_EQ(characters().activeCharacter()->parts.size(), 3u);
        EXPECT_EQ(hub->activeCharacterPart, c.expected) << c.removed;
        EXPECT_EQ(characters().activeCharacter()->activePart, c.expected);
    }
    // Three parts are left, so index 7 is out of range and nothing is removed.
    characters().removeCharacterPart(7);
    EXPECT_EQ(characters().activeCharacter()->parts.size(), 3u);
}

TEST_F(CharacterOperationsTest, ReorderTakesOnlyAPermutationOfTheRows) {
    struct Case {
        std::vector<int> rows;
        std::vector<int> clips;
    };
    // Rows list the top (last) part first.
    for (const Case& c : {Case{{2, 1, 0}, {1, 2, 3}}, Case{{0, 1, 2}, {3, 2, 1}},
                          Case{{0, 0, 1}, {1, 2, 3}}, Case{{0, 1}, {1, 2, 3}}}) {
        hub->characters.clear();
        addCharacter(1, "A", {1, 2, 3});
        hub->activeCharacterId = 1;
        hub->activeCharacterPart = 0;
        // The stored order is the rows read backwards: {2, 1, 0} changes nothing, while {0, 1, 2}
        // turns clips 1, 2, 3 into 3, 2, 1. A list that repeats an index, such as {0, 0, 1}, or
        // leaves one out, such as {0, 1}, is refused as a whole, since it would double or lose a
        // part.
        characters().reorderActiveCharacterParts(c.rows);
        EXPECT_EQ(partClips(), c.clips);
    }
    EXPECT_EQ(hub->activeCharacterPart, 0);
    // The last case was refused, so the parts still stand as 1, 2, 3. This order moves the part at
    // index 0 to index 2, and the active index has to go with it.
    characters().reorderActiveCharacterParts({0, 1, 2});
    EXPECT_EQ(hub->activeCharacterPart, 2) << "the active part follows its part";
}

TEST_F(CharacterOperationsTest, RenamingAClipNamesItsParts) {
    Group arm = makeClip(10, 1);
    arm.name = QStringLiteral("Arm");
    hub->groups = {arm};
    // The helper names the part "part 10", so part and clip start with different names.
    addCharacter(1, "A", {10});
    hub->activeCharacterId = 1;
    // The clip already has the name: only the part with an older one changes.
    characters().renameClip(10, QStringLiteral(" Arm "));
    EXPECT_EQ(characters().activeCharacter()->parts[0].name, QStringLiteral("Arm"));
    // Cleared so that a rename to the name both already have can be seen to leave the project
    // unmodified.
    hub->modified = false;
    characters().renameClip(10, QStringLiteral("Arm"));
    EXPECT_FALSE(hub->modified);
    characters().renameClip(10, QStringLiteral("Leg"));
    EXPECT_EQ(clip(10)->name, QStringLiteral("Leg"));
    EXPECT_EQ(characters().activeCharacter()->parts[0].name, QStringLiteral("Leg"));
    // A name that trims to nothing is ignored, and the old one stays.
    characters().renameClip(10, QStringLiteral("  "));
    EXPECT_EQ(clip(10)->name, QStringLiteral("Leg"));
}

TEST_F(CharacterOperationsTest, DisplayNamesFallBackToTheFileThenTheId) {
    Group clip;
    clip.id = 4;
    clip.name = QStringLiteral("  ");
    EXPECT_EQ(clips().groupDisplayName(clip), QStringLiteral("Clip 4"));
    // The folder and the last suffix are dropped, so the dot inside "arm.left" survives.
    clip.path = QStringLiteral("/lib/arm.left.vxlib");
    EXPECT_EQ(clips().groupDisplayName(clip), QStringLiteral("arm.left"));
    clip.name = QStringLiteral(" Hand ");
    EXPECT_EQ(clips().groupDisplayName(clip), QStringLiteral("Hand"));
    // No group has id 77, so there is neither a name nor a number to show.
    EXPECT_EQ(clips().clipDisplayName(77), QStringLiteral("Clip"));
}

TEST_F(CharacterOperationsTest, FigureClipsAreAddedOnce) {
    hub->groups = {makeClip(10, 1), makeClip(20, 1)};
    Figure host = makeHost(50, 10);
    // A copy of the first segment with its own id, so that one figure shows two clips.
    Segment second = host.segments[0];
    second.id = 2;
    second.segGroupId = 20;
    host.segments.push_back(second);
    hub->layers[0].frames[0].figures.push_back(host);
    hub->selection().selectedFigureIds = {50};
    addCharacter(1, "A", {});
    hub->activeCharacterId = 1;
    characters().addCharacterClipsFromSelectedFigure();
    EXPECT_EQ(partClips(), (std::vector<int>{10, 20}));
    EXPECT_EQ(hub->activeCharacterPart, 1);
    EXPECT_EQ(characters().activeCharacter()->parts[0].name, QStringLiteral("Clip 10"));
    // Both clips already have a part, so the second run adds none.
    characters().addCharacterClipsFromSelectedFigure();
    EXPECT_EQ(partClips(), (std::vector<int>{10, 20}));
}

TEST_F(CharacterOperationsTest, HumanoidSetAddsOnlyMissingNames) {
    characters().addBlankCharacterClip();
    EXPECT_TRUE(characters().canAddHumanoidClipSet());
    characters().addHumanoidClipSet();
    const Character& character = *characters().activeCharacter();
    // The blank part made above is not kept beside the set: there are 14 parts and not 15, and
    // "Left Foot" comes first.
    ASSERT_EQ(character.parts.size(), 14u);
    EXPECT_EQ(character.parts.front().name, QStringLiteral("Left Foot"));
    EXPECT_EQ(character.parts.back().name, QStringLiteral("Head"));
    EXPECT_EQ(clip(character.parts.back().clipId)->name, QStringLiteral("Head"));
    EXPECT_EQ(hub->activeCharacterPart, 13);
    EXPECT_FALSE(characters().canAddHumanoidClipSet());

    hub->characters.clear();
    Group torso = makeClip(10, 1);
    torso.name = QStringLiteral("torso");
    Group head = makeClip(11, 1);
    head.name = QStringLiteral("HEAD");
    hub->groups = {torso, head};
    addCharacter(1, "A", {10, 11});
    // These replace the helper's "part 10" and "part 11". The names differ from the set's in
    // letter case alone, so they count as present and 12 parts are added to the 2.
    hub->characters[0].parts[0].name = QStringLiteral("torso");
    hub->characters[0].parts[1].name = QStringLiteral("HEAD");
    hub->activeCharacterId = 1;
    characters().addHumanoidClipSet();
    EXPECT_EQ(characters().activeCharacter()->parts.size(), 14u);
}

TEST_F(CharacterOperationsTest, AddingToTheStageBridgesAGapWithAPlaceholderBone) {
    // 10 px clips with vertical handles: part 1 starts 30 px below part 0's end.
    hub->groups = {makeClip(10, 1), makeClip(20, 1), makeClip(30, 1)};
    // Without layers clip 30 has nothing to show, so its part must not produce a segment.
    hub->groups[2].clipLayers.clear();
    Character& character = addCharacter(1, "A", {10, 20, 30});
    // The handles lie 5 px above and below a clip's centre, so part 0 spans y -5 to 5 and part 1
    // spans 35 to 45. The gap is 35 - 5 = 30, and the figure starts at part 0's upper end, (0,
    // -5).
    character.parts[1].offset = QPointF(0, 40);
    hub->activeCharacterId = 1;
    const std::size_t before = hub->layers[0].frames.at(0).figures.size();
    characters().addActiveCharacterToStage();
    const Frame& key = hub->layers[0].frames.at(0);
    ASSERT_EQ(key.figures.size(), before + 1) << "one figure for the one assembly";
    const Figure& figure = key.figures.back();
    EXPECT_EQ(figure.location, QPointF(0, -5));
    ASSERT_EQ(figure.segments.size(), 3u) << "the empty clip is left out";
    EXPECT_EQ(figure.segments[0].segGroupId, 10);
    // The placeholder shows no clip and has zero thickness; it carries the chain from the end of
    // segment 0 to the start of clip 20, which hangs on it as a child.
    const Segment& bridge = figure.segments[1];
    EXPECT_EQ(bridge.segGroupId, -1);
    EXPECT_EQ(bridge.thickness, 0);
    EXPECT_TRUE(bridge.fixedAngle);
    EXPECT_EQ(bridge.parent, figure.segments[0].id);
    EXPECT_NEAR(bridge.dy, 30, 1e-9);
    EXPECT_EQ(figure.segments[2].segGroupId, 20);
    EXPECT_EQ(figure.segments[2].parent, bridge.id);
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{figure.id});
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_EQ(hub->layers[0].frames.at(0).figures.size(), before);
}

TEST_F(CharacterOperationsTest, AddingToTheStageBindsLimbsByTheirClipNames) {
    // A column of three parts: "Head", " left forearm " and "LEFT THIGH".
    hub->groups = {makeClip(10, 1), makeClip(20, 1), makeClip(30, 1)};
    hub->groups[0].name = QStringLiteral("Head");
    hub->groups[1].name = QStringLiteral(" left forearm ");
    hub->groups[2].name = QStringLiteral("LEFT THIGH");
    Character& character = addCharacter(1, "A", {10, 20, 30});
    // Steps of 10 px put each 10 px clip at the end of the one above, so there is no gap to
    // bridge.
    character.parts[1].offset = QPointF(0, 10);
    character.parts[2].offset = QPointF(0, 20);
    hub->activeCharacterId = 1;
    hub->modified = false;
    characters().addActiveCharacterToStage();
    const Figure& figure = hub->layers[0].frames.at(0).figures.back();
    // Segment ids are assigned while the figure is built, so they are found by the clip they show.
    // The result -1 equals the value of an unbound body part.
    const auto segmentShowing = [&figure](int clipId) {
        for (const Segment& segment : figure.segments)
            if (segment.segGroupId == clipId)
                return segment.id;
        return -1;
    };
    const auto& bindings = hub->motion().motionBindings;
    ASSERT_EQ(bindings.count(figure.id), 1u);
    const MotionBinding& binding = bindings.at(figure.id);
    std::array<int, motionBodyPartCount> expected;
    // Names match after trimming and without regard to case. The head goes to slot 0, the left
    // forearm to 3 and the left thigh to 8; the other slots must stay at -1.
    expected.fill(-1);
    expected[0] = segmentShowing(10);
    expected[3] = segmentShowing(20);
    expected[8] = segmentShowing(30);
    EXPECT_EQ(binding.partSegment, expected);
    EXPECT_EQ(binding.partPad[0], 0) << "the head keeps its input";
    EXPECT_EQ(binding.partPad[3], -1) << "a newly found limb starts still";
    EXPECT_TRUE(hub->modified);

    // A stored binding that holds one segment twice keeps the first part, and
    // is not stored again when no name finds anything new.
    MotionBinding repeated = binding;
    repeated.partSegment[5] = repeated.partSegment[3];
    hub->motion().motionBindings[figure.id] = repeated;
    hub->motion().autoBindMotionFromClipNames(figure);
    EXPECT_EQ(hub->motion().motionBindings.at(figure.id).partSegment[5], repeated.partSegment[3]);
}

TEST_F(CharacterOperationsTest, ACharacterWithOnlyEmptyClipsPlacesNothing) {
    characters().addBlankCharacterClip();
    // Reset after the blank part is made, so that a true value later could come only from the
    // placing.
    hub->modified = false;
    characters().addActiveCharacterToStage();
    EXPECT_TRUE(undo->undoEntries().empty());
    EXPECT_FALSE(hub->modified);
}

TEST_F(CharacterOperationsTest, LockingTheActivePartDropsItsSelection) {
    addCharacter(1, "A", {1, 2});
    hub->activeCharacterId = 1;
    hub->activeCharacterPart = 0;
    hub->selection().selectedFigureIds = {3};
    hub->selection().selectedSegment = 2;
    // Part 1 is not active, so locking it leaves the selection alone; locking the active part 0
    // below clears both the figures and the segment.
    characters().setCharacterPartLocked(1, true);
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{3});
    characters().setCharacterPartLocked(0, true);
    EXPECT_TRUE(hub->selection().selectedFigureIds.empty());
    EXPECT_EQ(hub->selection().selectedSegment, -1);
    EXPECT_TRUE(characters().activeCharacter()->parts[0].locked);
}

} // namespace
