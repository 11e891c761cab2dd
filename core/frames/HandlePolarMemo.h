#pragma once

#include "core/frames/StrokeInterpolation.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class HandlePolarMemo;
class Layer;
struct Segment;

// How a segment's strokes paired with a partner's by id alone (every stroke
// of both found its partner so), with the ids both sides held: strokes
// holding those ids still pair so, whatever else changed.
struct StrokeIdPairing {
    // Whether both sides hold those ids, stroke by stroke. Ids held in other
    // strings of the same text are taken over, so that the next check finds
    // the very strings again.
    bool holds(const std::vector<DrawingStroke>& strokes,
               const std::vector<DrawingStroke>& partner);

    std::vector<QString> ids;
    std::vector<QString> partnerIds;
    // The partner's stroke of each stroke, and the reverse.
    std::vector<int> partners;
    std::vector<int> partnersOfPartner;
};

// The handle polars of one drawing segment's strokes, one memo per cubic.
class SegmentHandlePolars {
public:
    // The memos of the cubics of the stroke at that index of the segment the
    // layout was last made for.
    CubicHandleMemo* stroke(std::size_t strokeIndex) {
        return m_cubics.data() + m_offsets[strokeIndex];
    }
    // The segment's last pairing with the key it blends toward.
    StrokeIdPairing& idPairing() { return m_idPairing; }

private:
    friend class FigureHandlePolars;
    // Where each stroke's memos start, and past the last one.
    std::vector<std::size_t> m_offsets;
    std::vector<CubicHandleMemo> m_cubics;
    StrokeIdPairing m_idPairing;
    std::int64_t m_idPairingBytes = 0;
};

// The handle polars of the drawing segments of one figure of a key, by
// segment index.
class FigureHandlePolars {
public:
    // The memo of the segment at that index, laid out anew (its polars to be
    // taken) when its strokes' cubic counts are not those it was laid out
    // for; null when that would take the memo over its budget.
    SegmentHandlePolars* segment(std::size_t segmentIndex, const Segment& segment);
    // Keeps the pairing for that segment's next blend, in place of the one
    // it held; one that would take the memo over its budget is not kept.
    void keepIdPairing(SegmentHandlePolars& segment, StrokeIdPairing pairing);

private:
    friend class HandlePolarMemo;
    std::vector<SegmentHandlePolars> m_segments;
    HandlePolarMemo* m_owner = nullptr;
    std::int64_t m_bytes = 0;
};

// The handle polars of the keys that in-betweens blend, by layer and key. They
// are the same for every in-between of a key, so they outlive the frame cache:
// each read checks the cubic against the points its polars were taken from,
// so an edit of any kind is seen without being told of it, and the keys an
// edit left alone (most of them, for most edits) are not taken again.
class HandlePolarMemo {
public:
    static constexpr std::int64_t defaultBudget = 64 * 1024 * 1024;

    explicit HandlePolarMemo(std::int64_t budget = defaultBudget)
        : m_budget(budget) {}

    // The memos of a key's figures, one per figure by its index in the key;
    // they stay where they are until the next call for that key.
    std::vector<FigureHandlePolars>& key(int layerIndex, int key, std::size_t figureCount);
    // Drops the memos of keys the layers no longer hold and of figures past a
    // key's figure count.
    void prune(const std::vector<Layer>& layers);
    void clear();
    std::int64_t bytes() const { return m_bytes; }
    std::size_t keyCount() const { return m_keys.size(); }

private:
    friend class FigureHandlePolars;
    std::map<std::pair<int, int>, std::vector<FigureHandlePolars>> m_keys;
    std::int64_t m_budget;
    std::int64_t m_bytes = 0;
};
