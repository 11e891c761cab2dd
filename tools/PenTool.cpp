/*
 * Builds a path node by node from clicks and drags, then turns it into a stroke for the canvas
 * input. The gesture lives in mode: 0 hovering, 1 placing a node, 2 closing on the first node, 3
 * moving the last node, 4 and 5 pulling its out and in handle. press chooses it, move acts on it
 * and release returns it to 0. With auto curve on, handles are computed from the node positions,
 * and the preview adds the hover point as a provisional node. Every path ends in clearPath,
 * directly or through commit.
 */
#include "tools/PenTool.h"

#include "core/Hub.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/ShapeOutline.h"
#include "model/DrawingStroke.h"

#include <QGuiApplication>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

double distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

// ---- Curves ------------------------------------------------------------------------------------

std::vector<PenHandles> computeAutoHandles(const std::vector<QPointF>& points, bool closed,
                                           double x, const std::vector<bool>& corners) {
    // An inner node's handles lie on one tangent, each 2x times the distance to the neighbour on
    // its side. For (0,0), (30,0), (30,30) and x = 1/6 the middle node has l = m = 30 and tangent
    // (0.71, 0.71), so its handles sit 10 away, near (22.9, -7.1) and (37.1, 7.1).
    const int n = int(points.size());
    // The corner list may be shorter than the points; an index outside it counts as no corner.
    const auto isCorner = [&corners](int i) {
        return i >= 0 && i < int(corners.size()) && corners[std::size_t(i)];
    };
    std::vector<PenHandles> handles;
    for (int i = 0; i < n; ++i) {
        const QPointF p = points[std::size_t(i)];
        // The ends of an open path have a neighbour on one side only, so both handles stay on the
        // node.
        if (!closed && (i == 0 || i == n - 1)) {
            handles.emplace_back(p, p);
            continue;
        }
        const QPointF prev = points[std::size_t((i - 1 + n) % n)];
        const QPointF next = points[std::size_t((i + 1) % n)];
        const double l = distance(prev, p);
        const double m = distance(next, p);
        // A neighbour on the same spot gives no direction, and a zero m would be divided by below.
        if (l < 1e-9 || m < 1e-9 || isCorner(i)) {
            handles.emplace_back(p, p);
            continue;
        }
        // The node after a corner keeps its in handle on itself, so the piece coming from the
        // corner is straight; its out handle lies on the chord to the next node. Node 0 has a
        // predecessor only when the path is closed.
        const bool previousCorner = i > 0 ? isCorner(i - 1) : closed && isCorner(n - 1);
        if (previousCorner) {
            handles.emplace_back(p, p + (next - p) * (2 * x));
            continue;
        }
        // Scaling by l / m brings both vectors to length l, so a distant neighbour does not
        // outweigh a near one in the direction.
        QPointF v = (next - p) * (l / m) - (prev - p);
        const double vl = std::hypot(v.x(), v.y());
        // The vector vanishes where the path doubles straight back; the handles then fall on the
        // node.
        v = vl < 1e-9 ? QPointF() : v / vl;
        handles.emplace_back(p - v * (2 * x * l), p + v * (2 * x * m));
    }
    return handles;
}

// Joins each point's out handle to the next point's in handle: n points give n - 1 pieces, or n
// when closed. Fewer than two points, or a handle list of another size, give an empty path.
std::vector<ThickCubic> cubicsFromHandles(const std::vector<QPointF>& points,
                                          const std::vector<PenHandles>& handles, bool closed) {
    std::vector<ThickCubic> pieces;
    const std::size_t n = points.size();
    if (n < 2 || handles.size() != n)
        return pieces;
    for (std::size_t i = 0; i + 1 < n; ++i)
        pieces.push_back(
            cubicPiece(points[i], handles[i].second, handles[i + 1].first, points[i + 1]));
    if (closed)
        pieces.push_back(
            cubicPiece(points[n - 1], handles[n - 1].second, handles[0].first, points[0]));
    return pieces;
}

bool PenTool::autoCurve() const {
    return !hub || hub->toolSettings().toolColorSlot(PenSlot).autocurve;
}

double PenTool::autoCurveFactor() const {
    if (!hub)
        return 1.0 / 6.0;
    const double strength = hub->toolSettings().toolColorSlot(PenSlot).autocurveStrength;
    // Strength 50 gives 1/6, which puts the handles a third of the way to the neighbour; 0 gives
    // straight pieces and 100 doubles the reach to two thirds.
    return std::clamp(strength, 0.0, 100.0) / 50.0 / 6.0;
}

