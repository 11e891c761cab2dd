#pragma once

#include "model/Frame.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>

// The composed clip frames the canvas asked for last, first in first out,
// and the clip frames playback has already resolved. Both are dropped
// together whenever the scene or a clip changes.
class GroupFrameCache {
public:
    static constexpr std::size_t capacity = 16;

    struct Key {
        int clipId = -1;
        int clipFrame = 0;
        std::uint64_t digest = 0;
        std::int64_t revision = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    // (key, offset, layer index, figure id, segment id) of a clip segment.
    using MemoKey = std::array<int, 5>;

    // The cached frame for the key; null when none. Valid until the next
    // insert or clear.
    const Frame* find(const Key& key) const;
    // Keeps the frame, dropping the oldest entries beyond the capacity.
    const Frame& insert(const Key& key, Frame frame);
    std::size_t size() const { return m_entries.size(); }

    std::optional<int> memoised(const MemoKey& key) const;
    void memoise(const MemoKey& key, int clipFrame);
    std::size_t memoSize() const { return m_memo.size(); }

    void clear();

private:
    struct Entry {
        Key key;
        Frame frame;
    };
    std::deque<Entry> m_entries;
    std::map<MemoKey, int> m_memo;
};
