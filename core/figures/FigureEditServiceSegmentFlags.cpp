// A segment's flags as the properties panel sets them: anchor, static,
// fixed angle, stretch, clipping and drawing order, and their toggles.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <functional>
#include <optional>

namespace {

// Sets a flag on every target to the negation of the first target's, so a
// mixed selection becomes uniform.
void toggleSegmentFlag(Hub& hub, bool (*flag)(const Segment&),
                       const std::function<void(bool)>& set) {
    // If the first target has the flag on, the others are switched off with it, whatever they held
    // before.
    const Segment* first = firstSegmentTarget(hub);
    // Without a target there is no value to negate, so nothing is set or refreshed.
    if (!first)
        return;
    set(!flag(*first));
    hub.updateProperties();
}

} // namespace

void FigureEditService::setSegmentAnchor(bool isAnchor) {
    editSegments(m_hub, SegmentRule::SelectedSegment,
                 [isAnchor](Frame&, Figure&, Segment& segment) { segment.anchor = isAnchor; });
}

// Static and smart exclude each other: this clears smart when static goes on, and setSegmentSmart
// does the reverse. Switching either one off leaves the other as it was.
void FigureEditService::setSegmentStatic(bool isStatic) {
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    editSegments(m_hub, SegmentRule::SelectedSegment,
                 [&shapes, isStatic](Frame&, Figure& figure, Segment& segment) {
                     // The flag is stored before the attachment is updated, and that update runs
                     // for both on and off.
                     segment.isStatic = isStatic;
                     // A static segment keeps its place on its parent's side.
                     shapes.updateParentSideAttachment(figure, segment);
                     if (isStatic)
                         segment.smart = false;
                 });
}

void FigureEditService::setSegmentFixedAngle(bool fixed) {
    editSegments(m_hub, SegmentRule::FirstSegmentFallback,
                 [fixed](Frame&, Figure&, Segment& segment) { segment.fixedAngle = fixed; });
}

void FigureEditService::setSegmentSmart(bool isSmart) {
    editSegments(m_hub, SegmentRule::FirstSegmentFallback,
                 [isSmart](Frame&, Figure&, Segment& segment) {
                     segment.smart = isSmart;
                     // Only switching smart on clears static; switching it off does not make the
                     // segment static again.
                     if (isSmart)
                         segment.isStatic = false;
                 });
}

void FigureEditService::setSegmentStretch(bool isStretch) {
    editSegments(m_hub, SegmentRule::FirstSegmentFallback,
                 [isStretch](Frame&, Figure&, Segment& segment) { segment.stretch = isStretch; });
}

void FigureEditService::setSegmentDontRotateChildren(bool value) {
    editSegments(
        m_hub, SegmentRule::FirstSegmentFallback,
        [value](Frame&, Figure&, Segment& segment) { segment.dontRotateChildren = value; });
}

// The clipping and drawing-order setters from here on choose their target by the ActingSegment
// rule, where the setters above use SelectedSegment or FirstSegmentFallback.
void FigureEditService::setSegmentClipToParent(bool clip) {
    editSegments(m_hub, SegmentRule::ActingSegment,
                 [clip](Frame&, Figure&, Segment& segment) { segment.clipToParent = clip; });
}

void FigureEditService::setSegmentClipsChildren(bool clips) {
    editSegments(m_hub, SegmentRule::ActingSegment,
                 [clips](Frame&, Figure&, Segment& segment) { segment.clipsChildren = clips; });
}

void FigureEditService::setSegmentClipMaskOnly(bool maskOnly) {
    editSegments(m_hub, SegmentRule::ActingSegment, [maskOnly](Frame&, Figure&, Segment& segment) {
        segment.clipMaskOnly = maskOnly;
    });
}

void FigureEditService::setSegmentClipMaskMode(int mode) {
    // Only modes 0 and 1 exist; anything else is the default.
    const int stored = mode == 1 ? 1 : 0;
    // The normalised value is what gets stored, so a mode of 7 or -1 is kept as 0.
    editSegments(m_hub, SegmentRule::ActingSegment,
                 [stored](Frame&, Figure&, Segment& segment) { segment.clipMaskMode = stored; });
}

// When the given id is the segment's own, its former target stays in place. Whether the id exists
// in the figure is not checked here.
void FigureEditService::setSegmentClipTarget(int segmentId) {
    editSegments(m_hub, SegmentRule::ActingSegment, [segmentId](Frame&, Figure&, Segment& segment) {
        // A segment never clips to itself.
        if (segment.id != segmentId)
            segment.clipTargetId = segmentId;
    });
}

void FigureEditService::setSegmentDrawOver(bool drawOver) {
    editSegments(m_hub, SegmentRule::ActingSegment,
                 [drawOver](Frame&, Figure&, Segment& segment) { segment.drawOver = drawOver; });
}

void FigureEditService::setSegmentIgnoreFillOnly(bool ignore) {
    editSegments(m_hub, SegmentRule::ActingSegment,
                 [ignore](Frame&, Figure&, Segment& segment) { segment.ignoreFillOnly = ignore; });
}

