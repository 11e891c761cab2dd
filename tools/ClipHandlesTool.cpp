/*
 * Drags the two handles of the active part's clip, converting between stage points and the clip's
 * normalised square. A press records the handles, the part's offset and, for a Shift drag, the
 * first layer's frames; each move applies the drag live from that record. finishDrag then adds one
 * undo step or puts a rotation back. Release, activate and deactivate all pass through it, and it
 * ends in reset, so no drag outlives them. Between events the clip is remembered by id and looked
 * up again.
 */
#include "tools/ClipHandlesTool.h"

#include "core/CanvasView.h"
#include "core/Director.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace {

// In normalised units: on a clip whose longer side is 200 this is 8 stage units.
constexpr double handleGap = 0.04;

ClipHandlesTool::MenuRunner& menuRunner() {
    static ClipHandlesTool::MenuRunner runner;
    return runner;
}

double distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

QPointF clamped(QPointF p) {
    return {std::clamp(p.x(), 0.0, 1.0), std::clamp(p.y(), 0.0, 1.0)};
}

// The result points into hub.groups, so it holds only as long as that container keeps its elements
// in place; null when no clip has the id.
const Group* clipOf(const Hub& hub, int clipId) {
    for (const Group& group : hub.groups)
        if (group.id == clipId)
            return &group;
    return nullptr;
}

// The active part of the active character; null outside the workspace.
const CharacterPart* activePart(const Hub& hub) {
    if (!hub.characterCommands().characterWorkspaceActive)
        return nullptr;
    const Character* character = hub.characterCommands().activeCharacter();
    const int index = hub.activeCharacterPart;
    if (!character || index < 0 || index >= int(character->parts.size()))
        return nullptr;
    return &character->parts[std::size_t(index)];
}

// Stores the handles and, when they changed, one undo step.
void storeHandles(Hub& hub, int clipId, QPointF startBefore, QPointF endBefore, QPointF start,
                  QPointF end) {
    // The handles are set in any case, but choosing a preset that is already in force adds no undo
    // step.
    hub.clips().setGroupHandles(clipId, start, end);
    if (start != startBefore || end != endBefore)
        Undo::instance()->addClipHandles(clipId, startBefore, endBefore, start, end);
}

} // namespace

// Pushes the moving handle outwards along the line between the two. With the fixed one at
// (0.5,0.5) and the moving one at (0.51,0.5), it ends at about (0.54,0.5).
double keepHandlesApart(QPointF& moving, QPointF fixed) {
    const double d = distance(moving, fixed);
    if (d >= handleGap)
        return d;
    // A hair past the gap: placed right at it, rounding leaves about one
    // move in seven a little short of it.
    const double step = handleGap + 1e-12;
    // Handles that coincide have no direction between them, so one is chosen; it also avoids
    // dividing by zero.
    const QPointF away = d < 1e-9 ? QPointF(0, 1) : (moving - fixed) / d;
    // Clamping can eat up the gap: with the fixed handle at (0.99,0.5) and the moving one at
    // (1,0.5), the push stops at the border 0.01 away, and the vertical fallback gives about
    // (0.99,0.46).
    const QPointF along = clamped(fixed + away * step);
    if (distance(along, fixed) >= handleGap) {
        moving = along;
        return distance(moving, fixed);
    }
    // Against a border: straight below the fixed handle, or above it in the lower half.
    const QPointF vertical = clamped(fixed + QPointF(0, fixed.y() >= 0.5 ? -step : step));
    // Holds for any fixed handle within 0..1, since the step goes towards the half with more room.
    if (distance(vertical, fixed) >= handleGap)
        moving = vertical;
    return distance(moving, fixed);
}

void ClipHandlesTool::setMenuRunner(MenuRunner runner) {
    menuRunner() = std::move(runner);
}

std::optional<ClipHandlesTool::PartHandles> ClipHandlesTool::activePartHandles() const {
    const CharacterPart* part = hub ? activePart(*hub) : nullptr;
    const Group* clip = part ? clipOf(*hub, part->clipId) : nullptr;
    if (!clip)
        return std::nullopt;
    return PartHandles{clip->id, part->offset + clip->fromNormalized(clip->handleStart),
                       part->offset + clip->fromNormalized(clip->handleEnd)};
}

// Both axes are divided by the clip's longer side, with the part's offset as the centre. For a
// clip 200 by 50 at offset (100,0), the point (150,0) becomes (0.75,0.5). Without a clip the
// centre is returned.
QPointF ClipHandlesTool::toClipCoordinates(int id, QPointF point, bool clamp) const {
    const CharacterPart* part = hub ? activePart(*hub) : nullptr;
    const Group* clip = part ? clipOf(*hub, id) : nullptr;
    if (!clip)
        return {0.5, 0.5};
    double s = std::max(clip->width, clip->length);
    // A clip without size gets a side of 10, which avoids dividing by zero.
    if (s <= 1e-9)
        s = 10.0;
    const QPointF p = (point - part->offset) / s + QPointF(0.5, 0.5);
    return clamp ? clamped(p) : p;
}