std::vector<QPointF> PenTool::positions() const {
    std::vector<QPointF> result;
    for (const PenNode& node : nodes)
        result.push_back(node.position);
    return result;
}

std::vector<bool> PenTool::corners() const {
    std::vector<bool> result;
    for (const PenNode& node : nodes)
        result.push_back(node.corner);
    return result;
}

// Overwrites the handles of every node, including those pulled by hand. A node is also marked
// sharp when the one before it is a corner, since its in handle then sits on the node.
void PenTool::applyAutoCurve(bool closed) {
    const int n = int(nodes.size());
    if (n < 2)
        return;
    const std::vector<PenHandles> handles =
        computeAutoHandles(positions(), closed, autoCurveFactor(), corners());
    const std::vector<bool> corner = corners();
    for (int i = 0; i < n; ++i) {
        nodes[i].inHandle = handles[std::size_t(i)].first;
        nodes[i].outHandle = handles[std::size_t(i)].second;
        const bool previous = i > 0 ? corner[std::size_t(i - 1)] : closed && corner.back();
        nodes[i].sharp = corner[std::size_t(i)] || previous;
    }
}

// Recomputes the open path from the current settings and redraws it; with auto curve off the
// handles stay as they are.
void PenTool::refreshAutoCurve() {
    if (!autoCurve() || nodes.size() < 2)
        return;
    applyAutoCurve(false);
    rebuildNodePositions();
    refresh();
}

// Uses the handles stored in the nodes, unlike autoCurvePath, which computes fresh ones and leaves
// the nodes alone.
std::vector<ThickCubic> PenTool::buildCubics(bool closed) const {
    std::vector<ThickCubic> pieces;
    const int n = int(nodes.size());
    if (n < 2)
        return pieces;
    const auto add = [&pieces](const PenNode& a, const PenNode& b) {
        pieces.push_back(
            cubicPiece(a.position, a.outHandle, b.inHandle, b.position, a.sharp, b.sharp));
    };
    for (int i = 0; i + 1 < n; ++i)
        add(nodes[i], nodes[i + 1]);
    if (closed)
        add(nodes.back(), nodes.front());
    return pieces;
}

std::vector<ThickCubic> PenTool::autoCurvePath(bool closed) const {
    const std::vector<QPointF> points = positions();
    return cubicsFromHandles(
        points, computeAutoHandles(points, closed, autoCurveFactor(), corners()), closed);
}

// ---- What the canvas draws -------------------------------------------------------------------

bool PenTool::hoveringWithAltAlone() const {
    // Alt alone over a started path announces a corner at the last node, so the previews below use
    // stored handles and a straight next piece.
    return heldAlt && !heldControl && mode == 0 && !nodes.isEmpty();
}

std::vector<ThickCubic> PenTool::displayPath() const {
    if (hoveringWithAltAlone())
        return buildCubics(false);
    if (autoCurve() && closing && nodes.size() > 2)
        return autoCurvePath(true);
    // The hover point takes part as the next node, so the last placed node already bends as it
    // would after a click there.
    if (autoCurve() && extendsPath() && nodes.size() >= 2) {
        const auto [points, closed] = previewPoints();
        std::vector<bool> corner = corners();
        // The provisional point has no corner flag yet; pad the list with false.
        corner.resize(points.size(), false);
        std::vector<ThickCubic> pieces = cubicsFromHandles(
            points, computeAutoHandles(points, closed, autoCurveFactor(), corner), closed);
        // The last piece is the rubber band's.
        if (!pieces.empty())
            pieces.pop_back();
        return pieces;
    }
    return buildCubics(false);
}

// Returns the points the preview curves run through and whether they close. While closing with
// three or more nodes no point is added, because the first node already serves as the next one.
std::pair<std::vector<QPointF>, bool> PenTool::previewPoints() const {
    std::vector<QPointF> points = positions();
    if (autoCurve() && closing && nodes.size() > 2)
        return {points, true};
    if (autoCurve() && extendsPath())
        points.push_back(closing ? nodes.front().position : hoverPoint);
    return {points, false};
}

