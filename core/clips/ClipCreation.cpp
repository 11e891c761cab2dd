// Making clips: of keys, of the selection, blank, and replacing figures
// with a clip.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingSegments.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <map>

// Making clips: from the selected figures of the selected keys (Convert to
// Clip), from every layer's figures for the library, and empty ones that are
// edited in place and placed when their edit ends.

namespace {

// True when a segment of the figure shows a clip whose id passes the test. A negative segGroupId
// means the segment shows no clip, so the test is not asked about it.
bool showsClipIn(const Figure& figure, const std::function<bool(int)>& test) {
    return std::any_of(figure.segments.begin(), figure.segments.end(),
                       [&test](const Segment& segment) {
                           return segment.segGroupId >= 0 && test(segment.segGroupId);
                       });
}

} // namespace

// Collects the figures into a one-layer clip and builds the figure that will show it, but leaves
// m_hub.groups and the scene's keys alone; createGroup puts both in place. With everyLayer the
// figure selection is ignored, with allFrames the key selection is. The result is nullopt when the
// needed selection is empty, a figure would nest a clip in itself, or no figures are found.
std::optional<ClipService::ClipOfKeys> ClipService::makeClipOfKeys(bool everyLayer,
                                                                   bool allFrames) {
    const SelectionService& selection = m_hub.selection();
    if ((!everyLayer && selection.selectedFigureIds.empty()) ||
        (!allFrames && selection.selectedFrames.empty()))
        return std::nullopt;
    FrameService& frames = m_hub.frames();
    const int layerIndex = m_hub.currentLayer;
    std::vector<int> keys;
    if (allFrames) {
        for (int k = 0; k < frames.getMaxKeyCount(); ++k)
            keys.push_back(k);
    } else {
        // The list may hold positions where the current layer has no key. It is handed back as it
        // is, so whoever uses it has to check each one.
        keys = selection.selectedFrames;
    }

    std::vector<Frame> clipFrames;
    int firstIndex = -1;
    for (const int k : keys) {
        const Frame* key = keyAt(m_hub.layers, layerIndex, k);
        // In-betweens are counted on the current layer. Where it has no key the count is 0, though
        // with everyLayer the keys of other layers at k are still gathered.
        const int between = key ? frames.getTweenFrameCount(k, layerIndex) : 0;
        Frame collected;
        // The map is ordered by in-between number, so the frames later come out in playing order,
        // however the figures were added.
        std::map<int, Frame> extras;
        if (everyLayer) {
            for (const Layer& layer : m_hub.layers)
                if (const auto at = layer.frames.find(k); at != layer.frames.end())
                    collected.figures.insert(collected.figures.end(), at->second.figures.begin(),
                                             at->second.figures.end());
            for (int i = 1; i <= between; ++i)
                extras[i].figures = frames.getFrameAt(k + i, layerIndex, false).figures;
        } else if (key) {
            // The next key is looked up only when there are in-betweens to blend towards it. A
            // null next leaves the figures with their key pose alone.
            const Frame* next = between >= 1 ? keyAt(m_hub.layers, layerIndex,
                                                     frames.nextFullKeyAfter(layerIndex, k))
                                             : nullptr;
            for (const int id : selection.selectedFigureIds) {
                const Figure* figure = key->findFigure(id);
                if (!figure)
                    continue;
                // Remembers where the first selected figure that was found sits in its key's
                // stacking order, so that createGroup can put the clip's figure at that depth.
                if (firstIndex < 0)
                    firstIndex = key->figureIndex(id);
                collected.figures.push_back(*figure);
                const Figure* target = next ? next->findFigure(id) : nullptr;
                // A figure missing from the next key has nothing to blend towards, so it appears
                // in the key's own frame and in none of the in-betweens.
                for (int i = 1; target && i <= between; ++i)
                    extras[i].figures.push_back(frames.interpolateFigure(
                        *figure, *target,
                        FrameService::getTweenProgress(between, i, key->tweenType, 1), false));
            }
        }
        // The key's frame goes first and its in-betweens after it. A key at 0 with two in-betweens
        // and a key at 3 give clip frames 0, 1, 2 and 3.
        std::vector<Frame> gathered{std::move(collected)};
        for (auto& [i, extra] : extras)
            gathered.push_back(std::move(extra));
        for (Frame& frame : gathered) {
            for (const Figure& figure : frame.figures) {
                // One offending figure gives up the whole clip. Nothing has been added to the
                // scene at this point, so there is nothing to take back.
                if (showsClipIn(figure, [this](int id) { return clipWouldCreateCycle(id); })) {
                    showMessage(
                        QStringLiteral("A clip can't contain itself or one of its ancestors."));
                    return std::nullopt;
                }
            }
            // Frames without figures are dropped and the rest close up, so a gap in the selected
            // keys does not become a blank clip frame.
            if (!frame.figures.empty())
                clipFrames.push_back(std::move(frame));
        }
    }
    if (clipFrames.empty()) {
        showMessage(QStringLiteral("There are no figures to put in a clip."));
        return std::nullopt;
    }

    // The clip's content is centred on its origin, where its figures were.
    Utilities& utilities = *m_hub.utilities;
    QRectF bounds;
    for (const Frame& frame : clipFrames)
        for (const Figure& figure : frame.figures)
            bounds |= utilities.figureBoundingRect(figure, false).rectangle;
    // The size is the longer side and is also stored as the clip's length. Content 100 wide and
    // 300 high gives width 100 and length 300; content 200 wide and 100 high gives 200 for both.
    const QPointF centre = bounds.center();
    const double size = std::max(bounds.height(), bounds.width());
    Group clip;
    clip.id = nextClipId();
    clip.name = tr("Clip %1").arg(clip.id);
    clip.origin = centre;
    clip.length = size;
    clip.width = bounds.width();
    Layer clipLayer;
    if (m_hub.isValidLayer(layerIndex))
        clipLayer.name = m_hub.layers[std::size_t(layerIndex)].name;
    for (std::size_t i = 0; i < clipFrames.size(); ++i) {
        Frame& frame = clipFrames[i];
        for (Figure& figure : frame.figures) {
            // With the centre at (200, 100), a figure at (250, 100) moves to (50, 0). Unanchored
            // drawings need the same shift applied separately, and the segments are then lined up
            // with the moved drawings.
            figure.setLocation(figure.location - centre);
            if (figureHasDrawingStrokes(figure)) {
                offsetUnanchoredDrawings(figure, -centre);
                alignSegmentsToDrawings(figure, &utilities);
            }
        }
        // The shapes are built after the move, so that they match the new positions.
        for (const int id : frame.figureIds())
            m_hub.buildFigure(frame, 0, id);
        clipLayer.frames[int(i)] = std::move(frame);
    }
    clip.clipLayers.push_back(std::move(clipLayer));

    // The host is made while clip is still intact, since the return moves it away. It stands at
    // the old centre, which keeps the content where it was in the scene.
    Figure host = clipHostFigure(clip, utilities.nextFigureId(), centre, size);
    return ClipOfKeys{std::move(clip), std::move(host), std::move(keys), firstIndex};
}

