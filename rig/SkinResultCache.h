#pragma once

#include <QPointF>

#include <cstdint>
#include <vector>

struct CachedMesh;

// The last deformed positions of up to 32 segments, each under the keys of
// what deformed it; the least recently used entry gives way. GUI thread only.
class SkinResultCache {
public:
    static constexpr std::size_t Capacity = 32;

    struct Entry {
        std::uint64_t key = 0; // figure id << 32 | segment id
        std::uint64_t poseBindHash = 0;
        std::uint64_t rigidityHash = 0;
        std::uint64_t meshSerial = 0;
        std::uint8_t flipH = 0;
        std::uint8_t flipV = 0;
        const CachedMesh* mesh = nullptr;
        std::uint64_t pointCount = 0;
        std::vector<QPointF> positions;
        bool valid = false;
        std::uint64_t useStamp = 0;
    };

    struct Request {
        std::uint64_t key = 0;
        std::uint64_t poseBindHash = 0;
        std::uint64_t rigidityHash = 0;
        bool flipH = false;
        bool flipV = false;
        const CachedMesh* mesh = nullptr;
        std::uint64_t meshSerial = 0;
    };

    static SkinResultCache& instance();

    // The matching entry, its use refreshed; null when none fits.
    const Entry* find(const Request& request, std::uint64_t pointCount);
    bool contains(const Request& request, std::uint64_t pointCount) {
        return find(request, pointCount) != nullptr;
    }
    // Takes the positions over; they are dropped when they do not fit the mesh.
    void store(const Request& request, std::vector<QPointF>& positions);

private:
    std::vector<Entry> entries;
    std::uint64_t useCounter = 0;
};
