/*
 * Rewrites ids in place, one lookup each, so a second pass over the same content would remap ids
 * that are already new.
 */
#include "core/ImportedContent.h"

void remapSegmentImageGroups(std::vector<Layer>& layers, const std::map<int, int>& groups) {
    forEachSegment(layers, [&groups](Segment& segment) {
        if (segment.imageGroupId == -1)
            return;
        const auto it = groups.find(segment.imageGroupId);
        // With the table {3: 7}, id 3 becomes 7 and id 4 becomes -1.
        segment.imageGroupId = it == groups.end() ? -1 : it->second;
    });
}

void remapGroupImageIds(ImageGroup& group, const std::map<int, int>& images) {
    for (int& id : group.imageIds) {
        const auto it = images.find(id);
        id = it == images.end() ? -1 : it->second;
    }
}
