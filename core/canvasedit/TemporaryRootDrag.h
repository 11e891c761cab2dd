#pragma once

#include <map>
#include <vector>

// A figure re-rooted at its temporary root for the rotating drag in
// progress, and what rooting it back needs: the segment the re-rooting made
// (it ends at the figure's own origin), the temporary root's id (the
// re-rooting spends it) and what the re-rooting drops or clears.
struct TemporaryRootDrag {
    struct Flags {
        bool smart = false;
        bool isStatic = false;
        bool anchor = false;
    };
    int rootSegmentId = -1;
    int createdSegmentId = -1;
    std::map<int, Flags> savedFlags;
    std::vector<std::vector<int>> coMoveGroups;
};
