#include "motion/MotionPoseApply.h"

#include "geometry/DrawingSegments.h"
#include "geometry/DrawingTransforms.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/Frame.h"
#include "model/MouthHost.h"
#include "motion/BodyPoseMapping.h"
#include "motion/FaceBuildServices.h"
#include "motion/LimbMapping.h"
#include "motion/MotionBinding.h"
#include "motion/MotionMappingServices.h"
#include "motion/MotionPose.h"

#include <algorithm>
#include <cmath>

namespace {

// The direction of the segment's vector; its stored angle while it has no
// length, so that a collapsed segment keeps its direction.
double directionOf(const Segment& segment) {
    return std::hypot(segment.dx, segment.dy) > 1e-12 ? std::atan2(segment.dy, segment.dx)
                                                      : segment.angle;
}

void pointSegment(Segment& segment, double angle, double length) {
    segment.angle = angle;
    segment.length = length;
    segment.updateVector();
}

// The default figure's neck takes the torso's angle when the pose turns the
// torso but leaves the neck alone, so the head does not lag behind. Returns
// the neck's id and change, or -1 when it stays.
std::pair<int, double> followNeck(Figure& figure, const MotionPose& pose) {
    const auto head =
        std::find_if(figure.segments.begin(), figure.segments.end(), [](const Segment& segment) {
            return !segment.polyfillPlaceholder && segment.type == Segment::Ellipse;
        });
    if (head == figure.segments.end() || pose.angles.contains(head->parent))
        return {-1, 0.0};
    const int neckIndex = figure.segmentIndex(head->parent);
    if (neckIndex < 0)
        return {-1, 0.0};
    Segment& neck = figure.segments[std::size_t(neckIndex)];
    const auto torso = pose.angles.find(neck.parent);
    if (neck.parent < 0 || torso == pose.angles.end() || !hasDefaultFigureShape(figure))
        return {-1, 0.0};
    const double before = directionOf(neck);
    pointSegment(neck, torso->second, std::hypot(neck.dx, neck.dy));
    return {neck.id, wrapAngle(torso->second - before)};
}

// The angle change of each turned segment by id; a handful at most, so a
// sorted list beats a tree.
class SegmentChanges {
public:
    explicit SegmentChanges(std::size_t room) { m_changes.reserve(room); }
    void add(int id, double change) {
        const auto at = find(id);
        if (at != m_changes.end() && at->first == id)
            at->second = change;
        else
            m_changes.insert(at, {id, change});
    }
    bool has(int id) const {
        const auto at = find(id);
        return at != m_changes.end() && at->first == id;
    }
    double of(int id) const { return has(id) ? find(id)->second : 0.0; }

private:
    using List = std::vector<std::pair<int, double>>;
    List::iterator find(int id) {
        return std::lower_bound(m_changes.begin(), m_changes.end(), id,
                                [](const auto& entry, int key) { return entry.first < key; });
    }
    List::const_iterator find(int id) const {
        return std::lower_bound(m_changes.begin(), m_changes.end(), id,
                                [](const auto& entry, int key) { return entry.first < key; });
    }
    List m_changes;
};

// Carries the segments that have no change of their own along with the
// nearest turned segment above them.
class ChildCarrier {
public:
    ChildCarrier(Figure& figure, const SegmentChanges& changes)
        : m_figure(figure)
        , m_changes(changes)
        , m_turned(figure.segments.size(), false) {
        // Children by parent id in figure order, read once: the walks below
        // then touch only the subtrees, not every segment at every step.
        m_children.reserve(figure.segments.size());
        for (std::size_t i = 0; i < figure.segments.size(); ++i)
            if (figure.segments[i].parent >= 0)
                m_children.emplace_back(figure.segments[i].parent, i);
        std::sort(m_children.begin(), m_children.end());
        if (figureHasDrawingStrokes(figure))
            m_utilities = &Utilities::instance();
    }

