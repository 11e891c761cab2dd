// Skin meshes of image and clip segments: the meshes themselves, the caches
// that keep them across frames, and the per-frame batch that bends them.
#include "CanvasTestSupport.h"

#include "render/SkinDeformations.h"
#include "core/DisplayService.h"
#include "geometry/Utilities.h"
#include "model/DrawingStroke.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "model/Layer.h"
#include "render/ClipContentMesh.h"
#include "render/ImageSkinMeshCache.h"

#include <QCoreApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QPixmap solidPicture(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return QPixmap::fromImage(image);
}

// Opaque in the middle, transparent around it.
QPixmap discPicture(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels. Without this fill the area around the disc could hold
    // visible ones, and meshes would cover it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(Qt::red);
    painter.setPen(Qt::NoPen);
    // A fifth of the size stays free on each side: at size 100 the disc runs from 20 to 80, a
    // radius of 30.
    painter.drawEllipse(QRectF(size * 0.2, size * 0.2, size * 0.6, size * 0.6));
    // Painting has to end before the image is read for the pixmap.
    painter.end();
    return QPixmap::fromImage(image);
}

// One bone whose end rests at (0, 40) and is posed at (x, 40). With x = 0 the two ends agree;
// other values of x give other poses, and so other pose hashes. The frames are updated last, once
// both ends are set.
std::vector<SkinBone> bonesTo(double x) {
    SkinBone bone;
    bone.segmentId = 2;
    bone.restEnd = QPointF(0, 40);
    bone.posedEnd = QPointF(x, 40);
    bone.updateFrames();
    return {bone};
}

// Adds up the absolute area of each triangle, half the cross product of two edges: (0, 0), (10,
// 0), (0, 10) gives 50. Winding therefore cannot cancel anything, and a region meshed twice counts
// twice, which lets a comparison with the expected area catch overlaps as well as gaps.
double signedArea(const CachedMesh& mesh) {
    double area = 0.0;
    for (std::size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        const QPointF a = mesh.points[mesh.triangles[i]];
        const QPointF b = mesh.points[mesh.triangles[i + 1]];
        const QPointF c = mesh.points[mesh.triangles[i + 2]];
        area += std::abs((b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y())) / 2;
    }
    return area;
}

// Measures the three sides of each triangle, the modulo joining the last corner back to the first.
// An edge shared by two triangles is measured twice, which does not affect the maximum. A mesh
// without triangles gives 0.
double longestEdge(const CachedMesh& mesh) {
    double longest = 0.0;
    for (std::size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            const QPointF a = mesh.points[mesh.triangles[i + std::size_t(k)]];
            const QPointF b = mesh.points[mesh.triangles[i + std::size_t((k + 1) % 3)]];
            longest = std::max(longest, std::hypot(b.x() - a.x(), b.y() - a.y()));
        }
    }
    return longest;
}

// Packs the figure id into the upper 32 bits and the segment id into the lower. The segment id is
// narrowed to 32 unsigned bits first, so that a negative one cannot spread its sign over the
// figure's half. Tests below take keys apart again the same way.
std::uint64_t keyOf(int figureId, int segmentId) {
    return (std::uint64_t(figureId) << 32) | std::uint32_t(segmentId);
}

Segment skinnedSegment() {
    Segment segment;
    segment.id = 1;
    segment.setMeshEdge(12);
    return segment;
}

// Both caches outlive a single test, so they are emptied first. Tests that address slots by number
// rely on this: the first key they ask for then lands in slot 0.
class SkinMeshCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        imageSkinMeshCache().clear();
        clipContentMeshCache().clear();
    }
};

} // namespace

TEST(SkinMeshes, gridMeshesKeepOnlyMaskedCells) {
    CachedMesh full;
    // Four columns and two rows have 5 x 3 = 15 corners and 8 cells, each cell being two triangles
    // or six indices. Empty masks keep the whole grid.
    buildLatticeMesh(0, 0, 100, 50, 4, 2, {}, {}, full);
    EXPECT_EQ(full.points.size(), 15u);
    EXPECT_EQ(full.triangles.size(), 8u * 6u);
    EXPECT_NEAR(signedArea(full), 5000.0, 1e-9);

    // One cell of four, with only its corners.
    std::vector<std::uint8_t> cells{0, 1, 0, 0};
    // Cell 1 is the right one in the top row. In the 3 x 3 vertex grid, counted row by row, its
    // corners are 1, 2, 4 and 5, and only those four become points. The cell measures 10 x 10,
    // hence the area of 100.
    std::vector<std::uint8_t> vertices{0, 1, 1, 0, 1, 1, 0, 0, 0};
    CachedMesh one;
    buildLatticeMesh(0, 0, 20, 20, 2, 2, vertices, cells, one);
    EXPECT_EQ(one.points.size(), 4u);
    EXPECT_EQ(one.triangles.size(), 6u);
    EXPECT_NEAR(signedArea(one), 100.0, 1e-9);
}

