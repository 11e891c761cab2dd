// Picking clip segments by what they show rather than by their limb.
#include "geometry/Utilities.h"

#include "geometry/UtilitiesHost.h"
#include "model/Figure.h"

namespace {

// Static segments hold still for every tool but this one, the edit tool.
constexpr int editTool = 1;

} // namespace

int Utilities::pickClipSegmentAt(QPointF point, const Figure& figure) const {
    if (!m_clipHitTest)
        return -1;
    const bool editing = m_host && m_host->activeTool() == editTool;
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