// Replaces the selected figures on the selected keys with one figure showing the new clip, and
// records the keys and the clip list as one undo step.
void ClipService::createGroup() {
    std::optional<ClipOfKeys> made = makeClipOfKeys(false, false);
    if (!made)
        return;
    SelectionService& selection = m_hub.selection();
    const int layerIndex = m_hub.currentLayer;
    const Figure& host = made->host;
    const int firstIndex = made->firstIndex;
    // These three lists run in parallel: entry i of each belongs to the same key. A key is
    // therefore added to all of them or to none.
    std::vector<int> changed;
    std::vector<Frame> before;
    std::vector<Frame> after;
    const std::vector<int> selected = selection.selectedFigureIds;
    // The step carries the new clip: an older step that puts the clips back
    // as they were must not leave its host showing a clip that is gone.
    const std::vector<Group> clipsBefore = m_hub.groups;
    // The clip joins the list before the hosts are built below, because a host refers to its clip
    // by id.
    m_hub.groups.push_back(std::move(made->clip));
    m_hub.clearGroupCache();
    for (const int k : made->keys) {
        Frame* key = keyAt(m_hub.layers, layerIndex, k);
        if (!key)
            continue;
        before.push_back(*key);
        std::erase_if(key->figures, [&selected](const Figure& figure) {
            return std::find(selected.begin(), selected.end(), figure.id) != selected.end();
        });
        // The remembered position comes from one key, and others may hold fewer figures once the
        // selected ones are gone. With firstIndex 3 and one figure left, the host goes in at 1.
        // The max covers a firstIndex that is still -1.
        const auto at =
            std::min<std::size_t>(std::size_t(std::max(firstIndex, 0)), key->figures.size());
        // The same host, with the same id, goes into each key, so the clip is one figure across
        // them.
        key->figures.insert(key->figures.begin() + std::ptrdiff_t(at), host);
        m_hub.buildFigure(*key, layerIndex, host.id);
        after.push_back(*key);
        changed.push_back(k);
    }
    // The old segment is gone with its figure; the clip's own is selected, so
    // the clip can be edited straight away.
    selection.pickFigure(host.id, host.segments.front().id);
    tellOnionSkinsChanged();
    m_hub.updateProperties();
    m_hub.redrawCanvasAndTimeline();
    m_hub.markModified(layerFramesChange(layerIndex));
    if (!changed.empty()) {
        // The frames step has to be added first, since the clip lists are attached to it.
        Undo::instance()->addFrames(changed, before, after);
        Undo::instance()->attachGroups(clipsBefore, m_hub.groups);
    }
}

