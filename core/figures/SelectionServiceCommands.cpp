// Questions about the selection and the commands that change it: the
// selected segment and rig target, select all, a branch, what the arrow keys
// move, and the attach and join modes.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/figures/ClipSelectionContext.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "widgets/TextInputFocus.h"

#include <algorithm>

namespace {

// Gives a figure only when exactly one is selected and the current key holds it. After
// selectSegmentBranch the figure list is empty and only pairs remain, so the result is null then
// too.
const Figure* selectedFigureAtCurrentKey(const Hub& hub) {
    if (hub.selection().selectedFigureIds.size() != 1)
        return nullptr;
    const Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    return key ? key->findFigure(hub.selection().selectedFigureIds.front()) : nullptr;
}

// The pointer leads into the figure's own segment list and holds only as long as that list is
// unchanged.
const Segment* segmentOf(const Figure& figure, int segmentId) {
    const int index = figure.segmentIndex(segmentId);
    return index < 0 ? nullptr : &figure.segments[std::size_t(index)];
}

// Either id is enough: an image group or a clip both count as a picture.
bool showsPicture(const Segment& segment) {
    return segment.imageGroupId >= 0 || segment.segGroupId >= 0;
}

} // namespace

int SelectionService::figureIndexInKey(int frame, int figureId) const {
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, frame);
    return key ? key->figureIndex(figureId) : -1;
}

int SelectionService::selectedSegmentId() const {
    const Figure* figure = selectedFigureAtCurrentKey(m_hub);
    if (!figure)
        return -1;
    // Candidates are tried in order: the selected segment, then the active drawing stroke's
    // segment, then a lone bare limb. This differs from actingSegmentId, where the stroke goes
    // ahead of the selected segment.
    int candidate = selectedSegment;
    const CanvasInputService& input = m_hub.canvasInput();
    if (candidate < 0 && input.activeDrawingStrokeIndex >= 0)
        candidate = input.drawingStrokeEditTarget.isComplete()
                        ? input.drawingStrokeEditTarget.segmentId
                        : input.activeDrawingStrokeSegment;
    // A lone bare limb stands for its figure.
    if (candidate < 0 && figure->segments.size() == 1 && figure->segments.front().isBareLimb())
        candidate = figure->segments.front().id;
    // The candidate may come from a stroke or from an older selection, so it is checked against
    // the figure in the current key before it is returned.
    return figure->segmentIndex(candidate) >= 0 ? candidate : -1;
}

std::pair<int, int> SelectionService::segmentEditTarget() const {
    if (!selectedSegmentPairs.empty())
        return selectedSegmentPairs.front();
    if (selectedFigureIds.empty())
        return {-1, -1};
    return {selectedFigureIds.front(), selectedSegment};
}

// Fills the caller's context and returns the same object. An early return leaves it exactly as it
// was passed in, so a context that is used again keeps its old values, valid included.
ClipSelectionContext&
SelectionService::resolveSelectionContext(ClipSelectionContext& context) const {
    const int layer = m_hub.currentLayer;
    if (!m_hub.isValidLayer(layer))
        return context;
    // The key that owns the playhead may lie before it. A negative playhead is looked up as frame
    // 0.
    const int owner =
        m_hub.frames().findKeyForFrame(std::max(m_hub.playback().playhead, 0), layer, true).key;
    if (owner < 0)
        return context;
    // The first picked pair goes before the selected figure. A figure picked whole has segment -1
    // and ends the search here.
    const auto [figureId, segmentId] = segmentEditTarget();
    if (segmentId < 0)
        return context;
    const Frame* key = keyAt(m_hub.layers, layer, owner);
    const Figure* figure = key ? key->findFigure(figureId) : nullptr;
    const Segment* segment = figure ? segmentOf(*figure, segmentId) : nullptr;
    if (!segment)
        return context;
    // The clip id decides the branch, so a segment with both a clip and an image group is reported
    // as a clip.
    if (segment->segGroupId == -1) {
        const ImageGroup* group = segment->imageGroupId == -1
                                      ? nullptr
                                      : findImageGroup(m_hub.imageGroups, segment->imageGroupId);
        if (!group || group->imageIds.empty())
            return context;
        context.isImageGroup = true;
        context.groupId = segment->imageGroupId;
        context.frameCount = int(group->imageIds.size());
    } else {
        const int clip = m_hub.clips().getGroupIndex(segment->segGroupId);
        if (clip < 0 || !m_hub.groups[std::size_t(clip)].hasFrames())
            return context;
        context.isImageGroup = false;
        context.groupId = segment->segGroupId;
        context.frameCount = m_hub.groups[std::size_t(clip)].frameCount();
    }
    context.currentFrame =
        m_hub.clipChanges().effectiveClipFrame(layer, figureId, segmentId, context.isImageGroup);
    // Set only after each check has passed, together with the ids that were resolved.
    context.valid = true;
    context.layerIndex = layer;
    context.figureId = figureId;
    context.segmentId = segmentId;
    context.figure = *figure;
    return context;
}

