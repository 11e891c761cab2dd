// Editing a clip in place: entering and leaving the edit, writing the edited
// clip back recentred, and adding a blank clip or removing one.
#include "core/Hub.h"

#include "core/DirectorWindow.h"
#include "core/DisplayService.h"
#include "core/MorphServices.h"
#include "core/PhysicsServices.h"
#include "core/PropertiesView.h"
#include "core/SceneNotices.h"
#include "core/SceneProjectFiles.h"
#include "core/SceneSize.h"
#include "core/ToolOptionsView.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipImagePoints.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingSegments.h"
#include "geometry/Utilities.h"
#include "widgets/WaitDialog.h"

#include <algorithm>
#include <cmath>

// Editing a clip in place: the clip's layers stand in for the Director's
// layers until the edit ends, level by level on the edit stack.

namespace {

// The union of the bounding rects of every figure of every key; a figure
// without width or height still widens it.
QRectF contentBounds(Utilities& utilities, const std::vector<Layer>& layers) {
    // The first box sets the edges outright. Starting from the zeros would pull the point (0, 0)
    // into the bounds of content lying elsewhere.
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (const Layer& layer : layers) {
        for (const auto& [key, frame] : layer.frames) {
            for (const Figure& figure : frame.figures) {
                const QRectF box = utilities.figureBoundingRect(figure, false).rectangle;
                left = any ? std::min(left, box.left()) : box.left();
                top = any ? std::min(top, box.top()) : box.top();
                right = any ? std::max(right, box.right()) : box.right();
                bottom = any ? std::max(bottom, box.bottom()) : box.bottom();
                any = true;
            }
        }
    }
    return any ? QRectF(QPointF(left, top), QPointF(right, bottom)) : QRectF();
}

// The figure showing a new blank clip at its origin, the clip grown to what
// its first frame holds.
Figure blankClipHost(Group& clip, int figureId, Utilities& utilities) {
    double size = std::max(clip.width, clip.length);
    // A clip with no size, or one of at most 10 that has frames, is measured again from its first
    // frame. A clip of size 10 holding content 200 by 80 becomes 200 wide and 80 long, and the
    // host gets size 200. The clip grows here but does not shrink.
    if (size <= 1e-9 || (size <= 10.000001 && clip.hasFrames())) {
        Layer first;
        first.frames[0] = clip.firstFrame();
        // The shapes cached on the clip's figures are what the edit shows (a
        // morph's blend, say): the size comes from what the clip stores.
        shapeClipFrame(first.frames[0]);
        const QRectF content = contentBounds(utilities, {first});
        if (std::max(content.height(), content.width()) > size + 1e-6) {
            clip.width = std::max(content.width(), clip.width);
            clip.length = std::max(content.height(), clip.length);
            size = std::max(clip.width, clip.length);
        }
    }
    // Still no size: fall back to 1, so the host does not get a zero length.
    if (size <= 1e-9)
        size = std::max(clip.length, 1.0);
    return clipHostFigure(clip, figureId, clip.origin, size);
}

// Looks for figures, not keys: a layer full of empty keys counts as empty.
bool hasAnyFigure(const std::vector<Layer>& layers) {
    return std::any_of(layers.begin(), layers.end(), [](const Layer& layer) {
        return std::any_of(layer.frames.begin(), layer.frames.end(),
                           [](const auto& key) { return !key.second.figures.empty(); });
    });
}

} // namespace

// Opens the clip shown by the selected segment of the first selected figure, and passes that
// figure on so it can be selected again when the edit ends.
void ClipService::editGroup() {
    const SelectionService& selection = m_hub.selection();
    if (selection.selectedFigureIds.empty())
        return;
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    const Figure* figure = key ? key->findFigure(selection.selectedFigureIds.front()) : nullptr;
    const int index = figure ? figure->segmentIndex(selection.selectedSegment) : -1;
    if (index < 0 || figure->segments[std::size_t(index)].segGroupId == -1)
        return;
    beginEditMovieClipGroup(figure->segments[std::size_t(index)].segGroupId, figure->id);
}

