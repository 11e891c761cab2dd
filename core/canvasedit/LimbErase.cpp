/*
 * Erases limbs from a stick figure and splits the figure where it falls apart. eraseLimbFigure
 * tests each segment's ink against the region, or takes a ready span, and turns what remains into
 * a list of kept segments. Parent links then group that list into components, and each component
 * becomes a figure inserted where the old one stood. Positions are read from a copy of the figure
 * taken at the start, because the frame's own list is rewritten at the end. Figures attached to
 * the old one are re-pointed or detached last, once it is known which new figure holds which
 * segment.
 */
#include "core/canvasedit/LimbErase.h"

#include "geometry/SegmentOutline.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/Frame.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

QPainterPath strokedOutline(const QPainterPath& path, double width, Qt::PenCapStyle cap) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

// Where the segment starts: the figure's origin for a root, else its
// parent's end; false when the parent is missing.
bool segmentStart(const Utilities& utilities, const Figure& figure, const Segment& segment,
                  QPointF& start) {
    if (segment.parent == -1) {
        start = figure.location;
        return true;
    }
    const int parent = figure.segmentIndex(segment.parent);
    if (parent < 0)
        return false;
    start = utilities.segmentPosition(figure, figure.segments[std::size_t(parent)]);
    return true;
}

// The floor of 0.5 keeps a hairline limb touchable: 4 * 0.5 * 1 gives 2, while 0.1 becomes 0.5.
double inkWidth(const Figure& figure, const Segment& segment) {
    return std::max(0.5, figure.thickness * figure.scale * segment.thickness);
}

// Bisects between a fraction the dab does not touch and one it does. The outside value may be the
// larger of the two, which is how the far edge is found. Sixteen halvings shrink a gap of 1/24 to
// less than a millionth of the limb.
double refineSpanEdge(const EraserCircle& dab, QPointF start, QPointF end, double outside,
                      double inside, double width) {
    for (int i = 0; i < 16; ++i) {
        const double m = (outside + inside) / 2;
        if (dab.touches(start + (end - start) * m, width))
            inside = m;
        else
            outside = m;
    }
    return (outside + inside) / 2;
}

// The segments of a component, depth first from its roots; a segment joins
// at most one component.
void collectComponent(int root, const std::map<int, std::vector<int>>& children,
                      std::set<int>& taken, std::set<int>& component) {
    std::vector<int> stack{root};
    while (!stack.empty()) {
        const int id = stack.back();
        stack.pop_back();
        // A segment already taken is not entered again, so circular parent links still end and a
        // component started from it stays empty.
        if (!taken.insert(id).second)
            continue;
        component.insert(id);
        if (const auto found = children.find(id); found != children.end())
            for (auto child = found->second.rbegin(); child != found->second.rend(); ++child)
                stack.push_back(*child);
    }
}

// Shared state for building the parts of one split. The references point at the caller's locals
// and must outlive it. The two owned members collect the results: the figures in order, and the
// figure id that each segment ended up in.
struct ComponentBuild {
    Utilities& utilities;
    const Frame& frame;
    const Figure& source;
    const std::vector<Segment>& kept;
    const std::map<int, QPointF>& rootPositions;
    std::vector<Figure> figures;
    std::map<int, int> figureOfSegment;
};

void buildComponentFigure(ComponentBuild& build, const std::set<int>& component, int root,
                          bool keepId) {
    // Starting from a full copy carries over everything that is not set again below, including the
    // location and the polyfills.
    Figure figure = build.source;
    figure.segments.clear();
    figure.id = build.source.id;
    // The id counter starts again with every run; skip ids in use.
    const auto taken = [&build](int id) {
        // The source is still in the frame while parts are built, so its id counts as taken too,
        // as do the ids of parts built earlier.
        return build.frame.findFigure(id) ||
               std::any_of(build.figures.begin(), build.figures.end(),
                           [id](const Figure& built) { return built.id == id; });
    };
    if (!keepId)
        do
            figure.id = build.utilities.nextFigureId();
        while (taken(figure.id));
    // A recorded position belongs to a root made or moved by a cut. Failing that, a root whose
    // parent was erased starts at that parent's old end, and an original root keeps the source's
    // location.
    if (const auto at = build.rootPositions.find(root); at != build.rootPositions.end()) {
        figure.location = at->second;
    } else {
        const int rootIndex = build.source.segmentIndex(root);
        const int parent =
            rootIndex >= 0 ? build.source.segments[std::size_t(rootIndex)].parent : -1;
        const int parentIndex = parent == -1 ? -1 : build.source.segmentIndex(parent);
        // A limb whose parent was erased stays where it hung.
        if (parentIndex >= 0)
            figure.location = build.utilities.segmentPosition(
                build.source, build.source.segments[std::size_t(parentIndex)]);
    }
    for (Segment segment : build.kept) {
        if (!component.count(segment.id))
            continue;
        // A parent outside this component would be a dangling link, so the segment becomes a root.
        if (segment.parent != -1 && !component.count(segment.parent))
            segment.parent = -1;
        build.figureOfSegment[segment.id] = figure.id;
        figure.appendSegment(std::move(segment));
    }
    // Members that went to another part are dropped from the fill, while entries of -1 stay.
    for (Polyfill& polyfill : figure.polyfills)
        std::erase_if(polyfill.segmentIds,
                      [&](int member) { return member != -1 && !component.count(member); });
    // Placeholder segments are never put in the kept list, so they are rebuilt here, after the
    // polyfills have been reduced to those that remain.
    figure.polyfills = Utilities::keptPolyfills(figure);
    figure.rebuildPolyfillPlaceholders();
    build.figures.push_back(std::move(figure));
}

} // namespace

