// Skin bones: which segments bend, their poses and their automatic reach.
#include "rig/SkinBones.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"

#include <gtest/gtest.h>

namespace {

// A two-bone arm: upper arm 1 and forearm 2 hanging down from the origin; the
// upper arm carries the picture.
Figure arm(bool withForearmBone) {
    Figure figure;
    figure.id = 5;
    Segment upper;
    upper.id = 1;
    upper.dy = 100;
    // Derives angle and length from the offset just set, so it follows the change of dy.
    upper.updateAngleAndLength();
    upper.imageGroupId = 1;
    upper.setImageStart(QPointF(0.5, 0.0));
    upper.setImageEnd(QPointF(0.5, 0.5));
    Segment fore;
    fore.id = 2;
    fore.parent = 1;
    fore.dy = 100;
    fore.updateAngleAndLength();
    // The own bone has the same ends as the image start and end above, which is what counts as
    // unmoved. Bones must be added before the segment is copied into the figure below.
    upper.editSkinBones().push_back({1, QPointF(0.5, 0.0), QPointF(0.5, 0.5), true, 0.0});
    if (withForearmBone)
        upper.editSkinBones().push_back({2, QPointF(0.5, 0.5), QPointF(0.5, 1.0), true, 0.0});
    figure.segments = {upper, fore};
    return figure;
}

const SkinPictureSpace picture{false, 40.0, 200.0, 1.0};

} // namespace