bool PenTool::extendsPath() const {
    if (nodes.isEmpty())
        return false;
    const QPointF last = nodes.back().position;
    // The closed preview already contains the closing piece, so a separate one is needed only when
    // Alt makes it straight.
    if (autoCurve() && closing && nodes.size() >= 3)
        return hoveringWithAltAlone() && distance(nodes.front().position, last) >= 1;
    // No rubber band while a node is being placed or the last one adjusted; mode 2 still shows it.
    if (mode == 1 || mode == 3 || mode == 4 || mode == 5)
        return false;
    return distance(closing ? nodes.front().position : hoverPoint, last) >= 1;
}

// The piece from the last node to the pointer, or to the first node while closing. Without nodes
// its pressures are all zero.
ThickCubic PenTool::rubberBandPiece() const {
    if (nodes.isEmpty()) {
        ThickCubic none;
        none.pressure0 = none.pressureCp1 = none.pressureCp2 = none.pressure1 = 0;
        return none;
    }
    const PenNode& last = nodes.back();
    const QPointF end = closing ? nodes.front().position : hoverPoint;
    if (hoveringWithAltAlone())
        return cubicPiece(last.position, last.position, end, end, true, true);
    if (autoCurve() && nodes.size() >= 2) {
        const auto [points, closed] = previewPoints();
        const std::size_t n = std::size_t(nodes.size());
        // Index n below exists only if previewPoints added a point; otherwise the stored handles
        // at the end are used.
        if (closed || points.size() > n) {
            std::vector<bool> corner = corners();
            corner.resize(points.size(), false);
            const std::vector<PenHandles> handles =
                computeAutoHandles(points, closed, autoCurveFactor(), corner);
            if (closed)
                return cubicPiece(last.position, handles[n - 1].second, handles[0].first,
                                  nodes.front().position);
            return cubicPiece(last.position, handles[n - 1].second, handles[n].first, end);
        }
    }
    // With manual handles the pointer end has no handle of its own, so the curve is shaped by the
    // last node's out handle alone.
    return cubicPiece(last.position, last.outHandle, closing ? nodes.front().inHandle : end, end,
                      last.sharp, closing ? nodes.front().sharp : true);
}

// Gives a node's handles as the preview curves use them. Returns false when auto curve is off,
// there are fewer than two nodes or the index is out of range, and callers then fall back to the
// stored handles.
bool PenTool::computedHandles(int index, PenHandles& handles) const {
    if (!autoCurve() || nodes.size() < 2)
        return false;
    const auto [points, closed] = previewPoints();
    std::vector<bool> corner = corners();
    corner.resize(points.size(), false);
    const std::vector<PenHandles> all =
        computeAutoHandles(points, closed, autoCurveFactor(), corner);
    if (index < 0 || index >= int(all.size()))
        return false;
    handles = all[std::size_t(index)];
    return true;
}

QPointF PenTool::firstNodePosition() const {
    return nodes.isEmpty() ? QPointF() : nodes.front().position;
}

QPointF PenTool::lastNodePosition() const {
    return nodes.isEmpty() ? QPointF() : nodes.back().position;
}

QPointF PenTool::firstInHandle() const {
    if (nodes.isEmpty())
        return {};
    // An Alt click here would close with a straight piece, so the in handle is shown folded onto
    // the node.
    if (hoveringWithAltAlone() && closing)
        return nodes.front().position;
    PenHandles handles;
    return computedHandles(0, handles) ? handles.first : nodes.front().inHandle;
}

QPointF PenTool::firstOutHandle() const {
    if (nodes.isEmpty())
        return {};
    PenHandles handles;
    if (!hoveringWithAltAlone() && computedHandles(0, handles))
        return handles.second;
    return nodes.front().outHandle;
}

QPointF PenTool::lastInHandle() const {
    if (nodes.isEmpty())
        return {};
    PenHandles handles;
    if (!hoveringWithAltAlone() && computedHandles(int(nodes.size()) - 1, handles))
        return handles.first;
    return nodes.back().inHandle;
}

QPointF PenTool::lastOutHandle() const {
    if (nodes.isEmpty())
        return {};
    // Alt is about to make this node a corner, which has no out handle.
    if (hoveringWithAltAlone())
        return nodes.back().position;
    PenHandles handles;
    return computedHandles(int(nodes.size()) - 1, handles) ? handles.second
                                                           : nodes.back().outHandle;
}

