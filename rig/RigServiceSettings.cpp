// The rig settings of the target host (curved chain, solver, mesh edge) on
// every rig target key.
#include "core/Hub.h"
#include "core/ToolOptionsView.h"
#include "rig/RigService.h"

#include <algorithm>
#include <cmath>

namespace {

// Writes the target host's settings to the keys returned by rigTargetKeyFrames, while the getters
// read the current key alone. A setter first tests whether a value would change, then opens a rig
// edit, writes and rebuilds through editTargetHosts, and commits. The mesh edge stretches this
// sequence over a whole drag and remembers whether the open edit is its own to close. The options
// bar may be absent and is tested before use.
constexpr double defaultMeshEdge = 24.0;

} // namespace

// Calls edit before the rebuild, so each figure is rebuilt from the new value. Keys that lack the
// figure or the host are skipped.
template <typename Edit> void RigService::editTargetHosts(Edit edit) {
    for (const auto& [key, frame] : rigTargetKeyFrames()) {
        Figure* figure = frame->findFigure(rigTargetFigureId);
        const int index = figure ? figure->segmentIndex(rigTargetSegmentId) : -1;
        if (index < 0)
            continue;
        edit(*figure, figure->segments[std::size_t(index)]);
        rebuild(*frame, rigTargetFigureId);
    }
}

// Stops at the first target key whose host passes the test; a key without the host counts as a no.
template <typename Test> bool RigService::anyTargetHost(Test test) const {
    for (const auto& [key, frame] : rigTargetKeyFrames()) {
        const Figure* figure = frame->findFigure(rigTargetFigureId);
        const int index = figure ? figure->segmentIndex(rigTargetSegmentId) : -1;
        if (index >= 0 && test(*figure, figure->segments[std::size_t(index)]))
            return true;
    }
    return false;
}

void RigService::setCurvedChain(bool on) {
    Figure* figure = nullptr;
    Segment* host = nullptr;
    ToolOptionsView* bar = ToolOptionsView::current();
    if (!targetOnCurrentKey(figure, host)) {
        if (bar)
            bar->setBoneChainCurved(false);
        return;
    }
    // Asks all target keys, since another one may differ although the current key already matches.
    // If none differs, no undo step is made.
    if (!anyTargetHost([on](const Figure&, const Segment& s) { return s.curvedChain != on; }))
        return;
    beginRigEdit();
    editTargetHosts([on](Figure&, Segment& s) { s.curvedChain = on; });
    commitRigEdit();
    if (bar)
        bar->setBoneChainCurved(on);
}

bool RigService::isCurvedChain() const {
    Figure* figure = nullptr;
    Segment* host = nullptr;
    return targetOnCurrentKey(figure, host) && host->curvedChain;
}

void RigService::setSkinSolverFlexi(bool flexi) {
    Figure* figure = nullptr;
    Segment* host = nullptr;
    const bool found = targetOnCurrentKey(figure, host);
    if (found && host->flexiSolver != flexi) {
        beginRigEdit();
        editTargetHosts([flexi](Figure&, Segment& s) { s.flexiSolver = flexi; });
        commitRigEdit();
    }
    // Shows the stored value rather than the argument, so without a target the toggle goes back to
    // 0.
    if (ToolOptionsView* bar = ToolOptionsView::current())
        bar->setRigToggleIndex(isSkinSolverFlexi() ? 1 : 0);
}

bool RigService::isSkinSolverFlexi() const {
    Figure* figure = nullptr;
    Segment* host = nullptr;
    return targetOnCurrentKey(figure, host) && host->flexiSolver;
}

// Takes a run of calls with dragging set and a last one without it, and joins them into one undo
// step. A single call without dragging opens and commits at once.
void RigService::setMeshEdge(double value, bool dragging) {
    Figure* figure = nullptr;
    Segment* host = nullptr;
    if (!targetOnCurrentKey(figure, host)) {
        ToolOptionsView* bar = ToolOptionsView::current();
        if (!dragging && bar)
            bar->setMeshEdgeLength(defaultMeshEdge);
        return;
    }
    // Limits the edge to 10 to 32, so 40 is stored as 32.
    const double edge = std::clamp(value, 10.0, 32.0);
    // Differences of up to 0.01 count as equal, so a repeated value rebuilds nothing.
    if (anyTargetHost([edge](const Figure&, const Segment& s) {
            return std::abs(s.meshEdge() - edge) > 0.01;
        })) {
        // An edit opened elsewhere is joined and left for its owner to commit. The flag copies
        // pending.open because beginRigEdit may decline to open one.
        if (!pending.open) {
            beginRigEdit();
            meshEdgeEditOpen = pending.open;
        }
        editTargetHosts([edge](Figure&, Segment& s) { s.setMeshEdge(edge); });
        if (dragging)
            m_hub.redrawCanvas();
        else
            m_hub.redrawCanvasAndTimeline();
    }
    // Stands outside the change test, since the last call may bring a value that is already set
    // and must still close the edit.
    if (!dragging && meshEdgeEditOpen) {
        meshEdgeEditOpen = false;
        commitRigEdit();
    }
}

double RigService::rigMeshEdge() const {
    Figure* figure = nullptr;
    Segment* host = nullptr;
    return targetOnCurrentKey(figure, host) ? host->meshEdge() : defaultMeshEdge;
}

// Sets the custom curves of the host's bones back to geometry 0 on the target keys in one rig
// edit. Needs the curved chain to be on at the current key.
void RigService::resetBoneCurves() {
    Figure* figure = nullptr;
    Segment* host = nullptr;
    if (!targetOnCurrentKey(figure, host) || !host->curvedChain)
        return;
    // True only for an id that the host lists, that exists in the figure and that has geometry 2.
    // An id that passes has a valid index, which the loop over ids below relies on.
    const auto customCurve = [](const Figure& f, const Segment& h, int id) {
        if (std::none_of(h.skinBones().begin(), h.skinBones().end(),
                         [id](const SegmentSkinBone& b) { return b.segmentId == id; }))
            return false;
        const int index = f.segmentIndex(id);
        return index >= 0 && f.segments[std::size_t(index)].curveGeometry == 2;
    };
    const auto anyCustom = [&](const Figure& f, const Segment& h) {
        return std::any_of(
            h.skinBones().begin(), h.skinBones().end(),
            [&](const SegmentSkinBone& b) { return customCurve(f, h, b.segmentId); });
    };
    if (!anyTargetHost(anyCustom))
        return;
    beginRigEdit();
    editTargetHosts([&](Figure& f, Segment& h) {
        // Collects the ids first, so the host's bone list is not being walked while segments are
        // changed.
        std::vector<int> ids;
        for (const SegmentSkinBone& bone : h.skinBones())
            if (customCurve(f, h, bone.segmentId))
                ids.push_back(bone.segmentId);
        for (int id : ids)
            f.segments[std::size_t(f.segmentIndex(id))].setCurveGeometry(0);
    });
    commitRigEdit();
}
