// The figure-edit service is made here, with the two small helpers its
// commands share; the commands live in the FigureEditService*.cpp files by
// theme.
#include "core/figures/FigureEditService.h"

#include "core/Hub.h"

FigureEditService::FigureEditService(Hub& hub)
    : HubService(hub) {}

FigureEditService::~FigureEditService() = default;

void FigureEditService::clearSceneState() {
    // A handle grabbed, the rubber captures and a nudge run are of the
    // scene's figures and undo steps, both gone.
    grabbedHandle = false;
    keepingChildren = false;
    rubberInkCaptures.clear();
    m_nudgeRunOpen = false;
}

void FigureEditService::clearSegmentDrawingStrokes(Segment& segment) {
    segment.drawingStrokes.clear();
}

QPointF FigureEditService::mapOffsetToSegmentFrame(const QPointF& a, const QPointF& b,
                                                   const QPointF& r, const QPointF& offset) {
    const double segmentLength = std::hypot(b.x() - a.x(), b.y() - a.y());
    const double referenceLength = std::hypot(r.x(), r.y());
    if (segmentLength <= 1e-8 || referenceLength <= 1e-8)
        return a + offset;
    const QPointF u = (b - a) / segmentLength;
    const QPointF n(-u.y(), u.x());
    const double s = segmentLength / referenceLength;
    return a + s * offset.x() * u + s * offset.y() * n;
}