TEST(ImageSkinMeshes, meshEdgesAndGridsStayInTheirRanges) {
    struct Case {
        double edge;
        QSize picture;
        double usedEdge;
        int columns, rows;
    };
    // The edge is held between 10 and 32, then divides the picture with the fraction dropped: 640
    // / 24 = 26.67 gives 26 columns. The counts have limits too: 3000 / 10 = 300 rows become 96,
    // and 50 / 24 = 2 becomes 16. The reported edge stays 24 in that last case, although the cells
    // are only about 3 pixels wide.
    for (const Case& c :
         {Case{40, QSize(640, 640), 32, 20, 20}, Case{5, QSize(640, 640), 10, 64, 64},
          Case{24, QSize(640, 640), 24, 26, 26}, Case{10, QSize(200, 3000), 10, 20, 96},
          Case{24, QSize(50, 50), 24, 16, 16}}) {
        SCOPED_TRACE(testing::Message()
                     << c.edge << " " << c.picture.width() << "x" << c.picture.height());
        const ImageSkinGrid grid = imageSkinGrid(c.edge, c.picture);
        EXPECT_EQ(grid.meshEdge, c.usedEdge);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.rows, c.rows);
    }
}

TEST(ImageSkinMeshes, coverageGridsWidenVisibleCellsAndCoverFaintPictures) {
    std::vector<std::uint8_t> cells, vertices;
    // Alpha 16 everywhere counts as nothing visible: the whole grid.
    QImage faint(64, 64, QImage::Format_ARGB32);
    faint.fill(qRgba(255, 0, 0, 16));
    buildCoverageGrid(faint, 16, 16, cells, vertices);
    EXPECT_EQ(std::count(cells.begin(), cells.end(), 1), 256);
    // Sixteen cells a side have seventeen vertices a side, so the vertex mask is larger than the
    // cell mask and uses a different row length.
    EXPECT_EQ(std::count(vertices.begin(), vertices.end(), 1), 17 * 17);

    // One opaque pixel in cell (8, 8) of a 160 x 160 picture: radius 2.
    QImage dot(160, 160, QImage::Format_ARGB32);
    dot.fill(Qt::transparent);
    // The cells are 10 x 10 pixels, so pixel 85 falls in column 8 and row 8.
    dot.setPixel(85, 85, qRgba(0, 0, 0, 255));
    buildCoverageGrid(dot, 16, 16, cells, vertices);
    const auto cell = [&cells](int column, int row) {
        return cells[std::size_t(row * 16 + column)];
    };
    // Cells whose offset from (8, 8) is at most 2 are kept: the cell itself, four at distance 1,
    // four at 1.41 and four at 2, which makes 13. So (9, 9) is in, while (11, 8) at 3 and (10, 10)
    // at 2.83 are out.
    EXPECT_EQ(std::count(cells.begin(), cells.end(), 1), 13);
    EXPECT_EQ(cell(10, 8), 1);
    EXPECT_EQ(cell(9, 9), 1);
    EXPECT_EQ(cell(11, 8), 0);
    EXPECT_EQ(cell(10, 10), 0);
    // In row 8 the kept cells start at column 6, two left of the dot. Vertex 6 is the left corner
    // of that cell, and vertex 5 touches no kept cell.
    EXPECT_EQ(vertices[std::size_t(8 * 17 + 6)], 1);
    EXPECT_EQ(vertices[std::size_t(8 * 17 + 5)], 0);
}