    // Turns the segments hanging below the segment by the angle, down the
    // chain, except those with a change of their own: their subtrees follow
    // when their turn comes. Free drawings turn about the segment's start.
    void rotateChildren(int segmentId, double angle) {
        const int index = m_figure.segmentIndex(segmentId);
        if (index < 0)
            return;
        const QPointF pivot =
            m_utilities
                ? segmentBasePoint(m_figure, m_figure.segments[std::size_t(index)], m_utilities)
                : m_figure.location;
        const double cosine = std::cos(angle);
        const double sine = std::sin(angle);
        m_pending.assign(1, segmentId);
        while (!m_pending.empty()) {
            const int id = m_pending.back();
            m_pending.pop_back();
            auto it = std::lower_bound(m_children.begin(), m_children.end(),
                                       std::pair<int, std::size_t>(id, 0));
            for (; it != m_children.end() && it->first == id; ++it) {
                Segment& child = m_figure.segments[it->second];
                // A damaged file may hold a parent cycle: every segment turns once.
                if (m_turned[it->second] || child.id == segmentId || m_changes.has(child.id))
                    continue;
                m_turned[it->second] = true;
                turn(child, angle, cosine, sine, pivot);
                m_pending.push_back(child.id);
            }
        }
    }

private:
    void turn(Segment& child, double angle, double cosine, double sine, const QPointF& pivot) {
        // Turning the vector itself spares a sine and cosine per segment.
        const double dx = child.dx;
        const double dy = child.dy;
        child.length = std::hypot(dx, dy);
        child.angle = (child.length > 1e-12 ? std::atan2(dy, dx) : child.angle) + angle;
        child.dx = dx * cosine - dy * sine;
        child.dy = dx * sine + dy * cosine;
        child.rotatePicture(angle);
        if (m_utilities && !child.drawingStrokes.empty() && !child.hasDrawingReferenceRect() &&
            !m_utilities->hasInkPlacement(m_figure, child)) {
            rotateDrawingStrokes(child.drawingStrokes, pivot, angle);
            alignSegmentToDrawing(m_figure, child, m_utilities);
        }
    }

    Figure& m_figure;
    const SegmentChanges& m_changes;
    std::vector<std::pair<int, std::size_t>> m_children;
    std::vector<bool> m_turned;
    std::vector<int> m_pending;
    Utilities* m_utilities = nullptr;
};

// Absolute angles and lengths; the segments below a turned one that have no
// angle of their own are carried along, parents first.
void applyPoseAngles(Figure& figure, const MotionPose& pose) {
    if (pose.angles.empty())
        return;
    // Only posed segments and the neck that follows change here; each with
    // its parent's id.
    SegmentChanges changes(pose.angles.size() + 1);
    std::vector<std::pair<int, int>> order;
    order.reserve(pose.angles.size() + 1);
    for (const auto& [id, angle] : pose.angles) {
        const int index = figure.segmentIndex(id);
        if (index < 0)
            continue;
        Segment& segment = figure.segments[std::size_t(index)];
        const double length = std::hypot(segment.dx, segment.dy);
        const double before = length > 1e-12 ? std::atan2(segment.dy, segment.dx) : segment.angle;
        changes.add(id, wrapAngle(angle - before));
        order.emplace_back(id, segment.parent);
        const auto posedLength = pose.lengths.find(id);
        pointSegment(segment, angle,
                     posedLength != pose.lengths.end() ? posedLength->second : length);
    }
    if (const auto [neck, change] = followNeck(figure, pose);
        neck >= 0 && std::abs(change) > 1e-9) {
        changes.add(neck, change);
        const int parent = figure.segments[std::size_t(figure.segmentIndex(neck))].parent;
        order.insert(std::upper_bound(order.begin(), order.end(), std::pair(neck, parent)),
                     std::pair(neck, parent));
    }

    ChildCarrier carrier(figure, changes);
    const auto waiting = [&order](int id) {
        return std::any_of(order.begin(), order.end(),
                           [id](const auto& o) { return o.first == id; });
    };
    while (!order.empty()) {
        auto next = std::find_if(order.begin(), order.end(),
                                 [&](const auto& o) { return o.second < 0 || !waiting(o.second); });
        if (next == order.end())
            next = order.begin();
        const int id = next->first;
        order.erase(next);
        const double change = changes.of(id);
        if (std::abs(change) >= 1e-9)
            carrier.rotateChildren(id, change);
    }
}

// The segment's angle and length that an offset is added to: while a
// recording runs, the segment's in the first key it started from that holds
// it, so that offsets never pile up on keys made from recorded ones.
std::pair<double, double> offsetBase(const Segment& segment, int figureId,
                                     const std::vector<Frame>* recordingStart) {
    if (recordingStart)
        for (const Frame& frame : *recordingStart)
            if (const Figure* figure = frame.findFigure(figureId))
                if (const int index = figure->segmentIndex(segment.id); index >= 0) {
                    const Segment& start = figure->segments[std::size_t(index)];
                    return {directionOf(start), std::hypot(start.dx, start.dy)};
                }
    return {directionOf(segment), std::hypot(segment.dx, segment.dy)};
}

void applyPoseOffsets(Figure& figure, const MotionPose& pose,
                      const std::vector<Frame>* recordingStart) {
    for (const auto& [id, offset] : pose.offsets) {
        const int index = figure.segmentIndex(id);
        if (index < 0)
            continue;
        Segment& segment = figure.segments[std::size_t(index)];
        if (segment.segGroupId >= 0) {
            segment.setLookOffset(offset);
            continue;
        }
        const auto [angle, length] = offsetBase(segment, figure.id, recordingStart);
        segment.setVector(
            QPointF(std::cos(angle) * length + offset.x(), std::sin(angle) * length + offset.y()));
        segment.updateAngleAndLength();
    }
}

void applyPoseImage(Figure& figure, const MotionPose& pose) {
    const int index = pose.imageSegment >= 0 ? figure.segmentIndex(pose.imageSegment) : -1;
    if (index < 0)
        return;
    Segment& segment = figure.segments[std::size_t(index)];
    if (pose.hasLips) {
        // A head with a look of its own keeps it, as lip sync refuses it.
        if (segmentOwnLook(segment) == NoOwnLook)
            faceBuildServices().drawGeneratedMouth(segment, pose.outerLip, pose.innerLip,
                                                   pose.lipStyle, pose.mouthValues, pose.mouthLook);
    } else if (pose.imageIndex >= 0 && pose.imageIsGroup)
        segment.imageIndex = pose.imageIndex;
    else if (pose.imageIndex >= 0)
        segment.segGroupFrame = pose.imageIndex;
}

} // namespace

