// The Character workspace: entering and leaving it, the active part shown
// on its own, and committing the part back to its clip.
#include "core/Hub.h"

#include "core/MorphServices.h"
#include "core/PhysicsServices.h"
#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipArtBounds.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipImagePoints.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingSegments.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <cmath>

namespace {

// Shows one part of a character by loading a shifted copy of its clip's layers into m_hub.layers,
// where the scene's own layers normally sit. Entering parks the scene's layers, playhead, layer
// index and first selected figure in saved members, and leaving puts the layers and playhead back.
// rebuildCharacterPartView adds the part's offset to the copy, and commitActiveCharacterPart takes
// it off again and writes the layers into the clip. A commit therefore has to come before anything
// that replaces m_hub.layers. The remaining methods test the part's lock, find the part under a
// point and send the column's paint to the active tool.
bool isOrigin(QPointF p) {
    return qFuzzyIsNull(p.x()) && qFuzzyIsNull(p.y());
}

// An empty key at frame 0 that tweens the scene's default way.
Frame emptyKey(int tweenType) {
    Frame frame;
    frame.tweenType = tweenType;
    return frame;
}

// The undo steps name layers that a workspace or part switch swaps out, so
// the history starts again with the new view.
void refreshAfterPartViewChange(Hub& hub) {
    Undo::instance()->clear();
    tellOnionSkinsChanged();
    hub.updateProperties();
    hub.redrawCanvasAndTimeline();
}

} // namespace

// The result points into m_hub.characters, so look it up again after that list may have changed.
// It is null when no character has the active id.
const Character* CharacterService::activeCharacter() const {
    const auto it =
        std::find_if(m_hub.characters.begin(), m_hub.characters.end(),
                     [this](const Character& c) { return c.id == m_hub.activeCharacterId; });
    return it == m_hub.characters.end() ? nullptr : &*it;
}

// Entering twice must not save twice: the second time m_hub.layers holds a part, and saving it
// would lose the scene. A repeated call therefore only notifies.
void CharacterService::enterCharacterWorkspace() {
    if (characterWorkspaceActive) {
        m_hub.notifyCharacterWorkspaceChanged();
        return;
    }
    // An open clip edit is ended before the layers are saved, so that the saved copy is what the
    // edit leaves behind in m_hub.layers.
    if (m_hub.clips().clipEditActive)
        m_hub.clips().endClipEdit(false);
    savedAnimationLayers = m_hub.layers;
    savedPlayheadFrame = m_hub.playback().playhead;
    savedKeyFrame = m_hub.playback().currentKey;
    savedLayerIndex = m_hub.currentLayer;
    const std::vector<int>& selected = m_hub.selection().selectedFigureIds;
    // -1 records that nothing was selected. Of several selected figures only the first is
    // remembered.
    savedSelectedFigureId = selected.empty() ? -1 : selected.front();
    characterWorkspaceActive = true;
    ensureActiveCharacter();
    Character* character = activeCharacter();
    if (!character) {
        m_hub.activeCharacterPart = -1;
        rebuildCharacterPartView();
    } else if (character->parts.empty()) {
        addBlankCharacterClip();
    } else {
        // A remembered part index that no longer fits falls back to the last part: with 3 parts,
        // -1 or 5 becomes 2.
        if (character->activePart < 0 || character->activePart >= int(character->parts.size()))
            character->activePart = int(character->parts.size()) - 1;
        m_hub.activeCharacterPart = character->activePart;
        rebuildCharacterPartView();
    }
    refreshAfterPartViewChange(m_hub);
    m_hub.notifyCharacterWorkspaceChanged();
}