TEST_F(SkinMeshCacheTest, theSeventeenthImageEvictsTheLeastRecentlyUsedSlot) {
    for (int i = 0; i < 16; ++i) {
        const int slot = imageSkinMeshSlot(keyOf(1, i));
        ASSERT_EQ(slot, i);
        // The test stamps each slot itself, and later stamps are higher, so slot i is older than
        // slot i + 1.
        imageSkinMeshCache()[std::size_t(slot)].useStamp = nextImageSkinMeshStamp();
    }
    // Slot 0 is used again, so slot 1 is now the oldest.
    ASSERT_EQ(imageSkinMeshSlot(keyOf(1, 0)), 0);
    imageSkinMeshCache()[0].useStamp = nextImageSkinMeshStamp();

    // The cache is full at 16, so the new key takes over the slot with the lowest stamp, and the
    // cache does not grow. Slot 0 would have been chosen without its second stamp.
    const int seventeenth = imageSkinMeshSlot(keyOf(1, 16));
    EXPECT_EQ(seventeenth, 1);
    EXPECT_EQ(imageSkinMeshCache().size(), 16u);
    EXPECT_EQ(imageSkinMeshCache()[1].key, keyOf(1, 16));
    EXPECT_EQ(imageSkinMeshSlot(keyOf(1, 0)), 0);
}

TEST_F(SkinMeshCacheTest, newBonesKeepTheRestMeshAndANewPictureRebuildsIt) {
    const int index = imageSkinMeshSlot(keyOf(1, 1));
    ImageSkinMeshSlot& slot = imageSkinMeshCache()[std::size_t(index)];
    const QPixmap picture = discPicture(100);
    const SkinPictureSpace frame{false, 100, 100, 1};
    slot.rebuildRestMesh(keyOf(1, 1), picture, 12, 16, 16, frame, 11);
    ASSERT_TRUE(slot.restMesh.usable());
    // Only the disc, grown by the 5-pixel margin, is meshed, not the
    // transparent corners.
    EXPECT_NEAR(signedArea(slot.restMesh), M_PI * 35 * 35, 200.0);
    // A copy, because the next rebuild works on this same slot and the comparison needs the old
    // points.
    const std::vector<QPointF> rest = slot.restMesh.points;
    // Stands in for an earlier solution. The values are arbitrary, but must not be empty or 0, or
    // the reset checked below could not be seen.
    slot.deformedVertices = rest;
    slot.deformedPoseHash = 99;

    // Only the last argument differs from the first call, 12 after 11. That keeps the rest mesh,
    // which depends on the picture and grid, but drops the deformed vertices and their pose hash,
    // since they were solved for the former bones.
    slot.rebuildRestMesh(keyOf(1, 1), picture, 12, 16, 16, frame, 12);
    EXPECT_EQ(slot.restMesh.points, rest);
    EXPECT_TRUE(slot.deformedVertices.empty());
    EXPECT_EQ(slot.deformedPoseHash, 0u);

    // A picture without visible pixels falls back to the full grid.
    slot.rebuildRestMesh(keyOf(1, 1), solidPicture(160, 160, Qt::transparent), 12, 16, 16,
                         SkinPictureSpace{false, 160, 160, 1}, 12);
    // All 16 x 16 cells are present with six indices each. The last argument is 12 as before, so
    // it is the new picture that causes this rebuild.
    EXPECT_EQ(slot.restMesh.triangles.size(), 16u * 16u * 6u);
    EXPECT_NEAR(signedArea(slot.restMesh), 160.0 * 160.0, 1e-6);
}

