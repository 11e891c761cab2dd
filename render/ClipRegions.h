#pragma once

// The order in which one full draw of a figure paints its clip regions, their
// clipped segments and draw-over segments. A region's clipped content is drawn
// when the segment loop reaches the last segment of the region's group; a
// fill-only region draws its fill in place and its outline after its clipped
// segments; draw-over segments are drawn once, after the rest.
#include <functional>
#include <vector>

class CanvasRenderer;
class Figure;
class FrameRenderer;
class QPainter;
struct Segment;

// The segment waits for a later single-segment pass: of the figure's full
// draw, or of its clip region group's late pass.
bool isDeferredInMainPass(const CanvasRenderer& renderer, const Figure& figure,
                          const Segment& segment);
// The segment is a fill-only region drawing its fill now and its outline later.
bool defersRegionOutline(const CanvasRenderer& renderer, const Segment& segment);
// A region that is a window only: it clips but draws nothing of its own.
bool isMaskOnlyRegion(const CanvasRenderer& renderer, const Segment& segment);

class FigureDrawOrder {
public:
    // One more pass of the figure's draw limited to a segment; collects its
    // handles when asked.
    using SegmentPass = std::function<void(int onlySegmentId, bool collectHandles)>;

    FigureDrawOrder(CanvasRenderer& renderer, FrameRenderer& frameRenderer, QPainter& painter,
                    Figure& figure, bool tintPass, bool collectHandles, SegmentPass drawSegment);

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

    CanvasRenderer& renderer;
    FrameRenderer& frameRenderer;
    QPainter& painter;
    Figure& figure;
    bool tintPass;
    bool collectHandles;
    SegmentPass drawSegment;
    std::vector<Due> due;
    std::vector<int> drawnClipRoots;
    std::vector<int> drawnDrawOverIds;
};