// Sets the current level aside on the stack and puts the clip's layers in m_hub.layers, where the
// tools then work on them. It returns false, before the level is set aside, for an unknown clip or
// one that would nest in itself; the callers that just made a blank clip then remove it.
bool ClipService::beginEditMovieClipGroup(int clipId, int hostFigureId) {
    const int index = getGroupIndex(clipId);
    if (index < 0)
        return false;
    if (clipWouldCreateCycle(clipId)) {
        showMessage(tr("A clip can't contain itself or one of its ancestors."));
        return false;
    }
    // The drawing set aside goes at rest with its stops recorded: the blend
    // is the sliders', which the new edit starts without, so a blend set
    // aside would come back as the drawing's own shape.
    morphServices().resetMorphSliders();
    PlaybackService& playback = m_hub.playback();
    GroupEditContext context;
    // An outer id of -1 stands for the scene; otherwise it is the clip whose edit this one nests
    // in.
    context.outerClipId = clipEditActive ? editedClipId : -1;
    context.wasEditingClip = clipEditActive;
    context.layers = m_hub.layers;
    context.playhead = playback.playhead;
    context.currentLayer = m_hub.currentLayer;
    context.currentKey = playback.currentKey;
    context.hostFigureId = hostFigureId;
    context.canvasSceneWidth = m_hub.sceneWidth;
    context.canvasSceneHeight = m_hub.sceneHeight;
    // The two backup members hold one level at a time, so the outer edit's copies are kept in the
    // context before line-up with the new clip overwrites them.
    context.morphLinksBackup = clipEditMorphLinksBackup;
    context.lookTargetsBackup = clipEditLookTargetsBackup;
    // The pending records belong to the outer edit, so they are stored with it and the members are
    // emptied. Callers set the new edit's own record after this method returns; set earlier, it
    // would end up in the outer level.
    context.pendingSegment = std::exchange(pendingSegmentAssignment, {});
    context.pendingBlankClip = std::exchange(pendingBlankClipPlacement, {});

    if (ToolOptionsView* bar = ToolOptionsView::current())
        bar->hideAllToolOptions();
    m_hub.tools().setActiveTool(ToolId::Move);
    // The dialog is owned by this local and so lives until the method returns.
    const std::unique_ptr<QDialog> waiting =
        showWaitDialog(m_hub.mainWindow, tr("Preparing to Edit Movie. Please wait."));
    // A backup first: the undo history does not survive the switch.
    sceneProjectFiles().autosave();
    Undo::instance()->clear();
    // The renames of the edit this one nests in reach its instances now and
    // wait for it to end; the new edit starts a list of its own.
    if (clipEditActive)
        context.morphRenames = morphServices().setMorphRenamesAside();
    morphServices().forgetMorphRenames();
    morphServices().installStrokeHooks();
    // Only the outermost edit takes this copy of the scene; nested edits would otherwise overwrite
    // it with a clip's layers. recentreGroup keeps it in step when a clip's centre or size
    // changes.
    if (!clipEditActive && !m_hub.characterCommands().characterWorkspaceActive)
        clipEditSceneLayers = m_hub.layers;
    // The copy comes before the context is moved onto the stack below, after which it can no
    // longer be read.
    if (!clipEditActive)
        clipEditSceneState = context;
    clipEditStack.push_back(std::move(context));
    if (m_hub.mainWindow)
        m_hub.mainWindow->setClipEditMode(true);
    // Every edit starts with the scene faintly behind the clip.
    m_hub.display().showClipEditSceneContext(true);
    if (PropertiesView* panel = PropertiesView::current())
        panel->setSceneLevel(false);
    // The edit gets a canvas of its own size; the scene's size waits in the context and is put
    // back when the outermost edit ends.
    setSceneSize(m_hub, 1920, 1080);

    const Group& clip = m_hub.groups[std::size_t(index)];
    // Cancelling puts these two back into the clip. They live on the clip itself and not in the
    // layers being edited.
    clipEditMorphLinksBackup = clip.morphLinks;
    clipEditLookTargetsBackup = clip.lookTargets;
    m_hub.layers = clip.clipLayers;
    // A clip without layers gets one with an empty key at 0, because the edit starts on layer 0
    // and key 0.
    if (m_hub.layers.empty()) {
        m_hub.layers.emplace_back();
        m_hub.layers.front().frames[0] = Frame();
    }
    tellSceneFramesChanged();
    physicsServices().resetLivePhysicsSession();
    m_hub.selection().clearPick();
    editedClipId = clipId;
    clipEditActive = true;
    m_hub.currentLayer = 0;
    playback.currentKey = 0;
    m_hub.selection().selectedFrames = {0};
    playback.playhead = 0;
    for (int frame = 0; frame < m_hub.frames().getMaxKeyCount(); ++frame)
        m_hub.updateThumbnail(frame);
    m_hub.updateTopBar();
    tellOnionSkinsChanged();
    m_hub.updateProperties();
    m_hub.redrawCanvasAndTimeline();
    return true;
}