TEST_F(SkinMeshCacheTest, aFrameOfTwentyBentImagesGivesEachItsOwnMesh) {
    // Last frame filled every slot with other segments.
    for (int i = 0; i < 16; ++i)
        imageSkinMeshCache()[std::size_t(imageSkinMeshSlot(keyOf(9, i)))].useStamp =
            nextImageSkinMeshStamp();

    // The widths run from 40 to 192 in steps of 8, so no two are equal and a mesh built for the
    // wrong picture shows in its width.
    std::vector<QPixmap> pictures;
    for (int i = 0; i < 20; ++i)
        pictures.push_back(solidPicture(40 + 8 * i, 60, Qt::red));
    const Segment segment = skinnedSegment();
    SkinDeformBatch batch;
    int added = 0;
    // The first sixteen images take over the slots of figure 9, which no job holds. A slot with a
    // pending job may not be evicted, so the last four images find none and are turned down.
    for (int i = 0; i < 20; ++i)
        added += batch.addImage(keyOf(1, i), pictures[std::size_t(i)], segment, bonesTo(i)) ? 1 : 0;
    // Only as many jobs as there are slots: the rest are solved when drawn.
    EXPECT_EQ(added, 16);
    // Solves the collected jobs and releases their slots; the loop below expects no slot to remain
    // pinned.
    batch.run();

    int fromThisFrame = 0;
    for (const ImageSkinMeshSlot& slot : imageSkinMeshCache()) {
        EXPECT_FALSE(slot.pinned);
        // The upper half of the key is the figure id, so slots still belonging to figure 9 would
        // be passed over here, and the count after the loop would fall short of 16.
        if ((slot.key >> 32) != 1)
            continue;
        ++fromThisFrame;
        // The lower half is the segment id, which was also the index of the picture and the x of
        // the bone. Each slot can thus be checked against its own input.
        const QPixmap& own = pictures[std::size_t(slot.key & 0xffffffffu)];
        SCOPED_TRACE(slot.key & 0xffffffffu);
        EXPECT_EQ(slot.pixmapKey, own.cacheKey());
        EXPECT_NEAR(slot.restMesh.pictureWidth, own.width(), 1e-9);
        EXPECT_EQ(slot.deformedVertices, slot.restMesh.points);
        EXPECT_EQ(slot.deformedPoseHash, skinPoseHash(bonesTo(int(slot.key & 0xffffffffu))));
    }
    EXPECT_EQ(fromThisFrame, 16);

    // The next frame with the same bones needs no job; moved bones need one.
    SkinDeformBatch again;
    // Slot 0 still holds the solution for this picture and pose, so there is nothing to add.
    EXPECT_FALSE(again.addImage(keyOf(1, 0), pictures[0], segment, bonesTo(0)));
    // This job is accepted but never run, so it still holds slot 0 when the same key comes again
    // with another picture.
    EXPECT_TRUE(again.addImage(keyOf(1, 0), pictures[0], segment, bonesTo(50)));
    // The same key twice in one batch never rebuilds the held slot.
    EXPECT_FALSE(again.addImage(keyOf(1, 0), pictures[1], segment, bonesTo(60)));
    // The slot still belongs to the first picture. Rebuilding it for the second would have changed
    // the mesh under the waiting job.
    EXPECT_EQ(imageSkinMeshCache()[0].pixmapKey, pictures[0].cacheKey());
}

class ClipContentMeshTest : public SkinMeshCacheTest {
protected:
    void SetUp() override {
        // The base fixture empties the caches; overriding SetUp without this call would let slots
        // of earlier tests through.
        SkinMeshCacheTest::SetUp();
        hub = Director::instance();
        Image image;
        image.id = 3;
        image.pixmap = solidPicture(20, 40, Qt::blue);
        ImageGroup group;
        group.groupId = 7;
        group.imageIds = {3};
        hub->images = {image};
        hub->imageGroups = {group};
    }
    // The Director is shared by the tests, so the picture and its group are removed again.
    void TearDown() override {
        hub->images.clear();
        hub->imageGroups.clear();
    }

    // A figure whose limb from (0, -40) down by 80 shows the 20 x 40 picture
    // at twice its size: 40 x 80 scene units.
    static Figure pictureFigure(int id, bool flipped) {
        Segment segment;
        segment.id = 1;
        segment.dy = 80;
        segment.updateAngleAndLength();
        segment.imageGroupId = 7;
        segment.imageIndex = 0;
        segment.thickness = 1.0;
        segment.flippedH = flipped;
        Figure figure;
        figure.id = id;
        // Starting 40 above the origin centres the 80 long limb on it, so the picture covers -20
        // to 20 across and -40 to 40 down.
        figure.location = QPointF(0, -40);
        figure.segments = {segment};
        figure.segments.front().shape = Utilities::instance().segmentPath(figure, segment);
        return figure;
    }

    Director* hub = nullptr;
};

