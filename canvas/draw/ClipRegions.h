#pragma once

// The order in which one full draw of a figure paints its clip regions, their
// clipped segments and draw-over segments. A region's clipped content is drawn
// when the segment loop reaches the last segment of the region's group; a
// fill-only region draws its fill in place and its outline after its clipped
// segments; draw-over segments are drawn once, after the rest.
#include <vector>

class Figure;
class QPainter;
class Viewer;
struct Segment;

// The segment waits for a later single-segment pass: of the figure's full
// draw, or of its clip region group's late pass.
bool isDeferredInMainPass(const Viewer& viewer, const Figure& figure, const Segment& segment);
// The segment is a fill-only region drawing its fill now and its outline later.
bool defersRegionOutline(const Viewer& viewer, const Segment& segment);
// A region that is a window only: it clips but draws nothing of its own.
bool isMaskOnlyRegion(const Viewer& viewer, const Segment& segment);

class FigureDrawOrder {
public:
    FigureDrawOrder(Viewer& viewer, QPainter& painter, Figure& figure, bool tintPass,
                    bool collectHandles, bool useOffscreenLists);

    // Ends the loop iteration at that segment index: the clip groups and
    // region outlines whose last member it is.
    void flush(int index);
    // Every draw-over segment not drawn yet, in order.
    void drawDrawOverSegments();

private:
    void drawClipGroup(int regionId);
    void drawDeferredClipMembers(int regionId);
    // The region alone, outline only, over its clipped segments.
    void drawRegionOutline(int regionId);
    // The draw-over members of the region's subtree that are not clipped.
    void drawUnclippedDrawOverMembers(int regionId);
    void drawSingleSegment(int segmentId);

    // A region's group, or a fill-only region's outline, due at an index.
    struct Due {
        int index;
        int regionId;
        bool outline;
    };

    Viewer& viewer;
    QPainter& painter;
    Figure& figure;
    bool tintPass;
    bool collectHandles;
    bool useOffscreenLists;
    std::vector<Due> due;
    std::vector<int> drawnClipRoots;
    std::vector<int> drawnDrawOverIds;
};