bool SelectionService::selectedSegmentIsRigTarget() const {
    const Figure* figure = selectedFigureAtCurrentKey(m_hub);
    const Segment* selected =
        figure && selectedSegment >= 0 ? segmentOf(*figure, selectedSegment) : nullptr;
    if (!selected)
        return false;
    if (showsPicture(*selected))
        return true;
    // A segment without a picture can still be a target as a bone. If segment 3 is selected and
    // segment 5 shows a picture whose skin bones include id 3, the answer is true.
    for (const Segment& segment : figure->segments) {
        if (!showsPicture(segment))
            continue;
        for (const SegmentSkinBone& bone : segment.skinBones()) {
            if (bone.segmentId == selectedSegment)
                return true;
        }
    }
    return false;
}

bool SelectionService::pickRigTarget() {
    if (selectedSegmentIsRigTarget())
        return true;
    const Figure* figure = selectedFigureAtCurrentKey(m_hub);
    if (!figure)
        return false;
    // Looks for the figure's one picture. It stays null when no segment shows any, and then
    // nothing is picked.
    const Segment* picture = nullptr;
    for (const Segment& segment : figure->segments) {
        if (!showsPicture(segment))
            continue;
        // A second picture makes the choice ambiguous, so the selection is left alone and the user
        // has to pick a segment.
        if (picture)
            return false;
        picture = &segment;
    }
    if (!picture)
        return false;
    m_hub.keys().selectFigureSegment(figure->id, picture->id);
    return true;
}

int SelectionService::figureAttachedAtSelectedSegment() const {
    if (selectedFigureIds.size() != 1)
        return -1;
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    if (!key)
        return -1;
    const int selectedId = selectedFigureIds.front();
    // Both the figure and the segment of the attachment have to match. When several figures hang
    // at the same segment, the first in the key's order is returned.
    for (const Figure& figure : key->figures) {
        if (figure.id != selectedId && figure.attachedFigure == selectedId &&
            figure.attachedSegment == selectedSegment)
            return figure.id;
    }
    return -1;
}

bool SelectionService::arrowKeysTargetFrames() const {
    // While a text field has the focus the arrow keys belong to it, whatever is selected.
    if (isTextInputFocused())
        return false;
    // A focus value of 1 decides for the frames even with figures picked. Without it, frames must
    // be selected and nothing on the canvas.
    return selectionFocus == 1 ||
           (!selectedFrames.empty() && selectedFigureIds.empty() && selectedSegmentPairs.empty());
}

void SelectionService::pickFigure(int figureId, int segmentId) {
    // A polyfill picked on the figure stays picked: the fill tool's clicks grow it.
    const int polyfill = selectedFigureIds == std::vector<int>{figureId} ? selectedPolyfill : -1;
    // Clears the segment and polyfill through clearPick, so the polyfill is read before this call
    // and both are set after it. With polyfill 4 picked on figure 2, picking figure 2 again keeps
    // 4, while picking figure 3 gives -1.
    pickFigures({figureId});
    selectedSegment = segmentId;
    selectedPolyfill = polyfill;
}

void SelectionService::pickSegment(int figureId, int segmentId) {
    pickFigures({figureId});
    selectedSegment = segmentId;
    // Set after pickFigures, which empties the pair list. From here on segmentEditTarget returns
    // this pair.
    selectedSegmentPairs = {{figureId, segmentId}};
}

void SelectionService::pickFigures(const std::vector<int>& figureIds) {
    // Clearing first keeps pairs or a segment of an earlier pick from surviving beside the new
    // figures. The argument must therefore not be selectedFigureIds itself, which is emptied
    // before it would be copied.
    clearPick();
    selectedFigureIds = figureIds;
    // Picking {2, 5} makes 5 the primary figure, and an empty list gives -1.
    primaryFigureId = figureIds.empty() ? -1 : figureIds.back();
}

void SelectionService::clearPick() {
    selectedFigureIds.clear();
    selectedSegmentPairs.clear();
    primaryFigureId = -1;
    selectedSegment = -1;
    selectedPolyfill = -1;
}

void SelectionService::pickPlacedFigure(int figureId) {
    pickFigure(figureId);
    m_hub.playback().setSelectionMode(2);
}

void SelectionService::selectAll(bool) {
    if (m_hub.characterCommands().activeCharacterPartLocked())
        return;
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    // If the current frame is not a key the list becomes empty, and the selection mode below goes
    // to 0 instead of 2.
    selectedFigureIds = key ? key->figureIds() : std::vector<int>{};
    selectedSegmentPairs.clear();
    selectedSegment = -1;
    // The first figure becomes the primary one here, whereas pickFigures takes the last.
    primaryFigureId = selectedFigureIds.empty() ? -1 : selectedFigureIds.front();
    m_hub.playback().setSelectionMode(selectedFigureIds.empty() ? 0 : 2);
    m_hub.updateProperties();
    m_hub.redrawCanvasAndTimeline();
}

