#include "core/Director.h"

bool Director::segmentIsSoleRoot(const Figure& figure, int segmentId) const {
    const int index = figure.segmentIndex(segmentId);
    if (index < 0 || figure.segments[std::size_t(index)].parent != -1)
        return false;
    for (std::size_t i = 0; i < figure.segments.size(); ++i) {
        if (int(i) != index && figure.segments[i].parent == -1)
            return false;
    }
    return true;
}
