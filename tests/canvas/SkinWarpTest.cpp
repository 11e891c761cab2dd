// Clips bent by skin bones: the mesh mapping, the warp set-up and the clip
// drawing and hit tests taking the skin route.
#include "CanvasTestSupport.h"

#include "core/ToolService.h"
#include "geometry/Utilities.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "model/Layer.h"
#include "render/GroupWarp.h"
#include "rig/RigService.h"
#include "rig/SkinMeshMapping.h"

#include <QCoreApplication>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A 100 x 100 grid centred on the origin, as a clip's content mesh lies.
CachedMesh centredGrid() {
    CachedMesh mesh;
    buildLatticeMesh(-50, -50, 100, 100, 4, 4, {}, {}, mesh);
    return mesh;
}

std::vector<SkinBone> bonesTo(double x) {
    SkinBone bone;
    bone.segmentId = 2;
    bone.restEnd = bone.posedEnd = QPointF(x, 40);
    bone.updateFrames();
    return {bone};
}

QPointF mapped(const QPointF& p, const CachedMesh* mesh, std::int64_t serial,
               const std::vector<SkinBone>& bones = bonesTo(10), bool flipAcross = false,
               bool reverseAlong = false, bool live = false,
               const SkinPictureSpace& frame = SkinPictureSpace{true, 1, 1, 100}) {
    return mapPointThroughSkin(p, bones, flipAcross, reverseAlong, nullptr, &frame, live, 501, mesh,
                               std::uint64_t(serial));
}

bool near(QPointF a, QPointF b) {
    return QLineF(a, b).length() < 1e-6;
}

} // namespace

TEST(SkinMeshMapping, aRestMeshMapsPointsToThemselvesAndFlipsMirrorThem) {
    const CachedMesh mesh = centredGrid();
    ASSERT_TRUE(mesh.usable());
    // Inside a triangle, on a vertex, on an edge, and outside the mesh.
    for (const QPointF p : {QPointF(10, -20), QPointF(-25, 25), QPointF(0, 3), QPointF(80, -70)})
        EXPECT_TRUE(near(mapped(p, &mesh, 1), p)) << p.x() << ", " << p.y();
    // FlippedH mirrors across the frame's axis, FlippedV along it; a picture
    // frame mirrors about its middle.
    EXPECT_TRUE(near(mapped({10, -20}, &mesh, 1, bonesTo(10), true), QPointF(10, 20)));
    EXPECT_TRUE(near(mapped({10, -20}, &mesh, 1, bonesTo(10), false, true), QPointF(-10, -20)));
    const SkinPictureSpace picture{false, 100, 60, 1};
    EXPECT_TRUE(near(mapped({10, 20}, nullptr, 1, bonesTo(10), true, true, false, picture),
                     QPointF(90, 40)));
    // Without a mesh only the flips apply.
    EXPECT_TRUE(near(mapped({10, -20}, nullptr, 1), QPointF(10, -20)));
    CachedMesh empty;
    EXPECT_TRUE(near(mapped({10, -20}, &empty, 1), QPointF(10, -20)));
}

TEST(SkinMeshMapping, theBentMeshIsSolvedOncePerPoseAndKeptWhileDragging) {
    CachedMesh mesh = centredGrid();
    std::int64_t serial = 1000;
    mapped({0, 0}, &mesh, ++serial);
    const std::uint64_t solves = skinMeshMappingSolves();
    // Every point of one draw maps through the same solution.
    for (int i = 0; i < 50; ++i)
        mapped({double(i), 0}, &mesh, serial);
    EXPECT_EQ(skinMeshMappingSolves(), solves);
    // The next draw with the same bones needs no solve; other bones do,
    // unless the user is dragging.
    mapped({0, 0}, &mesh, ++serial);
    EXPECT_EQ(skinMeshMappingSolves(), solves);
    mapped({0, 0}, &mesh, ++serial, bonesTo(30), false, false, true);
    EXPECT_EQ(skinMeshMappingSolves(), solves);
    mapped({0, 0}, &mesh, ++serial, bonesTo(30));
    EXPECT_EQ(skinMeshMappingSolves(), solves + 1);
    // A mesh rebuilt in place for other content is solved again, and maps
    // through its own rest positions.
    mesh = CachedMesh();
    buildLatticeMesh(0, 0, 40, 40, 2, 2, {}, {}, mesh);
    EXPECT_TRUE(
        near(mapped({5, 35}, &mesh, ++serial, bonesTo(30), false, false, true), QPointF(5, 35)));
    EXPECT_EQ(skinMeshMappingSolves(), solves + 2);
}

