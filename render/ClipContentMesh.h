#pragma once

#include "rig/SkinMeshes.h"

#include <QPixmap>

#include <cstdint>
#include <vector>

class Hub;
class Figure;
struct Segment;

// One meshed clip frame of the process-wide clip content mesh cache.
struct ClipContentMeshSlot {
    std::uint64_t key = 0;
    // Everything the contours depend on.
    std::uint64_t hash = 0;
    bool valid = false;
    bool built = false;
    std::uint64_t lastUse = 0;
    CachedMesh mesh;
    // Taken from a process-wide counter at each successful build: names the
    // mesh's topology for the bent-vertex cache.
    std::uint64_t buildSerial = 0;
    // A pending skin job reads this mesh: the slot is never reused until the
    // batch is done.
    bool pinned = false;
};

inline constexpr int ClipContentMeshSlots = 24;

// The cache, for the skin batch and the tests (GUI thread only).
std::vector<ClipContentMeshSlot>& clipContentMeshCache();

// The triangle mesh covering what the figures of a clip frame draw (the
// visible pixels of their images, the outlines of their drawing strokes),
// over the square of side `extent` centred on the origin, edges within
// [4, 32]. Cached by key and content: an unchanged clip frame is meshed once,
// and one that meshes to nothing is remembered as such. Null when the mesh
// has no triangle, or when all 24 slots are held by pending jobs (the clip is
// then solved when drawn). The mesh stays valid until its slot is reused.
const CachedMesh* clipContentMesh(const Hub* hub, const std::vector<Figure>& figures, double extent,
                                  std::uint64_t key, double edgeLength);
// The slot of a mesh that clipContentMesh returned; -1 for any other.
int clipContentMeshSlotOf(const CachedMesh* mesh);

// The picture an image segment shows by its own image index (clamped into
// its group); null without a Director, group or image.
QPixmap segmentImagePixmap(const Hub* hub, const Segment& segment);