// Ends the innermost edit. The clip is written back or its links and look targets restored, then
// the outer layers return, and only then is a new clip placed in them. The pending records have to
// last until that placement.
void ClipService::endClipEdit(bool cancel) {
    if (!clipEditActive || clipEditStack.empty())
        return;
    // An open morph session is settled first, since the layers are copied into the clip further
    // down.
    if (cancel)
        morphServices().cancelMorphSession();
    else
        morphServices().commitMorphSession();
    // The recorded steps belong to the layers that are about to be swapped out.
    Undo::instance()->clear();
    m_hub.clearGroupCache();
    // Read now, because the pending records are replaced or emptied before the method ends.
    const bool isNew = pendingBlankClipPlacement.active || pendingSegmentAssignment.active;
    int index = getGroupIndex(editedClipId);
    if (!cancel && index >= 0 && !m_hub.layers.empty()) {
        morphServices().applyPendingMorphRenames();
        Group& clip = m_hub.groups[std::size_t(index)];
        clip.clipLayers = m_hub.layers;
        clip.dropMissingSegmentIds();
        recentreGroup(clip, isNew, true);
    }
    index = getGroupIndex(editedClipId);
    // This concerns blank clips waiting for a figure of their own. A clip made for a segment is
    // kept even when it was left empty.
    const bool newClipEmpty = !cancel && pendingBlankClipPlacement.active && index >= 0 &&
                              !hasAnyFigure(m_hub.groups[std::size_t(index)].clipLayers);
    // A save during a cancelled edit carried its renames out already.
    if (cancel)
        morphServices().revertAppliedMorphRenames();
    else
        morphServices().forgetMorphRenames();
    morphServices().resetMorphSliders();
    if (cancel && index >= 0) {
        Group& clip = m_hub.groups[std::size_t(index)];
        clip.morphLinks = clipEditMorphLinksBackup;
        clip.lookTargets = clipEditLookTargetsBackup;
    }
    // A cancelled new clip and a blank one left empty are both taken out of the list. The index
    // becomes -1 so that the steps below do not use a position that now belongs to another clip or
    // to none.
    if ((cancel && isNew) || newClipEmpty) {
        removeGroup(editedClipId);
        index = -1;
    }

    GroupEditContext context = std::move(clipEditStack.back());
    clipEditStack.pop_back();
    m_hub.layers = std::move(context.layers);
    tellSceneFramesChanged();
    physicsServices().resetLivePhysicsSession();
    m_hub.selection().clearPick();
    const int lastLayer = std::max(int(m_hub.layers.size()) - 1, 0);
    m_hub.currentLayer = std::clamp(context.currentLayer, 0, lastLayer);
    // The playhead is clamped to the outer timeline, so with 10 frames in all it lands on 9 at
    // most. The outer layers have to be back before this runs, as the frame count is asked for at
    // the call.
    const auto restorePlayhead = [this, &context] {
        const int last = std::max(m_hub.frames().getTotalFrames() - 1, 0);
        m_hub.playback().currentKey = context.currentKey;
        m_hub.setPlayheadFrame(std::clamp(context.playhead, 0, last), true, false);
    };
    if (context.wasEditingClip) {
        morphServices().resumeMorphRenames(std::move(context.morphRenames));
        clipEditMorphLinksBackup = std::move(context.morphLinksBackup);
        clipEditLookTargetsBackup = std::move(context.lookTargetsBackup);
        editedClipId = context.outerClipId;
        restorePlayhead();
        // The placement reads this edit's pending records, so the outer edit's records are
        // restored only after it.
        if (!cancel)
            placeEditedGroup(index, newClipEmpty);
        pendingSegmentAssignment = context.pendingSegment;
        pendingBlankClipPlacement = context.pendingBlankClip;
    } else {
        editedClipId = -1;
        clipEditActive = false;
        morphServices().clearStrokeHooks();
        clipEditSceneLayers.clear();
        if (m_hub.mainWindow)
            m_hub.mainWindow->setClipEditMode(false);
        if (PropertiesView* panel = PropertiesView::current())
            panel->setSceneLevel(true);
        // The scene's own size comes back when the outermost edit ends; a nested edit returns to a
        // canvas that was not changed.
        if (context.canvasSceneWidth > 0)
            setSceneSize(m_hub, context.canvasSceneWidth, context.canvasSceneHeight);
        restorePlayhead();
        const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
        // The figure the edit was opened from is selected again if the key still holds it. Placing
        // a blank clip afterwards moves the selection to the new figure.
        if (key && key->findFigure(context.hostFigureId))
            m_hub.selection().pickFigure(context.hostFigureId);
        if (!cancel) {
            placeEditedGroup(index, newClipEmpty);
            if (index >= 0)
                m_hub.markModified(sceneFramesChange());
        }
        pendingSegmentAssignment = {};
        pendingBlankClipPlacement = {};
        m_hub.tools().setActiveTool(ToolId::Move);
        m_hub.updateTopBar();
        tellOnionSkinsChanged();
    }
    m_hub.updateProperties();
    m_hub.redrawCanvasAndTimeline();
}

