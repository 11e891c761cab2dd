#pragma once

#include <cstdint>
#include <functional>

// Makes one drag in a colour popup or on an effect card one undo step: every
// step is applied at once, so the canvas previews it, and each step after the
// first folds its entry into the first one's, as long as nothing else was
// recorded between. `fold` folds the newest entry (frames edits when empty).
class ColorDragRecorder {
public:
    void step(bool dragging, const std::function<void()>& apply,
              const std::function<bool()>& fold = {});

private:
    bool m_open = false;
    std::uint64_t m_revision = 0;
};
