/*
 * Checks how two glb animation files become sampled clips, how a clip becomes one pose frame at a
 * given time and view, and how that frame turns into angles, lengths, depths and a position for a
 * bound figure. The library object is shared by the whole process, so a test that changes its
 * paths or its load result affects later ones unless the fixture puts things back. Tests that need
 * real clips assert that the library loaded first. Others build frames by hand, so their expected
 * numbers follow from the values set a few lines above.
 */
#include "motion/MotionLibrary.h"

#include "FuzzCorpus.h"
#include "TestEnvironment.h"
#include "TestSegments.h"
#include "model/Figure.h"
#include "motion/MotionBinding.h"
#include "motion/MotionPose.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;
const QString standardGlb = QStringLiteral(":/Resources/motion/UAL1_Standard.glb");
const QString rootMotionGlb = QStringLiteral(":/Resources/motion/UAL1_Standard_RM.glb");

// Each test leaves the process-wide library as the program finds it.
class MotionLibraryTest : public ::testing::Test {
protected:
    MotionLibrary& library = MotionLibrary::instance();
    void TearDown() override {
        // Setting the paths does not clear a remembered load result, good or bad, so the reset is
        // needed as well for the next test to load from these files.
        library.setResourcePaths(standardGlb, rootMotionGlb);
        library.reset();
    }
    QString fixture(const char* name) const {
        return testDataFolder() + QStringLiteral("/motion/") + QLatin1String(name);
    }
};

// The arguments are the segment's id, its parent's id (-1 for none), its angle and its length.
// Screen y grows downward, so -pi / 2 points up and pi / 2 points down.
const auto segment = segmentAtAngle;

// Torso up from the hips at (100, 100), both legs of 50 + 50 hanging down.
Figure legsFigure() {
    Figure f;
    f.id = 1;
    f.location = QPointF(100, 100);
    f.appendSegment(segment(1, -1, -pi / 2, 60));
    f.appendSegment(segment(2, -1, pi / 2, 50));
    // Segment 3 hangs on 2 and 5 on 4, so one leg measures 50 + 50 = 100. The travel test relies
    // on that sum.
    f.appendSegment(segment(3, 2, pi / 2, 50));
    f.appendSegment(segment(4, -1, pi / 2, 50));
    f.appendSegment(segment(5, 4, pi / 2, 50));
    return f;
}

// The index is the body part and the value the segment id from legsFigure. Parts 8 and 9 are the
// thigh and shin of the left leg, 11 and 12 those of the right, and part 1 is the torso.
MotionBinding legsBinding() {
    MotionBinding b;
    b.figureId = 1;
    b.partSegment[1] = 1;
    b.partSegment[8] = 2;
    b.partSegment[9] = 3;
    b.partSegment[11] = 4;
    b.partSegment[12] = 5;
    return b;
}

