/*
 * Keeps memory for the handle polars of key figures within a byte budget. HandlePolarMemo::key
 * hands out the figures of a key and ties them to their owner; only then may segment and
 * keepIdPairing be called, as both charge the owner's byte count. Each figure also counts its own
 * bytes, which key and prune subtract when they drop it. The polars themselves are not computed
 * here, only laid out as blank memos.
 */
#include "core/frames/HandlePolarMemo.h"

#include "model/Layer.h"
#include "model/Segment.h"

SegmentHandlePolars* FigureHandlePolars::segment(std::size_t segmentIndex, const Segment& segment) {
    const std::vector<DrawingStroke>& strokes = segment.drawingStrokes;
    if (segmentIndex < m_segments.size()) {
        const std::vector<std::size_t>& offsets = m_segments[segmentIndex].m_offsets;
        // Strokes with 3 and 2 cubics have the offsets 0, 3, 5. A segment never laid out has no
        // offsets at all, so it fails this test even when there are no strokes.
        bool laidOut = offsets.size() == strokes.size() + 1;
        for (std::size_t i = 0; laidOut && i < strokes.size(); ++i)
            laidOut = offsets[i + 1] - offsets[i] == strokes[i].cubics.size();
        if (laidOut)
            return &m_segments[segmentIndex];
    }
    std::size_t cubicCount = 0;
    for (const DrawingStroke& stroke : strokes)
        cubicCount += stroke.cubics.size();
    const auto bytesOf = [](std::size_t offsets, std::size_t cubics) {
        return std::int64_t(offsets * sizeof(std::size_t) + cubics * sizeof(CubicHandleMemo));
    };
    const std::int64_t held = segmentIndex < m_segments.size()
                                  ? bytesOf(m_segments[segmentIndex].m_offsets.size(),
                                            m_segments[segmentIndex].m_cubics.size())
                                  : 0;
    // Only the difference to what the segment already holds is charged. It can be negative, and a
    // layout that shrinks or stays equal is accepted even when the budget is used up.
    const std::int64_t grown = bytesOf(strokes.size() + 1, cubicCount) - held;
    if (grown > 0 && m_owner->m_bytes + grown > m_owner->m_budget)
        return nullptr;
    // Growing the vector can move its elements, so pointers returned earlier for other segments of
    // this figure may no longer hold. The reference to the memo is taken after this for the same
    // reason.
    if (segmentIndex >= m_segments.size())
        m_segments.resize(segmentIndex + 1);
    SegmentHandlePolars& memo = m_segments[segmentIndex];
    memo.m_offsets.resize(strokes.size() + 1);
    memo.m_offsets[0] = 0;
    for (std::size_t i = 0; i < strokes.size(); ++i)
        memo.m_offsets[i + 1] = memo.m_offsets[i] + strokes[i].cubics.size();
    // Taken on first use: strokes that fade or are refitted never need theirs.
    memo.m_cubics.assign(cubicCount, CubicHandleMemo());
    // The id pairing survives a new layout, since it depends on stroke ids and not on cubic
    // counts; its bytes are counted apart in m_idPairingBytes.
    m_bytes += grown;
    m_owner->m_bytes += grown;
    return &memo;
}

bool StrokeIdPairing::holds(const std::vector<DrawingStroke>& strokes,
                            const std::vector<DrawingStroke>& partner) {
    // The strings the keys hold are mostly the very ones kept: sharing them
    // settles it without comparing their characters.
    const auto same = [](std::vector<QString>& kept, const std::vector<DrawingStroke>& now) {
        if (kept.size() != now.size())
            return false;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (kept[i].isSharedWith(now[i].strokeId))
                continue;
            if (kept[i] != now[i].strokeId)
                return false;
            // The text is equal here, so taking the other string changes no answer, even if a
            // later id fails the check.
            kept[i] = now[i].strokeId;
        }
        return true;
    };
    // Empty partners mean that no pairing is kept, so the answer is no before any ids are
    // compared.
    return !partners.empty() && same(ids, strokes) && same(partnerIds, partner);
}

void FigureHandlePolars::keepIdPairing(SegmentHandlePolars& segment, StrokeIdPairing pairing) {
    // The size is taken before the move below empties the pairing. Characters of the strings are
    // not counted, only the string objects.
    const std::int64_t bytes =
        std::int64_t((pairing.ids.size() + pairing.partnerIds.size()) * sizeof(QString) +
                     (pairing.partners.size() + pairing.partnersOfPartner.size()) * sizeof(int));
    const std::int64_t grown = bytes - segment.m_idPairingBytes;
    if (grown > 0 && m_owner->m_bytes + grown > m_owner->m_budget)
        return;
    segment.m_idPairing = std::move(pairing);
    segment.m_idPairingBytes = bytes;
    m_bytes += grown;
    m_owner->m_bytes += grown;
}

std::vector<FigureHandlePolars>& HandlePolarMemo::key(int layerIndex, int key,
                                                      std::size_t figureCount) {
    std::vector<FigureHandlePolars>& figures = m_keys[{layerIndex, key}];
    // Bytes must be subtracted before resize destroys the figures that carry the counts.
    for (std::size_t i = figureCount; i < figures.size(); ++i)
        m_bytes -= figures[i].m_bytes;
    figures.resize(figureCount);
    for (FigureHandlePolars& figure : figures)
        figure.m_owner = this;
    return figures;
}

void HandlePolarMemo::prune(const std::vector<Layer>& layers) {
    for (auto it = m_keys.begin(); it != m_keys.end();) {
        const auto [layerIndex, key] = it->first;
        const Frame* frame = nullptr;
        if (layerIndex >= 0 && layerIndex < int(layers.size())) {
            const auto& frames = layers[std::size_t(layerIndex)].frames;
            const auto found = frames.find(key);
            frame = found == frames.end() ? nullptr : &found->second;
        }
        std::vector<FigureHandlePolars>& figures = it->second;
        // A key that is gone counts as having no figures, so all its bytes are given back before
        // the entry is erased.
        const std::size_t count = frame ? frame->figures.size() : 0;
        for (std::size_t i = count; i < figures.size(); ++i)
            m_bytes -= figures[i].m_bytes;
        if (!frame) {
            // erase returns the next entry, so the step at the end of the loop has to be skipped.
            it = m_keys.erase(it);
            continue;
        }
        if (figures.size() > count)
            figures.resize(count);
        ++it;
    }
}

void HandlePolarMemo::clear() {
    m_keys.clear();
    m_bytes = 0;
}
