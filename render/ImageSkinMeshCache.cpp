// The skin meshes of image segments, kept per segment across frames.
#include "render/ImageSkinMeshCache.h"

#include "render/AlphaPlane.h"
#include "render/ReservedSlots.h"

#include <QImage>

#include <algorithm>
#include <cmath>

// imageSkinMeshSlot is where the list grows, and it stops at the reserved count, so slots never
// move in memory.
std::vector<ImageSkinMeshSlot>& imageSkinMeshCache() {
    // Reserved up front: pending jobs point into the slots.
    static std::vector<ImageSkinMeshSlot> cache =
        reservedSlots<ImageSkinMeshSlot>(ImageSkinMeshSlots);
    return cache;
}

// Larger stamps mean later use; imageSkinMeshSlot compares them to choose which slot to give up.
std::uint64_t nextImageSkinMeshStamp() {
    static std::uint64_t counter = 0;
    return counter++;
}

// A lookup does not renew the slot's use stamp. The pointer keeps addressing the same slot, but
// its content changes once imageSkinMeshSlot hands that slot to another key.
const ImageSkinMeshSlot* findImageSkinMesh(std::uint64_t key) {
    for (const ImageSkinMeshSlot& slot : imageSkinMeshCache()) {
        if (slot.inUse && slot.key == key)
            return &slot;
    }
    return nullptr;
}

// Finds the key's slot or claims one for it, returning its index. Callers must be ready for -1,
// which means that every slot is pinned.
int imageSkinMeshSlot(std::uint64_t key) {
    std::vector<ImageSkinMeshSlot>& cache = imageSkinMeshCache();
    for (std::size_t i = 0; i < cache.size(); ++i) {
        if (cache[i].inUse && cache[i].key == key)
            return int(i);
    }
    int victim = -1;
    if (cache.size() < std::size_t(ImageSkinMeshSlots)) {
        victim = int(cache.size());
        cache.emplace_back();
    } else {
        // The first of the oldest stamps wins.
        for (std::size_t i = 0; i < cache.size(); ++i) {
            // Pinned slots are passed over whatever their age. With stamps 7, 3, 3 and none
            // pinned, index 1 is taken.
            if (!cache[i].pinned &&
                (victim < 0 || cache[i].useStamp < cache[std::size_t(victim)].useStamp))
                victim = int(i);
        }
        if (victim < 0)
            return -1;
    }
    ImageSkinMeshSlot& slot = cache[std::size_t(victim)];
    // Clears everything the previous owner left, so its meshes cannot be shown for the new key.
    slot = ImageSkinMeshSlot();
    slot.inUse = true;
    slot.key = key;
    return victim;
}

// The lower bound of 10 on the edge also keeps the divisor from being zero. A 1000 by 200 picture
// with edge 20 gets 50 columns, and its 10 rows are raised to 16, so cells need not be square.
ImageSkinGrid imageSkinGrid(double segmentMeshEdge, QSize pictureSize) {
    ImageSkinGrid grid;
    grid.meshEdge = std::clamp(segmentMeshEdge, 10.0, 32.0);
    const int cell = int(std::lround(grid.meshEdge));
    grid.columns = std::clamp(pictureSize.width() / cell, 16, 96);
    grid.rows = std::clamp(pictureSize.height() / cell, 16, 96);
    return grid;
}

void ImageSkinMeshSlot::rebuildRestMesh(std::uint64_t newKey, const QPixmap& pixmap,
                                        double newMeshEdge, int newColumns, int newRows,
                                        const SkinPictureSpace& picture,
                                        std::uint64_t newBindHash) {
    // The rest mesh depends on the picture and the grid, not on the rig, so it survives a changed
    // binding. An empty mesh is always built again, and edge differences up to 0.1 are ignored.
    if (key == newKey && pixmapKey == pixmap.cacheKey() && columns == newColumns &&
        rows == newRows && std::abs(meshEdge - newMeshEdge) <= 0.1 && !restMesh.points.empty()) {
        // A new binding only outdates the bent result. Without vertices, drawSkinnedImage refuses
        // the slot until the mesh is bent again.
        if (bindHash != newBindHash) {
            bindHash = newBindHash;
            deformedPoseHash = 0;
            deformedVertices.clear();
            drawTriangles.clear();
        }
        return;
    }
    key = newKey;
    const QImage image = argb32Image(pixmap.toImage());
    // The outline mesh from the alpha channel is tried first; if it fails, a regular lattice over
    // the covered cells takes its place.
    if (!buildWarpMeshFromAlpha(alphaPlane(image), image.width(), image.height(), newMeshEdge,
                                restMesh)) {
        buildCoverageGrid(image, newColumns, newRows, cellMask, vertexMask);
        buildLatticeMesh(0.0, 0.0, picture.width, picture.height, newColumns, newRows, vertexMask,
                         cellMask, restMesh);
    }
    // One counter serves all slots, so a serial never stands for two different rest meshes.
    static std::uint64_t serials = 0;
    restMesh.serial = ++serials;
    pixmapKey = pixmap.cacheKey();
    meshEdge = newMeshEdge;
    columns = newColumns;
    rows = newRows;
    bindHash = newBindHash;
    // The bent vertices belong to the old mesh point by point and cannot be carried over.
    deformedPoseHash = 0;
    deformedVertices.clear();
    drawTriangles.clear();
}

