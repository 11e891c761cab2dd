// Mouth and eye clips made for a face binding and applied to its segments.
#include "motion/FaceClips.h"
#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/clips/Character.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "model/MouthLook.h"
#include "motion/FaceBuildServices.h"

#include <algorithm>
#include <functional>

namespace {

// The face clips are built on a selected segment of the current key.
bool hasSelectedSegment(const Hub& hub) {
    // The first selected figure is the one that counts; further selected figures are ignored.
    if (hub.selection().selectedFigureIds.empty() || hub.selection().selectedSegment < 0)
        return false;
    const Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    const Figure* figure =
        key ? key->findFigure(hub.selection().selectedFigureIds.front()) : nullptr;
    // The selected segment id may not exist in this key's copy of the figure, so it is looked up
    // and not just compared with -1.
    return figure && figure->segmentIndex(hub.selection().selectedSegment) >= 0;
}

// A clip a replaced face clip leaves behind goes only when nothing shows it.
bool clipStillShown(const Hub& hub, int clipId) {
    const ClipService& clips = hub.clips();
    // The clip open for editing counts as shown even when no layer refers to it.
    if (clips.clipEditActive && clips.editedClipId == clipId)
        return true;
    // Three sets of layers are searched, the hub's own and the ones held by the clip and character
    // services, so a clip used in just one of them survives.
    if (clipShownInLayers(hub.layers, clipId) ||
        clipShownInLayers(clips.clipEditSceneLayers, clipId) ||
        clipShownInLayers(hub.characterCommands().savedAnimationLayers, clipId))
        return true;
    for (const Character& character : hub.characters)
        for (const CharacterPart& part : character.parts)
            if (part.clipId == clipId)
                return true;
    // A clip may also be nested in another clip without being on a layer itself.
    return std::any_of(hub.groups.begin(), hub.groups.end(),
                       [clipId](const Group& clip) { return clip.usesClip(clipId); });
}

// Clips that only replaced clips used go too, nested ones included.
void removeOrphanedClips(Hub& hub, std::vector<int> stack, int keptClipId) {
    // Ids are examined once at most, so clips nested in several places, or in each other, can't
    // keep the loop running. The stack is a copy, and the caller's list stays as it was.
    std::vector<int> handled;
    while (!stack.empty()) {
        const int id = stack.back();
        stack.pop_back();
        if (id < 0 || std::find(handled.begin(), handled.end(), id) != handled.end())
            continue;
        handled.push_back(id);
        if (id == keptClipId || clipStillShown(hub, id))
            continue;
        // Looked up afresh each round, since every erase shifts the indices of the clips behind
        // it.
        const int index = hub.clips().getGroupIndex(id);
        if (index < 0)
            continue;
        // The nested ids must be read before the erase destroys the clip. They are then tested
        // with their former holder gone: if replaced clip 5 nests clip 8, 5 is erased, 8 comes off
        // the stack next and goes too unless something else shows it.
        hub.groups[std::size_t(index)].collectNestedClipIds(stack);
        hub.groups.erase(hub.groups.begin() + index);
    }
}

// The selected segment when a face dialog may open for it: a key holds the
// figure and the segment shows no image group.
bool faceClipTarget(const Hub& hub, int& figureId, int& segmentId) {
    // This check uses the same key, figure and segment lookups as the lines below, which is why
    // their results are used without being tested again.
    if (!hasSelectedSegment(hub))
        return false;
    const Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    figureId = hub.selection().selectedFigureIds.front();
    segmentId = hub.selection().selectedSegment;
    const Figure* figure = key->findFigure(figureId);
    return figure->segments[std::size_t(figure->segmentIndex(segmentId))].imageGroupId == -1;
}

// Registers the clip `build` makes (given its id, a fresh figure id and the
// segment's length in the current key) and shows it, at `clipFrame`, on the
// segment in every key of the current layer holding the figure. Replaced
// clips nothing else shows are removed; one undo step for all of it.
bool placeFaceClip(Hub& hub, int figureId, int segmentId, int clipFrame,
                   const std::function<Group(int, int, double)>& build) {
    const int layerIndex = hub.currentLayer;
    if (!hub.isValidLayer(layerIndex))
        return false;
    const Frame* current = keyAt(hub.layers, layerIndex, hub.playback().currentKey);
    const Figure* currentFigure = current ? current->findFigure(figureId) : nullptr;
    const int currentIndex = currentFigure ? currentFigure->segmentIndex(segmentId) : -1;
    if (currentIndex < 0)
        return false;
    // The length comes from the current key alone; keys where the segment is longer or shorter get
    // the same clip.
    const double length = currentFigure->segments[std::size_t(currentIndex)].length;

    Layer& layer = hub.layers[std::size_t(layerIndex)];
    // The affected keys and full copies of their frames are gathered before anything changes,
    // because the copies are the undo state.
    std::vector<int> targets;
    std::vector<Frame> before;
    for (const auto& [number, frame] : layer.frames) {
        const Figure* figure = frame.findFigure(figureId);
        if (figure && figure->segmentIndex(segmentId) >= 0) {
            targets.push_back(number);
            before.push_back(frame);
        }
    }
    if (targets.empty())
        return false;
    // Copied before the new clip is added, so that undo can take that clip out and bring the
    // removed ones back.
    const std::vector<Group> clipsBefore = hub.groups;

    Utilities& utilities = hub.utilities ? *hub.utilities : Utilities::instance();
    const int clipId = hub.clips().nextClipId();
    hub.groups.push_back(build(clipId, utilities.nextFigureId(), length));
    hub.clearGroupCache();

    // Several keys often show the same clip, so each replaced id is noted once.
    std::vector<int> previousClips;
    std::vector<Frame> after;
    for (const int number : targets) {
        Frame& frame = layer.frames[number];
        Figure* figure = frame.findFigure(figureId);
        Segment& segment = figure->segments[std::size_t(figure->segmentIndex(segmentId))];
        if (segment.segGroupId >= 0 && std::find(previousClips.begin(), previousClips.end(),
                                                 segment.segGroupId) == previousClips.end())
            previousClips.push_back(segment.segGroupId);
        // The clip takes the place of whatever the segment showed: the image group is unset and
        // the drawn strokes are dropped. The image's start and end are put on its vertical middle
        // line, x 0.5 with y from 0 to 1.
        segment.segGroupId = clipId;
        segment.segGroupFrame = clipFrame;
        segment.imageGroupId = -1;
        segment.drawingStrokes.clear();
        segment.setImageStart(QPointF(0.5, 0.0));
        segment.setImageEnd(QPointF(0.5, 1.0));
        segment.thickness =
            segment.bendy || utilities.isRubberLimbPart(*figure, segment) ? 1.0 : 0.0;
        // Runs after the segment's fields are set, and before the frame is copied for redo, so the
        // redo state holds the rebuilt figure.
        hub.buildFigure(frame, layerIndex, figureId);
    }
    // Has to wait until all keys are switched over; inside the loop, a replaced clip would still
    // count as shown by the keys not yet reached. The new clip's id is passed so that it is kept
    // in any case.
    removeOrphanedClips(hub, previousClips, clipId);
    hub.clearGroupCache();
    for (const int number : targets)
        after.push_back(layer.frames[number]);

    Undo::instance()->addFramesWithState(targets, std::move(before), std::move(after), layerIndex,
                                         -1, QPointF(), QPointF());
    // The clip lists join the step just added with the frames, so this call must follow it.
    Undo::instance()->attachGroups(clipsBefore, hub.groups);

    for (const int number : targets)
        hub.updateThumbnail(number);
    return true;
}

} // namespace

