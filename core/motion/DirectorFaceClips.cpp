/*
 * Puts a mouth clip on a figure's segment. createMouth checks the selection and opens the dialog;
 * applyMouthClip builds one clip, assigns it to that segment on each key of the current layer that
 * has it, and drops replaced clips that nothing shows any more. Frames and clip list are copied
 * before the edit so that undo can restore both.
 */
#include "core/Hub.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/clips/Character.h"
#include "core/clips/ClipService.h"
#include "core/motion/MotionService.h"
#include "geometry/Utilities.h"
#include "lipsync/LipSyncService.h"
#include "lipsync/MouthClip.h"

#include <algorithm>

namespace {

// The face clips are built on a selected segment of the current key.
bool hasSelectedSegment(const Hub& director) {
    // This test comes first because front() on an empty selection would be undefined.
    if (director.selection().selectedFigureIds.empty() || director.selection().selectedSegment < 0)
        return false;
    const Frame* key =
        keyAt(director.layers, director.currentLayer, director.playback().currentKey);
    const Figure* figure =
        key ? key->findFigure(director.selection().selectedFigureIds.front()) : nullptr;
    return figure && figure->segmentIndex(director.selection().selectedSegment) >= 0;
}

// A clip a replaced face clip leaves behind goes only when nothing shows it.
bool clipStillShown(const Hub& director, int clipId) {
    // A clip open for editing counts as shown even if no segment refers to it.
    const ClipService& clips = director.clips();
    if (clips.clipEditActive && clips.editedClipId == clipId)
        return true;
    // The layers set aside in the clip service are searched too; a clip used only there would
    // otherwise be deleted and missing when they return.
    if (clipShownInLayers(director.layers, clipId) ||
        clipShownInLayers(clips.clipEditSceneLayers, clipId) ||
        clipShownInLayers(clips.savedAnimationLayers, clipId))
        return true;
    for (const Character& character : director.characters)
        for (const CharacterPart& part : character.parts)
            if (part.clipId == clipId)
                return true;
    return std::any_of(director.groups.begin(), director.groups.end(),
                       [clipId](const Group& clip) { return clip.usesClip(clipId); });
}

} // namespace

void MotionService::createMouth(bool) {
    if (!hasSelectedSegment(m_director)) {
        m_director.showTransientStatus(
            tr("Select the segment that should carry the mouth."), 4000);
        return;
    }
    // hasSelectedSegment has already proved that key, figure and segment exist, so the pointers
    // are used without further tests.
    const Frame* key =
        keyAt(m_director.layers, m_director.currentLayer, m_director.playback().currentKey);
    const int figureId = m_director.selection().selectedFigureIds.front();
    const int segmentId = m_director.selection().selectedSegment;
    const Figure* figure = key->findFigure(figureId);
    if (figure->segments[std::size_t(figure->segmentIndex(segmentId))].imageGroupId != -1)
        return;
    m_director.lipSync().openCreateMouthDialog(figureId, segmentId, m_director.currentLayer,
                                               m_director.playback().currentKey);
}

bool MotionService::applyMouthClip(int figureId, int segmentId, int style,
                                   const MouthLook& look) {
    const int layerIndex = m_director.currentLayer;
    // A style of zero or less is refused before anything changes.
    if (style <= 0 || !m_director.isValidLayer(layerIndex))
        return false;
    const Frame* current = keyAt(m_director.layers, layerIndex, m_director.playback().currentKey);
    const Figure* currentFigure = current ? current->findFigure(figureId) : nullptr;
    const int currentIndex = currentFigure ? currentFigure->segmentIndex(segmentId) : -1;
    if (currentIndex < 0)
        return false;
    // The length comes from the current key alone, and the one clip built from it serves all keys.
    const double length = currentFigure->segments[std::size_t(currentIndex)].length;

    Layer& layer = m_director.layers[std::size_t(layerIndex)];
    std::vector<int> targets;
    std::vector<Frame> before;
    // targets and before grow together, so entry n of each belongs to the same key.
    for (const auto& [number, frame] : layer.frames) {
        const Figure* figure = frame.findFigure(figureId);
        if (figure && figure->segmentIndex(segmentId) >= 0) {
            targets.push_back(number);
            before.push_back(frame);
        }
    }
    if (targets.empty())
        return false;
    // The copy is taken before the new clip is added and old ones are removed, so undo sees the
    // full earlier list.
    const std::vector<Group> clipsBefore = m_director.groups;

    Utilities& utilities = m_director.utilities ? *m_director.utilities : Utilities::instance();
    const int clipId = m_director.clips().nextClipId();
    m_director.groups.push_back(buildMouthClip(clipId, utilities.nextFigureId(), length, style,
                                               look, tr("Mouth")));
    m_director.clearGroupCache();

    std::vector<int> previousClips;
    std::vector<Frame> after;
    for (const int number : targets) {
        // The key and its segment are known to exist from the search above, so operator[] inserts
        // nothing and the figure is not null.
        Frame& frame = layer.frames[number];
        Figure* figure = frame.findFigure(figureId);
        Segment& segment = figure->segments[std::size_t(figure->segmentIndex(segmentId))];
        // The old clip id is noted before it is overwritten, and once only, however many keys
        // shared it.
        if (segment.segGroupId >= 0 &&
            std::find(previousClips.begin(), previousClips.end(), segment.segGroupId) ==
                previousClips.end())
            previousClips.push_back(segment.segGroupId);
        segment.segGroupId = clipId;
        segment.segGroupFrame = kMouthClipRestFrame;
        segment.imageGroupId = -1;
        segment.drawingStrokes.clear();
        segment.imageStart = QPointF(0.5, 0.0);
        segment.imageEnd = QPointF(0.5, 1.0);
        segment.thickness = segment.bendy || utilities.isRubberLimbPart(*figure, segment) ? 1.0 : 0.0;
        m_director.buildFigure(frame, layerIndex, figureId);
    }
    // This has to wait until all keys point to the new clip; earlier, the keys not yet changed
    // would make the old clip look used.
    for (const int old : previousClips) {
        if (old == clipId || clipStillShown(m_director, old))
            continue;
        // The index is looked up anew for each id because an erase shifts the groups behind it.
        const int index = m_director.clips().getGroupIndex(old);
        if (index >= 0)
            m_director.groups.erase(m_director.groups.begin() + index);
    }
    m_director.clearGroupCache();
    // Taken in the order of targets, so the copies match those in before.
    for (const int number : targets)
        after.push_back(layer.frames[number]);

    Undo::instance()->addFramesWithState(targets, std::move(before), std::move(after), layerIndex,
                                         -1, QPointF(), QPointF());
    Undo::instance()->attachGroups(clipsBefore, m_director.groups);

    for (const int number : targets)
        m_director.updateThumbnail(number);
    tellOnionSkinsChanged();
    m_director.updateViewer(false);
    m_director.markModified();
    return true;
}

void MotionService::createEyes(bool) {
    if (!hasSelectedSegment(m_director)) {
        m_director.showTransientStatus(tr("Select the segment that should carry the eyes."),
                                               4000);
        return;
    }
    m_director.showTransientStatus(
        tr("Eye clips come with the face tools, which this version does not include yet."), 6000);
}