// The first node's handles matter only while closing; those within 1 unit of the node are not
// worth showing.
bool PenTool::showFirstHandles() const {
    if (nodes.isEmpty() || (!closing && mode != 2))
        return false;
    const QPointF first = nodes.front().position;
    return distance(firstInHandle(), first) > 1 || distance(firstOutHandle(), first) > 1;
}

bool PenTool::showLastHandles() const {
    if (nodes.isEmpty())
        return false;
    const QPointF last = nodes.back().position;
    return distance(lastInHandle(), last) > 1 || distance(lastOutHandle(), last) > 1;
}

// ---- Gestures --------------------------------------------------------------------------------

double PenTool::closeDistance() const {
    if (!hub)
        return 10.0;
    // A third or so of the stroke width, within limits: thickness 40 gives 14, 10 gives 8 and 100
    // gives 18.
    return std::clamp(0.35 * hub->toolSettings().toolColorSlot(PenSlot).thickness, 8.0, 18.0);
}

bool PenTool::nearFirstNode(QPointF point) const {
    // Closing takes at least three nodes, so a click back on the first of two does not close the
    // path.
    return nodes.size() >= 3 && distance(point, nodes.front().position) <= closeDistance();
}

// With Shift, turns the point around the anchor to the nearest 15 degrees and keeps its distance:
// an offset of (10, 3), at 16.7 degrees, becomes about (10.08, 2.70). A point on the anchor has no
// angle and is returned unchanged.
QPointF PenTool::snapToAngle(const PenNode& anchor, QPointF point, bool shift) {
    const double d = distance(point, anchor.position);
    if (!shift || d < 1e-6)
        return point;
    const QPointF v = point - anchor.position;
    const double step = M_PI / 12.0;
    const double angle = std::round(std::atan2(v.y(), v.x()) / step) * step;
    return anchor.position + QPointF(std::cos(angle), std::sin(angle)) * d;
}

// Needs at least one node. The corner flag makes the bend survive later auto-curve passes, which
// rewrite handles and sharpness.
void PenTool::makeLastNodeCorner() {
    PenNode& last = nodes.back();
    last.sharp = true;
    last.corner = true;
    last.outHandle = last.position;
}

bool PenTool::press(const ToolPointerEvent& event) {
    if (!hub)
        return false;
    const bool altAlone = event.alt && !event.control && !event.shift;
    // Before a path exists, Alt alone is passed to the canvas input and places no node.
    if (nodes.isEmpty() && altAlone) {
        hub->canvasInput().toolAltClickDrawTarget(event.position, event.alt, event.control,
                                                  event.shift);
        return true;
    }
    const QPointF p = event.position;
    pointerPosition = dragOrigin = p;
    handleDragged = false;
    // Tested before the last node's handles and position, so closing wins where their reaches
    // overlap.
    if (!nodes.isEmpty() && nearFirstNode(p)) {
        closing = true;
        if (event.alt && !event.control) {
            makeLastNodeCorner();
            // With auto curve on, commit derives the same straight closing piece from the last
            // node's corner flag.
            if (!autoCurve()) {
                nodes.front().sharp = true;
                nodes.front().inHandle = nodes.front().position;
            }
            mode = 0;
            commit(true);
        } else if (!autoCurve()) {
            // The path stays open until release, so that a drag can still pull the first node's
            // handles.
            mode = 2;
            refresh();
        } else {
            commit(true);
        }
        return true;
    }
    if (!nodes.isEmpty()) {
        const PenNode& last = nodes.back();
        // Slightly wider than the closing distance: 17.5 for a thickness of 40. Handles are tried
        // before the node, but only if they stand more than 1 unit off it, or they would cover it.
        const double reach = 1.25 * closeDistance();
        if (distance(last.outHandle, last.position) > 1 && distance(p, last.outHandle) <= reach)
            mode = 4;
        else if (distance(last.inHandle, last.position) > 1 && distance(p, last.inHandle) <= reach)
            mode = 5;
        else if (distance(p, last.position) <= reach)
            mode = 3;
        if (mode != 0)
            return true;
    }
    cornerClick = false;
    if (!nodes.isEmpty() && event.alt && !event.control) {
        // The corner belongs to the node before the new one, so it must be set before the append.
        makeLastNodeCorner();
        cornerClick = true;
    }
    // Shift aligns the new node with the last one; the first node has nothing to align with.
    const QPointF position = nodes.isEmpty() ? p : snapToAngle(nodes.back(), p, event.shift);
    nodes.append(PenNode{position, position, position, true, false});
    // The drag threshold is measured from the snapped position, not from the raw press.
    dragOrigin = pointerPosition = hoverPoint = position;
    heldControl = event.control;
    heldAlt = event.alt;
    heldShift = event.shift;
    // The former last node is now an inner one and needs handles on both sides.
    if (autoCurve())
        applyAutoCurve(false);
    rebuildNodePositions();
    mode = 1;
    // Drawing a path drops the current figure and segment selection.
    hub->selection().selectedFigureIds.clear();
    hub->selection().selectedSegment = -1;
    refresh();
    return true;
}

