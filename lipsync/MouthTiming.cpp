/*
 * Spreads timed mouth poses over single frames in one pass. For each frame it moves on to the
 * latest pose that is due, then either blends at a change or holds the shown pose for its minimum
 * time. An empty list or range gives no poses.
 */
#include "lipsync/MouthTiming.h"

#include <algorithm>

namespace {

CartoonMouth halfway(const CartoonMouth& a, const CartoonMouth& b) {
    const auto mid = [](double x, double y) { return x + 0.5 * (y - x); };
    return {mid(a.open, b.open),   mid(a.smile, b.smile), mid(a.pursed, b.pursed),
            mid(a.lean, b.lean),   mid(a.tongue, b.tongue), mid(a.press, b.press),
            mid(a.bite, b.bite),   mid(a.wide, b.wide)};
}

} // namespace

std::vector<CartoonMouth> mouthPosesByFrame(const std::vector<std::pair<int, CartoonMouth>>& timed,
                                            int start, int end, int timing) {
    std::vector<CartoonMouth> poses;
    if (timed.empty() || end <= start)
        return poses;
    const int hold = std::clamp(timing, 1, 3);
    const std::size_t n = timed.size();
    std::size_t j = 0;
    std::size_t shown = n; // none yet
    int shownSince = start;
    poses.reserve(std::size_t(end - start));
    for (int t = start; t < end; ++t) {
        // Of several poses due by this frame, the last one counts.
        while (j + 1 < n && timed[j + 1].first <= t)
            ++j;
        if (hold == 1) {
            // With A at 0 and B at 4, frame 4 shows the halfway pose and frame 5 the full B.
            poses.push_back(j > 0 && timed[j].first == t
                                ? halfway(timed[j - 1].second, timed[j].second)
                                : timed[j].second);
            continue;
        }
        if (shown == n) {
            shown = j;
            shownSince = t;
        } else if (j != shown && t - shownSince >= hold) {
            std::size_t next = j;
            // Looks for the first waiting pose that was still current within the last hold frames.
            // With hold 3 and poses at 0, 1, 2 and 3, frame 3 shows the second pose; at frame 6
            // the third ended at 3, no later than 6 - 3, so the fourth follows.
            for (std::size_t k = shown + 1; k < j; ++k) {
                if (timed[k + 1].first > t - hold) {
                    next = k;
                    break;
                }
            }
            shown = next;
            shownSince = t;
        }
        poses.push_back(timed[shown].second);
    }
    return poses;
}
