#pragma once

#include <QPixmap>
#include <QPointF>
#include <QSize>

#include <array>

class CanvasRenderer;
class Figure;
class FrameRenderer;
class Group;
class QPainter;
struct Segment;

// Clip segments: a frame of a movie clip drawn on a segment, placed rigidly
// by the clip transform or bent along the segment's spine by a group warp.
// Clips nest; each level saves and restores the clip state it changes.
class ClipSegments {
public:
    ClipSegments(CanvasRenderer& renderer, FrameRenderer& frameRenderer);

    // The segment's clip at the frame it shows, placed or bent onto it.
    // singleSegment: the figure draws only this segment (a late or mask pass).
    void drawClipSegment(QPainter& painter, Figure& figure, Segment& segment, bool tintPass,
                         bool collect, bool useOffscreenLists, bool singleSegment);
    void drawClipContent(QPainter& painter, Figure& figure, Segment& segment, bool tintPass,
                         bool collect, bool useOffscreenLists, bool singleSegment);
    // The clip frame a clip segment shows now, and the key offset its own
    // clips count from; -1 when it shows none.
    int clipFrameShown(const Figure& figure, const Segment& segment, const Group& clip,
                       int& keyOffset) const;
    // The affine placement of a clip on its segment (see clipTransform).
    std::array<double, 7> clipPlacementOf(const Figure& figure, const Segment& segment,
                                          const Group& clip) const;
    // A transparent-ready pixmap of that logical size at the render ratio.
    QPixmap makeRenderPixmap(QSize size) const;
    // Places the eye-look pad of a clip segment next to a scene point.
    void placeLookPad(const Figure& figure, const Segment& segment, QPointF point);

private:
    CanvasRenderer& renderer;
    FrameRenderer& frameRenderer;
};