// Order matters here. The commit reads the part from m_hub.layers and does nothing once
// characterWorkspaceActive is false, so it runs before the layers are restored and the flag is
// cleared. It can also adjust savedAnimationLayers when it recentres the clip, and those changes
// reach the scene only because the copy back follows.
void CharacterService::leaveCharacterWorkspace() {
    if (!characterWorkspaceActive)
        return;
    if (morphServices().isMorphSessionOpen())
        morphServices().commitMorphSession();
    commitActiveCharacterPart(true);
    m_hub.layers = savedAnimationLayers;
    characterWorkspaceActive = false;
    m_hub.activeCharacterPart = -1;
    m_hub.clips().editedClipId = -1;
    // The inner max keeps the upper bound at 0 when there are no layers, since std::clamp is
    // undefined when the upper bound is below the lower.
    m_hub.currentLayer = std::clamp(savedLayerIndex, 0, std::max(int(m_hub.layers.size()) - 1, 0));
    // The last frame is worked out once the scene's layers are back. A saved playhead of 40 in a
    // scene of 30 frames lands on 29.
    const int last = std::max(m_hub.frames().getTotalFrames() - 1, 0);
    m_hub.setPlayheadFrame(std::clamp(savedPlayheadFrame, 0, last), true, false);
    tellSceneFramesChanged();
    physicsServices().resetLivePhysicsSession();
    refreshAfterPartViewChange(m_hub);
    m_hub.notifyCharacterWorkspaceChanged();
}

// Replaces m_hub.layers without saving them, so callers that want to keep edits commit first.
// Layer, key, playhead and selection all go back to 0 or empty, because they referred to the
// layers being thrown away.
void CharacterService::rebuildCharacterPartView() {
    const Character* character = activeCharacter();
    const int active = m_hub.activeCharacterPart;
    SelectionService& selection = m_hub.selection();
    const int tween = m_hub.defaultInterpolation();
    m_hub.layers.clear();
    m_hub.currentLayer = 0;
    m_hub.playback().currentKey = 0;
    m_hub.playback().playhead = 0;
    selection.selectedFrames = {0};
    selection.clearPick();
    // With no character or no valid part, the view still gets one layer with a key at frame 0, so
    // m_hub.layers is never left empty.
    if (!character || active < 0 || active >= int(character->parts.size())) {
        Layer layer;
        layer.name = tr("Character");
        layer.frames[0] = emptyKey(tween);
        m_hub.layers.push_back(std::move(layer));
        tellSceneFramesChanged();
        physicsServices().invalidateLivePhysicsCache();
        return;
    }
    const CharacterPart& part = character->parts[std::size_t(active)];
    m_hub.clips().editedClipId = part.clipId;
    const QString layerName = part.name.isEmpty() ? tr("Clip") : part.name;
    const int clipIndex = m_hub.clips().getGroupIndex(part.clipId);
    // This is a copy: edits in the view reach the clip only through commitActiveCharacterPart.
    if (clipIndex >= 0)
        m_hub.layers = m_hub.groups[std::size_t(clipIndex)].clipLayers;
    if (m_hub.layers.empty())
        m_hub.layers.emplace_back();
    const bool hasKeys = std::any_of(m_hub.layers.begin(), m_hub.layers.end(),
                                     [](const Layer& layer) { return !layer.frames.empty(); });
    // One key is enough for the whole view, so frame 0 is filled in only when every layer is
    // without keys.
    if (!hasKeys)
        m_hub.layers.front().frames[0] = emptyKey(tween);
    // Names filled in here are part of the view's layers, so the next commit stores them in the
    // clip too.
    for (Layer& layer : m_hub.layers)
        if (layer.name.isEmpty())
            layer.name = layerName;
    // Moves the art from clip to board coordinates. A clip point (10, 0) in a part with offset
    // (50, 20) shows at (60, 20), and the commit subtracts the same offset.
    if (!isOrigin(part.offset))
        for (Layer& layer : m_hub.layers)
            for (auto& [key, frame] : layer.frames)
                offsetFrameFigures(frame, part.offset, false);
    tellSceneFramesChanged();
    physicsServices().resetLivePhysicsSession();
    for (int frame = 0; frame < m_hub.frames().getMaxKeyCount(); ++frame)
        m_hub.updateThumbnail(frame);
}