void ClipService::createBlankGroup() {
    // In the Character workspace a new clip is a new part of the character.
    if (m_hub.characterCommands().characterWorkspaceActive) {
        m_hub.characterCommands().addBlankCharacterClip();
        return;
    }
    const int layerIndex = m_hub.currentLayer;
    const int key = m_hub.playback().currentKey;
    // The key is needed later: the finished clip's figure is placed on it when the edit ends.
    if (!keyAt(m_hub.layers, layerIndex, key))
        return;
    const int id = addBlankGroup(QPointF()).id;
    // The pending placement is set after the edit has begun, because beginning an edit moves the
    // current pending records into the outer level and empties them. If the edit is refused, the
    // new clip is removed again so that it does not stay behind unused.
    if (beginEditMovieClipGroup(id, -1))
        pendingBlankClipPlacement = {true, layerIndex, key};
    else
        removeGroup(id);
}

// Starts a blank clip meant for the selected segment of the first selected figure. The segment
// itself changes in placeEditedGroup, once the edit ends without being cancelled.
void ClipService::replaceWithClip(bool) {
    const SelectionService& selection = m_hub.selection();
    const int layerIndex = m_hub.currentLayer;
    const int key = m_hub.playback().currentKey;
    const Frame* frame = keyAt(m_hub.layers, layerIndex, key);
    const Figure* figure = frame && !selection.selectedFigureIds.empty()
                               ? frame->findFigure(selection.selectedFigureIds.front())
                               : nullptr;
    const int index = figure ? figure->segmentIndex(selection.selectedSegment) : -1;
    if (index < 0)
        return;
    // Ids and length are copied now because figure points into m_hub.layers, which beginning the
    // edit replaces with the clip's own layers.
    const int figureId = figure->id;
    const int segmentId = selection.selectedSegment;
    const double length = figure->segments[std::size_t(index)].length;
    const int id = addBlankGroup(figure->location).id;
    if (beginEditMovieClipGroup(id, figureId))
        pendingSegmentAssignment = {true, id, layerIndex, key, figureId, segmentId, length};
    else
        removeGroup(id);
}
