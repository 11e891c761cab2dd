// The selected Energy effect's origin and end handles, and the two one-shot
// segment picks (the Energy target and a segment's clip window).
#include "canvas/handles/EffectHandles.h"

#include "canvas/Viewer.h"
#include "core/DisplayService.h"
#include "core/ToolService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"

#include "core/Hub.h"
#include "fx/AuraChain.h"
#include "fx/FxService.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Left squared so hit tests need no square root; callers compare it with a squared limit, such as
// 144 for a reach of 12 pixels.
double squaredDistance(QPointF a, QPointF b) {
    const QPointF d = a - b;
    return QPointF::dotProduct(d, d);
}

// With these tools active, a figure under the pointer takes precedence over the origin handle,
// both in the press and in the hover cursor.
bool picksFigures(int tool) {
    return tool == ToolId::Move || tool == ToolId::Edit || tool == ToolId::IK ||
           tool == ToolId::Tween;
}

// Both flags must hold: an Energy effect that is enabled but not active gets no handles and is
// passed over by the fallback search in auraPress.
bool isLiveEnergy(const FigureFx& fx) {
    return fx.kind == FigureFx::Energy && fx.enabled && fx.active;
}

// The result points into the vector passed in, so that vector must outlive it. Null means the
// figure has no chain for that segment, which callers must expect because an effect can hold an id
// the figure lacks.
const AuraTarget* chainWithId(const std::vector<AuraTarget>& chains, int id) {
    for (const AuraTarget& chain : chains)
        if (chain.segmentId == id)
            return &chain;
    return nullptr;
}

} // namespace

// The hub test comes first because the later terms dereference it. The segment picks do not depend
// on this: auraPress and auraMove deal with an armed pick before asking, and drawAuraHandles asks
// only when no pick is armed.
bool EffectHandles::auraHandlesEnabled() const {
    return viewer.hub && !viewer.frameView.playingSnapshot && !viewer.locationPickActive &&
           !viewer.hub->clips().clipEditActive &&
           !viewer.hub->characterCommands().characterWorkspaceActive &&
           viewer.hub->display().showSceneFx;
}

// Both outputs are written only when the result is true; on false they keep what the caller had in
// them.
bool EffectHandles::selectedFigureWithEffects(Figure& figure, std::vector<FigureFx>& stack) const {
    if (!viewer.hub || viewer.hub->selection().selectedFigureIds.empty() ||
        !viewer.hub->isValidLayer(viewer.hub->currentLayer))
        return false;
    // With several figures selected, only the first one in the list is looked up.
    const int id = viewer.hub->selection().selectedFigureIds.front();
    for (Figure& candidate : viewer.hub->frames().getFiguresAt(viewer.hub->playback().playhead,
                                                               viewer.hub->currentLayer)) {
        if (candidate.id == id) {
            // The stack has to be copied before the next line, because the move may leave the
            // candidate's own stack empty.
            stack = candidate.fxStack;
            figure = std::move(candidate);
            return true;
        }
    }
    return false;
}

// Wider than selectedFigureWithEffects: when that finds nothing, the figure owning the first
// selected segment will do, so a clip window can be picked with only segments selected. The first
// half of a segment pair is the figure id.
bool EffectHandles::clipWindowPickFigure(Figure& figure) const {
    std::vector<FigureFx> stack;
    if (selectedFigureWithEffects(figure, stack))
        return true;
    if (!viewer.hub || viewer.hub->selection().selectedSegmentPairs.empty() ||
        !viewer.hub->isValidLayer(viewer.hub->currentLayer))
        return false;
    const int id = viewer.hub->selection().selectedSegmentPairs.front().first;
    for (Figure& candidate : viewer.hub->frames().getFiguresAt(viewer.hub->playback().playhead,
                                                               viewer.hub->currentLayer)) {
        if (candidate.id == id) {
            figure = std::move(candidate);
            return true;
        }
    }
    return false;
}

