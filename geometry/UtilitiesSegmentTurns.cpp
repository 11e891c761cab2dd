#include "geometry/Utilities.h"

#include "model/Frame.h"

#include <algorithm>
#include <cmath>

void Utilities::rotateChildSegments(Frame& frame, int figureId, int segmentId, double angle,
                                    const std::vector<int>& excludedIds) {
    Figure* figure = frame.findFigure(figureId);
    if (!figure)
        return;
    const bool turns = std::abs(angle) > 1e-9;
    if (turns && segmentId != -1)
        figure->rotateChildDrawings(segmentId, angle, this);

    std::vector<int> turned;
    for (Segment& child : figure->segments) {
        if (child.parent != segmentId || child.id == segmentId ||
            std::find(excludedIds.begin(), excludedIds.end(), child.id) != excludedIds.end())
            continue;
        turned.push_back(child.id);
        child.angle = std::atan2(child.dy, child.dx) + angle;
        child.rotatePicture(angle);
        child.updateVector();
        // Figures hanging from the child follow its end and turn with it.
        const QPointF end = segmentPosition(*figure, child);
        for (Figure& hanging : frame.figures) {
            if (hanging.id == figureId || hanging.attachedFigure != figureId ||
                hanging.attachedSegment != child.id)
                continue;
            hanging.setLocation(end);
            rotateChildSegments(frame, hanging.id, -1, angle);
        }
    }
    for (const int id : turned)
        rotateChildSegments(frame, figureId, id, angle, excludedIds);
    if (turns) {
        for (Segment& own : figure->segments)
            own.shape = segmentPath(*figure, own);
        figure->invalidateRenderCache();
    }
}