// Puts a newly made clip where it was asked for: into the waiting segment, or as a new figure on
// the waiting key. The outer layers must already be in m_hub.layers, because the pending layer and
// key refer to them. With no record active it does nothing.
void ClipService::placeEditedGroup(int clipIndex, bool newClipEmpty) {
    Utilities& utilities = *m_hub.utilities;
    if (const PendingSegmentAssignment& pending = pendingSegmentAssignment; pending.active) {
        Frame* key = keyAt(m_hub.layers, pending.layerIndex, pending.key);
        Figure* figure = key ? key->findFigure(pending.figureId) : nullptr;
        const int at = figure ? figure->segmentIndex(pending.segmentId) : -1;
        // The waiting key, figure or segment can no longer be found, so nothing is placed.
        if (at < 0)
            return;
        Segment& segment = figure->segments[std::size_t(at)];
        segment.segGroupId = pending.clipId;
        segment.segGroupFrame = 0;
        segment.clearImage();
        if (const int index = getGroupIndex(pending.clipId); index >= 0) {
            const Group& clip = m_hub.groups[std::size_t(index)];
            // A segment that had a length keeps it, and the figure moves up from the clip's origin
            // by half of it.
            if (pending.segmentLength > 1e-9) {
                figure->setLocation(clip.origin - QPointF(0, pending.segmentLength / 2));
                utilities.setSegmentLength(*key, *figure, segment, pending.segmentLength);
            } else {
                // Without a length the segment takes the clip's and points straight down. With the
                // origin at (300, 200) and length 80, the figure goes to (300, 160) and the vector
                // is (0, 80), which puts the origin halfway along.
                figure->setLocation(clip.origin - QPointF(0, clip.length / 2));
                segment.setVector(QPointF(0, clip.length));
                segment.updateAngleAndLength();
            }
        }
        m_hub.buildFigure(*key, pending.layerIndex, pending.figureId);
        m_hub.markModified(keyContentChange(pending.layerIndex, pending.key));
        return;
    }
    const PendingBlankClipPlacement& pending = pendingBlankClipPlacement;
    Frame* key = keyAt(m_hub.layers, pending.layerIndex, pending.key);
    if (!pending.active || newClipEmpty || clipIndex < 0 || !key)
        return;
    Group& clip = m_hub.groups[std::size_t(clipIndex)];
    Figure host = blankClipHost(clip, utilities.nextFigureId(), utilities);
    // The id is kept because the host is moved into the key on the next line but is still needed
    // for building and selecting.
    const int hostId = host.id;
    key->figures.push_back(std::move(host));
    m_hub.buildFigure(*key, pending.layerIndex, hostId);
    m_hub.selection().pickFigure(hostId);
    // The clip may have grown to its content, and it shows on any layer.
    m_hub.markModified(keyContentChange(-1, pending.key));
}