TEST_F(ClipContentMeshTest, meshesWhatTheClipFrameShowsWithClampedEdges) {
    struct Case {
        double edge;
        double usedEdge;
        bool flipped;
    };
    // Each case gets a key of its own, so it builds a slot of its own instead of competing for
    // that of the case before.
    std::uint64_t key = 1;
    for (const Case& c :
         {Case{2, 4, false}, Case{50, 32, false}, Case{24, 24, false}, Case{24, 24, true}}) {
        SCOPED_TRACE(testing::Message() << c.edge << (c.flipped ? " mirrored" : ""));
        // A mirrored picture over an unmirrored one: their contours run the
        // same way round, so neither cancels the other.
        std::vector<Figure> content{pictureFigure(5, false)};
        if (c.flipped)
            content.push_back(pictureFigure(6, true));
        const CachedMesh* mesh = clipContentMesh(hub, content, 200, key++, c.edge);
        ASSERT_NE(mesh, nullptr);
        // Here the limits are 4 and 32: an edge of 2 is raised to 4 and one of 50 lowered to 32.
        // The mesh may use a longer edge than asked for, but not a shorter one.
        EXPECT_GE(mesh->edgeLength, c.usedEdge);
        // A square cell split in two has a diagonal of 1.41 edges, about 34 for an edge of 24,
        // which stays below the limit of 48.
        EXPECT_LE(longestEdge(*mesh), 2 * c.usedEdge);
        // A margin of 5 on every side turns 40 x 80 into 50 x 90, an area of 4500. The mirrored
        // picture covers the same place, so the area must stay the same with two figures; meshing
        // each one separately would double it.
        EXPECT_NEAR(signedArea(*mesh), 50.0 * 90.0, 60.0) << "the pictures grown by the margin";
        EXPECT_EQ(QRectF(mesh->pictureX, mesh->pictureY, mesh->pictureWidth, mesh->pictureHeight),
                  QRectF(-100, -100, 200, 200));
    }
    // An extent below 1 meshes over the unit square.
    const CachedMesh* small = clipContentMesh(hub, {pictureFigure(5, false)}, 0.5, key++, 24);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(QRectF(small->pictureX, small->pictureY, small->pictureWidth, small->pictureHeight),
              QRectF(-0.5, -0.5, 1, 1));
}

TEST_F(ClipContentMeshTest, onlyDrawingsWithAReferenceRectangleAreMeshed) {
    Figure figure = pictureFigure(5, false);
    Segment& limb = figure.segments.front();
    // Without its image group the limb shows no picture, which leaves the stroke as the only
    // content.
    limb.imageGroupId = -1;
    DrawingStroke stroke;
    stroke.cubics = {
        ThickCubic{QPointF(-10, -30), QPointF(-5, -10), QPointF(5, 10), QPointF(10, 30)}};
    limb.drawingStrokes = {stroke};
    EXPECT_EQ(clipContentMesh(hub, {figure}, 400, 1, 24), nullptr);

    // Laid on its limb the same drawing meshes, under the same key.
    limb.inkLocalSpace = true;
    limb.setInkRestBounds(QRectF(-20, -40, 40, 80));
    // The first call under key 1 gave nothing, yet this one must build a mesh. The key alone
    // therefore does not decide whether a stored result still applies; changed content does too.
    const CachedMesh* mesh = clipContentMesh(hub, {figure}, 400, 1, 24);
    ASSERT_NE(mesh, nullptr);
    // The stroke is thin, so the test asks only for some area and not for an exact figure.
    EXPECT_GT(signedArea(*mesh), 10.0);
}

TEST_F(ClipContentMeshTest, emptyFramesAreRememberedAsNothing) {
    Figure nothing;
    nothing.id = 8;
    EXPECT_EQ(clipContentMesh(hub, {nothing}, 200, 42, 24), nullptr);
    // An assertion, since the lines below index slot 0 and must not run on an empty cache.
    ASSERT_EQ(clipContentMeshCache().size(), 1u);
    const std::uint64_t used = clipContentMeshCache()[0].lastUse;
    // The slot counts as built although it has no mesh to offer. That distinguishes a frame known
    // to be empty from one that has not been looked at.
    EXPECT_TRUE(clipContentMeshCache()[0].built);
    EXPECT_EQ(clipContentMesh(hub, {nothing}, 200, 42, 24), nullptr);
    EXPECT_EQ(clipContentMeshCache().size(), 1u);
    // A repeated request for an empty frame still counts as a use, so its slot ages like any other
    // when slots are replaced.
    EXPECT_GT(clipContentMeshCache()[0].lastUse, used);

    // A changed frame under the same key is meshed again.
    Figure moved = pictureFigure(8, false);
    EXPECT_NE(clipContentMesh(hub, {moved}, 200, 42, 24), nullptr);
}

