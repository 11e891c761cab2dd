// The composed clip frames kept for the canvas, and the clip frames
// playback resolved.
#include "core/clips/GroupFrameCache.h"

// A hit does not move the entry, so age alone decides what is dropped, however often a frame is
// used.
const Frame* GroupFrameCache::find(const Key& key) const {
    for (const Entry& entry : m_entries) {
        if (entry.key == key)
            return &entry.frame;
    }
    return nullptr;
}

const Frame& GroupFrameCache::insert(const Key& key, Frame frame) {
    // With 16 entries held, the oldest goes and 15 stay, so the new one makes 16 again.
    while (m_entries.size() >= capacity)
        m_entries.pop_front();
    m_entries.push_back({key, std::move(frame)});
    return m_entries.back().frame;
}

std::optional<int> GroupFrameCache::memoised(const MemoKey& key) const {
    const auto it = m_memo.find(key);
    if (it == m_memo.end())
        return std::nullopt;
    return it->second;
}

void GroupFrameCache::memoise(const MemoKey& key, int clipFrame) {
    m_memo[key] = clipFrame;
}

void GroupFrameCache::clear() {
    m_entries.clear();
    m_memo.clear();
}