QPainterPath segmentInkPath(Utilities& utilities, const Figure& figure, const Segment& segment) {
    if (segment.polyfillPlaceholder)
        return {};
    const double w = figure.thickness * figure.scale * segment.thickness;
    const double width = std::max(0.5, w);
    if (segment.type == Segment::Ellipse) {
        const SegmentShape shape = utilities.shapeSegmentPath(figure, segment);
        // The shape is placed before it is stroked, so the pen width is not stretched by the
        // placement. The filled inside is united with the stroke, so a hit within the ellipse
        // counts as well.
        const QPainterPath placed = shape.placement().map(shape.path);
        if (w <= 0)
            return placed;
        return placed.united(strokedOutline(placed, width, segmentPenCap(segment)));
    }
    const SegmentShape shape = utilities.segmentPath(figure, segment);
    if (shape.path.isEmpty())
        return {};
    // A tapered limb's path already is its filled outline.
    if (!shape.centerLine.isEmpty() || w <= 0)
        return shape.path;
    return strokedOutline(shape.path, width, segmentPenCap(segment));
}

void removeFigureFromFrame(Frame& frame, int figureIndex) {
    if (figureIndex < 0 || figureIndex >= int(frame.figures.size()))
        return;
    // The id is read before the erase, since it is needed afterwards to find the figures that hung
    // on this one.
    const int removed = frame.figures[std::size_t(figureIndex)].id;
    frame.figures.erase(frame.figures.begin() + figureIndex);
    for (Figure& figure : frame.figures)
        if (figure.attachedFigure == removed)
            Utilities::detachFigure(figure);
}

// Spans are measured as fractions of the straight line from start to end, so a bent or curved
// segment cannot be cut this way.
bool isTrimmableLimb(const Segment& segment) {
    return !segment.polyfillPlaceholder && segment.type == Segment::Line && !segment.bendy &&
           segment.curve == 0.0;
}

double limbCapInset(const Figure& figure, const Segment& segment, double t) {
    double a = figure.thickness * figure.scale * segment.thickness * 0.5;
    if (a <= 0)
        return 0.0;
    // The taper is interpolated in two halves, start to middle and middle to end. With a half
    // width of 5 and tapers 1, 0.5 and 1, t = 0.25 gives a factor of 0.75, so 3.75, and an inset
    // of 1.5. A flat cap needs none.
    if (segment.taperStart() != 1.0 || segment.taperMiddle() != 1.0 || segment.taperEnd() != 1.0)
        a *= t <= 0.5
                 ? segment.taperStart() + (segment.taperMiddle() - segment.taperStart()) * 2 * t
                 : segment.taperMiddle() +
                       (segment.taperEnd() - segment.taperMiddle()) * (t - 0.5) * 2;
    return segment.capStyle == Segment::FlatCap ? 0.0 : 0.4 * a;
}

double limbMinPieceLength(const Figure& figure, const Segment& segment, double t) {
    // A piece must outgrow twice its inset, and 2 at the least: an inset of 1.5 asks for 3, one of
    // 0.8 still asks for 2.
    return std::max(2.0, 2 * limbCapInset(figure, segment, t));
}

