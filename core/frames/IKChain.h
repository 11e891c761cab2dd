#pragma once

#include <QPointF>

#include <vector>

class Figure;

// One joint of an IK chain: the end point of a segment, or the root.
struct IKJoint {
    QPointF position;
    QPointF restDirection; // unit, from the parent when the joint was added
    double length = 0.0;   // kept from the parent
    int parent = -1;
    std::vector<int> children;
    int segmentId = -1;
    bool pinned = false;
    bool onChain = false; // on the path from a pinned joint to the root
    bool fixedAngle = false;
    QPointF target;
};

// A FABRIK-style solver over a segment tree: joint 0 is the figure origin,
// held in place; the backward pass pulls joints toward pinned targets, the
// forward pass restores every length from the root out.
class IKChain {
public:
    void reset(const QPointF& rootPosition);
    int addJoint(int parent, const QPointF& position, double length, int segmentId,
                 bool fixedAngle);
    void pin(int joint, const QPointF& target);
    void solve(int iterations);

    const std::vector<IKJoint>& joints() const { return m_joints; }

private:
    // Where a joint would like its parent to be.
    struct Proposal {
        bool valid = false;
        QPointF point;
    };

    Proposal proposalForParent(int joint) const;
    // Pinned joints go to their targets, the others to the mean of their
    // children's valid proposals; each joint then proposes for its parent.
    void backwardPass();
    // The mean of the children's valid proposals of this pass.
    Proposal childrenProposal(const std::vector<int>& children) const;
    void forwardPass();
    // The joint's direction from its parent now against when it was added.
    double turnSinceAdded(const IKJoint& joint) const;

    std::vector<IKJoint> m_joints;
    std::vector<Proposal> m_proposals; // by joint, from the running backward pass
};

// Holds the ends of the Anchor segments of a tweened figure on the straight
// line between their key positions, re-posing the tree without changing any
// length. The live-driven figure is left alone.
void applyAnchorIK(Figure& result, const Figure& a, const Figure& b, double t, bool liveDriven);
