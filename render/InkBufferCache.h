#pragma once

#include "render/RenderCacheKeys.h"

#include <QOpenGLBuffer>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

struct InkMesh;
class QOpenGLVertexArrayObject;

// The GPU copies of ink meshes: one vertex and index buffer pair per mesh
// owner and part, uploaded again only when the content it was made from
// changes. A frame drawn again, or a frame whose strokes did not change,
// sends nothing to the GPU. GUI thread, with the canvas's context current
// for acquire() and clear().
class InkBufferCache {
public:
    // Buffers are kept while within both limits; the defaults hold every
    // stroke of a busy scene.
    explicit InkBufferCache(std::size_t maxEntries = 16384, std::size_t maxBytes = std::size_t(256)
                                                                                   << 20)
        : m_maxEntries(maxEntries)
        , m_maxBytes(maxBytes) {}

    struct Buffers {
        QOpenGLBuffer vertices{QOpenGLBuffer::VertexBuffer};
        QOpenGLBuffer indices{QOpenGLBuffer::IndexBuffer};
        std::uint64_t contentHash = 0;
        std::uint64_t secondHash = 0;
        // False until the first upload and after a forget call.
        bool holdsContent = false;
        std::size_t bytes = 0;
        std::uint64_t lastUse = 0;
    };

    // The buffers of the owner's part, holding the mesh: uploaded unless they
    // already hold this content. The index buffer is bound inside the vertex
    // array, whose state it becomes, so that no other array's is touched.
    // Null when GL buffers cannot be made.
    Buffers* acquire(std::uint64_t owner, int part, std::uint64_t contentHash,
                     std::uint64_t secondHash, const InkMesh& mesh,
                     QOpenGLVertexArrayObject& vertexArray, bool& uploaded);
    // The same for vertices of any layout; build() gives them and the
    // indices, and runs only when an upload is needed.
    Buffers* acquire(std::uint64_t owner, int part, std::uint64_t contentHash,
                     std::uint64_t secondHash,
                     const std::function<void(std::vector<float>&, std::vector<std::uint32_t>&)>&
                         build,
                     QOpenGLVertexArrayObject& vertexArray, bool& uploaded);
    // Whether the owner's part holds this content, without touching it.
    bool holds(std::uint64_t owner, int part, std::uint64_t contentHash,
               std::uint64_t secondHash) const;
    // The owner's, or every owner of the figure's, buffers upload again at
    // their next draw. Needs no context: the GL buffers stay for that upload.
    void forgetOwner(std::uint64_t owner);
    void forgetFigure(int figureId);
    // Destroys every buffer (the context current).
    void clear();

    std::size_t size() const { return m_entries.size(); }
    std::size_t bytes() const { return m_bytes; }

private:
    struct Key {
        std::uint64_t owner;
        int part;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    Buffers* acquire(std::uint64_t owner, int part, std::uint64_t contentHash,
                     std::uint64_t secondHash, const float* vertices, std::size_t vertexCount,
                     const std::uint32_t* indices, std::size_t indexCount,
                     const std::function<void(std::vector<float>&, std::vector<std::uint32_t>&)>*
                         build,
                     QOpenGLVertexArrayObject& vertexArray, bool& uploaded);
    // Never the buffers being drawn.
    void evictLeastRecentlyUsed(const Key& keep);

    std::size_t m_maxEntries;
    std::size_t m_maxBytes;
    std::unordered_map<Key, std::unique_ptr<Buffers>, KeyHash> m_entries;
    std::size_t m_bytes = 0;
    std::uint64_t m_useClock = 0;
};
