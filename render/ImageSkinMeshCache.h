#pragma once

#include "rig/SkinMeshes.h"

#include <QPixmap>

#include <cstdint>
#include <vector>

class QImage;

// One image segment's skin mesh: the rest mesh of its picture and the mesh's
// vertices bent by the bones they were last solved for.
struct ImageSkinMeshSlot {
    // Figure id in the high 32 bits, segment id in the low.
    std::uint64_t key = 0;
    // Bones and solver flags as of the last rest-mesh build or refresh.
    std::uint64_t bindHash = 0;
    int columns = 0;
    int rows = 0;
    double meshEdge = 0.0;
    CachedMesh restMesh;
    // The pose the bent vertices were solved for.
    std::uint64_t deformedPoseHash = 0;
    std::vector<QPointF> deformedVertices;
    // The rest mesh's triangles in draw order for the bones of the binding.
    std::vector<std::uint32_t> drawTriangles;
    qint64 pixmapKey = 0;
    // Coverage of the grid mesh that stands in when the picture cannot be
    // triangulated.
    std::vector<std::uint8_t> cellMask;
    std::vector<std::uint8_t> vertexMask;
    bool inUse = false;
    std::uint64_t useStamp = 0;
    // A job of the batch being solved holds this slot: it is never handed to
    // another key, nor rebuilt, until the batch has stored its results.
    bool pinned = false;

    // Makes the rest mesh current for the picture and grid. Only a new
    // binding on an unchanged picture keeps the mesh and drops the bent
    // vertices; a rebuilt mesh gets a new serial.
    void rebuildRestMesh(std::uint64_t key, const QPixmap& pixmap, double meshEdge, int columns,
                         int rows, const SkinPictureSpace& picture, std::uint64_t bindHash);
};

// At most this many image skin meshes are kept.
inline constexpr int ImageSkinMeshSlots = 16;

// The process-wide cache (GUI thread only).
std::vector<ImageSkinMeshSlot>& imageSkinMeshCache();
// The slot holding the key, else a new slot while fewer than 16 exist, else
// the least recently used slot that no pending job holds, reset for the key.
// -1 when all 16 are held: the segment is solved when it is drawn. The caller
// stamps the slot with nextImageSkinMeshStamp().
int imageSkinMeshSlot(std::uint64_t key);
std::uint64_t nextImageSkinMeshStamp();
// The slot holding the key, or null; nothing is created or stamped.
const ImageSkinMeshSlot* findImageSkinMesh(std::uint64_t key);

// The mesh edge and grid an image skin mesh is built with: the segment's
// mesh edge within [10, 32], a grid of one cell per rounded edge length,
// 16 to 96 cells a side.
struct ImageSkinGrid {
    double meshEdge = 24.0;
    int columns = 16;
    int rows = 16;
};
ImageSkinGrid imageSkinGrid(double segmentMeshEdge, QSize pictureSize);

// The cells of a columns x rows grid that hold visible pixels (alpha 17 and
// up), widened by a few cells so that bent edges keep their surroundings, and
// the corners of those cells. A picture with no such pixel covers the grid.
void buildCoverageGrid(const QImage& image, int columns, int rows,
                       std::vector<std::uint8_t>& cellMask, std::vector<std::uint8_t>& vertexMask);