TEST_F(ClipContentMeshTest, theTwentyFifthFrameReplacesTheOldestUnheldSlot) {
    const std::vector<Figure> content{pictureFigure(5, false)};
    // The addresses are kept to show later which slot was reused: a replaced slot holds its new
    // mesh at the same address.
    std::vector<const CachedMesh*> meshes;
    for (std::uint64_t key = 0; key < 24; ++key)
        meshes.push_back(clipContentMesh(hub, content, 200, key, 24));
    ASSERT_EQ(clipContentMeshCache().size(), 24u);
    // Key 0 is used again; a pending job holds key 1.
    clipContentMesh(hub, content, 200, 0, 24);
    clipContentMeshCache()[1].pinned = true;

    // Key 0 was just used and key 1 is pinned, so key 2 is the oldest slot that may be replaced.
    // The slots were filled in key order, so the index equals the key.
    const CachedMesh* next = clipContentMesh(hub, content, 200, 100, 24);
    EXPECT_EQ(next, meshes[2]);
    EXPECT_EQ(clipContentMeshCache()[2].key, 100u);
    EXPECT_EQ(clipContentMeshCache()[1].key, 1u);

    // With every slot held a miss meshes nothing and disturbs no job.
    for (ClipContentMeshSlot& slot : clipContentMeshCache())
        slot.pinned = true;
    EXPECT_EQ(clipContentMesh(hub, content, 200, 101, 24), nullptr);
    // Slot 2 is left out because it already holds key 100; every other slot must still have its
    // first key.
    for (std::uint64_t key = 0; key < 24; ++key) {
        if (key != 2) {
            EXPECT_EQ(clipContentMeshCache()[std::size_t(key)].key, key);
        }
    }
}

TEST_F(ClipContentMeshTest, clipJobsBendTheirContentMeshOnceForTheSameBones) {
    const CachedMesh* mesh = clipContentMesh(hub, {pictureFigure(5, false)}, 200, 77, 24);
    ASSERT_NE(mesh, nullptr);
    const Segment segment = skinnedSegment();
    // The 200 repeats the extent the content mesh was built with.
    const SkinPictureSpace picture{true, 1, 1, 200};
    SkinDeformBatch batch;
    // Adding the job pins the clip's slot, so its mesh cannot be replaced while the job still
    // points to it; run() lets it go.
    EXPECT_TRUE(batch.addClip(77, *mesh, segment, picture, bonesTo(3)));
    EXPECT_TRUE(clipContentMeshCache()[0].pinned);
    batch.run();
    EXPECT_FALSE(clipContentMeshCache()[0].pinned);

    SkinDeformBatch next;
    // The first batch's result is still stored for this pose, so only the moved bone below leads
    // to new work.
    EXPECT_FALSE(next.addClip(77, *mesh, segment, picture, bonesTo(3)));
    EXPECT_TRUE(next.addClip(77, *mesh, segment, picture, bonesTo(4)));
}

