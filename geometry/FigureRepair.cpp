#include "geometry/FigureRepair.h"

#include "model/Frame.h"

#include <functional>
#include <vector>

namespace {

// Follows each element's link (an index, or -1 for none) and unlinks the
// element whose link leads back onto the walk it is part of.
void cutLoops(std::size_t count, const std::function<int(std::size_t)>& next,
              const std::function<void(std::size_t)>& unlink) {
    enum State { Unvisited, OnWalk, Done };
    std::vector<State> state(count, Unvisited);
    // One walk's room serves every walk: most figures are read with this.
    std::vector<std::size_t> walk;
    for (std::size_t start = 0; start < count; ++start) {
        walk.clear();
        for (std::size_t i = start; state[i] == Unvisited;) {
            state[i] = OnWalk;
            walk.push_back(i);
            const int link = next(i);
            if (link < 0)
                break;
            if (state[std::size_t(link)] == OnWalk) {
                unlink(i);
                break;
            }
            i = std::size_t(link);
        }
        for (const std::size_t i : walk)
            state[i] = Done;
    }
}

} // namespace

void cutParentCycles(Figure& figure) {
    cutLoops(
        figure.segments.size(),
        [&figure](std::size_t i) {
            const Segment& segment = figure.segments[i];
            return segment.parent < 0 ? -1 : figure.segmentIndex(segment.parent);
        },
        [&figure](std::size_t i) { figure.segments[i].parent = -1; });
}

void cutAttachmentCycles(Frame& frame) {
    cutLoops(
        frame.figures.size(),
        [&frame](std::size_t i) {
            const Figure& figure = frame.figures[i];
            return figure.attachedFigure == -1 ? -1 : frame.figureIndex(figure.attachedFigure);
        },
        [&frame](std::size_t i) {
            frame.figures[i].attachedFigure = -1;
            frame.figures[i].attachedSegment = -1;
        });
}