double ClipHandlesTool::hitRadius() const {
    return sceneTolerance(12.0, 8.0);
}

bool ClipHandlesTool::pressOnLockedPart(const ToolPointerEvent& event) {
    return hub->characterCommands().switchToPartAt(event.position);
}

// Inside the workspace the press is taken even when it hits nothing; outside it is passed on.
bool ClipHandlesTool::press(const ToolPointerEvent& event) {
    if (!hub || !hub->characterCommands().characterWorkspaceActive)
        return false;
    const std::optional<PartHandles> handles = activePartHandles();
    if (!handles)
        return true;
    const double r = hitRadius();
    const double toStart = distance(event.position, handles->start);
    const double toEnd = distance(event.position, handles->end);
    // Neither handle is in reach, so the press may switch parts. dragHandle is left alone and no
    // drag starts.
    if (toStart > r && toEnd > r) {
        hub->characterCommands().switchToPartAt(event.position);
        return true;
    }
    const Group* clip = clipOf(*hub, handles->clipId);
    clipId = handles->clipId;
    // The nearer handle; the start one on a tie.
    dragHandle = toStart <= r && (toEnd > r || toStart <= toEnd) ? 1 : 2;
    // The saved handles are normalised, whereas startAtPress and endAtPress are stage points; the
    // rotation needs both kinds.
    savedStart = clip->handleStart;
    savedEnd = clip->handleEnd;
    pressPoint = event.position;
    startAtPress = handles->start;
    endAtPress = handles->end;
    partPositionAtPress = activePart(*hub)->offset;
    moved = false;
    // Shift is read at the press only, so pressing or letting go of it later does not change the
    // kind of drag.
    dragMode = event.shift ? dragHandle : 0;
    frameSnapshot.clear();
    // Whole frames are copied only for Shift drags, because dragging a single handle does not
    // touch the figures.
    if (dragMode != 0 && !hub->layers.empty())
        frameSnapshot = hub->layers.front().frames;
    return true;
}

// Writes back the recorded keys only; a frame added under another key since the press stays.
void ClipHandlesTool::restoreSnapshot() {
    if (hub->layers.empty())
        return;
    for (const auto& [key, frame] : frameSnapshot)
        hub->layers.front().frames[key] = frame;
}

bool ClipHandlesTool::move(const ToolPointerEvent& event) {
    if (!hub || dragHandle == 0 || clipId == -1)
        return true;
    const Group* clip = clipOf(*hub, clipId);
    if (!clip)
        return true;
    moved = true;
    if (dragMode == 1) {
        // The delta counts from the press, not from the last move. Without the restore, moves to 5
        // and then 8 would shift the figures by 13 instead of 8.
        restoreSnapshot();
        const QPointF delta = event.position - pressPoint;
        hub->characterCommands().setCharacterPartOffset(hub->activeCharacterPart,
                                                        partPositionAtPress + delta);
        if (std::abs(delta.x()) + std::abs(delta.y()) > 1e-9 && !hub->layers.empty())
            for (auto& [key, frame] : hub->layers.front().frames)
                hub->characterCommands().offsetFrameFigures(frame, delta, true);
        hub->markModified(layerFramesChange(0));
        hub->redrawCanvasAndTimeline();
        return true;
    }
    if (dragMode == 2) {
        restoreSnapshot();
        // The handles go back along with the frames, so the turn below starts from the state at
        // the press and does not add up.
        hub->clips().setGroupHandles(clipId, savedStart, savedEnd);
        const QPointF from = pressPoint - startAtPress;
        const QPointF to = event.position - startAtPress;
        // A point on top of the pivot has no angle, so until the pointer is clear of the start
        // handle nothing turns.
        if (std::hypot(from.x(), from.y()) >= 1e-6 && std::hypot(to.x(), to.y()) >= 1e-6) {
            double turn = std::atan2(to.y(), to.x()) - std::atan2(from.y(), from.x());
            // Takes the short way round: from 170 to -170 degrees the plain difference is -340,
            // which becomes 20.
            turn = std::remainder(turn, 2 * M_PI);
            if (turn >= M_PI)
                turn -= 2 * M_PI;
            if (std::abs(turn) > 1e-12 && !hub->layers.empty()) {
                for (auto& [key, frame] : hub->layers.front().frames)
                    hub->characterCommands().rotateFrameFigures(frame, startAtPress, turn);
                // The end handle turns about the start handle by the same angle as the figures. It
                // is converted without clamping, as the turned handle may leave the 0..1 square.
                const QPointF arm = endAtPress - startAtPress;
                const QPointF end =
                    startAtPress + QPointF(arm.x() * std::cos(turn) - arm.y() * std::sin(turn),
                                           arm.x() * std::sin(turn) + arm.y() * std::cos(turn));
                hub->clips().setGroupHandles(clipId, savedStart,
                                             toClipCoordinates(clipId, end, false));
            }
        }
        hub->redrawCanvasAndTimeline();
        return true;
    }
    QPointF start = clip->handleStart;
    QPointF end = clip->handleEnd;
    QPointF& dragged = dragHandle == 1 ? start : end;
    // dragged refers to start or end, so the clamped and pushed-apart value lands directly in the
    // pair stored below; the other handle keeps its place.
    dragged = toClipCoordinates(clipId, event.position, true);
    keepHandlesApart(dragged, dragHandle == 1 ? end : start);
    hub->clips().setGroupHandles(clipId, start, end);
    return true;
}