void applyPoseDepthOrder(Figure& figure, const std::map<int, double>& depths,
                         const std::map<int, int>& depthLinks, const std::set<int>& keep) {
    const std::size_t count = figure.segments.size();
    if (depths.empty() || count < 2)
        return;
    struct Entry {
        std::size_t position;
        double depth;
        std::size_t anchorPosition;
        bool takesDepth;
    };
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        if (figure.segments[i].id < 0)
            continue;
        int index = int(i);
        int anchor = -1;
        for (std::size_t step = 0; step < count + 2 && index >= 0; ++step) {
            const Segment& on = figure.segments[std::size_t(index)];
            if (keep.contains(on.id))
                break;
            if (const auto link = depthLinks.find(on.id);
                link != depthLinks.end() && depths.contains(link->second)) {
                anchor = link->second;
                break;
            }
            if (depths.contains(on.id)) {
                anchor = on.id;
                break;
            }
            index = on.parent < 0 ? -1 : figure.segmentIndex(on.parent);
        }
        const int anchorIndex = anchor < 0 ? -1 : figure.segmentIndex(anchor);
        if (anchorIndex < 0)
            continue;
        entries.push_back(
            {i, depths.at(anchor), std::size_t(anchorIndex), std::size_t(anchorIndex) != i});
    }
    if (entries.size() < 2)
        return;
    std::vector<std::size_t> places;
    for (const Entry& entry : entries)
        places.push_back(entry.position);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.depth != b.depth)
            return a.depth > b.depth;
        if (a.anchorPosition != b.anchorPosition)
            return a.anchorPosition < b.anchorPosition;
        if (a.takesDepth != b.takesDepth)
            return !a.takesDepth;
        return a.position < b.position;
    });
    const std::vector<Segment> before = figure.segments;
    for (std::size_t k = 0; k < entries.size(); ++k)
        figure.segments[places[k]] = before[entries[k].position];
}

void applyMotionPose(Figure& figure, const MotionPose& pose,
                     const std::vector<Frame>* recordingStart) {
    if (pose.hasPosition)
        figure.location = pose.position;
    applyPoseAngles(figure, pose);
    applyPoseOffsets(figure, pose, recordingStart);
    for (const auto& [id, weights] : pose.morphWeights) {
        const int index = figure.segmentIndex(id);
        if (index < 0)
            continue;
        for (auto it = weights.begin(); it != weights.end(); ++it)
            if (!it.key().isEmpty())
                figure.segments[std::size_t(index)].morphWeights[it.key()] = it.value();
    }
    applyPoseImage(figure, pose);
    applyPoseDepthOrder(figure, pose.depths, pose.depthLinks, pose.keep);
    figure.cachedOutlineValid = false;
}

void scaleLiveMorphValues(MotionPose& pose, const Figure& figure, const MotionBinding& binding,
                          const MotionMappingServices& services) {
    for (auto& [id, weights] : pose.morphWeights) {
        if (id == binding.mouth)
            continue;
        const int index = figure.segmentIndex(id);
        if (index < 0)
            continue;
        const int clip = figure.segments[std::size_t(index)].segGroupId;
        for (auto it = weights.begin(); it != weights.end(); ++it) {
            const auto [low, high] = services.morphChannelRange(clip, it.key());
            const double rest = low > 0.0 ? low : (high < 0.0 ? high : 0.0);
            const double t = std::clamp(it.value(), -1.0, 1.0);
            it.value() = t >= 0.0 ? rest + t * (high - rest) : rest + t * (rest - low);
        }
    }
}