TEST_F(MotionLibraryTest, GeneratedFilesGiveTheTablesAndTheirClips) {
    ASSERT_TRUE(library.isAvailable()) << library.errorText().toStdString();
    int poses = 0;
    const PoseEntry* table = MotionLibrary::poseEntries(&poses);
    EXPECT_EQ(poses, 10);
    const std::vector<ActionInfo> actions = library.actionEntries();
    // The built-in actions come first and the captured ones follow. That makes 34 the last
    // built-in index, and 35 plus the captured count the first index past the end.
    EXPECT_EQ(actions.size(), 35u + library.capturedEntries().size());
    for (int i = 0; i < poses; ++i)
        EXPECT_GT(library.clipDuration(false, QString::fromUtf8(table[i].clip)), 0.0f) << i;
    for (int i = 0; i < builtInActionCount; ++i) {
        EXPECT_FALSE(actions[std::size_t(i)].captured);
        // A built-in action must exist under the same id in both lists, the one that stays in
        // place and the one that travels, because callers can ask for either.
        const MotionClip* still =
            findMotionClip(library.inPlaceClips(), actions[std::size_t(i)].id);
        const MotionClip* moving =
            findMotionClip(library.rootMotionClips(), actions[std::size_t(i)].id);
        ASSERT_TRUE(still && moving) << i;
        EXPECT_TRUE(still->frames.front().has3D);
    }
    EXPECT_EQ(actions[0].id, QStringLiteral("Walk_Loop"));
    EXPECT_EQ(actions[0].group, QStringLiteral("Move"));
    EXPECT_EQ(actions[34].group, QStringLiteral("Other"));
    EXPECT_NEAR(library.legLength(), 0.87f, 1e-3f);

    // A one-second clip: samples at 0, 1/30, ..., 29/30 and 1; a loop is seamless.
    const MotionClip* walk = findMotionClip(library.inPlaceClips(), QStringLiteral("Walk_Loop"));
    ASSERT_EQ(walk->frames.size(), 31u);
    EXPECT_FLOAT_EQ(walk->frames.back().time, 1.0f);
    EXPECT_TRUE(walk->seamless);
    const MotionClip* travel =
        findMotionClip(library.rootMotionClips(), QStringLiteral("Walk_Loop"));
    // travelZ is the distance of a whole cycle and is already filled in on the first frame, where
    // the figure has not moved yet. The in-place clip has none.
    EXPECT_NEAR(travel->frames.front().travelZ, 1.4f, 1e-3f);
    EXPECT_NEAR(walk->frames.front().travelZ, 0.0f, 1e-5f);

    // An index on either side of the table gives an empty name instead of reading outside it.
    EXPECT_EQ(library.actionName(-1), QString());
    EXPECT_EQ(library.actionName(35 + int(library.capturedEntries().size())), QString());
    EXPECT_FALSE(library.isCapturedAction(34));
}