TEST_F(SkinMeshCacheTest, paintingAFrameSolvesItsBentImagesAndClipsFirst) {
    Viewer viewer;
    ASSERT_TRUE(showCanvas(viewer, QSize(320, 240)));
    Director* hub = Director::instance();
    hub->display().showOverlays = false;

    // Segment 1 shows a picture or a clip of that picture and is bent by
    // the bone of segment 2.
    const auto skinnedFigure = [](bool clip) {
        // At rest the bone matches the 60 long segment 2, which runs to the right, while the
        // segment that shows the content runs 80 down.
        Segment bone;
        bone.id = 2;
        bone.dx = 60;
        bone.updateAngleAndLength();
        Segment shown;
        shown.id = 1;
        shown.dy = 80;
        shown.updateAngleAndLength();
        shown.thickness = 1.0;
        (clip ? shown.segGroupId : shown.imageGroupId) = clip ? 9 : 7;
        shown.imageIndex = 0;
        shown.segGroupFrame = clip ? 0 : -1;
        shown.setSkinBones({SegmentSkinBone{2, QPointF(0, 0), QPointF(60, 0), true, 1.0}});
        // With its picture record the rig is drawn as it stands, not migrated first.
        shown.editPicture().vector = QPointF(shown.dx, shown.dy);
        shown.hasPicture = true;
        Figure figure;
        figure.id = 31;
        // The segment with the content comes first; the checks at the end reach it through
        // front().
        figure.segments = {shown, bone};
        for (Segment& segment : figure.segments)
            segment.shape = Utilities::instance().segmentPath(figure, segment);
        return figure;
    };
    Image image;
    image.id = 3;
    image.pixmap = discPicture(64);
    ImageGroup group;
    group.groupId = 7;
    group.imageIds = {3};
    Group clip;
    clip.id = 9;
    clip.width = clip.length = 100;
    Layer clipLayer;
    Segment picture;
    picture.id = 1;
    picture.dy = 40;
    picture.updateAngleAndLength();
    picture.thickness = 1.0;
    picture.imageGroupId = 7;
    picture.imageIndex = 0;
    Figure pictured;
    pictured.id = 4;
    pictured.segments = {picture};
    // Stored keys hold built shapes, as a loaded or edited clip has them.
    pictured.segments.front().shape = Utilities::instance().segmentPath(pictured, picture);
    clipLayer.frames[0].figures = {pictured};
    clip.clipLayers = {clipLayer};

    // Both passes use figure 31 and segment 1, and so the same key. The caches are emptied each
    // time, so that a slot found afterwards comes from this paint.
    for (const bool isClip : {false, true}) {
        SCOPED_TRACE(isClip ? "clip" : "image");
        imageSkinMeshCache().clear();
        clipContentMeshCache().clear();
        const Figure figure = skinnedFigure(isClip);
        setUpLayers(*hub, {{{0, {figure}}}});
        hub->images = {image};
        hub->imageGroups = {group};
        hub->groups = {clip};
        viewer.invalidateOnionSkins();
        paintCanvas(viewer);
        QCoreApplication::processEvents();

        if (!isClip) {
            // The figure has two segments but only one carries skin bones, so one slot is
            // expected.
            ASSERT_EQ(imageSkinMeshCache().size(), 1u);
            const ImageSkinMeshSlot& slot = imageSkinMeshCache()[0];
            EXPECT_EQ(slot.key, keyOf(31, 1));
            EXPECT_EQ(slot.pixmapKey, hub->images.front().pixmap.cacheKey());
            EXPECT_TRUE(slot.restMesh.usable());
            EXPECT_EQ(slot.deformedVertices.size(), slot.restMesh.points.size());
            continue;
        }
        // The picture inside the clip is not skinned itself, so the clip pass leaves the image
        // cache empty.
        EXPECT_TRUE(imageSkinMeshCache().empty());
        ASSERT_EQ(clipContentMeshCache().size(), 1u);
        const ClipContentMeshSlot& slot = clipContentMeshCache()[0];
        EXPECT_EQ(slot.key, keyOf(31, 1));
        ASSERT_TRUE(slot.mesh.usable());
        EXPECT_EQ(QRectF(slot.mesh.pictureX, slot.mesh.pictureY, slot.mesh.pictureWidth,
                         slot.mesh.pictureHeight),
                  QRectF(-50, -50, 100, 100));
        // A clip's solution is kept in SkinResultCache, not in the mesh slot. To find it, the test
        // builds the request from the same inputs as the paint: the bone poses, the bind, the
        // rigidity and the serial of the mesh. If one of them differs, contains() does not find
        // the entry.
        std::vector<SkinBone> bones;
        const Segment& shown = figure.segments.front();
        // The 100 is the clip's width and length; the poses, and with them the hash, are computed
        // in that space.
        ASSERT_TRUE(computeSkinBonePoses(figure, shown, SkinPictureSpace{true, 1, 1, 100},
                                         &Utilities::instance(), bones));
        SkinResultCache::Request request;
        request.key = keyOf(31, 1);
        request.poseBindHash = skinPoseHash(bones) ^ skinBindHash(bones, false, false);
        request.rigidityHash = hashGrid48(shown.rigidity());
        request.mesh = &slot.mesh;
        request.meshSerial = slot.mesh.serial;
        EXPECT_TRUE(SkinResultCache::instance().contains(request, slot.mesh.points.size()));
    }
    hub->images.clear();
    hub->imageGroups.clear();
    hub->groups.clear();
}