FaceClips::FaceClips(Hub& hub)
    : m_hub(hub) {}

// With no usable segment selected the user gets a message; a segment that shows an image group
// ends the call silently. The clip itself isn't made here but in applyMouthClip, with the ids
// handed to the dialog.
void FaceClips::createMouth(bool) {
    if (!hasSelectedSegment(m_hub)) {
        m_hub.showTransientStatus(tr("Select the segment that should carry the mouth."), 4000);
        return;
    }
    int figureId = -1;
    int segmentId = -1;
    if (!faceClipTarget(m_hub, figureId, segmentId))
        return;
    faceBuildServices().openCreateMouthDialog(figureId, segmentId, m_hub.currentLayer,
                                              m_hub.playback().currentKey);
}

bool FaceClips::applyMouthClip(int figureId, int segmentId, int style, const MouthLook& look) {
    // Refused before anything is touched, so no undo step and no clip come of it.
    if (style <= 0)
        return false;
    // The lambda may capture by reference because placeFaceClip calls it before returning and
    // doesn't keep it.
    return finishFaceClip(placeFaceClip(m_hub, figureId, segmentId, kMouthClipRestFrame,
                                        [&](int clipId, int clipFigureId, double length) {
                                            return faceBuildServices().buildMouthClip(
                                                clipId, clipFigureId, length, style, look,
                                                tr("Mouth"));
                                        }));
}

void FaceClips::createEyes(bool) {
    if (!hasSelectedSegment(m_hub)) {
        m_hub.showTransientStatus(tr("Select the segment that should carry the eyes."), 4000);
        return;
    }
    int figureId = -1;
    int segmentId = -1;
    if (!faceClipTarget(m_hub, figureId, segmentId))
        return;
    faceBuildServices().openCreateEyesDialog(figureId, segmentId, m_hub.currentLayer,
                                             m_hub.playback().currentKey);
}

bool FaceClips::applyEyeClip(int figureId, int segmentId, EyeStyle style, int twoEyes,
                             const EyeOptions& options) {
    // Eye clips are shown at frame 0, where mouth clips use their rest frame. The length is raised
    // to at least 1, so a segment of length 0 still gives the builder a usable size.
    return finishFaceClip(placeFaceClip(
        m_hub, figureId, segmentId, 0, [&](int clipId, int clipFigureId, double length) {
            Group clip;
            faceBuildServices().buildEyeClip(clip, clipFigureId, std::max(1.0, length), style,
                                             options, twoEyes == 1);
            // The segments will refer to clipId, so the clip must carry it. The eye builder isn't
            // given the id, unlike the mouth builder, hence the assignment here.
            clip.id = clipId;
            clip.name = tr("Eyes");
            return clip;
        }));
}

// A refused placement changed nothing, so it skips the refresh and doesn't mark the project
// modified.
bool FaceClips::finishFaceClip(bool placed) {
    if (placed) {
        tellOnionSkinsChanged();
        m_hub.redrawCanvasAndTimeline();
        m_hub.markModified(layerFramesChange(m_hub.currentLayer));
    }
    return placed;
}