void buildCoverageGrid(const QImage& source, int columns, int rows,
                       std::vector<std::uint8_t>& cellMask, std::vector<std::uint8_t>& vertexMask) {
    // Negative counts would turn into huge sizes when converted to std::size_t.
    const int safeColumns = std::max(columns, 0);
    const int safeRows = std::max(rows, 0);
    cellMask.assign(std::size_t(safeColumns) * std::size_t(safeRows), 0);
    vertexMask.assign(std::size_t(safeColumns + 1) * std::size_t(safeRows + 1), 0);
    // Without usable coverage the whole grid counts as covered, so an empty or fully transparent
    // picture still gets a complete lattice.
    const auto coverAll = [&] {
        std::fill(cellMask.begin(), cellMask.end(), 1);
        std::fill(vertexMask.begin(), vertexMask.end(), 1);
    };
    if (source.isNull() || columns < 1 || rows < 1) {
        coverAll();
        return;
    }
    const QImage image = argb32Image(source);
    const int width = image.width();
    const int height = image.height();
    const auto cellIndex = [columns](int column, int row) {
        return std::size_t(row) * std::size_t(columns) + std::size_t(column);
    };
    std::vector<std::uint8_t> marked(cellMask.size(), 0);
    bool any = false;
    for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // The product is taken in 64 bits so that it cannot overflow. With 16 rows over 100
        // pixels, y = 50 falls in row 8 and y = 99 in row 15.
        const int row = std::min(int(std::int64_t(rows) * y / height), rows - 1);
        for (int x = 0; x < width; ++x) {
            // Alpha sits in the top byte, so this one comparison passes alpha 17 and above,
            // whatever the colour.
            if (line[x] > 0x10FFFFFFu) {
                const int column = std::min(int(std::int64_t(columns) * x / width), columns - 1);
                marked[cellIndex(column, row)] = 1;
                any = true;
            }
        }
    }
    if (!any) {
        coverAll();
        return;
    }
    const double cell = std::min(double(height) / rows, double(width) / columns);
    // The covered area grows by at least 12 pixels or 1.25 cells, counted in whole cells: a cell
    // of 20 gives 2, a cell of 4 gives 3, and a cell of 1 is cut from 12 to 6.
    int radius = int(std::ceil(std::max(1.25 * cell, 12.0) / std::max(1.0, cell)));
    if (radius >= 7)
        radius = 6;
    if (radius <= 0)
        radius = 1;
    // Grows from marked into cellMask; growing within one mask would let new cells spread further
    // in the same pass.
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (!marked[cellIndex(column, row)])
                continue;
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int i = row + dy;
                    const int j = column + dx;
                    if (dx * dx + dy * dy <= radius * radius && i >= 0 && i < rows && j >= 0 &&
                        j < columns)
                        cellMask[cellIndex(j, i)] = 1;
                }
            }
        }
    }
    // Each row has one more vertex than cells, so the stride differs from that of cellIndex.
    const auto vertexIndex = [columns](int column, int row) {
        return std::size_t(row) * std::size_t(columns + 1) + std::size_t(column);
    };
    // A vertex is kept if at least one cell around it is covered, which gives every covered cell
    // its four corners.
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (!cellMask[cellIndex(column, row)])
                continue;
            vertexMask[vertexIndex(column, row)] = 1;
            vertexMask[vertexIndex(column + 1, row)] = 1;
            vertexMask[vertexIndex(column, row + 1)] = 1;
            vertexMask[vertexIndex(column + 1, row + 1)] = 1;
        }
    }
}