bool PenTool::move(const ToolPointerEvent& event) {
    if (!hub)
        return false;
    pointerPosition = event.position;
    const int n = int(nodes.size());
    if (mode == 1 && n > 0) {
        PenNode& last = nodes.back();
        const QPointF c = snapToAngle(last, event.position, event.shift);
        // Movements of up to 2 units count as a plain click and pull no handles.
        if (distance(c, dragOrigin) > 2) {
            handleDragged = true;
            last.outHandle = c;
            // After an Alt click only the out handle is pulled, and the piece arriving at the node
            // keeps its straight end.
            if (cornerClick) {
                last.inHandle = last.position;
                last.sharp = true;
            } else {
                // Mirrors the handle through the node: a node at (10, 10) pulled to (14, 12) gets
                // its in handle at (6, 8).
                last.inHandle = 2 * last.position - c;
                last.sharp = false;
            }
            rebuildNodePositions();
        }
    } else if (mode == 2 && n > 0) {
        PenNode& first = nodes.front();
        const QPointF c = snapToAngle(first, event.position, event.shift);
        if (distance(c, first.position) > 2) {
            handleDragged = true;
            first.outHandle = c;
            first.inHandle = 2 * first.position - c;
            first.sharp = false;
        }
        closing = true;
    } else if (mode == 3 && n > 0) {
        PenNode& last = nodes.back();
        // Shift aligns the moved node with the one before it; a single node moves freely.
        const QPointF c =
            n == 1 ? event.position : snapToAngle(nodes[n - 2], event.position, event.shift);
        // Handles are absolute points, so they must travel with the node to keep the curve's shape
        // there.
        const QPointF offset = c - last.position;
        last.position += offset;
        last.inHandle += offset;
        last.outHandle += offset;
        rebuildNodePositions();
    } else if ((mode == 4 || mode == 5) && n > 0) {
        PenNode& last = nodes.back();
        const QPointF c = snapToAngle(last, event.position, event.shift);
        if (mode == 4) {
            last.outHandle = c;
            // A smooth node keeps its handles opposite each other; a sharp one lets them move
            // separately.
            if (!last.sharp)
                last.inHandle = 2 * last.position - c;
        } else {
            // With the corner flag left on, an auto-curve pass would fold this node's in handle
            // back onto it.
            if (n >= 2)
                nodes[n - 2].corner = false;
            last.inHandle = c;
            if (!last.sharp)
                last.outHandle = 2 * last.position - c;
        }
    } else {
        // Set before updateHover, which reads it to decide whether the hover point may snap.
        closing = nearFirstNode(event.position);
        updateHover(event.control, event.alt, event.shift);
    }
    refresh();
    return true;
}

bool PenTool::release(const ToolPointerEvent& event) {
    if (!hub)
        return false;
    // Kept aside because mode returns to hovering before the gesture is finished off.
    const int gesture = mode;
    cornerClick = false;
    pointerPosition = event.position;
    handleDragged = false;
    mode = 0;
    if (gesture == 2) {
        commit(true);
        return true;
    }
    // Auto curve replaces handles pulled while placing the node.
    if (gesture == 1 && autoCurve() && nodes.size() >= 2)
        applyAutoCurve(false);
    // The pointer may now rest near the first node, so the closing preview is brought up to date
    // without waiting for a move.
    closing = nearFirstNode(event.position);
    updateHover(event.control, event.alt, event.shift);
    rebuildNodePositions();
    refresh();
    return true;
}

// A path is never carried over from an earlier use of the tool.
void PenTool::activate() {
    clearPath();
}

void PenTool::deactivate() {
    // Read before clearPath empties the nodes, so that a redraw happens only if something was
    // dropped.
    const bool discarded = !nodes.isEmpty();
    clearPath();
    if (discarded && hub)
        hub->redrawCanvasAndTimeline();
}