// Runs its own loop over the selected keys instead of going through editSegments, because it must
// know whether anything really bent before it records or refreshes. Segment pairs take precedence
// over the single selected segment.
void FigureEditService::setSegmentBendy(bool bendy) {
    if (m_hub.selection().selectedFigureIds.empty() &&
        m_hub.selection().selectedSegmentPairs.empty())
        return;
    const int layer = m_hub.currentLayer;
    // Only limbs and segments showing an image group or a clip can bend; a
    // segment already as asked keeps its curve.
    const bool multi = !m_hub.selection().selectedSegmentPairs.empty();
    bool changed = false;
    // Entry i of all three lists belongs to the same key, so they are filled together at the end
    // of each round.
    std::vector<int> keys;
    std::vector<Frame> before;
    std::vector<Frame> after;
    for (const int k : m_hub.selection().selectedFrames) {
        Frame* key = keyAt(m_hub.layers, layer, k);
        if (!key)
            continue;
        // Copied before bend can write, since this becomes the undo state. It is thrown away if
        // the key is not recorded.
        Frame copy = *key;
        bool written = false;
        // Applies the flag to one segment and notes the write. The curve is reset whichever way
        // the flag goes, so a segment that stops bending is straight, and one that starts does so
        // from straight.
        const auto bend = [&](Frame& frame, Figure& figure, Segment& segment) {
            const bool canBend = segment.type == Segment::Line || segment.imageGroupId != -1 ||
                                 segment.segGroupId != -1;
            if (!canBend || segment.bendy == bendy)
                return;
            segment.bendy = bendy;
            segment.curve = 0.0;
            m_hub.buildFigure(frame, layer, figure.id, false);
            written = true;
        };
        if (multi) {
            // A pair may name a figure or segment that this key lacks; it is passed over and the
            // rest still apply.
            for (const auto& [figureId, segmentId] : m_hub.selection().selectedSegmentPairs) {
                Figure* figure = key->findFigure(figureId);
                const int index = figure ? figure->segmentIndex(segmentId) : -1;
                if (index >= 0)
                    bend(*key, *figure, figure->segments[std::size_t(index)]);
            }
        } else {
            // The figure list cannot be empty here: the entry guard lets an empty one through only
            // when there are pairs, and those take the other branch.
            Figure* figure = key->findFigure(m_hub.selection().selectedFigureIds.front());
            const int index = figure && m_hub.selection().selectedSegment >= 0
                                  ? figure->segmentIndex(m_hub.selection().selectedSegment)
                                  : -1;
            if (index >= 0)
                bend(*key, *figure, figure->segments[std::size_t(index)]);
        }
        // Gathers over all keys, while written is reset for each key.
        changed = changed || written;
        // With a single segment only the keys that changed are recorded. With pairs, unchanged
        // keys are recorded too: if three keys are selected and just the second bends, the step
        // holds one key in the first case and three in the second.
        if (!written && !multi)
            continue;
        m_hub.updateThumbnail(k);
        keys.push_back(k);
        before.push_back(std::move(copy));
        after.push_back(*key);
    }
    // Nothing bent: no step, no refresh, the scene stays unmodified.
    if (!changed)
        return;
    // The lists are moved into the undo step, so they must not be read after this call.
    Undo::instance()->addFramesWithState(std::move(keys), std::move(before), std::move(after),
                                         layer, -1, QPointF(), QPointF());
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    m_hub.markModified(layerFramesChange(layer));
}

// Both toggles hand over a reader for the flag and the matching setter, so the setter's side
// effects, such as clearing smart, happen here too.
void FigureEditService::toggleStatic(bool) {
    toggleSegmentFlag(
        m_hub, [](const Segment& s) -> bool { return s.isStatic; },
        [this](bool on) { setSegmentStatic(on); });
}

void FigureEditService::toggleAnchor(bool) {
    toggleSegmentFlag(
        m_hub, [](const Segment& s) -> bool { return s.anchor; },
        [this](bool on) { setSegmentAnchor(on); });
}

// Sets or clears the temporary root of the first selected figure in the current key. It only
// refreshes the views, with no rebuild and no undo step.
void FigureEditService::toggleTempRoot(bool) {
    if (m_hub.selection().selectedFigureIds.empty())
        return;
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    Figure* figure = key ? key->findFigure(m_hub.selection().selectedFigureIds.front()) : nullptr;
    if (!figure)
        return;
    // Clearing comes first and has no further conditions, so a second press removes the temporary
    // root even if another segment, or more than one figure, is selected by then. Setting one
    // needs exactly one free figure.
    if (figure->tempRootSegmentId != -1) {
        figure->tempRootSegmentId = -1;
    } else {
        // An attached figure turns about its attach point; a lone root
        // already is the figure's root.
        if (!canRootAtSelectedSegment())
            return;
        figure->tempRootSegmentId = m_hub.selection().selectedSegmentId();
    }
    m_hub.updateProperties();
    m_hub.updateTopBar();
    m_hub.redrawCanvasAndTimeline();
}