TEST_F(MotionLibraryTest, FrameCountsPerSecond) {
    // The count is never below one: 0.01 s at 24 gives 0.24 and still makes one frame, and 0.04 s
    // gives 0.96 and makes one too. 0.6 s at 25 must be 15, although 0.6f is not exact. A rate of
    // 0 gives 12 frames for one second rather than none.
    const struct {
        float seconds;
        int fps, frames;
    } cases[] = {{1.0f, 24, 24}, {1.0f, 30, 30}, {0.01f, 24, 1},
                 {1.0f, 0, 12},  {0.6f, 25, 15}, {0.04f, 24, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(motionFrameCount(c.seconds, c.fps), c.frames) << c.seconds << " " << c.fps;
}

TEST_F(MotionLibraryTest, BrokenFilesGiveTheirTextsAndAreNotRetried) {
    QTemporaryDir dir;
    QFile whole(standardGlb);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString truncated = dir.filePath(QStringLiteral("truncated.glb"));
    QFile cut(truncated);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The first half of the real file keeps a valid beginning, so the refusal comes from the part
    // that is cut off and not from an unknown file type.
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();

    // Only the first path is bad in these cases; the root motion file stays good, so the text must
    // come from the standard one.
    const struct {
        QString standard;
        const char* text;
    } cases[] = {
        {fixture("missing-limb.glb"), "The action library skeleton is missing a limb."},
        {fixture("upside-down.glb"), "The action library skeleton is not standing upright."},
        {truncated, "The action library could not be read."},
        {dir.filePath(QStringLiteral("none.glb")), "The action library is missing."},
    };
    for (const auto& c : cases) {
        // Without this reset the library would answer with the failure remembered from the
        // previous case and never look at the new path.
        library.reset();
        library.setResourcePaths(c.standard, rootMotionGlb);
        EXPECT_FALSE(library.isAvailable());
        EXPECT_EQ(library.errorText().toStdString(), c.text);
        // No second attempt, even once the files are back.
        library.setResourcePaths(standardGlb, rootMotionGlb);
        EXPECT_FALSE(library.isAvailable());
        EXPECT_EQ(library.errorText().toStdString(), c.text);
    }
}

TEST_F(MotionLibraryTest, BytesMissingOrOutsideTheFileAreRefused) {
    QFile whole(standardGlb);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QByteArray bytes = whole.readAll();
    // Claim a longer binary chunk than the file holds, and a buffer view
    // past the end of the data.
    QByteArray longer = bytes;
    // A glb starts with a 12-byte header, then a chunk header of 8 bytes whose first four hold the
    // JSON length, so the JSON begins at byte 20. The binary chunk's own header follows the JSON
    // directly, and its data starts 8 bytes later.
    const int jsonLength = *reinterpret_cast<const quint32*>(bytes.constData() + 12);
    const int binHeader = 20 + jsonLength;
    *reinterpret_cast<quint32*>(longer.data() + binHeader) += 4096;
    QByteArray view = bytes;
    // The search starts at the buffer views so that the byteLength of the buffer itself is not the
    // one changed.
    const int at = view.indexOf("\"byteLength\":", view.indexOf("bufferViews"));
    // The 13 characters are the key with its quotes and colon. Putting a 9 after them places it
    // before the old digits, so a length of 96 would read 996.
    view.replace(at, 13, "\"byteLength\":9");
    // A buffer naming a file beside it is never read, even when it exists.
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("outside.bin"));
    QFile data(outside);
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    // The outside file holds the genuine binary data without its chunk header, so following the
    // name would find usable bytes. A refusal therefore cannot be put down to a missing or wrong
    // file.
    data.write(bytes.mid(binHeader + 8));
    data.close();
    QByteArray json = bytes.mid(20, jsonLength);
    json.replace("\"buffers\":[{", "\"buffers\":[{\"uri\":\"" + outside.toUtf8() + "\",");
    // Chunks in a glb are aligned to four bytes, and JSON is padded with spaces.
    while (json.size() % 4)
        json.append(' ');
    // The first 20 bytes and the binary chunk are kept around the longer JSON. The JSON length at
    // byte 12 and the file length at byte 8 are then rewritten, so the named buffer is the only
    // difference that matters.
    QByteArray named = bytes.left(20) + json + bytes.mid(binHeader);
    *reinterpret_cast<quint32*>(named.data() + 12) = quint32(json.size());
    *reinterpret_cast<quint32*>(named.data() + 8) = quint32(named.size());
    // Forty bytes hold the two headers and only the start of the JSON. The empty array checks that
    // nothing is read before the size is known.
    for (const QByteArray& input : {longer, view, named, bytes.left(40), QByteArray()}) {
        MotionClipList clips;
        EXPECT_FALSE(library.readGlbBytes(input, clips, true));
        // A direct read reports through the same error text as a normal load, so it changes the
        // state of the shared library.
        EXPECT_EQ(library.errorText().toStdString(), "The action library could not be read.");
    }
}

// Every kept input reads without a fault; an endless clip is refused.
TEST_F(MotionLibraryTest, FuzzCorpusReadsSafely) {
    const auto corpus = fuzzCorpus("motion_glb");
    // An empty corpus would let the loop below pass without testing anything.
    ASSERT_FALSE(corpus.isEmpty());
    for (const auto& [name, bytes] : corpus) {
        SCOPED_TRACE(name.toStdString());
        MotionClipList clips;
        const bool read = library.readGlbBytes(bytes, clips, true);
        // Inputs whose name starts with "samplers." are the ones that must be accepted; the rest
        // must fail with the general text.
        if (name.startsWith(QLatin1String("samplers.")))
            EXPECT_TRUE(read);
        else
            EXPECT_EQ(library.errorText().toStdString(), "The action library could not be read.");
        // The limit is 600 seconds at 30 samples a second plus the closing sample, 18001 frames.
        // It is checked after a refused read as well, so a failure may not leave a huge clip
        // behind.
        for (const auto& [clipName, clip] : clips)
            EXPECT_LE(clip.frames.size(), 600u * 30u + 1u);
    }
}

TEST_F(MotionLibraryTest, CubicSplineKeysTakeTheirValuesAndStepKeysHold) {
    MotionClipList clips;
    ASSERT_TRUE(library.readGlb(fixture("samplers.glb"), clips, true))
        << library.errorText().toStdString();
    ASSERT_EQ(clips.size(), 1u);
    const MotionClip& clip = clips.front().second;
    // One second gives 31 frames, so frame 15 lies at 0.5 s and frame 30 at the end.
    ASSERT_EQ(clip.frames.size(), 31u);
    // Side view: a thigh turned forward by a points at pi/2 + a.
    const auto thigh = [&](std::size_t frame, int part) {
        return clip.frames[frame].angles[0][part];
    };
    // Part 8 has cubic spline keys and turns by 1 radian over the clip, passing 0.5 at the middle.
    EXPECT_NEAR(thigh(0, 8), pi / 2, 1e-4);
    EXPECT_NEAR(thigh(15, 8), pi / 2 + 0.5, 1e-3);
    EXPECT_NEAR(thigh(30, 8), pi / 2 + 1.0, 1e-4);
    // Part 11 has step keys: it still shows the first key at frame 29 and jumps the whole radian
    // at frame 30, with no value in between.
    EXPECT_NEAR(thigh(15, 11), pi / 2, 1e-4);
    EXPECT_NEAR(thigh(29, 11), pi / 2, 1e-4);
    EXPECT_NEAR(thigh(30, 11), pi / 2 + 1.0, 1e-4);
}

TEST_F(MotionLibraryTest, ViewsAndDials) {
    // The five views go from one side to the other in steps of a quarter pi, with the front view,
    // yaw 0, at index 2.
    const double yaws[] = {pi / 2, pi / 4, 0.0, -pi / 4, -pi / 2};
    for (int v = 0; v < 5; ++v) {
        EXPECT_DOUBLE_EQ(facingAngle(v), yaws[v]);
        EXPECT_EQ(nearestFacing(yaws[v]), v);
    }
    // An index outside 0 to 4 falls back to the first view.
    EXPECT_DOUBLE_EQ(facingAngle(-1), pi / 2);
    EXPECT_DOUBLE_EQ(facingAngle(5), pi / 2);
    // Halfway between two views the earlier one wins.
    EXPECT_EQ(nearestFacing(pi / 8), 1);
    // -pi / 8 lies equally far from view 2 at 0 and view 3 at -pi / 4.
    EXPECT_EQ(nearestFacing(-pi / 8), 2);
    EXPECT_EQ(nearestFacing(3.0), 0);
    EXPECT_DOUBLE_EQ(yawFromDial(0), pi / 2);
    EXPECT_DOUBLE_EQ(yawFromDial(90), 0.0);
    // The dial runs from 0 to 180 degrees and stops at its ends. 400 counts as 180 and gives -pi /
    // 2; wrapping it to 40 would give a positive yaw.
    EXPECT_DOUBLE_EQ(yawFromDial(400), -pi / 2);
    EXPECT_DOUBLE_EQ(pitchFromDial(0), -pi / 2);
    EXPECT_DOUBLE_EQ(pitchFromDial(180), pi / 2);
}

TEST_F(MotionLibraryTest, InterpolationWrapsAndSwitchesLateAnglesAtTheMidpoint) {
    PoseFrame a, b;
    b.time = 1.0f;
    // From 3.1 to -3.1 the short way round is about 0.08 radians through pi. A plain average would
    // give 0, the opposite direction.
    a.angles[0][0] = 3.1f;
    b.angles[0][0] = -3.1f;
    a.angleValid[0][0] = b.angleValid[0][0] = true;
    // This angle is valid in b only, so there is nothing to blend from. It stays invalid at 0.4,
    // and from 0.5 on it is b's whole value of 1.0, not half of it.
    b.angles[0][1] = 1.0f;
    b.angleValid[0][1] = true;
    const PoseFrame early = lerpPoseFrame(a, b, 0.4f);
    const PoseFrame late = lerpPoseFrame(a, b, 0.5f);
    EXPECT_GT(std::abs(late.angles[0][0]), 3.1f); // through pi, not through 0
    EXPECT_FALSE(early.angleValid[0][1]);
    EXPECT_TRUE(late.angleValid[0][1]);
    EXPECT_FLOAT_EQ(late.angles[0][1], 1.0f);

    MotionClip clip;
    clip.frames = {a, b};
    // Times before the first or after the last frame are held at the nearest end.
    EXPECT_FLOAT_EQ(sampleClip(clip, -1.0).time, 0.0f);
    EXPECT_FLOAT_EQ(sampleClip(clip, 5.0).time, 1.0f);
}

TEST_F(MotionLibraryTest, LoopedTravelAddsWholeCycles) {
    ASSERT_TRUE(library.isAvailable());
    const QString walk = QStringLiteral("Walk_Loop");
    const double keep = 4.0; // above pi: the stored views
    const PoseFrame quarter = library.sampleAction(true, walk, 0.25, true, keep, false, 0.0);
    // The clip lasts one second, so 2.25 is two full cycles plus a quarter. The pose repeats that
    // of 0.25 while the root has gone two cycles further, about 2 × 1.4.
    const PoseFrame looped = library.sampleAction(true, walk, 2.25, true, keep, false, 0.0);
    EXPECT_NEAR(looped.rootZ, quarter.rootZ + 2 * quarter.travelZ, 1e-4);
    EXPECT_NEAR(looped.angles[0][8], quarter.angles[0][8], 1e-4);
    // Exactly one cycle is the seam: it must show the end of the clip, with the root one travel
    // ahead, and neither jump back to 0 nor count the cycle twice.
    const PoseFrame end = library.sampleAction(true, walk, 1.0, true, keep, false, 0.0);
    EXPECT_NEAR(end.rootZ, end.travelZ, 1e-4); // the last frame, no cycle added
    // Without looping, a time past the end holds the last frame.
    const PoseFrame held = library.sampleAction(true, walk, 2.25, false, keep, false, 0.0);
    EXPECT_NEAR(held.rootZ, end.rootZ, 1e-5);
    EXPECT_FALSE(held.hasViewFactors);
    EXPECT_TRUE(library.sampleAction(true, walk, 0.25, true, 0.3, true, 0.2).hasViewFactors);
    // An unknown action gives a frame without valid angles, so a figure driven by it has nothing
    // to follow.
    EXPECT_FALSE(library.sampleAction(true, QStringLiteral("Nope"), 0.0, true, 0.0, false, 0.0)
                     .angleValid[0][0]);
}

TEST_F(MotionLibraryTest, TravelScalesByLegLengthAndSwitchedOffGroupsAreKept) {
    ASSERT_TRUE(library.isAvailable());
    const PoseFrame frame = library.sampleAction(true, QStringLiteral("Walk_Loop"), 0.5, true,
                                                 facingAngle(0), false, 0.0);
    // The root must have moved clearly, or the sign and scale checks below would pass with a
    // figure that stands still.
    ASSERT_GT(frame.rootZ, 0.5f);
    // A figure twice as large has a leg of 200, so the same root distance carries it twice as far:
    // with a skeleton leg of 0.87, about 115 units for 1 of root travel at scale 1 and 230 at
    // scale 2.
    for (const double scale : {1.0, 2.0}) {
        Figure figure = legsFigure();
        figure.scale = scale;
        MotionPose pose;
        MotionLibrary::evaluateMotionPose(pose, frame, 2, facingAngle(0), 0.0, false, 1.0,
                                          legsBinding(), figure, library.legLength());
        ASSERT_TRUE(pose.hasPosition);
        // Seen from its left side the figure walks screen-left, by the
        // figure's leg over the skeleton's.
        const double k = 100.0 * scale / library.legLength();
        EXPECT_NEAR(pose.position.x() - 100.0, -k * frame.rootZ, 1e-3);
        EXPECT_TRUE(pose.active && pose.hasPose);
        EXPECT_TRUE(pose.angles.count(2) && pose.angles.count(5));
    }

    // Vertical travel only in mode 1; none in mode 0.
    MotionPose bob, still;
    MotionLibrary::evaluateMotionPose(bob, frame, 1, facingAngle(0), 0.0, false, 1.0, legsBinding(),
                                      legsFigure(), library.legLength());
    // The position may be left unset when the frame has no vertical movement. If it is set, x must
    // still be the figure's own.
    EXPECT_TRUE(!bob.hasPosition || std::abs(bob.position.x() - 100.0) < 1e-9);
    MotionLibrary::evaluateMotionPose(still, frame, 0, facingAngle(0), 0.0, false, 1.0,
                                      legsBinding(), legsFigure(), library.legLength());
    EXPECT_FALSE(still.hasPosition);

    MotionBinding binding = legsBinding();
    binding.limbEnabled[4] = false; // left leg
    MotionPose pose;
    MotionLibrary::evaluateMotionPose(pose, frame, 0, facingAngle(0), 0.0, false, 1.0, binding,
                                      legsFigure(), library.legLength());
    // Segments of a switched-off limb are listed in keep and get no angle, which tells them apart
    // from parts that simply have no reading. The other leg is still driven.
    EXPECT_TRUE(pose.keep.count(2) && pose.keep.count(3));
    EXPECT_FALSE(pose.angles.count(2) || pose.angles.count(3));
    EXPECT_TRUE(pose.angles.count(4));

    // A skeleton leg of 0 leaves angles but no travel.
    MotionPose flat;
    MotionLibrary::evaluateMotionPose(flat, frame, 2, facingAngle(0), 0.0, false, 1.0,
                                      legsBinding(), legsFigure(), 0.0f);
    EXPECT_FALSE(flat.hasPosition);
    EXPECT_FALSE(flat.angles.empty());
}

TEST_F(MotionLibraryTest, StrengthBlendsAndForeshorteningShortens) {
    ASSERT_TRUE(library.isAvailable());
    // Seen from the front, a sitting thigh points at the camera.
    const PoseFrame sit =
        library.samplePose(QStringLiteral("Sitting_Idle_Loop"), false, 0.0, true, 0.0);
    ASSERT_TRUE(sit.hasViewFactors);
    // The length factor has a floor of 0.05, so a limb aimed straight at the camera never shrinks
    // to nothing.
    EXPECT_GE(sit.lengthFactors[8], 0.05f);
    EXPECT_LT(sit.lengthFactors[8], 0.3f);
    MotionPose half;
    MotionLibrary::evaluateMotionPose(half, sit, 0, 0.0, 0.0, true, 0.5, legsBinding(),
                                      legsFigure(), library.legLength());
    ASSERT_TRUE(half.lengths.count(2));
    // At half strength the length lies midway between the drawn 50 and the foreshortened one: a
    // factor of 0.2 would give (50 + 10) / 2 = 30.
    EXPECT_NEAR(half.lengths[2], (50.0 + 50.0 * sit.lengthFactors[8]) / 2, 1e-3);
    // The angle moves half way from the segment's own.
    const double target = sit.angles[0][1];
    // The remainder picks the shorter way round before halving, so a target just across pi does
    // not swing the torso through the long side.
    EXPECT_NEAR(half.angles[1], -pi / 2 + std::remainder(target + pi / 2, 2 * pi) * 0.5, 1e-4);
}

TEST_F(MotionLibraryTest, AHeadListedAfterTheArmsDrawsBehindThem) {
    PoseFrame frame;
    frame.has3D = frame.hasViewFactors = true;
    // The anchors are skeleton positions with y up and positive z toward the front camera.
    const auto anchor = [&](int part, float x, float y, float z) {
        frame.partAnchors[part][0] = x;
        frame.partAnchors[part][1] = y;
        frame.partAnchors[part][2] = z;
        frame.partAnchorValid[part] = true;
    };
    anchor(0, 0.0f, 1.7f, 0.0f);
    anchor(2, 0.18f, 1.5f, -0.1f);
    anchor(5, -0.18f, 1.5f, 0.2f);
    MotionBinding binding;
    binding.partSegment[0] = 1;
    binding.partSegment[2] = 2;
    binding.partSegment[5] = 3;
    for (const bool headLast : {true, false}) {
        // The figure is built again for both orders because the head's depth depends on where its
        // segment stands in the list, not only on its anchor.
        Figure figure;
        figure.id = 1;
        const std::vector<int> order =
            headLast ? std::vector<int>{2, 3, 1} : std::vector<int>{1, 2, 3};
        for (int id : order)
            figure.appendSegment(segment(id, -1, 0.0, 10));
        MotionPose pose;
        MotionLibrary::evaluateMotionPose(pose, frame, 0, 0.0, 0.0, false, 1.0, binding, figure,
                                          0.87f);
        ASSERT_EQ(pose.depths.size(), 3u);
        // Seen from the front, depth is the negated z: the arm at -0.1 gets 0.1 and the one at 0.2
        // gets -0.2.
        EXPECT_NEAR(pose.depths[2], 0.1, 1e-6);
        EXPECT_NEAR(pose.depths[3], -0.2, 1e-6);
        // Listed first, the head keeps its own depth of 0. Listed last, it takes the smallest arm
        // depth less 0.001, so -0.2 becomes -0.201.
        EXPECT_NEAR(pose.depths[1], headLast ? -0.201 : 0.0, 1e-6);
    }
}

TEST_F(MotionLibraryTest, AOnePieceTorsoOnTheUpperBackFollowsTheWholeBack) {
    PoseFrame frame;
    frame.angles[0][1] = -1.2f;
    frame.angles[0][14] = -2.0f;
    frame.angleValid[0][1] = frame.angleValid[0][14] = true;
    Figure figure;
    figure.id = 1;
    figure.appendSegment(segment(10, -1, -pi / 2, 40));
    MotionBinding binding;
    // Only part 14 is bound and part 1 has no segment. The single torso segment must then take
    // part 1's angle of -1.2, since the -2.0 of part 14 describes just the upper back.
    binding.partSegment[14] = 10;
    MotionPose pose;
    MotionLibrary::evaluateMotionPose(pose, frame, 0, facingAngle(0), 0.0, false, 1.0, binding,
                                      figure, 0.87f);
    EXPECT_NEAR(pose.angles[10], -1.2, 1e-6);
    EXPECT_TRUE(pose.active);
}

TEST_F(MotionLibraryTest, ABonePointingAtTheCameraHoldsItsAngle) {
    MotionClip clip;
    clip.duration = 1.0f;
    clip.frames.resize(2);
    clip.frames[1].time = 1.0f;
    for (PoseFrame& f : clip.frames)
        f.has3D = f.partVectorValid[3] = true;
    // In the skeleton's space y points up, so -1 is down and shows as pi / 2 on the screen.
    clip.frames[0].partVectors[3][1] = -1.0f; // hanging down
    clip.frames[1].partVectors[3][2] = 1.0f;  // at the front camera
    PoseFrame frame = clip.frames[1];
    // At 1.0 s the bone has no length on the front view and so no direction of its own. The angle
    // comes from the clip's earlier frame, where it hung down, and is written to the stored views
    // too, as indexes 0 and 4 show.
    reprojectPoseFrame(clip, 1.0, 0.0, 0.0, true, frame);
    EXPECT_TRUE(frame.hasViewFactors);
    EXPECT_NEAR(frame.angles[0][3], pi / 2, 1e-6);
    EXPECT_NEAR(frame.angles[4][3], pi / 2, 1e-6);
    EXPECT_FLOAT_EQ(frame.lengthFactors[3], 0.05f);
    // Seen from the side it turns normally.
    reprojectPoseFrame(clip, 1.0, pi / 2, 0.0, true, frame);
    // pi and -pi are the same direction, so only the size is compared.
    EXPECT_NEAR(std::abs(frame.angles[0][3]), pi, 1e-6); // screen-left
    EXPECT_FLOAT_EQ(frame.lengthFactors[3], 1.0f);
}

TEST_F(MotionLibraryTest, InPlaceWalkTakesItsFootContactsFromTheTravellingOne) {
    ASSERT_TRUE(library.isAvailable());
    const MotionClip* walk = findMotionClip(library.inPlaceClips(), QStringLiteral("Walk_Loop"));
    const MotionClip* travel =
        findMotionClip(library.rootMotionClips(), QStringLiteral("Walk_Loop"));
    int planted = 0;
    // Frames are matched by index, which needs both versions of the clip to be sampled at the same
    // times.
    for (std::size_t i = 0; i < walk->frames.size(); ++i) {
        EXPECT_EQ(walk->frames[i].leftFootDown, travel->frames[i].leftFootDown) << i;
        planted += walk->frames[i].leftFootDown ? 1 : 0;
    }
    // Two clips with no contact at all would also agree, so at least one planted frame is
    // required.
    EXPECT_GT(planted, 0);
}

} // namespace
