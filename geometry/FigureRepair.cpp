#include "geometry/FigureRepair.h"

#include "model/Frame.h"

#include <QVarLengthArray>

#include <cstdint>

namespace {

// Follows each element's link (an index, or -1 for none) and unlinks the
// element whose link leads back onto the walk it is part of. Every figure
// read passes here: its room stands on the stack for a figure's worth.
template <class Next, class Unlink> void cutLoops(std::size_t count, Next next, Unlink unlink) {
    enum State : std::uint8_t { Unvisited, OnWalk, Done };
    QVarLengthArray<State, 64> state(qsizetype(count), Unvisited);
    // One walk's room serves every walk.
    QVarLengthArray<std::size_t, 64> walk;
    for (std::size_t start = 0; start < count; ++start) {
        walk.clear();
        for (std::size_t i = start; state[qsizetype(i)] == Unvisited;) {
            state[qsizetype(i)] = OnWalk;
            walk.push_back(i);
            const int link = next(i);
            if (link < 0)
                break;
            if (state[link] == OnWalk) {
                unlink(i);
                break;
            }
            i = std::size_t(link);
        }
        for (const std::size_t i : walk)
            state[qsizetype(i)] = Done;
    }
}

// Whether every segment's parent, where it has one, is found before it in the
// list, as a rig is nearly always listed: then no link leads back round, and
// the walk has nothing to cut.
bool parentsComeFirst(const Figure& figure) {
    for (std::size_t i = 0; i < figure.segments.size(); ++i) {
        const int parent = figure.segments[i].parent;
        // A parent no segment has (-1) is no link.
        if (parent >= 0 && figure.segmentIndex(parent) >= int(i))
            return false;
    }
    return true;
}

} // namespace

void cutParentCycles(Figure& figure) {
    if (parentsComeFirst(figure))
        return;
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