// Choosing the part that is already active does nothing, so the undo history is kept in that case.
// Otherwise the old part is committed while activeCharacterPart still names it; changing the index
// first would write its art into the new part's clip.
void CharacterService::setActiveCharacterPart(int partIndex) {
    Character* character = activeCharacter();
    if (!character || partIndex < 0 || partIndex >= int(character->parts.size()) ||
        partIndex == m_hub.activeCharacterPart)
        return;
    commitActiveCharacterPart(true);
    // Fetched again because the earlier pointer was taken before the commit ran.
    character = activeCharacter();
    character->activePart = partIndex;
    m_hub.activeCharacterPart = partIndex;
    rebuildCharacterPartView();
    refreshAfterPartViewChange(m_hub);
    m_hub.notifyCharacterWorkspaceChanged();
}

// Unites the art of all layers and keys in the view, hidden layers included, in board coordinates.
// The result is null when nothing usable is drawn or there are no utilities to measure with.
QRectF CharacterService::partViewArtBounds() const {
    if (m_hub.layers.empty() || !m_hub.utilities)
        return {};
    QRectF united;
    for (const Layer& layer : m_hub.layers)
        for (const auto& [key, frame] : layer.frames)
            for (const Figure& figure : frame.figures)
                if (const QRectF bounds = figureArtBounds(figure, m_hub.utilities);
                    isUsableArtRect(bounds))
                    united |= bounds;
    return united;
}

// Writes the view back into the part's clip and leaves m_hub.layers as it is, so it can be called
// while the part stays open. With allowRecentre the clip is also refitted around its art; passing
// false keeps the clip's size, origin and handles.
void CharacterService::commitActiveCharacterPart(bool allowRecentre) {
    if (!characterWorkspaceActive || m_hub.activeCharacterPart < 0)
        return;
    // An open morph session is committed first, so that its result is in the layers before they
    // are copied.
    if (morphServices().isMorphSessionOpen())
        morphServices().commitMorphSession();
    Character* character = activeCharacter();
    const int active = m_hub.activeCharacterPart;
    if (!character || active >= int(character->parts.size()))
        return;
    CharacterPart& part = character->parts[std::size_t(active)];
    const int clipIndex = m_hub.clips().getGroupIndex(part.clipId);
    if (clipIndex < 0 || m_hub.layers.empty())
        return;
    const QRectF art = partViewArtBounds();
    // When the art is too small to measure, the part keeps the bounds of its last usable commit.
    if (isUsableArtRect(art))
        part.artBounds = art;
    Group& clip = m_hub.groups[std::size_t(clipIndex)];
    clip.clipLayers = m_hub.layers;
    if (!isOrigin(part.offset))
        for (Layer& layer : clip.clipLayers)
            for (auto& [key, frame] : layer.frames)
                offsetFrameFigures(frame, -part.offset, false);
    // A clip must keep at least one key, since other code here skips clips without frames. If the
    // view has none, an empty key is stored at frame 0.
    if (!clip.hasFrames()) {
        if (clip.clipLayers.empty())
            clip.clipLayers.emplace_back();
        clip.clipLayers.front().frames[0] = Frame();
    }
    clip.dropMissingSegmentIds();
    m_hub.clearGroupCache();
    if (allowRecentre) {
        // The art was measured on the board, while the clip's box is centred on its own (0, 0), so
        // the offset comes off before the two are compared.
        const QRectF inClip = art.translated(-part.offset);
        if (isUsableArtRect(inClip)) {
            const double s = std::max(clip.length, clip.width);
            const double m = s / 2;
            const QPointF centre = inClip.center();
            // The test uses a square of the clip's longer side with 1 unit of slack. A clip 100 by
            // 60 gives m = 50, so art reaching x = 52 is outside.
            const bool outside = inClip.left() < -m - 1 || inClip.right() > m + 1 ||
                                 inClip.top() < -m - 1 || inClip.bottom() > m + 1;
            // Art that stays inside still triggers a refit when its width, height or centre is off
            // by more than 1 unit.
            const bool misfit = std::abs(clip.width - inClip.width()) > 1 ||
                                std::abs(clip.length - inClip.height()) > 1 ||
                                std::hypot(centre.x(), centre.y()) > 1;
            if (s <= 1e-6 || outside || misfit)
                recentreClipOnArt(clip, inClip);
        }
    }
    m_hub.markModified();
}

