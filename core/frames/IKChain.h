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
    // Where a joint would like its parent to be.
    struct Proposal {
        bool valid = false;
        QPointF point;
    };

    void reset(const QPointF& rootPosition);
    int addJoint(int parent, const QPointF& position, double length, int segmentId,
                 bool fixedAngle);
    void pin(int joint, const QPointF& target);
    Proposal proposalForParent(int joint) const;
    Proposal backwardPass(int joint);
    // Runs the backward pass of each child; the mean of their valid proposals.
    Proposal childrenProposal(const std::vector<int>& children);
    void forwardPass(int joint);
    void solve(int iterations);

    const std::vector<IKJoint>& joints() const { return m_joints; }

private:
    std::vector<IKJoint> m_joints;
};

// Holds the ends of the Anchor segments of a tweened figure on the straight
// line between their key positions, re-posing the tree without changing any
// length. The live-driven figure is left alone.
void applyAnchorIK(Figure& result, const Figure& a, const Figure& b, double t, bool liveDriven);