// Moves the clip's content so its centre lies on the clip's origin, and shifts the origin by the
// same amount. A clip that is not new and has a size is left alone while its content still fits.
// With refit, the places that show the clip are adjusted to match.
void ClipService::recentreGroup(Group& clip, bool isNew, bool refit) {
    const QRectF bounds = contentBounds(*m_hub.utilities, clip.clipLayers);
    // This also covers content without width or without height, such as a single straight level
    // line: the clip then stays as it is.
    if (bounds.isEmpty())
        return;
    const double size = std::max(clip.length, clip.width);
    const double half = size / 2.0;
    // The content may pass the clip's square by up to 1 on each side. At size 200 a right edge at
    // 100.5 leaves the clip alone, while one at 101.5 recentres it.
    const bool outside = bounds.left() < -half - 1.0 || bounds.right() > half + 1.0 ||
                         bounds.top() < -half - 1.0 || bounds.bottom() > half + 1.0;
    if (!isNew && size > 1e-6 && !outside)
        return;

    // Content from -50 to 250 across and -100 to 100 down has its centre at (100, 0). The figures
    // move left by 100, the origin moves right by 100, and the clip becomes 300 wide and 200 long.
    const QPointF centre = bounds.center();
    for (Layer& layer : clip.clipLayers) {
        for (auto& [key, frame] : layer.frames) {
            for (Figure& figure : frame.figures) {
                figure.setLocation(figure.location - centre);
                if (figureHasDrawingStrokes(figure))
                    offsetUnanchoredDrawings(figure, -centre);
            }
            // The built shapes follow the new positions, so they are made again after the moves.
            for (const int id : frame.figureIds())
                m_hub.buildFigure(frame, 0, id);
        }
    }
    clip.origin += centre;
    clip.width = bounds.width();
    clip.length = bounds.height();
    m_hub.clearGroupCache();

    const double newSize = std::max(bounds.width(), bounds.height());
    // There is nothing to adjust for a new clip or one that had no size to scale from, nor when
    // both the shift and the change of size are within 0.001.
    if (!refit || isNew || size <= 1e-6 || newSize <= 1e-6 ||
        (std::hypot(centre.x(), centre.y()) <= 0.001 && std::abs(newSize - size) <= 0.001))
        return;
    // Every place that shows the clip keeps showing its content where it was.
    std::vector<Group> noClips;
    // The layers set aside on the stack are adjusted too; they return to m_hub.layers when their
    // level comes back and would otherwise show the clip in the wrong place.
    for (GroupEditContext& context : clipEditStack)
        refitClipImagePoints(context.layers, noClips, clip.id, size, centre, newSize);
    refitClipImagePoints(clipEditSceneLayers, noClips, clip.id, size, centre, newSize);
    if (m_hub.characterCommands().characterWorkspaceActive)
        refitClipImagePoints(m_hub.characterCommands().savedAnimationLayers, noClips, clip.id, size,
                             centre, newSize);
    // Clips can show this clip as well, so the whole clip list is adjusted, with an empty list
    // standing in for the layers.
    std::vector<Layer> noLayers;
    refitClipImagePoints(noLayers, m_hub.groups, clip.id, size, centre, newSize);
}

// Copies the layers being edited into their clip while the edit stays open. Without refit the
// clip's origin and size are not touched.
void ClipService::writeBackEditedGroup(bool refit) {
    if (!clipEditActive || m_hub.layers.empty())
        return;
    morphServices().applyPendingMorphRenames();
    const int index = getGroupIndex(editedClipId);
    if (index < 0)
        return;
    Group& clip = m_hub.groups[std::size_t(index)];
    clip.clipLayers = m_hub.layers;
    clip.dropMissingSegmentIds();
    m_hub.clearGroupCache();
    if (!refit)
        return;
    recentreGroup(clip, pendingBlankClipPlacement.active || pendingSegmentAssignment.active, true);
    // The layers being edited follow, or the next write-back (every save does
    // one) would put the old positions back under the moved origin.
    m_hub.layers = clip.clipLayers;
}

// Tells whether a tool may start an edit. A locked character part refuses every tool. During a
// morph session Eraser and Pencil are refused, Draw and Blob depend on the flag, and other tools
// pass; a refusal of this second kind also shows a warning.
bool ClipService::canBeginToolEdit(int toolId, bool flag) {
    if (m_hub.characterCommands().activeCharacterPartLocked())
        return false;
    if (!morphServices().isMorphSessionOpen())
        return true;
    bool allowed = true;
    switch (toolId) {
    case ToolId::Draw:
    case ToolId::Blob:
        allowed = flag;
        break;
    case ToolId::Eraser:
    case ToolId::Pencil:
        allowed = false;
        break;
    default:
        break;
    }
    if (!allowed)
        m_hub.warnMorphTopologyBlocked();
    return allowed;
}