// Shifts the clip's art by -c so that its centre falls on (0, 0), and adds c to the part's offset,
// so the part stays where it was on the board. Image points and handles are stored relative to the
// clip's size and need converting as well.
void CharacterService::recentreClipOnArt(Group& clip, const QRectF& art) {
    if (!isUsableArtRect(art))
        return;
    const double oldSize = std::max(clip.length, clip.width);
    const QPointF c = art.center();
    const double newSize = std::max(art.height(), art.width());
    if (newSize < 2)
        return;
    const bool defaultHandles = isDefaultClipHandles(clip.handleStart, clip.handleEnd);
    for (Layer& layer : clip.clipLayers) {
        for (auto& [key, frame] : layer.frames) {
            for (Figure& figure : frame.figures)
                restoreDrawingSegmentLengths(figure, m_hub.utilities);
            offsetFrameFigures(frame, -c, false);
        }
    }
    clip.origin += c;
    clip.width = art.width();
    clip.length = art.height();
    m_hub.clearGroupCache();
    if (Character* character = activeCharacter()) {
        const auto part =
            std::find_if(character->parts.begin(), character->parts.end(),
                         [&clip](const CharacterPart& p) { return p.clipId == clip.id; });
        if (part != character->parts.end())
            part->offset += c;
    }
    // Relative positions use the longer side only. Centred art going from 100 by 60 to 100 by 80
    // has the new height stored above, yet needs no conversion.
    if (oldSize <= 1e-6 || newSize <= 1e-6 ||
        (std::hypot(c.x(), c.y()) <= 0.001 && std::abs(newSize - oldSize) <= 0.001))
        return;
    std::vector<Group> noClips;
    // While the workspace is open the scene's layers live in savedAnimationLayers, so uses of this
    // clip are refitted there, and then inside the clips in m_hub.groups. Each call gets an empty
    // list for the half it is not meant to touch.
    refitClipImagePoints(savedAnimationLayers, noClips, clip.id, oldSize, c, newSize);
    std::vector<Layer> noLayers;
    refitClipImagePoints(noLayers, m_hub.groups, clip.id, oldSize, c, newSize);
    // Handles that were at their defaults stay at the defaults of the new box instead of being
    // converted.
    if (defaultHandles) {
        clip.handleStart = {0.5, 0};
        clip.handleEnd = {0.5, 1};
        return;
    }
    // Turns a handle into clip units, shifts it and scales it to the new size. With oldSize 100, c
    // = (0, 20) and newSize 50, (0.5, 0.75) gives (25 - 20) / 50 + 0.5 = 0.6 for y. Results
    // outside the new box are clamped to its edge.
    const auto refit = [&](QPointF h) {
        const QPointF moved = ((h - QPointF(0.5, 0.5)) * oldSize - c) / newSize + QPointF(0.5, 0.5);
        return QPointF(std::clamp(moved.x(), 0.0, 1.0), std::clamp(moved.y(), 0.0, 1.0));
    };
    clip.handleStart = refit(clip.handleStart);
    clip.handleEnd = refit(clip.handleEnd);
}

bool CharacterService::isActiveCharacterPartLocked() const {
    const Character* character = characterWorkspaceActive ? activeCharacter() : nullptr;
    const int active = m_hub.activeCharacterPart;
    return character && active >= 0 && active < int(character->parts.size()) &&
           character->parts[std::size_t(active)].locked;
}

// Unlike isActiveCharacterPartLocked, this also tells the user, so it suits the start of an edit
// rather than a silent check.
bool CharacterService::activeCharacterPartLocked() {
    if (!isActiveCharacterPartLocked())
        return false;
    m_hub.showTransientStatus(tr("This clip is locked."), 4000);
    return true;
}