bool SelectionService::selectSegmentBranch() {
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    if (!key || selectedSegment < 0 || selectedFigureIds.empty())
        return false;
    // Copied out, because the figure list is cleared further down while the pairs still need the
    // id.
    const int figureId = selectedFigureIds.front();
    const Figure* figure = key->findFigure(figureId);
    if (!figure || figure->segmentIndex(selectedSegment) < 0)
        return false;
    // The selected segment goes in as the first pair, so that readers of the list's front, such as
    // segmentEditTarget, still reach it.
    selectedSegmentPairs = {{figureId, selectedSegment}};
    for (const int id : Utilities::branchSegmentIds(*figure, selectedSegment))
        selectedSegmentPairs.emplace_back(figureId, id);
    // The pairs alone now carry the selection. Code that asks for a single selected figure finds
    // none after this.
    selectedFigureIds.clear();
    selectedPolyfill = -1;
    m_hub.playback().setSelectionMode(3);
    m_hub.updateProperties();
    m_hub.updateTopBar();
    return true;
}

bool SelectionService::selectionFitsKey(const Frame* key) const {
    if (!key)
        return false;
    // The selected segment belongs to the first figure, so it is looked up only there. For the
    // other figures it is enough that they exist in the key. An empty selection fits any key.
    for (std::size_t i = 0; i < selectedFigureIds.size(); ++i) {
        const Figure* figure = key->findFigure(selectedFigureIds[i]);
        if (!figure ||
            (i == 0 && selectedSegment >= 0 && figure->segmentIndex(selectedSegment) < 0))
            return false;
    }
    // A picked branch is read before the figure: it must be there too.
    return std::all_of(selectedSegmentPairs.begin(), selectedSegmentPairs.end(),
                       [key](const std::pair<int, int>& pick) {
                           const Figure* figure = key->findFigure(pick.first);
                           return figure && figure->segmentIndex(pick.second) >= 0;
                       });
}

bool SelectionService::canRipOffSelectedSegment() const {
    const Figure* figure = selectedFigureAtCurrentKey(m_hub);
    // A figure with a single segment has nothing to be separated from.
    if (!figure || selectedSegment < 0 || figure->segments.size() < 2)
        return false;
    // The selected id may be missing from the figure in this key, and the index is used for access
    // below.
    const int index = figure->segmentIndex(selectedSegment);
    if (index < 0)
        return false;
    // A segment can stand alone unless it is the figure's only root.
    return figure->segments[std::size_t(index)].parent != -1 ||
           !figure->isSoleRoot(selectedSegment);
}

void SelectionService::deselectTimelineRow() {
    // Compares by the order of the kinds: ScenePropertyKey and the kinds after it are reset, while
    // the ones before it keep their values and lose only the scene row.
    if (timelineSelection.kind >= TimelineRowSelection::ScenePropertyKey)
        timelineSelection.reset();
    timelineSelection.sceneRow = TimelineRowSelection::NoSceneRow;
    m_hub.showPropTweenState(false, 0);
}

void SelectionService::topBarAttachFigureModeChanged(bool active) {
    // Looked up only when the mode is being switched on; switching it off detaches nothing.
    const int hanging = active ? figureAttachedAtSelectedSegment() : -1;
    // The two modes exclude each other, so starting this one ends joining. Ending it leaves the
    // join flag as it is.
    if (active)
        m_hub.tools().joinFiguresModeActive = false;
    // Either mode starts, or ends, without a first pick.
    m_hub.canvasInput().joinFirstFigureId = -1;
    m_hub.canvasInput().attachFirstFigureId = -1;
    // With a figure hanging at the selected segment the button reads
    // "Detach Figure": it lets that figure go instead of starting the mode.
    if (hanging >= 0) {
        // Neither this key nor the figure can be null: the hanging id was just found in this same
        // key.
        Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
        // The undo step takes the key before the detach, and commitFrameEdit below receives it
        // after the figure was rebuilt, so the rebuilt shape belongs to the step.
        Undo::instance()->beginFrameEdit(*key, m_hub.playback().currentKey, m_hub.currentLayer);
        Utilities::detachFigure(*key->findFigure(hanging));
        m_hub.buildFigure(*key, m_hub.currentLayer, hanging, false);
        m_hub.updateThumbnail(m_hub.playback().currentKey);
        Undo::instance()->commitFrameEdit(*key);
        m_hub.redrawCanvasAndTimeline();
        m_hub.updateProperties();
        m_hub.markModified(keyContentChange(m_hub.currentLayer, m_hub.playback().currentKey));
        // Detaching was the whole action, so the attach mode ends up off and the top bar is
        // updated to show that.
        active = false;
    }
    m_hub.tools().attachFigureModeActive = active;
    m_hub.updateTopBar();
}

void SelectionService::topBarJoinFiguresModeChanged(bool active) {
    if (active)
        m_hub.tools().attachFigureModeActive = false;
    // Both first picks are dropped whether the mode starts or ends, so a figure clicked earlier
    // cannot become half of a later join or attachment.
    m_hub.canvasInput().joinFirstFigureId = -1;
    m_hub.canvasInput().attachFirstFigureId = -1;
    m_hub.tools().joinFiguresModeActive = active;
    m_hub.updateTopBar();
}