// Handles are pushed in pairs, origin then end, and drawAuraHandles relies on that order to join
// them with a line.
std::vector<AuraHandle> EffectHandles::auraHandles(const Figure& figure,
                                                   const std::vector<FigureFx>& stack) const {
    std::vector<AuraHandle> handles;
    if (!viewer.hub)
        return handles;
    const FxService& effects = viewer.hub->effects();
    const std::vector<AuraTarget> chains = figureSegmentChains(figure, false);
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const FigureFx& e = stack[i];
        // Besides being live and in mode 2 with a segment set, the entry must be the one selected
        // in FxService, on this very figure. Only one index can match, so the result holds either
        // no handles or one pair.
        if (!isLiveEnergy(e) || e.auraMode != 2 || e.auraSegmentId < 0 ||
            int(i) != effects.selectedFigureFxIndex() ||
            figure.id != effects.selectedFigureFxFigureId())
            continue;
        const AuraTarget* chain = chainWithId(chains, e.auraSegmentId);
        if (!chain || chain->totalLength < 4)
            continue;
        QPointF origin, direction;
        // The origin is stored as a fraction of the chain's length: 0.25 on a chain 200 long lies
        // 50 along it. The clamp keeps an out-of-range value on the chain.
        chain->pointAndDirectionAt(std::clamp(e.auraOrigin, 0.0, 1.0) * chain->totalLength, origin,
                                   direction);
        handles.push_back({int(i), 0, origin});
        handles.push_back({int(i), 1, auraTargetEndPoint(e, origin, direction)});
    }
    return handles;
}