// False means that no other part was hit, so the caller can go on handling the point itself.
bool CharacterService::switchToPartAt(QPointF point) {
    const int part = characterPartAt(point);
    if (part < 0)
        return false;
    setActiveCharacterPart(part);
    return true;
}

int CharacterService::characterPartAt(QPointF point) const {
    const Character* character = characterWorkspaceActive ? activeCharacter() : nullptr;
    if (!character || !m_hub.utilities)
        return -1;
    // Later parts draw on top, so they are hit first.
    for (int i = int(character->parts.size()) - 1; i >= 0; --i) {
        const CharacterPart& part = character->parts[std::size_t(i)];
        const int clipIndex = m_hub.clips().getGroupIndex(part.clipId);
        // The active part is skipped because hits are only for switching to another one. Hidden,
        // locked and empty parts let the point through to whatever lies below.
        if (!part.visible || part.locked || i == m_hub.activeCharacterPart || clipIndex < 0 ||
            !m_hub.groups[std::size_t(clipIndex)].hasFrames())
            continue;
        Frame shown = m_hub.groups[std::size_t(clipIndex)].firstFrame();
        shapeClipFrame(shown);
        QRectF bounds;
        for (const Figure& figure : shown.figures) {
            bounds |=
                m_hub.utilities->figureBoundingRect(figure, true).rectangle.translated(part.offset);
            for (const Segment& segment : figure.segments) {
                const ImageGroup* images = findImageGroup(m_hub.imageGroups, segment.imageGroupId);
                // A negative image index reads as the first image, and one past the end is skipped
                // below.
                const std::size_t at = std::size_t(std::max(segment.imageIndex, 0));
                if (!images || at >= images->imageIds.size())
                    continue;
                const auto image =
                    std::find_if(m_hub.images.begin(), m_hub.images.end(),
                                 [&](const Image& im) { return im.id == images->imageIds[at]; });
                if (image == m_hub.images.end() || image->pixmap.isNull())
                    continue;
                const QSizeF size = image->pixmap.size();
                const QPointF location = figure.location + part.offset;
                // The image is centred across the location and hangs down from it: 40 by 60 at
                // (100, 50) covers x 80 to 120 and y 50 to 110.
                bounds |= QRectF(location - QPointF(size.width() / 2, 0), size);
            }
        }
        // The 8 units of margin make thin parts easier to hit, but a part whose box has no area
        // cannot be hit at all.
        if (!bounds.isEmpty() && bounds.adjusted(-8, -8, 8, 8).contains(point))
            return i;
    }
    return -1;
}

// How much of the paint survives depends on the tool: Fill keeps a gradient, Blob takes the whole
// paint, and the line-drawing tools take only its first colour. Other tools ignore the call.
void CharacterService::setCharacterColumnPaint(const FillPaintData& paint) {
    ToolSettingsService& settings = m_hub.toolSettings();
    switch (m_hub.tools().activeTool) {
    case ToolId::Fill:
        if (paint.paint.isGradient())
            settings.polyfillGradientChanged(paint.paint);
        else
            settings.topBarPolyfillColorChanged(paint.paint.firstColor());
        break;
    case ToolId::Blob:
        settings.drawFillPaintChanged(paint);
        break;
    case ToolId::Bucket: {
        // The bucket fills with one colour.
        FillPaintData solid = paint;
        solid.paint = GradientData::fromColor(paint.paint.firstColor());
        settings.drawFillPaintChanged(solid);
        break;
    }
    case ToolId::Line:
    case ToolId::Circle:
    case ToolId::Draw:
    case ToolId::Shape:
    case ToolId::Pencil:
    case ToolId::Pen:
        settings.drawColorChanged(paint.paint.firstColor());
        break;
    default:
        break;
    }
}

// Reloads the part from its stored clip without a commit, so edits that exist only in the view are
// replaced.
void CharacterService::refreshCharacterWorkspace() {
    if (!characterWorkspaceActive)
        return;
    rebuildCharacterPartView();
    refreshAfterPartViewChange(m_hub);
}