namespace {

// Segment 1 shows clip 9 and is bent by the bone of segment 2; the figure
// stands at (150, -60), so a rigid placement centres the clip on segment 1 at
// (150, 0). The bone lies 40 below the clip's middle at rest and along
// segment 2 posed, so the bent clip's middle goes 40 (times the host's 1.2)
// above the figure, clear of its joint dots.
Figure skinnedClipFigure(bool bones) {
    Segment bone;
    bone.id = 2;
    bone.dx = 60;
    bone.updateAngleAndLength();
    Segment shown;
    shown.id = 1;
    shown.dy = 120;
    shown.updateAngleAndLength();
    shown.segGroupId = 9;
    shown.segGroupFrame = 0;
    if (bones)
        shown.setSkinBones({SegmentSkinBone{2, QPointF(0.5, 0.9), QPointF(1.1, 0.9), true, 1.0}});
    Figure figure;
    figure.id = 31;
    figure.location = QPointF(150, -60);
    figure.segments = {shown, bone};
    for (Segment& segment : figure.segments)
        segment.shape = Utilities::instance().segmentPath(figure, segment);
    return figure;
}

// A 100 x 100 clip whose only figure shows a red picture of 40 x 40 from
// (0, -20) down to (0, 20), centred on the clip's origin.
Group pictureClip() {
    Segment picture;
    picture.id = 1;
    picture.dy = 40;
    picture.updateAngleAndLength();
    picture.imageGroupId = 7;
    picture.imageIndex = 0;
    Figure pictured;
    pictured.id = 4;
    pictured.location = QPointF(0, -20);
    pictured.segments = {picture};
    pictured.segments.front().shape = Utilities::instance().segmentPath(pictured, picture);
    Layer layer;
    layer.frames[0].figures = {pictured};
    Group clip;
    clip.id = 9;
    clip.width = clip.length = 100;
    clip.clipLayers = {layer};
    return clip;
}

class SkinWarpTest : public PictureCanvasTest {
protected:
    void SetUp() override {
        showQuietCanvas(QSize(480, 320));
        QImage red(40, 40, QImage::Format_ARGB32_Premultiplied);
        red.fill(Qt::red);
        usePicture(QPixmap::fromImage(red));
        clips = {pictureClip()};
    }
    void TearDown() override {
        PictureCanvasTest::TearDown();
        hub->tools().activeTool = ToolId::Move;
        hub->rig().rigTargetFigureId = -1;
        hub->rig().rigTargetSegmentId = -1;
    }
};

} // namespace

TEST_F(SkinWarpTest, skinWarpsAreSetUpOnlyForBentSegmentsOutsideTheRigEditor) {
    ASSERT_TRUE(ready);
    const Group clip = pictureClip();
    Figure figure = skinnedClipFigure(true);
    const Segment& shown = figure.segments.front();

    ASSERT_TRUE(viewer.frameRenderer.setupSkinWarp(figure, shown, clip));
    const GroupWarpData first = viewer.renderer.groupWarp;
    EXPECT_TRUE(first.active);
    EXPECT_TRUE(first.skinned);
    EXPECT_EQ(first.meshKey, (std::int64_t(31) << 32) | 1);
    EXPECT_NE(first.poseSerial, 0);
    // The bone, then the host segment's own record.
    ASSERT_EQ(first.bonePoses.size(), 2u);
    EXPECT_TRUE(first.bonePoses.back().host);
    EXPECT_TRUE(first.anchorFrame.centred);
    EXPECT_EQ(first.anchorFrame.size, 100.0);
    EXPECT_EQ(first.skinMesh, nullptr);
    // Each set-up takes a new pose serial.
    ASSERT_TRUE(viewer.frameRenderer.setupSkinWarp(figure, shown, clip));
    EXPECT_GT(viewer.renderer.groupWarp.poseSerial, first.poseSerial);
    // A skin warp of a rest mesh scales as the host segment does: its 120
    // units carry a picture space of 100.
    const CachedMesh mesh = centredGrid();
    viewer.renderer.groupWarp.skinMesh = &mesh;
    EXPECT_NEAR(first.bonePoses.back().ratio, 1.2, 1e-9);
    EXPECT_NEAR(groupWarpLocalScale(viewer.renderer.groupWarp, {12, -7}, 8), 1.2, 1e-9);

    // Bones at rest, and the segment the bone tool is rigging, are refused
    // with the warp reset.
    EXPECT_FALSE(viewer.frameRenderer.setupSkinWarp(
        skinnedClipFigure(false), skinnedClipFigure(false).segments.front(), clip));
    EXPECT_FALSE(viewer.renderer.groupWarp.active);
    hub->tools().activeTool = ToolId::Bind;
    hub->rig().rigTargetFigureId = 31;
    hub->rig().rigTargetSegmentId = 1;
    EXPECT_FALSE(viewer.frameRenderer.setupSkinWarp(figure, shown, clip));
    EXPECT_FALSE(viewer.renderer.groupWarp.active);
}

TEST_F(SkinWarpTest, skinnedClipsDrawAndHitTestThroughTheirMesh) {
    ASSERT_TRUE(ready);
    // Rigidly placed, the clip's picture lies on the segment below the figure.
    const Figure rigid = skinnedClipFigure(false);
    QImage image = paint({rigid});
    EXPECT_TRUE(colourNear(at(image, QPointF(150, 0)), Qt::red));
    EXPECT_FALSE(colourNear(at(image, QPointF(0, 0)), Qt::red));

    // Bent by its bone, every point of the content goes through the solved
    // mesh and follows the bone.
    const QPointF bent(150, -60 - 40 * 1.2);
    const std::uint64_t solves = skinMeshMappingSolves();
    Figure skinned = skinnedClipFigure(true);
    image = paint({skinned});
    EXPECT_GT(skinMeshMappingSolves(), solves);
    EXPECT_TRUE(colourNear(at(image, bent), Qt::red));
    EXPECT_FALSE(colourNear(at(image, QPointF(150, 0)), Qt::red));
    // Hit tests follow the drawn clip.
    Segment& shown = skinned.segments.front();
    EXPECT_TRUE(viewer.frameRenderer.clipOutlines.clipSegmentContainsPoint(skinned, shown, bent,
                                                                           viewer.shownFrame()));
    EXPECT_FALSE(viewer.frameRenderer.clipOutlines.clipSegmentContainsPoint(
        skinned, shown, QPointF(150, 0), viewer.shownFrame()));

    // The clip the bone tool rigs lies rigidly on its segment again (set
    // after the scene, which a new scene's reset would clear).
    paint({skinned});
    hub->tools().activeTool = ToolId::Bind;
    hub->rig().rigTargetFigureId = 31;
    hub->rig().rigTargetSegmentId = 1;
    image = paintSettled(viewer);
    EXPECT_TRUE(colourNear(at(image, QPointF(150, 0)), Qt::red));
}
