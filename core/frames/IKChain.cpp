/*
 * Solves a tree of joints so that pinned ones approach their targets while lengths hold, and uses
 * that to keep anchored segments in place during a tween. A chain is built with reset, then
 * addJoint from parents to children, then pin, then solve, which alternates the backward and
 * forward pass. Both passes rely on each joint having a higher index than its parent.
 * applyAnchorIK builds such a chain from the tweened figure, pins the interpolated anchor
 * positions and writes the solved directions back as segment angles.
 */
#include "core/frames/IKChain.h"

#include "core/frames/Interpolation.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"

#include <cmath>
#include <map>

namespace {

// Scene distances are far from overflow, so the plain root serves; hypot's
// guards cost as much as the rest of a solver step.
double norm(const QPointF& v) {
    return std::sqrt(v.x() * v.x() + v.y() * v.y());
}

double direction(const QPointF& v) {
    return std::atan2(v.y(), v.x());
}

} // namespace

void IKChain::reset(const QPointF& rootPosition) {
    m_joints.clear();
    IKJoint root;
    // The root keeps the default parent of -1, which ends the walk in pin and marks it as having
    // nobody to propose to.
    root.position = rootPosition;
    m_joints.push_back(root);
}

int IKChain::addJoint(int parent, const QPointF& position, double length, int segmentId,
                      bool fixedAngle) {
    IKJoint joint;
    joint.position = position;
    joint.length = length;
    joint.parent = parent;
    joint.segmentId = segmentId;
    joint.fixedAngle = fixedAngle;
    // The parent must already be in the chain. The length is stored as given, not measured, so a
    // position at another distance is corrected by the first forward pass that moves the joint.
    const QPointF d = position - m_joints[std::size_t(parent)].position;
    const double distance = norm(d);
    // A joint lying on its parent has no direction, so the x axis stands in and a division by zero
    // is avoided.
    joint.restDirection = distance <= 1e-9 ? QPointF(1.0, 0.0) : d / distance;
    const int index = int(m_joints.size());
    m_joints.push_back(joint);
    m_joints[std::size_t(parent)].children.push_back(index);
    return index;
}

void IKChain::pin(int joint, const QPointF& target) {
    m_joints[std::size_t(joint)].target = target;
    m_joints[std::size_t(joint)].pinned = true;
    // Marking the whole path to the root tells the forward pass which joints may turn freely;
    // joints off the path keep their rest direction.
    for (int j = joint; j != -1; j = m_joints[std::size_t(j)].parent)
        m_joints[std::size_t(j)].onChain = true;
}

IKChain::Proposal IKChain::proposalForParent(int joint) const {
    const IKJoint& j = m_joints[std::size_t(joint)];
    if (j.parent == -1)
        return {};
    const QPointF d = m_joints[std::size_t(j.parent)].position - j.position;
    const double distance = norm(d);
    if (distance < 1e-9)
        return {true, j.position};
    // The proposal lies on the line to the parent's present position, at the joint's length. With
    // the joint at (10, 0), the parent at (0, 0) and a length of 4, it is (6, 0).
    return {true, j.position + d * (j.length / distance)};
}

void IKChain::backwardPass() {
    // A joint's index is above its parent's: children come first from the end.
    for (std::size_t k = m_joints.size(); k-- > 0;) {
        IKJoint& j = m_joints[k];
        // A pinned joint ignores its children, so pins further out do not pull it off its target.
        if (j.pinned) {
            j.position = j.target;
        } else {
            const Proposal average = childrenProposal(j.children);
            // A branch without a pin has no proposals to pass on. It stays put and proposes
            // nothing, so it does not hold its parent back.
            if (!average.valid) {
                m_proposals[k] = {};
                continue;
            }
            j.position = average.point;
        }
        m_proposals[k] = proposalForParent(int(k));
    }
}

IKChain::Proposal IKChain::childrenProposal(const std::vector<int>& children) const {
    QPointF sum;
    int count = 0;
    for (const int child : children) {
        const Proposal& proposal = m_proposals[std::size_t(child)];
        if (proposal.valid) {
            sum += proposal.point;
            ++count;
        }
    }
    if (count == 0)
        return {};
    // A chain joint has one child: dividing by one changes nothing.
    return {true, count == 1 ? sum : sum / count};
}

double IKChain::turnSinceAdded(const IKJoint& joint) const {
    if (joint.parent == -1)
        return 0.0;
    const QPointF fromParent = joint.position - m_joints[std::size_t(joint.parent)].position;
    // Both directions are plain atan2 angles and their difference is not folded, so it can exceed
    // half a turn; it serves as a rotation only.
    return norm(fromParent) > 1e-9 ? direction(fromParent) - direction(joint.restDirection) : 0.0;
}