// Resets nodes, gesture and hover state together and does not redraw; callers do that where
// needed.
void PenTool::clearPath() {
    nodes.clear();
    nodePositions.clear();
    pointerPosition = QPointF();
    hoverPoint = QPointF();
    heldControl = heldAlt = heldShift = false;
    mode = 0;
    handleDragged = false;
    closing = false;
    cornerClick = false;
}

// nodePositions is a copy of the nodes' positions and must be rebuilt after nodes are added, moved
// or removed.
void PenTool::rebuildNodePositions() {
    nodePositions.clear();
    for (const PenNode& node : nodes)
        nodePositions.append(node.position);
}

void PenTool::refresh() const {
    if (hub)
        hub->redrawCanvas();
}

// ---- Keys and commands -------------------------------------------------------------------------

bool PenTool::cancelPenPath() {
    if (nodes.isEmpty())
        return false;
    clearPath();
    if (hub)
        hub->redrawCanvasAndTimeline();
    return true;
}

// Ends the path as it stands; with fewer than two nodes it returns false and leaves the path in
// place.
bool PenTool::commitPenPath() {
    if (nodes.size() < 2)
        return false;
    const int gesture = mode;
    mode = 0;
    handleDragged = false;
    closing = false;
    // A path caught in the middle of its closing drag is committed closed, any other open.
    commit(gesture == 2);
    return true;
}

bool PenTool::removeLastNode() {
    if (nodes.isEmpty())
        return false;
    nodes.removeLast();
    mode = 0;
    cornerClick = false;
    // The corner was made for the piece just removed; the next piece may leave in a curve again.
    if (!nodes.isEmpty())
        nodes.back().corner = false;
    if (autoCurve() && nodes.size() >= 2)
        applyAutoCurve(false);
    rebuildNodePositions();
    // The pointer has not moved, but fewer than three nodes can no longer close.
    closing = !nodes.isEmpty() && nearFirstNode(pointerPosition);
    // No pointer event comes with this command, so the modifiers are read from the application.
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    updateHover(held.testFlag(Qt::ControlModifier), held.testFlag(Qt::AltModifier),
                held.testFlag(Qt::ShiftModifier));
    refresh();
    return true;
}

void PenTool::modifiersChanged(bool control, bool alt, bool shift) {
    // During a gesture the modifiers are read from the pointer events instead.
    if (nodes.isEmpty() || mode != 0)
        return;
    updateHover(control, alt, shift);
    refresh();
}

void PenTool::updateHover(bool control, bool alt, bool shift) {
    heldControl = control;
    heldAlt = alt;
    heldShift = shift;
    // While closing, the target is the first node, so angle snapping is left out.
    hoverPoint = nodes.isEmpty() || closing ? pointerPosition
                                            : snapToAngle(nodes.back(), pointerPosition, shift);
}

// Turns the nodes into a stroke with the pen slot's thickness, brush and paint, and empties the
// tool. Fewer than two nodes make no piece, so such a path is discarded.
void PenTool::commit(bool closed) {
    if (!hub || nodes.size() < 2) {
        clearPath();
        if (hub)
            hub->redrawCanvasAndTimeline();
        return;
    }
    // The handles so far were computed for an open path; closing gives the first and last node a
    // neighbour on both sides.
    if (autoCurve())
        applyAutoCurve(closed);
    // Must come before clearPath, which empties the nodes it reads.
    std::vector<ThickCubic> pieces = buildCubics(closed);
    clearPath();
    if (pieces.empty()) {
        hub->redrawCanvasAndTimeline();
        return;
    }
    const ToolSettingsService& settings = hub->toolSettings();
    const ToolColorSlot& slot = settings.toolColorSlot(PenSlot);
    DrawingStroke stroke;
    stroke.cubics = std::move(pieces);
    stroke.setClosed(closed);
    stroke.setThickness(slot.thickness);
    stroke.setBrushSettings(slot.brush);
    settings.applyToolPaintToDrawingStroke(stroke, PenSlot);
    stroke.ensureStrokeId();
    hub->canvasInput().addPenStroke(std::move(stroke));
    hub->playback().setSelectionMode(2);
    hub->redrawCanvasAndTimeline();
}

// Null when the object registered for the pen is absent or of another type, so callers must check.
PenTool* penTool(const ToolService& tools) {
    return dynamic_cast<PenTool*>(tools.toolObject(ToolId::Pen));
}