bool ClipHandlesTool::release(const ToolPointerEvent&) {
    finishDrag();
    return true;
}

// Without a moved drag this only resets, so it can be called at any time.
void ClipHandlesTool::finishDrag() {
    if (hub && dragHandle != 0 && clipId != -1 && moved) {
        // Handles that end where they began add no undo step.
        if (dragMode == 0) {
            if (const Group* clip = clipOf(*hub, clipId);
                clip && (clip->handleStart != savedStart || clip->handleEnd != savedEnd))
                Undo::instance()->addClipHandles(clipId, savedStart, savedEnd, clip->handleStart,
                                                 clip->handleEnd);
        } else if (dragMode == 1) {
            // The content keeps its place in the clip; only the part moved.
            hub->characterCommands().commitActiveCharacterPart(false);
            // The three lists run in parallel, so a key that has gone from the layer since the
            // press is left out of all of them.
            std::vector<int> keys;
            std::vector<Frame> before;
            std::vector<Frame> after;
            if (!hub->layers.empty())
                for (const auto& [key, frame] : frameSnapshot)
                    if (const auto now = hub->layers.front().frames.find(key);
                        now != hub->layers.front().frames.end()) {
                        keys.push_back(key);
                        before.push_back(frame);
                        after.push_back(now->second);
                    }
            // Looked up after the commit, so its offset is the final one, to go with
            // partPositionAtPress in the undo step.
            const CharacterPart* part = activePart(*hub);
            if (!keys.empty() && part)
                Undo::instance()->addFramesWithState(keys, before, after, 0,
                                                     hub->activeCharacterPart, partPositionAtPress,
                                                     part->offset);
        } else {
            // The rotation was only a preview: frames and handles return to the press state and no
            // undo step is added.
            restoreSnapshot();
            hub->clips().setGroupHandles(clipId, savedStart, savedEnd);
            hub->redrawCanvasAndTimeline();
        }
    }
    reset();
}

// The saved points are left as they are; the next press on a handle overwrites them before they
// are used.
void ClipHandlesTool::reset() {
    dragHandle = 0;
    dragMode = 0;
    clipId = -1;
    moved = false;
    frameSnapshot.clear();
}

bool ClipHandlesTool::contextMenu(const ToolPointerEvent&) {
    if (!hub || !hub->characterCommands().characterWorkspaceActive)
        return false;
    const std::optional<PartHandles> handles = activePartHandles();
    if (!handles)
        return true;
    QMenu menu;
    QAction* vertical = menu.addAction(Director::tr("Vertical"));
    QAction* horizontal = menu.addAction(Director::tr("Horizontal"));
    QAction* flip = menu.addAction(Director::tr("Flip"));
    QAction* chosen = menuRunner() ? menuRunner()(menu, QCursor::pos()) : menu.exec(QCursor::pos());
    // Looked up only now because events handled while the menu is open could change the clips; a
    // clip that has gone ends the command.
    const Group* clip = clipOf(*hub, handles->clipId);
    if (!chosen || !clip)
        return true;
    // Copies are needed because flip passes the old pair back in swapped order.
    const QPointF startBefore = clip->handleStart;
    const QPointF endBefore = clip->handleEnd;
    if (chosen == vertical)
        storeHandles(*hub, clip->id, startBefore, endBefore, {0.5, 0}, {0.5, 1});
    else if (chosen == horizontal)
        storeHandles(*hub, clip->id, startBefore, endBefore, {0, 0.5}, {1, 0.5});
    else if (chosen == flip)
        storeHandles(*hub, clip->id, startBefore, endBefore, endBefore, startBefore);
    return true;
}

void ClipHandlesTool::activate() {
    finishDrag();
    if (hub && hub->characterCommands().characterWorkspaceActive) {
        PlaybackService& playback = hub->playback();
        const int key = playback.currentKey;
        const int playhead = playback.playhead;
        hub->characterCommands().normalizeCharacterParts();
        hub->characterCommands().rebuildCharacterPartView();
        // The key and playhead noted before the rebuild are put back only if the first layer still
        // has a frame at that key.
        if (!hub->layers.empty() && hub->layers.front().frames.contains(key)) {
            playback.currentKey = key;
            playback.playhead = playhead;
            hub->selection().selectedFrames = {key};
        }
    }
    reset();
    if (hub)
        hub->redrawCanvasAndTimeline();
}

// A Shift rotation is the exception to keeping the drag, as finishDrag puts it back.
void ClipHandlesTool::deactivate() {
    // A drag cut short by a tool switch keeps its handles, as one undo step.
    finishDrag();
}