void IKChain::forwardPass() {
    // Parents first: every joint is placed before its children read it.
    for (const IKJoint& j : m_joints) {
        const QPointF origin = j.position;
        for (const int index : j.children) {
            IKJoint& child = m_joints[std::size_t(index)];
            // A fixed angle is tested first and wins over being on a chain, so such a joint
            // follows its parent's turn even when it is pinned.
            if (child.fixedAngle) {
                // Only fixed-angle children need the joint's turn; most joints have none.
                child.position =
                    origin +
                    child.length * Utilities::rotateVector(turnSinceAdded(j), child.restDirection);
            } else if (child.onChain) {
                // The direction found by the backward pass is kept and only the distance is
                // restored: a child at (6, 8) from the origin with a length of 5 goes to (3, 4).
                const QPointF d = child.position - origin;
                const double distance = norm(d);
                if (distance > 1e-9)
                    child.position = origin + d * (child.length / distance);
            } else {
                child.position = origin + child.length * child.restDirection;
            }
        }
    }
}

void IKChain::solve(int iterations) {
    if (m_joints.empty())
        return;
    // The backward pass may move joint 0 like any other, so its place is saved and put back before
    // each forward pass.
    const QPointF root = m_joints.front().position;
    m_proposals.assign(m_joints.size(), Proposal{});
    for (int i = 0; i < iterations; ++i) {
        backwardPass();
        m_joints.front().position = root;
        // Ending on the forward pass favours lengths over targets: a target out of reach is
        // approached, not met.
        forwardPass();
    }
}

void applyAnchorIK(Figure& result, const Figure& a, const Figure& b, double t, bool liveDriven) {
    if (liveDriven)
        return;
    const Utilities& utilities = Utilities::instance();
    std::map<int, QPointF> targets;
    // Anchors are taken from a alone; a segment that is an anchor only in b gets no target.
    for (const Segment& segment : a.segments) {
        if (!segment.anchor)
            continue;
        const QPointF inA = utilities.segmentPosition(a, segment);
        const int twin = b.segmentIndex(segment.id);
        // Without a counterpart in b there is no line to follow, so the anchor is held where a has
        // it.
        if (twin < 0) {
            targets[segment.id] = inA;
            continue;
        }
        const QPointF inB = utilities.segmentPosition(b, b.segments[std::size_t(twin)]);
        targets[segment.id] = QPointF(lerp(inA.x(), inB.x(), t), lerp(inA.y(), inB.y(), t));
    }
    if (targets.empty())
        return;

    IKChain chain;
    chain.reset(result.location);
    // A parent id of -1 stands for the figure origin, so segments without a parent hang on joint
    // 0.
    std::map<int, int> jointOf{{-1, 0}};
    // Segments may be listed before their parents, so the list is gone through until a pass adds
    // nothing. If a child precedes its parent, the first pass adds the parent and the second the
    // child. Segments whose parent is never found get no joint.
    for (std::size_t pass = 0; pass <= result.segments.size(); ++pass) {
        bool added = false;
        for (const Segment& segment : result.segments) {
            if (jointOf.contains(segment.id))
                continue;
            const auto parent = jointOf.find(segment.parent);
            if (parent == jointOf.end())
                continue;
            jointOf[segment.id] =
                chain.addJoint(parent->second, utilities.segmentPosition(result, segment),
                               segment.length * result.scale, segment.id, segment.fixedAngle);
            added = true;
        }
        if (!added)
            break;
    }
    for (const auto& [segmentId, target] : targets) {
        const auto joint = jointOf.find(segmentId);
        // An anchor of a that the result does not hold, or that found no joint, is skipped.
        if (joint != jointOf.end())
            chain.pin(joint->second, target);
    }
    chain.solve(15);

    const auto& joints = chain.joints();
    // Joints come parents first, so each start point is read after the parent segment has been
    // given its new angle. Joint 0 is the origin and has no segment.
    for (std::size_t i = 1; i < joints.size(); ++i) {
        const int index = result.segmentIndex(joints[i].segmentId);
        if (index < 0)
            continue;
        Segment& segment = result.segments[std::size_t(index)];
        const int parent = result.segmentIndex(segment.parent);
        const QPointF start =
            segment.parent == -1 || parent < 0
                ? result.location
                : utilities.segmentPosition(result, result.segments[std::size_t(parent)]);
        const QPointF d = joints[i].position - start;
        // A segment the solve left pointing as it did keeps its vector.
        if (d.isNull() || std::abs(direction(d) - std::atan2(segment.dy, segment.dx)) < 1e-9)
            continue;
        segment.angle = direction(d);
        segment.updateVector();
    }
}
