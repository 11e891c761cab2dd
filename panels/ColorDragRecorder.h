#pragma once

#include <cstdint>
#include <functional>

// Makes one drag in a colour popup one undo step: every step is applied at
// once, so the canvas previews it, and each step after the first folds its
// entry into the first one's, as long as nothing else was recorded between.
class ColorDragRecorder {
public:
    void step(bool dragging, const std::function<void()>& apply);

private:
    bool m_open = false;
    std::uint64_t m_revision = 0;
};
