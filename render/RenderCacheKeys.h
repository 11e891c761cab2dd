#pragma once

#include <cstdint>

// Keys of the renderer's mesh and stamp caches. Each field has bits of its
// own, so no figure's key equals another's and nothing overflows: figure ids
// keep all 32 bits, segment ids (small positive counters) their low 24 bits.
namespace RenderCacheKey {

// Who owns an ink mesh. The last three are the meshes drawn outside the
// figure caches.
enum class InkOwner : std::uint64_t {
    None = 0,
    Figure = 1,         // a whole figure's strokes
    Segment = 2,        // one drawing segment's strokes
    FigureFill = 3,     // a figure's outline fill
    LiveStroke = 4,     // the stroke being drawn
    SegmentPreview = 5, // the offscreen segment render
    BrushPreview = 6,   // the brush picker's preview stroke
};

constexpr std::uint64_t none = 0;

constexpr std::uint64_t make(InkOwner owner, int figureId, int segmentId) {
    return (std::uint64_t(owner) << 56) | (std::uint64_t(std::uint32_t(figureId)) << 24) |
           (std::uint64_t(std::uint32_t(segmentId)) & 0xFFFFFFu);
}

constexpr std::uint64_t figure(int figureId) {
    return make(InkOwner::Figure, figureId, 0);
}
constexpr std::uint64_t segment(int figureId, int segmentId) {
    return make(InkOwner::Segment, figureId, segmentId);
}
constexpr std::uint64_t figureFill(int figureId) {
    return make(InkOwner::FigureFill, figureId, 0);
}
constexpr std::uint64_t liveStroke() {
    return make(InkOwner::LiveStroke, 0, 0);
}
constexpr std::uint64_t segmentPreview() {
    return make(InkOwner::SegmentPreview, 0, 0);
}
constexpr std::uint64_t brushPreview() {
    return make(InkOwner::BrushPreview, 0, 0);
}

constexpr InkOwner ownerOf(std::uint64_t key) {
    return InkOwner(key >> 56);
}
constexpr int figureIdOf(std::uint64_t key) {
    return int(std::uint32_t(key >> 24));
}

// Whether a figure-cache key (whole figure or one of its segments) belongs to
// the figure.
constexpr bool denotesFigure(std::uint64_t key, int figureId) {
    const InkOwner owner = ownerOf(key);
    return (owner == InkOwner::Figure || owner == InkOwner::Segment) && figureIdOf(key) == figureId;
}

// Part keys of a segment entry's meshes: a stroke's ink, or its fill.
constexpr int strokePart(int strokeIndex) {
    return strokeIndex;
}
constexpr int strokeFillPart(int strokeIndex) {
    return strokeIndex + 100000;
}
// The strokes drawn together from this one on.
constexpr int strokeBatchPart(int firstStrokeIndex) {
    return firstStrokeIndex + 200000;
}

// The stamp layout of one figure (or preview owner) key, segment, warp flag and
// brush. Segment ids keep 16 bits and brush indices 15; the layout entry also
// compares its brush and content, so ids beyond that only cost a rebuild.
constexpr std::uint64_t stampLayout(int figureKey, int segmentKey, bool warp, int brushIndex) {
    return (std::uint64_t(std::uint32_t(figureKey)) << 32) |
           ((std::uint64_t(std::uint32_t(segmentKey)) & 0xFFFFu) << 16) |
           ((std::uint64_t(std::uint32_t(brushIndex)) & 0x7FFFu) << 1) | (warp ? 1u : 0u);
}

} // namespace RenderCacheKey

// A figure's clip outline or warped polyfill path: figure id in the high 32
// bits, segment or polyfill id in the low 32 bits.
inline std::int64_t clipOutlineKey(int figureId, int segmentId) {
    return std::int64_t(std::uint64_t(std::uint32_t(figureId)) << 32 | std::uint32_t(segmentId));
}