// The own bone's shift is named by the sum of its x and y parts: 0.0006 + 0.0006 = 0.0012 bends,
// 0.0004 + 0.0004 = 0.0008 is still taken as unmoved. The check gets the segment without its
// figure, so it cannot tell that segment 99 is missing and answers true for it.
TEST(SkinBones, NeedsDeformOnlyForAnotherBoneOrAMovedOwnBone) {
    struct Case {
        const char* name;
        int boneId;
        QPointF ownShift;
        bool included;
        bool expected;
    };
    const Case cases[] = {
        {"own bone unmoved", 1, {0, 0}, true, false},
        {"own bone moved by 0.0012", 1, {0.0006, 0.0006}, true, true},
        {"own bone moved by 0.0008", 1, {0.0004, 0.0004}, true, false},
        {"a bone of a missing segment", 99, {0, 0}, true, true},
        {"an excluded other bone", 2, {0, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh arm for each case, so that shifts and added bones do not pile up.
        Segment segment = arm(false).segments[0];
        segment.editSkinBones()[0].start += c.ownShift;
        if (c.boneId != 1)
            segment.editSkinBones().push_back({c.boneId, {0.5, 0.5}, {0.5, 1.0}, c.included, 0.0});
        EXPECT_EQ(needsSkinDeform(segment), c.expected);
    }
}

TEST(SkinBones, PosesHoldOneRecordPerLiveBoneAndTheHostLast) {
    Figure figure = arm(true);
    std::vector<SkinBone> bones;
    ASSERT_TRUE(
        computeSkinBonePoses(figure, figure.segments[0], picture, &Utilities::instance(), bones));
    ASSERT_EQ(bones.size(), 3u);
    EXPECT_TRUE(bones.back().host);
    EXPECT_EQ(bones[0].segmentId, 1);
    EXPECT_EQ(bones[1].segmentId, 2);
    // Rest ends are in picture units: (0.5, 0.5) of the 40 x 200 picture is (20, 100). Posed ends
    // come from the figure, where the forearm starts at the upper arm's end (0, 100). Both lengths
    // are 100, hence the ratio of 1.
    EXPECT_EQ(bones[1].restStart, QPointF(20, 100));
    EXPECT_EQ(bones[1].posedStart, QPointF(0, 100));
    EXPECT_EQ(bones[1].posedEnd, QPointF(0, 200));
    EXPECT_DOUBLE_EQ(bones[1].ratio, 1.0);

    // A bone of a missing segment counts but gives no record.
    figure.segments[0].editSkinBones()[1].segmentId = 42;
    ASSERT_TRUE(
        computeSkinBonePoses(figure, figure.segments[0], picture, &Utilities::instance(), bones));
    ASSERT_EQ(bones.size(), 2u);
    EXPECT_EQ(bones[0].segmentId, 1);
    EXPECT_TRUE(bones[1].host);

    // Without utilities nothing is bent.
    EXPECT_FALSE(computeSkinBonePoses(figure, figure.segments[0], picture, nullptr, bones));
    EXPECT_TRUE(bones.empty());
}

TEST(SkinBones, AutomaticRadiiKeepSharedJointsAndStoredStrengths) {
    // A strength of 0 asks for an automatic radius; another value is kept as it is, like the 7.5
    // below. Frames are updated last because they derive from the ends.
    const auto bone = [](int id, QPointF a, QPointF b, double strength) {
        SkinBone r;
        r.segmentId = id;
        r.restStart = r.posedStart = a;
        r.restEnd = r.posedEnd = b;
        r.radius = strength;
        r.updateFrames();
        return r;
    };
    struct Case {
        const char* name;
        std::vector<SkinBone> bones;
        double expected;
    };
    // A neighbour that meets the bone at a joint leaves its radius at 36, although the distance
    // there is 0. A parallel one narrows it: 17 is 0.85 of the gap of 20.
    const Case cases[] = {
        {"lone bone", {bone(1, {0, 0}, {0, 200}, 0)}, 36.0},
        {"shared joint", {bone(1, {0, 0}, {0, 200}, 0), bone(2, {0, 200}, {0, 400}, 0)}, 36.0},
        {"parallel neighbour 20 away",
         {bone(1, {0, 0}, {0, 200}, 0), bone(2, {20, 0}, {20, 200}, 0)},
         17.0},
        {"stored strength", {bone(1, {0, 0}, {0, 200}, 7.5)}, 7.5},
    };
    // Taken by value, since the radii are written into the bones and the table is const.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        assignAutoBoneRadii(c.bones);
        EXPECT_NEAR(c.bones[0].radius, c.expected, 1e-9);
    }
}

TEST(SkinBones, StraightBonesKeepFractionAndScaledSideOffset) {
    SkinBone bone;
    bone.restStart = {0, 0};
    bone.restEnd = {0, 90};
    bone.posedStart = {10, 10};
    bone.posedEnd = {190, 10};
    bone.ratio = 2.0;
    bone.updateFrames();
    std::vector<SkinBone> bones{bone};
    curveBoneChains(bones);
    EXPECT_FALSE(bones[0].curved);
    // The posed bone runs 180 units right from (10, 10), so a third of the way is x = 10 + 60 =
    // 70.
    const QPointF third = bones[0].evaluate(1.0 / 3.0, 0.0);
    EXPECT_NEAR(third.x(), 70, 1e-9);
    EXPECT_NEAR(third.y(), 10, 1e-9);
    const QPointF beside = bones[0].evaluate(0.0, 10.0);
    EXPECT_NEAR(beside.y(), 10 + 20, 1e-9) << "10 units beside, times the ratio";
}

TEST(SkinBones, SimilarityRoundTripsAndMirrorsInTheBoneFrame) {
    SkinBone host;
    host.restStart = {20, 0};
    host.restEnd = {20, 100};
    host.posedStart = {300, 50};
    host.posedEnd = {500, 50};
    host.updateFrames();
    // The host grows from length 100 to 200 and turns from down to right. The point (35, 40) lies
    // 40 along it and 15 to its side, which become 80 along x and 30 up.
    const SkinSimilarity similarity(host);
    ASSERT_TRUE(similarity.valid);
    const QPointF p(35, 40);
    const QPointF posed = similarity.restToPosed(p);
    EXPECT_NEAR(posed.x(), 300 + 80, 1e-9);
    EXPECT_NEAR(posed.y(), 50 - 30, 1e-9);
    const QPointF back = similarity.posedToRest(posed);
    EXPECT_NEAR(back.x(), p.x(), 1e-9);
    EXPECT_NEAR(back.y(), p.y(), 1e-9);
    // Mirroring uses the rest frame: left-right goes across the bone's line x = 20, so 35 becomes
    // 5; top-bottom goes across its middle y = 50, so 40 becomes 60.
    EXPECT_EQ(mirrorInBoneFrame(p, host, false, false), p);
    EXPECT_NEAR(mirrorInBoneFrame(p, host, true, false).x(), 5, 1e-9) << "left-right";
    EXPECT_NEAR(mirrorInBoneFrame(p, host, false, true).y(), 60, 1e-9) << "top-bottom";
}
