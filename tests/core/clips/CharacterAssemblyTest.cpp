/*
 * Bones with hand-placed handles go into the inference, which gives every part a link to a parent
 * and a group number, and the tests compare both lists. Distances between handles decide the
 * outcome: very close ones join or share a group, somewhat wider ones get a looser link, and
 * anything further apart stays free. The last two tests cover the steps around it, placing a
 * part's handles from its clip and ordering a figure's segments by the part list.
 */
#include "core/clips/CharacterAssembly.h"
#include "model/Figure.h"
#include "model/Group.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 100 px part whose start and end handles lie at the points.
CharacterBone bone(int index, QPointF start, QPointF end) {
    // The size is fixed at 100 however far apart the handles are, so the snap and reach distances
    // stay at 12 and 40 px even for a bone drawn 300 px long.
    CharacterBone b;
    b.partIndex = index;
    b.clipId = 10 + index;
    b.start = start;
    b.end = end;
    b.size = 100;
    b.valid = true;
    return b;
}

// Both lists run parallel to the bones. A group entry is the index of the part that represents the
// group, so a part on its own holds its own index.
struct Inferred {
    std::vector<CharacterHandleLink> links;
    std::vector<int> groups;
};

Inferred infer(const std::vector<CharacterBone>& bones, double reach = 1.0) {
    Inferred result;
    inferCharacterAssembly(bones, result.links, result.groups, reach);
    return result;
}

constexpr auto None = CharacterLinkKind::None;
constexpr auto Joined = CharacterLinkKind::Joined;
constexpr auto Placeholder = CharacterLinkKind::Placeholder;
constexpr auto ParentStart = CharacterLinkKind::ParentStart;

} // namespace

TEST(CharacterAssembly, EmptyAndSinglePart) {
    EXPECT_TRUE(infer({}).links.empty());
    EXPECT_TRUE(infer({}).groups.empty());
    const Inferred one = infer({bone(0, {0, 0}, {0, 100})});
    // The inner braces make one default link: a lone part still gets an entry, with no parent.
    EXPECT_EQ(one.links, (std::vector<CharacterHandleLink>{{}}));
    EXPECT_EQ(one.groups, (std::vector<int>{0}));
}

TEST(CharacterAssembly, GapBetweenEndAndStartDecidesTheJoint) {
    struct Case {
        double gap;
        double reach;
        CharacterLinkKind kind;
    };
    // Snap is 12 px and reach 40 px for 100 px parts at 100 %.
    for (const Case& c : {Case{5, 1.0, Joined}, Case{30, 1.0, Placeholder}, Case{45, 1.0, None},
                          Case{45, 2.0, Placeholder}, Case{45, 0.1, None}}) {
        SCOPED_TRACE(c.gap);
        const Inferred result = infer(
            {bone(0, {0, 0}, {0, 100}), bone(1, {0, 100 + c.gap}, {0, 200 + c.gap})}, c.reach);
        EXPECT_EQ(result.links[0], CharacterHandleLink());
        EXPECT_EQ(result.links[1].kind, c.kind);
        EXPECT_EQ(result.links[1].parent, c.kind == None ? -1 : 0);
    }
}

TEST(CharacterAssembly, StartsWithinReachFormACutCycle) {
    // Each takes the other as its parent; the lower index's link is met first and cut.
    const Inferred result = infer({bone(0, {0, 0}, {0, 300}), bone(1, {35, 0}, {35, -300})});
    EXPECT_EQ(result.links[0], CharacterHandleLink());
    EXPECT_EQ(result.links[1], (CharacterHandleLink{ParentStart, 0}));
}

TEST(CharacterAssembly, CoincidingStartsShareOneGroup) {
    struct Case {
        QPointF first;
        QPointF second;
        int representative;
    };
    // The starts are 8 px apart, within the snap. The upper one, with the smaller y, represents
    // the group; at equal height the lower index does. The ends spread out sideways to stay out of
    // reach.
    for (const Case& c :
         {Case{{0, 0}, {0, 8}, 0}, Case{{0, 8}, {0, 0}, 1}, Case{{0, 0}, {8, 0}, 0}}) {
        const Inferred result = infer({bone(0, c.first, c.first + QPointF(-200, 200)),
                                       bone(1, c.second, c.second + QPointF(200, 200))});
        // Parts that share a start are siblings, so neither gets a parent.
        EXPECT_EQ(result.links, (std::vector<CharacterHandleLink>(2)));
        EXPECT_EQ(result.groups, (std::vector<int>(2, c.representative)));
    }
}