// Tries three things in order: an armed clip window pick, an armed Energy pick, then grabbing a
// handle. An armed pick consumes the left press even when it hits nothing, so one click ends it
// either way; a press that grabs no handle returns false and is left to the caller.
bool EffectHandles::auraPress(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !viewer.hub)
        return false;
    const QPointF p = viewer.mapToCanvas(event->position() - viewer.viewOffset);
    // Turns 18 view pixels into canvas units so the reach looks the same at any zoom: at two
    // pixels per unit it is 9 units. The lower bound avoids a division by zero.
    const double tolerance = 18.0 / std::max(viewer.canvasToViewLength(1.0), 1e-6);
    if (clipWindowPickActive) {
        // Read before the reset below wipes it; this is the segment that may not be picked as its
        // own clip window.
        const int excluded = clipWindowPickSegmentId;
        clipWindowPickActive = false;
        clipWindowPickSegmentId = -1;
        viewer.setCursor(Qt::ArrowCursor);
        int picked = -1;
        Figure figure;
        if (clipWindowPickFigure(figure)) {
            // Starting at the squared tolerance with a strict comparison makes the limit part of
            // the search: a chain exactly at the tolerance is missed, and on a tie the earlier
            // chain stays.
            double best = tolerance * tolerance;
            for (const AuraTarget& chain : figureSegmentChains(figure, true)) {
                if (chain.segmentId == excluded)
                    continue;
                QPointF nearest, direction;
                nearestPointOnChain(chain, p, nearest, direction);
                if (const double d = squaredDistance(nearest, p); d < best) {
                    best = d;
                    picked = chain.segmentId;
                }
            }
        }
        // Emitted for a hit and a miss alike, and ahead of the picked signal, so listeners see the
        // pick as over before they receive a segment.
        emit viewer.clipWindowPickFinished();
        if (picked >= 0)
            emit viewer.clipWindowPicked(picked);
        event->accept();
        viewer.update();
        return true;
    }
    if (auraPickActive) {
        int s = auraPickStackIndex;
        // The pick is disarmed before its signal goes out, so a slot that arms another pick does
        // not have it cleared here. The index was saved in s first.
        auraPickActive = false;
        auraPickStackIndex = -1;
        viewer.setCursor(Qt::ArrowCursor);
        emit viewer.auraSegmentPickFinished();
        Figure figure;
        std::vector<FigureFx> stack;
        if (selectedFigureWithEffects(figure, stack)) {
            double best = tolerance * tolerance;
            int pickedId = -1;
            double fraction = 1.0;
            for (const AuraTarget& chain : figureSegmentChains(figure, false)) {
                QPointF nearest, direction;
                // The return value is the position along the chain as a fraction, the same form
                // auraOrigin is stored in.
                const double at = nearestPointOnChain(chain, p, nearest, direction);
                if (const double d = squaredDistance(nearest, p); d < best) {
                    best = d;
                    pickedId = chain.segmentId;
                    fraction = at;
                }
            }
            // The stack may have changed since the pick was armed, so the index is checked again.
            // It is accepted by kind alone, so a disabled Energy effect can still receive the
            // segment, while the fallback takes only live ones. With live Energy effects at 0 and
            // 2 and an armed index of 5, s becomes 2.
            if (s < 0 || s >= int(stack.size()) || stack[std::size_t(s)].kind != FigureFx::Energy) {
                // The effect the pick was armed for is gone: the last live Energy effect.
                s = -1;
                for (int i = int(stack.size()) - 1; i >= 0; --i) {
                    if (isLiveEnergy(stack[std::size_t(i)])) {
                        s = i;
                        break;
                    }
                }
            }
            if (pickedId >= 0 && s >= 0) {
                FigureFx e = stack[std::size_t(s)];
                e.auraSegmentId = pickedId;
                // In other modes the click chooses only the segment and the stored origin stays as
                // it was.
                if (e.auraMode == 2)
                    e.auraOrigin = fraction;
                viewer.hub->effects().applySegmentAuraCanvasEdit(s, e, false);
            }
        }
        event->accept();
        viewer.update();
        return true;
    }
    Figure figure;
    std::vector<FigureFx> stack;
    if (!auraHandlesEnabled() || !selectedFigureWithEffects(figure, stack))
        return false;
    const std::vector<AuraHandle> handles = auraHandles(figure, stack);
    // Under a figure-picking tool the origin handle yields to a figure below the pointer, so the
    // press can still reach that figure. The end handle stays grabbable.
    const bool figureUnder =
        picksFigures(viewer.hub->tools().activeTool) && figureUnderCanvasPoint(viewer.hub, p);
    // 12 pixels squared, measured in widget space, so the grab area does not change with zoom.
    double best = 144.0;
    int pick = -1;
    for (std::size_t i = 0; i < handles.size(); ++i) {
        if (figureUnder && handles[i].kind == 0)
            continue;
        const double d =
            squaredDistance(viewer.screenToScenePoint(handles[i].position), event->position());
        // The inclusive test lets the later handle win a tie, so when both handles coincide the
        // end is grabbed rather than the origin.
        if (d <= best) {
            best = d;
            pick = int(i);
        }
    }
    if (pick < 0 || handles[std::size_t(pick)].stackIndex >= int(stack.size()))
        return false;
    const AuraHandle& handle = handles[std::size_t(pick)];
    // Starting from a fresh struct clears the modified flag, which decides whether the release
    // records anything.
    auraDrag = AuraDrag();
    auraDrag.active = true;
    auraDrag.stackIndex = handle.stackIndex;
    auraDrag.handle = handle.kind;
    // Keeps the handle from jumping to the pointer. A handle at (100, 50) pressed at (97, 52)
    // gives (3, -2), which auraMove adds back to each pointer position.
    auraDrag.grabOffset = handle.position - p;
    auraDrag.startState = auraDrag.currentState = stack[std::size_t(handle.stackIndex)];
    overrideHandleCursor(Qt::ClosedHandCursor);
    event->accept();
    viewer.update();
    return true;
}

