// Picking clip segments by what they show rather than by their limb.
#include "geometry/Utilities.h"

#include "geometry/UtilitiesHost.h"
#include "model/Figure.h"
#include "model/ToolId.h"

int Utilities::pickClipSegmentAt(QPointF point, const Figure& figure) const {
    if (!m_clipHitTest)
        return -1;
    // Static segments hold still for every tool but the edit tool.
    const bool editing = m_host && m_host->activeTool() == ToolId::Edit;
    // Draw-over segments are drawn last, so they are on top.
    for (const bool drawOver : {true, false}) {
        for (int i = int(figure.segments.size()) - 1; i >= 0; --i) {
            const Segment& candidate = figure.segments[std::size_t(i)];
            if (candidate.segGroupId == -1 || candidate.drawOver != drawOver ||
                (candidate.isStatic && !editing))
                continue;
            // The test shows the clip at the shown frame on a copy.
            Segment segment = candidate;
            if (m_clipHitTest(figure, segment, point))
                return i;
        }
    }
    return -1;
}