TEST(CharacterAssembly, FourStartsInAColumnHangFromTheTopOne) {
    std::vector<CharacterBone> bones;
    for (int i = 0; i < 4; ++i)
        bones.push_back(bone(i, {0, 10.0 * i}, {0, 10.0 * i + 100}));
    // Neighbours are 10 px apart, within the snap, so the group chains through all four although
    // the outer two are 30 px apart. Part 1 is close enough to the top start to need no link;
    // parts 2 and 3, at 20 and 30 px, are past the snap and get one.
    const Inferred result = infer(bones);
    EXPECT_EQ(result.groups, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(result.links[0], CharacterHandleLink());
    EXPECT_EQ(result.links[1], CharacterHandleLink());
    EXPECT_EQ(result.links[2], (CharacterHandleLink{ParentStart, 0}));
    EXPECT_EQ(result.links[3], (CharacterHandleLink{ParentStart, 0}));
}

TEST(CharacterAssembly, EqualStartAndEndDistanceGoesToTheStart) {
    // Part 1's start lies 20 px from both handles of part 0.
    const Inferred result = infer({bone(0, {-20, 0}, {20, 0}), bone(1, {0, 0}, {0, 300})});
    // A link to the end at this distance would have been a Placeholder, so the kind shows which
    // handle won the tie.
    EXPECT_EQ(result.links[1], (CharacterHandleLink{ParentStart, 0}));
    EXPECT_EQ(result.links[0], CharacterHandleLink());
}

TEST(CharacterAssembly, MutualJoinsAreCutAtTheLongerLink) {
    const Inferred result = infer({bone(0, {0, 0}, {0, 100}), bone(1, {0, 103}, {0, 5})});
    // 0 starts 5 px from 1's end, 1 starts 3 px from 0's end: the 5 px link goes.
    EXPECT_EQ(result.links[0], CharacterHandleLink());
    EXPECT_EQ(result.links[1], (CharacterHandleLink{Joined, 0}));
}

TEST(CharacterAssembly, InvalidBonesTakePartInNothing) {
    // Part 1 starts exactly on part 0's end, which would join them if both were valid.
    std::vector<CharacterBone> bones{bone(0, {0, 0}, {0, 100}), bone(1, {0, 100}, {0, 200})};
    bones[0].valid = false;
    const Inferred result = infer(bones);
    // An invalid part keeps its place in both lists, so indices still match the bones.
    EXPECT_EQ(result.links, (std::vector<CharacterHandleLink>(2)));
    EXPECT_EQ(result.groups, (std::vector<int>{0, 1}));
}

TEST(CharacterAssembly, BoneForPartPlacesHandlesOnTheBoard) {
    Group clip;
    clip.id = 7;
    clip.length = 100;
    clip.width = 20;
    CharacterPart part;
    part.clipId = 7;
    part.offset = QPointF(5, 5);
    // The clip is centred on the part's offset: half of 100 either side of y = 5 gives -45 and 55.
    const CharacterBone b = characterBoneForPart(part, 3, {clip});
    EXPECT_TRUE(b.valid);
    EXPECT_EQ(b.start, QPointF(5, -45));
    EXPECT_EQ(b.end, QPointF(5, 55));
    EXPECT_EQ(b.size, 100);
    part.clipId = 8;
    // The list holds only clip 7, so the lookup of 8 fails. The part index is kept, but the clip
    // id becomes -1, not 8.
    const CharacterBone missing = characterBoneForPart(part, 3, {clip});
    EXPECT_FALSE(missing.valid);
    EXPECT_EQ(missing.partIndex, 3);
    EXPECT_EQ(missing.clipId, -1);
}

TEST(CharacterAssembly, SegmentsDrawInPartOrderWithPlaceholdersBeforeTheirChild) {
    Figure figure;
    const auto add = [&figure](int id, int parent, int clip) {
        Segment segment;
        segment.id = id;
        segment.parent = parent;
        segment.segGroupId = clip;
        figure.segments.push_back(segment);
    };
    add(1, -1, 10);
    add(2, 1, -1); // a placeholder bone bridging to segment 3
    add(3, 2, 20);
    add(4, -1, -1); // belongs to no part: drawn last
    std::vector<CharacterPart> parts(2);
    parts[0].clipId = 20;
    parts[1].clipId = 10;
    sortSegmentsByPartOrder(figure, parts);
    std::vector<int> ids;
    for (const Segment& segment : figure.segments)
        ids.push_back(segment.id);
    // Clip 20 is first in the part order, so segment 3 leads, with its placeholder 2 directly
    // before it. Segment 1 follows although it is the parent of 2: the part order outranks the
    // parent order.
    EXPECT_EQ(ids, (std::vector<int>{2, 3, 1, 4}));
}