// Returns true while a pick is armed or a drag is running. Plain hovering changes only the cursor
// and returns false, even over a handle, so the caller can go on handling the move.
bool EffectHandles::auraMove(QMouseEvent* event) {
    if (auraPickActive || clipWindowPickActive) {
        viewer.setCursor(Qt::CrossCursor);
        return true;
    }
    const QPointF p = viewer.mapToCanvas(event->position() - viewer.viewOffset);
    if (auraDrag.active) {
        const QPointF q = p + auraDrag.grabOffset;
        Figure figure;
        std::vector<FigureFx> stack;
        // If the selected figure is no longer found, the move is still consumed but changes
        // nothing.
        if (selectedFigureWithEffects(figure, stack)) {
            // Edits build on the drag's own last state, not on the entry just read from the stack.
            FigureFx u = auraDrag.currentState;
            const std::vector<AuraTarget> chains = figureSegmentChains(figure, false);
            if (const AuraTarget* chain = chainWithId(chains, u.auraSegmentId)) {
                if (auraDrag.handle == 1) {
                    // Each coordinate is limited by itself: (5200, -30) becomes (4000, -30).
                    u.auraTarget = QPointF(std::clamp(q.x(), -4000.0, 4000.0),
                                           std::clamp(q.y(), -4000.0, 4000.0));
                    u.auraTargetSet = true;
                } else {
                    QPointF nearest, direction;
                    // The origin slides along its own chain however far the pointer strays from
                    // it, and cannot change segment during a drag.
                    u.auraOrigin = nearestPointOnChain(*chain, q, nearest, direction);
                }
            }
            // Equal when the pointer produced no new value or the segment's chain is missing.
            // Skipping the write leaves modified unset, so a click without movement records
            // nothing.
            if (u == auraDrag.currentState) {
                viewer.update();
            } else {
                auraDrag.currentState = u;
                auraDrag.modified = true;
                viewer.hub->effects().applySegmentAuraCanvasEdit(auraDrag.stackIndex, u, true);
            }
        }
        event->accept();
        return true;
    }
    if (event->buttons() != Qt::NoButton || !auraHandlesEnabled())
        return false;
    Figure figure;
    std::vector<FigureFx> stack;
    if (selectedFigureWithEffects(figure, stack)) {
        // Same precedence and same 12 pixel reach as in auraPress, so the open hand appears only
        // where a press would grab a handle.
        const bool figureUnder =
            picksFigures(viewer.hub->tools().activeTool) && figureUnderCanvasPoint(viewer.hub, p);
        for (const AuraHandle& handle : auraHandles(figure, stack)) {
            if (figureUnder && handle.kind == 0)
                continue;
            if (squaredDistance(viewer.screenToScenePoint(handle.position), event->position()) <=
                144.0) {
                overrideHandleCursor(Qt::OpenHandCursor);
                return false;
            }
        }
    }
    // The cursor override is shared with the emitter handles, so it is left alone while one of
    // them is dragged or an emitter is hovered.
    if (!emitterDrag.active && hoveredEmitterId < 0)
        restoreHandleCursor();
    return false;
}

bool EffectHandles::auraRelease(QMouseEvent* event) {
    if (!auraDrag.active || event->button() != Qt::LeftButton)
        return false;
    // The drag is copied and cleared before the final write, so anything that write triggers finds
    // no drag in progress.
    const AuraDrag drag = auraDrag;
    auraDrag = AuraDrag();
    // The moves wrote the entry; the release closes their one undo step.
    if (drag.modified)
        viewer.hub->effects().applySegmentAuraCanvasEdit(drag.stackIndex, drag.currentState, false);
    restoreHandleCursor();
    event->accept();
    viewer.update();
    return true;
}

// The index is not checked here; auraPress validates it at the click. Arming again while already
// armed just replaces the index, with no finished signal.
void EffectHandles::beginAuraPick(int stackIndex) {
    // The other pick must be cleared first: auraPress tests the clip window pick before this one,
    // so with both armed it would take the click.
    if (clipWindowPickActive) {
        clipWindowPickActive = false;
        clipWindowPickSegmentId = -1;
        viewer.setCursor(Qt::ArrowCursor);
        emit viewer.clipWindowPickFinished();
        viewer.update();
    }
    auraPickActive = true;
    auraPickStackIndex = stackIndex;
    // Set after the other pick's signal, so the cross stays even if a slot changed the cursor.
    viewer.setCursor(Qt::CrossCursor);
    viewer.update();
}

// segmentId is the segment the window is for, which auraPress excludes from the candidates.
void EffectHandles::beginClipWindowPick(int segmentId) {
    if (auraPickActive) {
        auraPickActive = false;
        auraPickStackIndex = -1;
        viewer.setCursor(Qt::ArrowCursor);
        emit viewer.auraSegmentPickFinished();
        viewer.update();
    }
    clipWindowPickActive = true;
    clipWindowPickSegmentId = segmentId;
    viewer.setCursor(Qt::CrossCursor);
    viewer.update();
}

