/*
 * Finds or makes the vertex and index buffers of an owner's part and fills them when the content
 * hashes differ. Both public acquire() overloads end in the private one, which stamps the entry,
 * returns early on a match, and otherwise uploads, updates the byte total and may evict. The
 * forget calls just clear a flag that the next acquire() reads, so they make no GL calls.
 */
#include "render/InkBufferCache.h"

#include "model/HashCombine.h"
#include "strokes/InkMesh.h"

#include <QOpenGLVertexArrayObject>

#include <algorithm>
#include <vector>

std::size_t InkBufferCache::KeyHash::operator()(const Key& key) const {
    std::uint64_t h = HashCombine::kSeed;
    HashCombine::add(h, key.owner);
    HashCombine::add(h, key.part);
    return std::size_t(h);
}

InkBufferCache::Buffers* InkBufferCache::acquire(std::uint64_t owner, int part,
                                                 std::uint64_t contentHash,
                                                 std::uint64_t secondHash, const InkMesh& mesh,
                                                 QOpenGLVertexArrayObject& vertexArray,
                                                 bool& uploaded) {
    // The sizes count single floats and indices, not points or triangles.
    return acquire(owner, part, contentHash, secondHash, mesh.vertices.data(),
                   mesh.vertices.size(), mesh.indices.data(), mesh.indices.size(), nullptr,
                   vertexArray, uploaded);
}

InkBufferCache::Buffers* InkBufferCache::acquire(
    std::uint64_t owner, int part, std::uint64_t contentHash, std::uint64_t secondHash,
    const std::function<void(std::vector<float>&, std::vector<std::uint32_t>&)>& build,
    QOpenGLVertexArrayObject& vertexArray, bool& uploaded) {
    return acquire(owner, part, contentHash, secondHash, nullptr, 0, nullptr, 0, &build,
                   vertexArray, uploaded);
}

InkBufferCache::Buffers* InkBufferCache::acquire(
    std::uint64_t owner, int part, std::uint64_t contentHash, std::uint64_t secondHash,
    const float* vertices, std::size_t vertexCount, const std::uint32_t* indices,
    std::size_t indexCount,
    const std::function<void(std::vector<float>&, std::vector<std::uint32_t>&)>* build,
    QOpenGLVertexArrayObject& vertexArray, bool& uploaded) {
    uploaded = false;
    // The map holds pointers, so a returned Buffers keeps its address when the map rehashes; it
    // lasts until its entry is evicted or cleared.
    std::unique_ptr<Buffers>& slot = m_entries[Key{owner, part}];
    if (!slot)
        slot = std::make_unique<Buffers>();
    Buffers& buffers = *slot;
    if (!buffers.vertices.isCreated() || !buffers.indices.isCreated()) {
        if (!buffers.vertices.create() || !buffers.indices.create()) {
            m_entries.erase(Key{owner, part});
            return nullptr;
        }
        buffers.vertices.setUsagePattern(QOpenGLBuffer::DynamicDraw);
        buffers.indices.setUsagePattern(QOpenGLBuffer::DynamicDraw);
    }
    // Stamped before the content check, so that a hit counts as a use as well.
    buffers.lastUse = ++m_useClock;
    // The flag is needed besides the hashes: a fresh entry has both at 0 and would otherwise match
    // a request for 0 and 0 with nothing uploaded.
    if (buffers.holdsContent && buffers.contentHash == contentHash &&
        buffers.secondHash == secondHash)
        return &buffers;
    std::vector<float> builtVertices;
    std::vector<std::uint32_t> builtIndices;
    if (build) {
        (*build)(builtVertices, builtIndices);
        // The built vectors live to the end of the function, so these pointers hold through both
        // uploads.
        vertices = builtVertices.data();
        vertexCount = builtVertices.size();
        indices = builtIndices.data();
        indexCount = builtIndices.size();
    }
    const int vertexBytes = int(vertexCount * sizeof(float)) & ~3;
    const int indexBytes = int(indexCount * sizeof(std::uint32_t)) & ~3;
    buffers.vertices.bind();
    buffers.vertices.allocate(vertices, vertexBytes);
    buffers.vertices.release();
    // The index buffer stays bound until the vertex array is released; releasing it earlier would
    // detach it from the array.
    vertexArray.bind();
    buffers.indices.bind();
    buffers.indices.allocate(indices, indexBytes);
    vertexArray.release();
    // The old size goes out as the new one comes in: a total of 1000 whose 400-byte entry grows to
    // 600 becomes 1200.
    m_bytes = m_bytes - buffers.bytes + std::size_t(vertexBytes) + std::size_t(indexBytes);
    buffers.bytes = std::size_t(vertexBytes) + std::size_t(indexBytes);
    buffers.contentHash = contentHash;
    buffers.secondHash = secondHash;
    buffers.holdsContent = true;
    uploaded = true;
    if (m_entries.size() > m_maxEntries || m_bytes > m_maxBytes)
        evictLeastRecentlyUsed(Key{owner, part});
    return &buffers;
}

bool InkBufferCache::holds(std::uint64_t owner, int part, std::uint64_t contentHash,
                           std::uint64_t secondHash) const {
    const auto found = m_entries.find(Key{owner, part});
    return found != m_entries.end() && found->second->holdsContent &&
           found->second->contentHash == contentHash && found->second->secondHash == secondHash;
}

void InkBufferCache::forgetOwner(std::uint64_t owner) {
    for (auto& [key, buffers] : m_entries) {
        if (key.owner == owner)
            buffers->holdsContent = false;
    }
}

void InkBufferCache::forgetFigure(int figureId) {
    for (auto& [key, buffers] : m_entries) {
        if (RenderCacheKey::denotesFigure(key.owner, figureId))
            buffers->holdsContent = false;
    }
}

void InkBufferCache::clear() {
    m_entries.clear();
    m_bytes = 0;
}

// With the default limits, eviction stops at 12288 entries and 192 MiB. Division comes first, so
// an entry limit below 4 gives a target of 0 and leaves just the kept entry.
void InkBufferCache::evictLeastRecentlyUsed(const Key& keep) {
    // Down to three quarters of both limits at once, so that a scene just
    // over them does not evict on every upload.
    std::vector<std::pair<std::uint64_t, Key>> byUse;
    byUse.reserve(m_entries.size());
    for (const auto& [key, buffers] : m_entries)
        byUse.emplace_back(buffers->lastUse, key);
    std::sort(byUse.begin(), byUse.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [use, key] : byUse) {
        if (m_entries.size() <= m_maxEntries / 4 * 3 && m_bytes <= m_maxBytes / 4 * 3)
            break;
        // The kept entry stays even if it alone exceeds the byte target, since acquire() is about
        // to return its pointer.
        if (key == keep)
            continue;
        const auto found = m_entries.find(key);
        m_bytes -= found->second->bytes;
        m_entries.erase(found);
    }
}