bool findLimbEraseSpan(const Utilities& utilities, const Figure& figure, const Segment& segment,
                       const EraserCircle& dab, LimbEraseSpan& span) {
    QPointF start;
    if (!segmentStart(utilities, figure, segment, start))
        return false;
    const QPointF end = utilities.segmentPosition(figure, segment);
    const double length = Utilities::distance(start, end);
    if (length <= 0.001)
        return false;
    // About one step for every two units, within limits: a length of 100 gets 50 steps, 30 is
    // raised to 24 and anything over 1024 stays at 512.
    const int n = std::clamp(int(std::ceil(length * 0.5)), 24, 512);
    const double width = inkWidth(figure, segment);
    int first = -1;
    int last = -1;
    // Only the outermost touched samples are remembered, so an untouched stretch between them is
    // erased too.
    for (int i = 0; i <= n; ++i) {
        if (!dab.touches(start + (end - start) * (double(i) / n), width))
            continue;
        if (first < 0)
            first = i;
        last = i;
    }
    if (first < 0)
        return false;
    // The sample before the first touched one is known to be untouched, which gives the bisection
    // its bracket. At the very start of the limb there is no such sample and the span begins at 0.
    const double t0 = first == 0 ? 0.0
                                 : refineSpanEdge(dab, start, end, double(first - 1) / n,
                                                  double(first) / n, width);
    const double t1 =
        last == n ? 1.0
                  : refineSpanEdge(dab, start, end, double(last + 1) / n, double(last) / n, width);
    if (t0 >= t1)
        return false;
    span.t0 = t0;
    span.t1 = t1;
    span.start = start;
    span.end = end;
    span.cutStart = start + (end - start) * t0;
    span.cutEnd = start + (end - start) * t1;
    return true;
}