// The guard keeps the finished signal to one per pick: a press that has already ended the pick
// makes a later cancel do nothing.
void EffectHandles::cancelAuraPick() {
    if (!auraPickActive)
        return;
    auraPickActive = false;
    auraPickStackIndex = -1;
    viewer.setCursor(Qt::ArrowCursor);
    emit viewer.auraSegmentPickFinished();
    viewer.update();
}

void EffectHandles::cancelClipWindowPick() {
    if (!clipWindowPickActive)
        return;
    clipWindowPickActive = false;
    clipWindowPickSegmentId = -1;
    viewer.setCursor(Qt::ArrowCursor);
    emit viewer.clipWindowPickFinished();
    viewer.update();
}

// An armed pick is drawn even where the handles are disabled, though not during snapshot playback.
// The early returns all come before painter.save(), which keeps save and restore balanced.
void EffectHandles::drawAuraHandles(QPainter& painter) {
    if (!viewer.hub || viewer.frameView.playingSnapshot)
        return;
    const bool picking = auraPickActive || clipWindowPickActive;
    if (!picking && !auraHandlesEnabled())
        return;
    Figure figure;
    std::vector<FigureFx> stack;
    if (!selectedFigureWithEffects(figure, stack)) {
        // A figure reached through its selected segment is shown for its outlines alone; the empty
        // stack yields no handles.
        stack.clear();
        if (!(clipWindowPickActive && clipWindowPickFigure(figure)))
            return;
    }
    // The flag matches the one auraPress passes for the same pick, so the outlines follow the
    // chains it searches. The excluded segment is outlined too, though a click cannot pick it.
    const std::vector<AuraTarget> chains = figureSegmentChains(figure, clipWindowPickActive);
    if (chains.empty())
        return;
    painter.save();
    viewer.renderer.endNativePaintingIfActive(painter);
    // screenToScenePoint gives widget pixels here, the same space as the mouse positions it is
    // compared with, so any canvas transform must be off or it would be applied twice.
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    if (picking) {
        painter.setPen(QPen(QColor(0, 200, 240, 150), 2));
        for (const AuraTarget& chain : chains) {
            if (chain.points.size() < 2)
                continue;
            QPainterPath path(viewer.screenToScenePoint(chain.points.front()));
            for (std::size_t i = 1; i < chain.points.size(); ++i)
                path.lineTo(viewer.screenToScenePoint(chain.points[i]));
            if (chain.closed)
                path.closeSubpath();
            painter.drawPath(path);
        }
    }
    const std::vector<AuraHandle> handles = auraHandles(figure, stack);
    painter.setPen(QPen(QColor(0, 200, 240, 180), 1.5, Qt::DashLine));
    // Steps over origin and end pairs. Writing the bound as k + 1 avoids subtracting from an
    // unsigned size, which would wrap when there are no handles.
    for (std::size_t k = 0; k + 1 < handles.size(); k += 2)
        painter.drawLine(viewer.screenToScenePoint(handles[k].position),
                         viewer.screenToScenePoint(handles[k + 1].position));
    for (const AuraHandle& h : handles) {
        const bool highlighted =
            auraDrag.active && auraDrag.stackIndex == h.stackIndex && auraDrag.handle == h.kind;
        // Half the side in pixels: 13 across at rest, 16 while dragged.
        const double half = highlighted ? 8.0 : 6.5;
        const QPointF at = viewer.screenToScenePoint(h.position);
        const QRectF box(at - QPointF(half, half), QSizeF(2 * half, 2 * half));
        // Circle for the origin, square for the end. It is called twice per handle: a wide dark
        // stroke first, then the thin bright one over it, so the outline shows on light and dark
        // artwork.
        const auto shape = [&] { h.kind == 0 ? painter.drawEllipse(box) : painter.drawRect(box); };
        painter.setPen(QPen(QColor(0, 0, 0, 170), 3));
        painter.setBrush(Qt::NoBrush);
        shape();
        painter.setPen(QPen(QColor(0, 220, 255), 1.5));
        painter.setBrush(highlighted ? QColor(0, 220, 255) : QColor(20, 30, 40, 210));
        shape();
    }
    painter.restore();
}
