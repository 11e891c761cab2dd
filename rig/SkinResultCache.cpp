/*
 * Keeps bent point lists for reuse, handing one back only if the pose, rigidity, flips and mesh
 * all match those it was stored under. Lookups and stores draw stamps from one shared counter, and
 * the lowest stamp marks the entry to overwrite once the cache is full.
 */
#include "rig/SkinResultCache.h"

#include "rig/CachedMesh.h"

#include <algorithm>

SkinResultCache& SkinResultCache::instance() {
    static SkinResultCache cache;
    return cache;
}

const SkinResultCache::Entry* SkinResultCache::find(const Request& r, std::uint64_t pointCount) {
    for (Entry& e : entries) {
        if (e.valid && e.key == r.key && e.poseBindHash == r.poseBindHash &&
            e.rigidityHash == r.rigidityHash && e.flipH == std::uint8_t(r.flipH) &&
            e.flipV == std::uint8_t(r.flipV) && e.mesh == r.mesh && e.meshSerial == r.meshSerial &&
            e.pointCount == pointCount && e.positions.size() == pointCount) {
            e.useStamp = useCounter++;
            // Points into the entries vector, so a later store may overwrite the entry or move it
            // as the vector grows.
            return &e;
        }
    }
    return nullptr;
}

void SkinResultCache::store(const Request& r, std::vector<QPointF>& positions) {
    if (!r.mesh || positions.size() != r.mesh->points.size()) {
        positions.clear();
        return;
    }
    // A key has at most one entry: a new pose replaces the old one even while there is room.
    auto same = std::find_if(entries.begin(), entries.end(),
                             [&r](const Entry& e) { return e.valid && e.key == r.key; });
    Entry* entry = nullptr;
    if (same != entries.end())
        entry = &*same;
    else if (entries.size() >= Capacity)
        entry =
            &*std::min_element(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
                return a.useStamp < b.useStamp;
            });
    else
        entry = &entries.emplace_back();
    entry->key = r.key;
    entry->poseBindHash = r.poseBindHash;
    entry->rigidityHash = r.rigidityHash;
    entry->meshSerial = r.meshSerial;
    entry->flipH = std::uint8_t(r.flipH);
    entry->flipV = std::uint8_t(r.flipV);
    entry->mesh = r.mesh;
    // Read before the move below empties the source.
    entry->pointCount = positions.size();
    entry->positions = std::move(positions);
    // A moved-from vector has no guaranteed content, so this makes sure the caller gets it back
    // empty.
    positions.clear();
    entry->valid = true;
    entry->useStamp = useCounter++;
}