bool eraseLimbFigure(Utilities& utilities, Frame& frame, int figureId, const QPainterPath& region,
                     bool trim, const EraserCircle* dab, const LimbEraseSpan* givenSpan,
                     std::vector<int>* builtIds) {
    const int index = frame.figureIndex(figureId);
    if (index < 0)
        return false;
    // Every position below is read from the figure as it was.
    const Figure source = frame.figures[std::size_t(index)];
    // The original roots are remembered because the part standing on them keeps the figure's id.
    // The child lists serve to hand children over when their parent is cut.
    std::set<int> rootIds;
    std::map<int, std::vector<int>> sourceChildren;
    for (const Segment& segment : source.segments) {
        if (segment.polyfillPlaceholder)
            continue;
        if (segment.parent == -1)
            rootIds.insert(segment.id);
        else
            sourceChildren[segment.parent].push_back(segment.id);
    }

    std::vector<Segment> kept;
    std::map<int, int> reparent;
    std::set<int> orphans;
    std::map<int, QPointF> rootPositions;
    // Taken once and counted up locally, so several limbs cut in one pass get different ids.
    int nextId = Utilities::nextSegmentId(source);
    bool hit = false;
    // Segment vectors are stored unscaled while spans are in scene units, so lengths are divided
    // by this: at scale 2, a piece 30 long gets a vector of 15. The lower bound avoids dividing by
    // zero.
    const double scale = std::max(source.scale, 1e-6);
    for (const Segment& segment : source.segments) {
        if (segment.polyfillPlaceholder)
            continue;
        // With a given span only its own segment is cut, and the region is not consulted at all.
        if (givenSpan && segment.id != givenSpan->segmentId) {
            kept.push_back(segment);
            continue;
        }
        if (!givenSpan) {
            const QPainterPath ink = segmentInkPath(utilities, source, segment);
            if (ink.isEmpty() || !region.intersects(ink)) {
                kept.push_back(segment);
                continue;
            }
        }
        hit = true;
        // Going on without adding to the kept list is what removes a segment.
        if (!trim || !isTrimmableLimb(segment))
            continue;
        LimbEraseSpan span;
        if (givenSpan)
            span = *givenSpan;
        else if (!dab || !findLimbEraseSpan(utilities, source, segment, *dab, span))
            continue;
        const double length = Utilities::distance(span.start, span.end);
        if (length <= 0.001)
            continue;
        const QPointF direction = (span.end - span.start) / length;
        // The inset is capped by the length left on its side, so a piece never ends before it
        // starts. For a length of 100, a cut from 0.4 to 0.6 and insets of 1.5, the pieces cover 0
        // to 38.5 and 61.5 to 100. A given span is cut exactly where it says.
        const double inset0 =
            givenSpan ? 0.0 : std::min(span.t0 * length, limbCapInset(source, segment, span.t0));
        const double inset1 =
            givenSpan ? 0.0
                      : std::min((1 - span.t1) * length, limbCapInset(source, segment, span.t1));
        const QPointF firstEnd = span.cutStart - direction * inset0;
        const QPointF secondStart = span.cutEnd + direction * inset1;
        const bool keepFirst = Utilities::distance(span.start, firstEnd) >
                               limbMinPieceLength(source, segment, span.t0);
        const bool keepSecond = Utilities::distance(secondStart, span.end) >
                                limbMinPieceLength(source, segment, span.t1);
        const std::vector<int>& children = sourceChildren[segment.id];
        if (keepFirst) {
            // The near piece keeps the id and the parent, so its place in the figure is unchanged.
            Segment first = segment;
            first.setVector((firstEnd - span.start) / scale);
            first.updateAngleAndLength();
            kept.push_back(first);
        }
        if (keepSecond) {
            Segment second = segment;
            // The far piece takes over the old id only when the near one is gone, as two segments
            // may not share it. It has lost its link to the parent, so its start is recorded as a
            // root position.
            second.id = keepFirst ? nextId++ : segment.id;
            second.parent = -1;
            second.setVector((span.end - secondStart) / scale);
            second.updateAngleAndLength();
            rootPositions[second.id] = secondStart;
            // Children hang on the limb's far end, so they follow the far piece.
            for (const int child : children)
                reparent[child] = second.id;
            kept.push_back(second);
        } else if (keepFirst) {
            // Only the near piece is left, so the children come loose and are placed at its new
            // end.
            for (const int child : children) {
                orphans.insert(child);
                rootPositions[child] = firstEnd;
            }
        }
    }
    if (!hit)
        return false;

    std::set<int> survivors;
    // Parent links are rewritten after the loop, so it does not matter whether a child comes
    // before or after its parent in the list.
    for (Segment& segment : kept) {
        if (const auto to = reparent.find(segment.id); to != reparent.end())
            segment.parent = to->second;
        else if (orphans.count(segment.id))
            segment.parent = -1;
        survivors.insert(segment.id);
    }
    if (survivors.empty()) {
        removeFigureFromFrame(frame, index);
        return true;
    }

    std::vector<int> sourceRoots;
    std::vector<int> newRoots;
    std::map<int, std::vector<int>> children;
    // Sorts the kept segments into original roots, new roots and children. A segment whose parent
    // was erased completely still names it, and counts as a new root because that parent did not
    // survive.
    for (const Segment& segment : kept) {
        if (segment.parent == -1 && rootIds.count(segment.id))
            sourceRoots.push_back(segment.id);
        else if (segment.parent == -1 || !survivors.count(segment.parent))
            newRoots.push_back(segment.id);
        else
            children[segment.parent].push_back(segment.id);
    }
    // With survivors but no root, the parent links must run in a circle. The lowest id then serves
    // as the root.
    if (sourceRoots.empty() && newRoots.empty())
        newRoots.push_back(*survivors.begin());

    ComponentBuild build{utilities, frame, source, kept, rootPositions, {}, {}};
    std::set<int> taken;
    bool hasMain = false;
    if (!sourceRoots.empty()) {
        // All original roots share one component, so a figure that had several roots is not split
        // merely for that.
        std::set<int> component;
        for (const int root : sourceRoots)
            collectComponent(root, children, taken, component);
        buildComponentFigure(build, component, sourceRoots.front(), true);
        hasMain = true;
    }
    for (const int root : newRoots) {
        std::set<int> component;
        collectComponent(root, children, taken, component);
        if (!component.empty())
            buildComponentFigure(build, component, root, false);
    }

    // The parts go in at the old index one after another, which keeps their place among the
    // frame's figures. The id is noted before the figure is moved from.
    frame.figures.erase(frame.figures.begin() + index);
    for (std::size_t i = 0; i < build.figures.size(); ++i) {
        if (builtIds)
            builtIds->push_back(build.figures[i].id);
        frame.figures.insert(frame.figures.begin() + index + long(i), std::move(build.figures[i]));
    }
    for (Figure& figure : frame.figures) {
        if (figure.attachedFigure != source.id)
            continue;
        // A figure hung on a segment follows it into whichever part holds it now, and is detached
        // if the segment is gone. One hung on the figure as a whole stays while the main part
        // keeps the id.
        if (figure.attachedSegment != -1) {
            const auto holder = build.figureOfSegment.find(figure.attachedSegment);
            if (holder == build.figureOfSegment.end())
                Utilities::detachFigure(figure);
            else
                figure.attachedFigure = holder->second;
        } else if (!hasMain) {
            Utilities::detachFigure(figure);
        }
    }
    return true;
}