// Adds a clip holding one layer with an empty key at 0. The returned reference points into
// m_hub.groups and is good only until that list changes, so take the id from it at once.
Group& ClipService::addBlankGroup(QPointF origin) {
    Group clip;
    clip.id = nextClipId();
    clip.name = tr("Clip %1").arg(clip.id);
    clip.origin = origin;
    clip.clipLayers.emplace_back();
    clip.clipLayers.front().frames[0] = Frame();
    m_hub.groups.push_back(std::move(clip));
    m_hub.clearGroupCache();
    return m_hub.groups.back();
}

// Clips after the removed one move down by one, so an index found earlier must be looked up again.
// An unknown id is ignored. Segments that still show the clip are not changed here.
void ClipService::removeGroup(int clipId) {
    const int index = getGroupIndex(clipId);
    if (index < 0)
        return;
    m_hub.groups.erase(m_hub.groups.begin() + index);
    m_hub.clearGroupCache();
}

// Does to the given layers and clips what ending the open edits would do with their blank clips,
// while the edits themselves stay open. The changes go into the lists passed in, not into the
// hub's.
void ClipService::placeBlankClipForSave(std::vector<Layer>& sceneLayers,
                                        std::vector<Group>& clips) const {
    if (!clipEditActive || clipEditStack.empty())
        return;
    // Each open edit of a new blank clip waits to place it in the edit it
    // nests in, or in the scene; the innermost first, so that an outer new
    // clip holds the inner one's figure when it is judged empty.
    struct Level {
        int clipId;
        const PendingBlankClipPlacement* pending;
        int parentId;
    };
    // For a scene with clip 5 open and clip 9 open inside it, the levels are 9 with parent 5, then
    // 5 with parent -1, the scene.
    std::vector<Level> levels{
        {editedClipId, &pendingBlankClipPlacement, clipEditStack.back().outerClipId}};
    // The pending record of an outer edit sits in the context of the edit nested in it, which is
    // why the entry at depth supplies it and the entry below names the parent. With a single open
    // edit the loop does not run.
    for (std::size_t depth = clipEditStack.size() - 1; depth >= 1; --depth)
        levels.push_back({clipEditStack[depth].outerClipId, &clipEditStack[depth].pendingBlankClip,
                          clipEditStack[depth - 1].outerClipId});
    // Clips are searched for afresh at each level, because erasing one makes earlier iterators
    // invalid.
    const auto findClip = [&clips](int id) {
        return std::find_if(clips.begin(), clips.end(),
                            [id](const Group& each) { return each.id == id; });
    };
    // Ids no figure of the file has, the same for the same scene: a save
    // takes none from the scene's count. Dropping an empty clip frees no id.
    int highest = 0;
    const auto note = [&highest](const std::vector<Layer>& layers) {
        for (const Layer& layer : layers)
            for (const auto& [at, frame] : layer.frames)
                for (const Figure& figure : frame.figures)
                    highest = std::max(highest, figure.id);
    };
    note(sceneLayers);
    for (const Group& each : clips)
        note(each.clipLayers);
    for (const Level& level : levels) {
        const auto clip = findClip(level.clipId);
        // A level without a waiting placement, such as the edit of an existing clip, needs nothing
        // here.
        if (!level.pending->active || clip == clips.end())
            continue;
        // Closing drops a new clip left empty; the file holds none either.
        if (!hasAnyFigure(clip->clipLayers)) {
            clips.erase(clip);
            continue;
        }
        const auto parent = findClip(level.parentId);
        if (level.parentId >= 0 && parent == clips.end())
            continue;
        // A negative parent id means the scene; the parent iterator is used only when there is a
        // parent clip.
        std::vector<Layer>& parentLayers = level.parentId < 0 ? sceneLayers : parent->clipLayers;
        Frame* key = keyAt(parentLayers, level.pending->layerIndex, level.pending->key);
        if (!key)
            continue;
        // If the highest id found is 41, the first host gets 42 and the next 43. Building the host
        // may also grow the clip, here in the list passed in.
        key->figures.push_back(blankClipHost(*clip, ++highest, *m_hub.utilities));
    }
}
